#include "core/PreferenceStore.h"

#include "platform/Log.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <exception>
#include <filesystem>
#include <functional>
#include <map>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fistfall {

namespace {

using Value = PreferenceStore::Value;

constexpr std::string_view kFileName = "/Tallybook.txt";
constexpr std::string_view kEntrySeparator = " ; ";
constexpr std::string_view kFieldSeparator = " : ";

struct Entry {
    std::string key;
    Value value;
    // A key of a type this build does not know keeps its value field and type
    // name as found, so a flush does not destroy what a newer build saved.
    std::string rawValue;
    std::string rawType;
};

struct Store {
    std::string folder;
    bool loaded = false;
    bool changed = false;
    std::vector<Entry> entries;
    std::map<std::string, std::size_t, std::less<>> index;

    void clear() {
        entries.clear();
        index.clear();
        changed = false;
    }
};

Store& store() {
    static Store instance;
    return instance;
}

std::string pathOf(const Store& s) {
    if (s.folder.empty()) {
        return {};
    }
    // Appended rather than added: GCC 12 at -O3 warns falsely about operator+ here.
    std::string path = s.folder;
    path.append(kFileName);
    return path;
}

// Left to right, non-overlapping, no rescanning of replaced text.
std::string replaceAll(std::string_view text, std::string_view from, std::string_view to) {
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    while (true) {
        const std::size_t hit = text.find(from, pos);
        if (hit == std::string_view::npos) {
            break;
        }
        out.append(text.substr(pos, hit - pos));
        out.append(to);
        pos = hit + from.size();
    }
    out.append(text.substr(pos));
    return out;
}

std::string escape(std::string_view text) {
    std::string out = replaceAll(text, "\\", "\\\\");
    out = replaceAll(out, ";", "\\;");
    return replaceAll(out, ":", "\\:");
}

std::string unescape(std::string_view text) {
    std::string out = replaceAll(text, "\\;", ";");
    out = replaceAll(out, "\\:", ":");
    return replaceAll(out, "\\\\", "\\");
}

std::vector<std::string_view> split(std::string_view text, std::string_view separator, bool keepEmpty) {
    std::vector<std::string_view> pieces;
    std::size_t pos = 0;
    while (true) {
        const std::size_t hit = text.find(separator, pos);
        const std::string_view piece =
            text.substr(pos, hit == std::string_view::npos ? std::string_view::npos : hit - pos);
        if (keepEmpty || !piece.empty()) {
            pieces.push_back(piece);
        }
        if (hit == std::string_view::npos) {
            break;
        }
        pos = hit + separator.size();
    }
    return pieces;
}

template <typename T> std::optional<T> parseNumber(std::string_view text) {
    T result{};
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, result);
    if (ec != std::errc() || ptr != end || text.empty()) {
        return std::nullopt;
    }
    return result;
}

bool equalsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) {
            return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        };
        if (lower(a[i]) != lower(b[i])) {
            return false;
        }
    }
    return true;
}

std::optional<bool> parseBool(std::string_view text) {
    if (equalsIgnoreCase(text, "true")) {
        return true;
    }
    if (equalsIgnoreCase(text, "false")) {
        return false;
    }
    return std::nullopt;
}

enum class Kind { String, Int32, Boolean, Single, Int64, Unknown };

Kind kindOf(std::string_view typeName) {
    if (typeName == "System.String") {
        return Kind::String;
    }
    if (typeName == "System.Int32") {
        return Kind::Int32;
    }
    if (typeName == "System.Boolean") {
        return Kind::Boolean;
    }
    if (typeName == "System.Single") {
        return Kind::Single;
    }
    if (typeName == "System.Int64") {
        return Kind::Int64;
    }
    return Kind::Unknown;
}

std::optional<Value> parseValue(Kind kind, std::string text) {
    switch (kind) {
    case Kind::String:
        return Value(std::move(text));
    case Kind::Int32:
        if (auto v = parseNumber<std::int32_t>(text)) {
            return Value(*v);
        }
        return std::nullopt;
    case Kind::Boolean:
        if (auto v = parseBool(text)) {
            return Value(*v);
        }
        return std::nullopt;
    case Kind::Single:
        if (auto v = parseNumber<float>(text)) {
            return Value(*v);
        }
        return std::nullopt;
    case Kind::Int64:
        if (auto v = parseNumber<std::int64_t>(text)) {
            return Value(*v);
        }
        return std::nullopt;
    case Kind::Unknown:
        break;
    }
    return Value(std::monostate());
}

std::string typeNameOf(const Entry& entry) {
    struct Visitor {
        const Entry& entry;
        std::string operator()(std::monostate) const { return entry.rawType; }
        std::string operator()(const std::string&) const { return "System.String"; }
        std::string operator()(std::int32_t) const { return "System.Int32"; }
        std::string operator()(bool) const { return "System.Boolean"; }
        std::string operator()(float) const { return "System.Single"; }
        std::string operator()(std::int64_t) const { return "System.Int64"; }
    };
    return std::visit(Visitor{entry}, entry.value);
}

