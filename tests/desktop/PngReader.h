/*
 * Takes a PNG apart layer by layer and returns its pixels as tightly packed RGB rows. readFile
 * loads the bytes and hands them to decode, which joins the IDAT payloads, unpacks the deflate
 * blocks, compares the checksum and strips the filter byte from each row. Each failed check throws
 * std::runtime_error, so a file that fails one yields no partial image.
 */
#pragma once
// Reads back the PNG files the screenshot mode writes: 8-bit RGB, deflate with
// stored blocks, filter 0. Checks every chunk CRC and the zlib checksum on its
// own (bitwise CRC, not the encoder's table), so an encoder fault shows here.
#include <cstdint>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace png_test {

struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;
    struct Pixel {
        int r, g, b;
    };
    // x and y must lie inside the image. With width 4, pixel (1, 2) starts at byte (2 * 4 + 1) * 3
    // = 27.
    Pixel at(int x, int y) const { // y from the top
        const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + x) * 3;
        return {rgb[i], rgb[i + 1], rgb[i + 2]};
    }
};

inline std::uint32_t slowCrc(const std::uint8_t* p, std::size_t n) {
    std::uint32_t c = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < n; ++i) {
        c ^= p[i];
        for (int k = 0; k < 8; ++k) {
            // 0u - 1u is all ones and 0u - 0u is zero, so the polynomial is mixed in only when the
            // bit shifted out is 1.
            c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
        }
    }
    return ~c;
}

inline std::uint32_t big32(const std::uint8_t* p) {
    // Widened before the shift: a plain byte becomes a signed int, which a value of 128 or more
    // would overflow when moved up 24 bits.
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

inline Image decode(const std::vector<std::uint8_t>& file) {
    static const std::uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (file.size() < 8 || !std::equal(signature, signature + 8, file.begin())) {
        throw std::runtime_error("not a PNG signature");
    }
    Image image;
    std::vector<std::uint8_t> z;
    bool ended = false;
    // 12 bytes are the length, type and CRC around a chunk's data, so an empty chunk still fits.
    // Bytes after IEND are not looked at.
    for (std::size_t at = 8; at + 12 <= file.size() && !ended;) {
        const std::uint32_t length = big32(&file[at]);
        if (at + 12 + length > file.size()) {
            throw std::runtime_error("chunk runs past the end");
        }
        const std::string type(file.begin() + static_cast<std::ptrdiff_t>(at + 4),
                               file.begin() + static_cast<std::ptrdiff_t>(at + 8));
        const std::uint8_t* data = &file[at + 8];
        // The CRC covers the type and the data but not the length field.
        if (slowCrc(&file[at + 4], length + 4) != big32(data + length)) {
            throw std::runtime_error("bad CRC in chunk " + type);
        }
        if (type == "IHDR") {
            image.width = static_cast<int>(big32(data));
            image.height = static_cast<int>(big32(data + 4));
            if (data[8] != 8 || data[9] != 2 || data[12] != 0) {
                throw std::runtime_error("not 8-bit RGB without interlace");
            }
        } else if (type == "IDAT") {
            // One zlib stream may be split over several IDAT chunks at any byte, so it is parsed
            // only once joined.
            z.insert(z.end(), data, data + length);
        } else if (type == "IEND") {
            ended = true;
        }
        at += 12 + length;
    }
    // Without an IHDR both sizes are still 0, and a size of 2^31 or more has turned negative in
    // the cast.
    if (!ended || image.width <= 0 || image.height <= 0) {
        throw std::runtime_error("missing IHDR or IEND");
    }
    // 0x78 0x01 passes: 0x7801 is 30721 = 31 * 991, and the low four bits, 8, mean deflate. Six
    // bytes are this header plus the Adler-32.
    if (z.size() < 6 || ((z[0] << 8) | z[1]) % 31 != 0 || (z[0] & 0x0F) != 8) {
        throw std::runtime_error("bad zlib header");
    }
    std::vector<std::uint8_t> raw;
    std::size_t at = 2;
    for (bool last = false; !last;) {
        if (at + 5 > z.size()) {
            throw std::runtime_error("deflate stream cut short");
        }
        last = (z[at] & 1) != 0;
        if (((z[at] >> 1) & 3) != 0) {
            throw std::runtime_error("only stored deflate blocks are read here");
        }
        // Stored lengths are little-endian, unlike PNG's own numbers, and are followed by their
        // complement: 5 is written 05 00 FA FF.
        const unsigned len = z[at + 1] | (z[at + 2] << 8);
        const unsigned nlen = z[at + 3] | (z[at + 4] << 8);
        if ((len ^ 0xFFFFu) != nlen || at + 5 + len > z.size()) {
            throw std::runtime_error("bad stored block length");
        }
        raw.insert(raw.end(), z.begin() + static_cast<std::ptrdiff_t>(at + 5),
                   z.begin() + static_cast<std::ptrdiff_t>(at + 5 + len));
        at += 5 + len;
    }
    std::uint32_t a = 1, b = 0;
    for (std::uint8_t byte : raw) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    if (at + 4 > z.size() || big32(&z[at]) != ((b << 16) | a)) {
        throw std::runtime_error("bad Adler-32");
    }
    const std::size_t row = static_cast<std::size_t>(image.width) * 3;
    // A 1280 by 720 image needs (3840 + 1) * 720 = 2765520 bytes, one filter byte per row
    // included.
    if (raw.size() != (row + 1) * static_cast<std::size_t>(image.height)) {
        throw std::runtime_error("pixel data does not match the size");
    }
    for (int y = 0; y < image.height; ++y) {
        const std::uint8_t* line = &raw[static_cast<std::size_t>(y) * (row + 1)];
        if (line[0] != 0) {
            throw std::runtime_error("unexpected row filter");
        }
        image.rgb.insert(image.rgb.end(), line + 1, line + 1 + row);
    }
    return image;
}

inline Image readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error(path + ": cannot be read");
    }
    return decode(std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {}));
}

} // namespace png_test
