#pragma once
// Reading files the game did not write (scenes, templates, the build table,
// input scripts, models, clips, the save file). Whatever stands at a path, a
// reader never blocks, never throws from a path check and never reads more
// than its cap: a FIFO, a device, a folder or a name the system refuses is
// "no usable regular file", and a file past the cap is refused unread.
#include <cstddef>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

namespace platform {

// The largest file of each kind that is read at all. The shipped files are far
// smaller: scenes under 50 KB, models under 200 KB, clips under 50 KB.
inline constexpr std::size_t kMaxJsonFileSize = 16u << 20;
inline constexpr std::size_t kMaxModelFileSize = 32u << 20;
inline constexpr std::size_t kMaxClipFileSize = 32u << 20;

// A file that is absent, unreadable, no regular file or too large.
class FileReadError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The system calls a reading goes through; an empty member uses the real call.
// The save store swaps them to rehearse faults a host cannot cause on demand.
struct FileCalls {
    std::function<int(const char* path, int flags, unsigned mode)> open;
    std::function<long(int fd, void* buffer, std::size_t size)> read;
};

struct FileText {
    enum class Status {
        Read,       // `text` holds the whole file
        Absent,     // nothing at the path (or a folder on the way is missing)
        Unreadable, // something is there but cannot be opened or read
        NotRegular, // a folder, a FIFO, a device, a socket
        TooLarge,   // larger than the cap
    };
    Status status = Status::Absent;
    std::string text;
    std::string why; // what went wrong, for a message; empty when read
};

// Reads the whole of the regular file at `path`, at most `cap` bytes. Never throws.
FileText readRegularFile(const std::string& path, std::size_t cap, const FileCalls& calls = {});
// Why `path` is no regular file that can be opened for reading, or nothing when it is one.
std::optional<std::string> whyNotUsableRegularFile(const std::string& path);
inline bool isUsableRegularFile(const std::string& path) {
    return !whyNotUsableRegularFile(path);
}
// The text of a regular file of at most `cap` bytes; otherwise throws FileReadError
// "<path>: cannot be opened (<why>)", "<path>: is not a regular file (...)" or
// "<path>: larger than <cap> bytes".
std::string readRegularFileOrThrow(const std::string& path, std::size_t cap);

} // namespace platform
