#include "platform/FileReading.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/Utf8.h"

namespace platform {

namespace {

int openWith(const FileCalls& calls, const char* path, int flags) {
    return calls.open ? calls.open(path, flags, 0) : ::open(path, flags);
}

long readWith(const FileCalls& calls, int fd, void* buffer, std::size_t size) {
    return calls.read ? calls.read(fd, buffer, size) : static_cast<long>(::read(fd, buffer, size));
}

// Opens without blocking (a FIFO with no writer would wait for ever) and without
// becoming the controlling terminal; -1 with `out` filled when it cannot be had.
int openForReading(const std::string& path, const FileCalls& calls, FileText& out, off_t& size) {
    const int fd = openWith(calls, path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        out.status =
            error == ENOENT || error == ENOTDIR ? FileText::Status::Absent : FileText::Status::Unreadable;
        out.why = std::strerror(error);
        return -1;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        out.status = FileText::Status::Unreadable;
        out.why = std::strerror(errno);
        ::close(fd);
        return -1;
    }
    if (!S_ISREG(info.st_mode)) {
        out.status = FileText::Status::NotRegular;
        out.why = S_ISDIR(info.st_mode) ? "it is a folder" : "it is not a regular file";
        ::close(fd);
        return -1;
    }
    out.status = FileText::Status::Read;
    size = info.st_size;
    return fd;
}

std::string tooLarge(std::size_t cap) {
    return "larger than " + std::to_string(cap) + " bytes";
}

} // namespace

FileText readRegularFile(const std::string& path, std::size_t cap, const FileCalls& calls) {
    FileText out;
    off_t size = 0;
    const int fd = openForReading(path, calls, out, size);
    if (fd < 0) {
        return out;
    }
    const auto finish = [&](FileText::Status status, std::string why) {
        ::close(fd);
        out.status = status;
        out.why = std::move(why);
        if (status != FileText::Status::Read) {
            out.text.clear();
            out.text.shrink_to_fit();
        }
        return std::move(out);
    };
    // The size is known before reading, so a huge (or sparse) file costs nothing.
    if (size > static_cast<off_t>(cap)) {
        return finish(FileText::Status::TooLarge, tooLarge(cap));
    }
    // Straight into the text, the whole known size (and a byte more, to see the end) in
    // one call: each call costs a trip through the host's file layer in a browser.
    std::size_t length = 0;
    out.text.resize(static_cast<std::size_t>(size) + 1);
    while (true) {
        if (length == out.text.size()) {
            out.text.resize(std::min(out.text.size() * 2, cap + 1)); // it grew while being read
        }
        const long got = readWith(calls, fd, out.text.data() + length, out.text.size() - length);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            return finish(FileText::Status::Unreadable, std::strerror(errno));
        }
        if (got == 0) {
            out.text.resize(length);
            return finish(FileText::Status::Read, {});
        }
        length += static_cast<std::size_t>(got);
        if (length > cap) {
            return finish(FileText::Status::TooLarge, tooLarge(cap)); // it grew while being read
        }
    }
}

std::optional<std::string> whyNotUsableRegularFile(const std::string& path) {
    FileText out;
    off_t size = 0;
    const int fd = openForReading(path, {}, out, size);
    if (fd < 0) {
        return out.why;
    }
    ::close(fd);
    return std::nullopt;
}

std::string readRegularFileOrThrow(const std::string& path, std::size_t cap) {
    FileText file = readRegularFile(path, cap);
    const std::string shown = utf8::excerpt(path, 300);
    switch (file.status) {
    case FileText::Status::Read:
        return std::move(file.text);
    case FileText::Status::Absent:
    case FileText::Status::Unreadable:
        throw FileReadError(shown + ": cannot be opened (" + file.why + ")");
    case FileText::Status::NotRegular:
    case FileText::Status::TooLarge:
        throw FileReadError(shown + ": cannot be read (" + file.why + ")");
    }
    throw FileReadError(shown + ": cannot be read");
}

} // namespace platform
