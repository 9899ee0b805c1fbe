#pragma once
// A minimal PNG encoder: 8-bit RGB, one IDAT of stored (uncompressed) deflate
// blocks. Screenshots are for tests and bug reports, so size matters less than
// needing no image library.
#include <cstdint>
#include <string>
#include <vector>

namespace platform::desktop {

std::uint32_t crc32(const std::uint8_t* data, std::size_t size, std::uint32_t crc = 0);
std::uint32_t adler32(const std::uint8_t* data, std::size_t size, std::uint32_t adler = 1);

// `rgb` holds height rows of width * 3 bytes, top row first.
std::vector<std::uint8_t> encodePng(int width, int height, const std::vector<std::uint8_t>& rgb);
// Throws std::runtime_error when the file cannot be written.
void writePng(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgb);

} // namespace platform::desktop