std::string valueFieldOf(const Entry& entry) {
    struct Visitor {
        const Entry& entry;
        std::string operator()(std::monostate) const { return entry.rawValue; }
        std::string operator()(const std::string& v) const { return escape(v); }
        std::string operator()(std::int32_t v) const { return std::to_string(v); }
        std::string operator()(bool v) const { return v ? "True" : "False"; }
        std::string operator()(float v) const {
            // Shortest text that reads back as the same float.
            char buffer[64];
            const auto result = std::to_chars(buffer, buffer + sizeof buffer, v);
            return std::string(buffer, result.ptr);
        }
        std::string operator()(std::int64_t v) const { return std::to_string(v); }
    };
    return std::visit(Visitor{entry}, entry.value);
}

std::string serialize(const Store& s) {
    std::string text;
    for (std::size_t i = 0; i < s.entries.size(); ++i) {
        if (i > 0) {
            text.append(kEntrySeparator);
        }
        const Entry& entry = s.entries[i];
        text.append(escape(entry.key));
        text.append(kFieldSeparator);
        text.append(valueFieldOf(entry));
        text.append(kFieldSeparator);
        text.append(typeNameOf(entry));
    }
    return text;
}

// A later entry for the same key replaces the value but keeps the key's place.
void put(Store& s, std::string key, Value value, std::string rawValue = {}, std::string rawType = {}) {
    if (auto it = s.index.find(key); it != s.index.end()) {
        Entry& entry = s.entries[it->second];
        entry.value = std::move(value);
        entry.rawValue = std::move(rawValue);
        entry.rawType = std::move(rawType);
        return;
    }
    s.index.emplace(key, s.entries.size());
    s.entries.push_back(Entry{std::move(key), std::move(value), std::move(rawValue), std::move(rawType)});
}

std::string errnoText(int error) {
    return std::strerror(error);
}

// Reads the whole file. Returns false (quietly) when there is no file.
bool readFile(const std::string& path, std::string& text) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        if (error != ENOENT) {
            platform::logWarning("Preference store: cannot read " + path + " (" + errnoText(error) +
                                 "); starting with no saved progress");
        }
        return false;
    }
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
        ::close(fd);
        platform::logWarning("Preference store: cannot read " + path +
                             " (it is a folder); starting with no saved progress");
        return false;
    }
    char buffer[4096];
    while (true) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            const int error = errno;
            ::close(fd);
            text.clear();
            platform::logWarning("Preference store: cannot read " + path + " (" + errnoText(error) +
                                 "); starting with no saved progress");
            return false;
        }
        if (got == 0) {
            break;
        }
        text.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(fd);
    return true;
}

void parseInto(Store& s, const std::string& path, std::string_view text) {
    // Hand-edited files sometimes gain a byte-order mark; it is not part of the first key.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") {
        text.remove_prefix(3);
    }
    if (!text.empty() && text.back() == '\n') {
        text.remove_suffix(1);
    }
    if (!text.empty() && text.back() == '\r') {
        text.remove_suffix(1);
    }
    for (const std::string_view piece : split(text, kEntrySeparator, false)) {
        const std::vector<std::string_view> fields = split(piece, kFieldSeparator, true);
        if (fields.size() < 3) {
            platform::logWarning("Preference store: " + path + ": skipping an entry with " +
                                 std::to_string(fields.size()) + (fields.size() == 1 ? " field" : " fields") +
                                 ": \"" + std::string(piece) + "\"");
            continue;
        }
        if (fields.size() > 3) {
            platform::logWarning("Preference store: " + path + ": an entry has " +
                                 std::to_string(fields.size()) + " fields; using the first three: \"" +
                                 std::string(piece) + "\"");
        }
        std::string key = unescape(fields[0]);
        const std::string_view typeName = fields[2];
        const Kind kind = kindOf(typeName);
        if (kind == Kind::Unknown) {
            platform::logError("Unsupported type: " + std::string(typeName));
            put(s, std::move(key), std::monostate(), std::string(fields[1]), std::string(typeName));
            continue;
        }
        std::optional<Value> value = parseValue(kind, unescape(fields[1]));
        if (!value) {
            platform::logWarning("Preference store: " + path + ": skipping \"" + key + "\": \"" +
                                 std::string(fields[1]) + "\" is not a valid " + std::string(typeName));
            continue;
        }
        put(s, std::move(key), std::move(*value));
    }
}

Store& loaded() {
    Store& s = store();
    if (s.loaded) {
        return s;
    }
    s.loaded = true;
    try {
        s.clear();
        const std::string path = pathOf(s);
        std::string text;
        if (!path.empty() && readFile(path, text)) {
            parseInto(s, path, text);
        }
    } catch (const std::exception& e) {
        s.clear();
        platform::logError(std::string("Preference store: loading failed (") + e.what() +
                           "); starting with no saved progress");
    }
    return s;
}

