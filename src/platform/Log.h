#pragma once
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace platform {

enum class LogLevel { Info, Warning, Error };

// Engine-wide log. Messages go to standard error unless a sink is installed
// (tests install one to see what was logged). Each line of a message is
// escaped (utf8::escaped) and cut to kMaxLogLineBytes, so that no name, however
// long or odd, floods the log or writes control characters to a terminal.
void logMessage(LogLevel level, std::string_view message);
inline constexpr std::size_t kMaxLogLineBytes = 1000;
// The message as logMessage writes it.
std::string fitForALog(std::string_view message);
inline void logInfo(std::string_view message) {
    logMessage(LogLevel::Info, message);
}
inline void logWarning(std::string_view message) {
    logMessage(LogLevel::Warning, message);
}
inline void logError(std::string_view message) {
    logMessage(LogLevel::Error, message);
}

using LogSink = std::function<void(LogLevel, std::string_view)>;
// Returns the previous sink; an empty sink restores standard error.
LogSink setLogSink(LogSink sink);

} // namespace platform
