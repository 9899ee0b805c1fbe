/*
 * Turns each message into escaped, length-limited lines and hands them as one text to a single
 * process-wide sink, or to standard error while that sink is empty.
 */
#include "platform/Log.h"

#include "platform/Utf8.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>

namespace platform {

namespace {
LogSink& currentSink() {
    static LogSink sink;
    return sink;
}
} // namespace

std::string fitForALog(std::string_view message) {
    std::string out;
    // The bound is inclusive, so an empty message still gets one pass and a final newline
    // survives: "a\n" has size 2, and the pass at start 2 adds the newline.
    for (std::size_t start = 0; start <= message.size();) {
        const std::size_t end = std::min(message.find('\n', start), message.size());
        if (start > 0) {
            out += '\n';
        }
        out += utf8::excerpt(message.substr(start, end - start), kMaxLogLineBytes);
        start = end + 1;
    }
    return out;
}

void logMessage(LogLevel level, std::string_view message) {
    const std::string line = fitForALog(message);
    if (auto& sink = currentSink()) {
        sink(level, line);
        return;
    }
    const char* prefix = level == LogLevel::Error ? "error: " : level == LogLevel::Warning ? "warning: " : "";
    std::fprintf(stderr, "%s%s\n", prefix, line.c_str());
}

LogSink setLogSink(LogSink sink) {
    return std::exchange(currentSink(), std::move(sink));
}

} // namespace platform