const Entry* find(std::string_view key) {
    const Store& s = loaded();
    const auto it = s.index.find(key);
    return it == s.index.end() ? nullptr : &s.entries[it->second];
}

template <typename T> T get(std::string_view key) {
    if (const Entry* entry = find(key)) {
        if (const T* v = std::get_if<T>(&entry->value)) {
            return *v;
        }
    }
    return T{};
}

void set(std::string_view key, Value value) {
    try {
        Store& s = loaded();
        put(s, std::string(key), std::move(value));
        s.changed = true;
    } catch (const std::exception& e) {
        platform::logError(std::string("Preference store: cannot set \"") + std::string(key) + "\" (" +
                           e.what() + ")");
    }
}

bool writeAll(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t done = ::write(fd, text.data(), text.size());
        if (done < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        text.remove_prefix(static_cast<std::size_t>(done));
    }
    return true;
}

// The directory entry of the rename must reach the disk too; a folder that
// cannot be synced (some file systems) does not make the save fail.
void syncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

void writeFile(const std::string& folder, const std::string& path, const std::string& text) {
    const auto fail = [&](const std::string& what, int error) {
        platform::logWarning("Preference store: cannot write " + path + " (" + what + ": " +
                             errnoText(error) + "); progress not saved");
    };

    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        platform::logWarning("Preference store: cannot write " + path +
                             " (cannot create its folder: " + ec.message() + "); progress not saved");
        return;
    }

    std::string tempPath;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        tempPath = path + ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(attempt);
        fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) {
            break;
        }
    }
    if (fd < 0) {
        fail("cannot create a temporary file", errno);
        return;
    }

    const auto abandon = [&](const std::string& what) {
        const int error = errno;
        if (fd >= 0) {
            ::close(fd);
        }
        ::unlink(tempPath.c_str());
        fail(what, error);
    };
    if (!writeAll(fd, text)) {
        abandon("write failed");
        return;
    }
    if (::fsync(fd) != 0) {
        abandon("sync failed");
        return;
    }
    const int closed = ::close(fd);
    fd = -1;
    if (closed != 0) {
        abandon("close failed");
        return;
    }
    if (::rename(tempPath.c_str(), path.c_str()) != 0) {
        abandon("cannot replace the save file");
        return;
    }
    syncFolder(folder);
}

} // namespace

bool PreferenceStore::HasKey(std::string_view key) {
    return find(key) != nullptr;
}

bool PreferenceStore::GetBool(std::string_view key) {
    return get<bool>(key);
}

std::int32_t PreferenceStore::GetInt(std::string_view key) {
    return get<std::int32_t>(key);
}

std::string PreferenceStore::GetString(std::string_view key) {
    try {
        return get<std::string>(key);
    } catch (const std::exception&) {
        return {};
    }
}

void PreferenceStore::SetBool(std::string_view key, bool value) {
    set(key, Value(value));
}

void PreferenceStore::SetInt(std::string_view key, std::int32_t value) {
    set(key, Value(value));
}

void PreferenceStore::SetString(std::string_view key, std::string_view value) {
    try {
        set(key, Value(std::string(value)));
    } catch (const std::exception& e) {
        platform::logError(std::string("Preference store: cannot set \"") + std::string(key) + "\" (" +
                           e.what() + ")");
    }
}

void PreferenceStore::Flush() {
    try {
        Store& s = loaded();
        if (!s.changed) {
            return;
        }
        if (s.folder.empty()) {
            platform::logWarning("Preference store: no data folder is set; progress not saved");
            return;
        }
        writeFile(s.folder, pathOf(s), serialize(s));
    } catch (const std::exception& e) {
        platform::logWarning("Preference store: cannot write " + savePath() + " (" + e.what() +
                             "); progress not saved");
    }
}

void PreferenceStore::setDataFolder(std::string folder) {
    Store& s = store();
    s.folder = std::move(folder);
    s.loaded = false;
    s.clear();
}

void PreferenceStore::reset() {
    Store& s = store();
    s.loaded = false;
    s.clear();
}

std::string PreferenceStore::savePath() {
    return pathOf(store());
}

std::optional<PreferenceStore::Value> PreferenceStore::lookup(std::string_view key) {
    try {
        if (const Entry* entry = find(key)) {
            return entry->value;
        }
    } catch (const std::exception&) {
    }
    return std::nullopt;
}

std::vector<std::string> PreferenceStore::keys() {
    std::vector<std::string> result;
    try {
        for (const Entry& entry : loaded().entries) {
            result.push_back(entry.key);
        }
    } catch (const std::exception&) {
        result.clear();
    }
    return result;
}

} // namespace fistfall
