/*
 * Sends each message to a single process-wide sink, or to standard error while that sink is empty.
 */
#include "platform/Log.h"

#include <cstdio>
#include <utility>

namespace platform {

namespace {
LogSink& currentSink() {
    static LogSink sink;
    return sink;
}
} // namespace

void logMessage(LogLevel level, std::string_view message) {
    if (auto& sink = currentSink()) {
        sink(level, message);
        return;
    }
    const char* prefix = level == LogLevel::Error ? "error: " : level == LogLevel::Warning ? "warning: " : "";
    // A string_view need not end in a null byte, so its length is passed as the precision.
    std::fprintf(stderr, "%s%.*s\n", prefix, static_cast<int>(message.size()), message.data());
}

LogSink setLogSink(LogSink sink) {
    // Hands back the old sink so a caller can restore it.
    return std::exchange(currentSink(), std::move(sink));
}

} // namespace platform
