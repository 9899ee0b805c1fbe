#include "core/PreferenceStore.h"

#include "platform/FileReading.h"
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
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fistfall {

namespace {

using Value = PreferenceStore::Value;

// The leading slash lets pathOf append the name straight to the folder. removeStaleTemporaryFiles
// cuts it off again, because a directory listing gives bare names.
constexpr std::string_view kFileName = "/Tallybook.txt";
// The spaces belong to the separators. escape puts a backslash before each ; and : in a key or
// string value, so "a ; b" is stored as "a \; b" and does not split.
constexpr std::string_view kEntrySeparator = " ; ";
constexpr std::string_view kFieldSeparator = " : ";

// A known type fills value and leaves both raw strings empty. With std::monostate in value, the
// raw strings are what gets written back.
struct Entry {
    std::string key;
    Value value;
    // A key of a type this build does not know keeps its value field and type
    // name as found, so a flush does not destroy what a newer build saved.
    std::string rawValue;
    std::string rawType;
};

// index maps each key to its position in entries. Entries are never removed one by one, so a
// position stays right until clear() drops both containers together.
struct Store {
    std::string folder;
    bool loaded = false;
    bool changed = false;
    std::vector<Entry> entries;
    // std::less<> allows a lookup by string_view without building a std::string first.
    std::map<std::string, std::size_t, std::less<>> index;
    // What stands at the save path and must be renamed aside before the first
    // write ("unreadable" or "damaged"); empty when the path is free or readable.
    std::string keepAsideAs;
    PreferenceStore::SystemCalls calls;

    // Leaves folder, loaded and calls alone: callers set loaded themselves, and the folder and any
    // replaced system calls have to outlast a reload.
    void clear() {
        entries.clear();
        index.clear();
        changed = false;
        keepAsideAs.clear();
    }
};

Store& store() {
    static Store instance;
    return instance;
}

// A replacement has to keep the real call's contract, a negative result with errno set, because
// readFile and writeFile branch on values such as ENOENT and EEXIST.
int openFile(const char* path, int flags, unsigned mode = 0) {
    const auto& calls = store().calls;
    return calls.open ? calls.open(path, flags, mode) : ::open(path, flags, static_cast<mode_t>(mode));
}

int syncFile(int fd) {
    const auto& calls = store().calls;
    return calls.fsync ? calls.fsync(fd) : ::fsync(fd);
}

std::string pathOf(const Store& s) {
    // An empty path means there is no storage; loaded() then starts with an empty table and
    // touches no file.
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
        // from must not be empty: an empty match would leave pos where it is and the loop would
        // never end.
        pos = hit + from.size();
    }
    out.append(text.substr(pos));
    return out;
}

// The backslash is doubled first. Done last, that pass would also double the backslashes just
// added before ; and :. So a;b becomes a\;b and a\b becomes a\\b.
std::string escape(std::string_view text) {
    std::string out = replaceAll(text, "\\", "\\\\");
    out = replaceAll(out, ";", "\\;");
    return replaceAll(out, ":", "\\:");
}

// Undoes escape in three passes. A backslash followed by a semicolon is stored as \\\; and the
// first pass turns that into \\; before the last pass folds the pair, which gives \; again.
std::string unescape(std::string_view text) {
    std::string out = replaceAll(text, "\\;", ";");
    out = replaceAll(out, "\\:", ":");
    return replaceAll(out, "\\\\", "\\");
}

// The pieces are views into text, so the caller's buffer must outlive them. "a ;  ; b" split at "
// ; " gives a, an empty piece and b with keepEmpty, and just a and b without it.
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

// The entries of a save: split at " ;" and the one blank that follows it, be
// it the space the game writes or a line break (or tab) that took its place.
// Keys and values are escaped, so " ;" stands nowhere else; a blank beyond the
// first belongs to the next key.
std::vector<std::string_view> splitEntries(std::string_view text) {
    std::vector<std::string_view> pieces;
    std::size_t pos = 0;
    std::size_t from = 0;
    while (true) {
        const std::size_t hit = text.find(kEntrySeparator.substr(0, 2), from);
        if (hit == std::string_view::npos) {
            break;
        }
        std::size_t after = hit + 2;
        if (text.substr(after, 2) == "\r\n") {
            after += 2;
        } else if (after < text.size() &&
                   std::string_view(" \t\n\r").find(text[after]) != std::string_view::npos) {
            after += 1;
        } else if (after < text.size()) {
            from = hit + 1; // " ;" inside a piece that some other writer left
            continue;
        }
        if (hit > pos) {
            pieces.push_back(text.substr(pos, hit - pos));
        }
        pos = after;
        from = after;
    }
    if (pos < text.size()) {
        pieces.push_back(text.substr(pos));
    }
    return pieces;
}

template <typename T> std::optional<T> parseNumber(std::string_view text) {
    T result{};
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, result);
    // The whole text has to be the number. For "12x" from_chars stops at the x, so ptr is not end;
    // "2147483648" read as a 32-bit integer sets ec to out of range. Both give nullopt.
    if (ec != std::errc() || ptr != end || text.empty()) {
        return std::nullopt;
    }
    return result;
}

// Folds just the ASCII letters A to Z, so the result does not depend on the locale.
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

// Accepts any letter case, although valueFieldOf writes "True" and "False". Other text, "1"
// included, gives nullopt and parseInto skips the entry.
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

// These names must stay identical to the ones typeNameOf writes, letter case included. Otherwise
// an entry saved by one run comes back as Unknown in the next and its value can no longer be read.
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

// nullopt means the text does not fit the type, whereas std::monostate is a valid result without
// content. parseInto deals with Unknown before it calls this.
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

// Has one overload for each alternative of Value. A new type has to be added here, in
// valueFieldOf, in kindOf and in parseValue together.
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

// Strings alone are escaped, since the text of a number or bool contains no ; or :. rawValue is
// still in its escaped form from the file, so escaping it here would add backslashes with each
// load and save.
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

// A bool Music and an integer Coins give "Music : True : System.Boolean ; Coins : 7 :
// System.Int32". Separators stand between entries, with none after the last.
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
        // set passes no raw strings, so setting a key of unknown type clears what was kept from
        // the file and makes it an ordinary entry.
        entry.rawValue = std::move(rawValue);
        entry.rawType = std::move(rawType);
        return;
    }
    // The index takes its copy of the key before the key is moved into the entry. entries.size()
    // is the position that push_back fills next.
    s.index.emplace(key, s.entries.size());
    s.entries.push_back(Entry{std::move(key), std::move(value), std::move(rawValue), std::move(rawType)});
}

// Copies the message out at once, because a later strerror call may reuse its buffer.
std::string errnoText(int error) {
    return std::strerror(error);
}

enum class ReadOutcome {
    Absent,     // nothing there: a first start
    Read,       // the text is in hand
    Unreadable, // something is there but could not be read (denied, I/O error, ...)
    Damaged,    // readable, but no regular file or larger than any real save
};

// Reads the whole save file without ever blocking: only a regular file is read,
// and at most kMaxFileSize bytes of it. `why` says what went wrong.
ReadOutcome readFile(const std::string& path, std::string& text, std::string& why) {
    const auto& calls = store().calls;
    platform::FileText file = platform::readRegularFile(path, PreferenceStore::kMaxFileSize,
                                                        platform::FileCalls{calls.open, calls.read});
    text = std::move(file.text);
    why = std::move(file.why);
    switch (file.status) {
    case platform::FileText::Status::Read:
        return ReadOutcome::Read;
    case platform::FileText::Status::Absent:
        return ReadOutcome::Absent;
    case platform::FileText::Status::Unreadable:
        return ReadOutcome::Unreadable;
    case platform::FileText::Status::NotRegular:
    case platform::FileText::Status::TooLarge:
        break;
    }
    return ReadOutcome::Damaged;
}

// A short, printable excerpt of a bad piece for a log line.
std::string excerpt(std::string_view piece) {
    constexpr std::size_t kLength = 40;
    std::string out;
    for (const char c : piece.substr(0, kLength)) {
        const auto byte = static_cast<unsigned char>(c);
        // Control bytes, line breaks among them, would upset the log line. Bytes from 0x80 up pass
        // unchanged, so UTF-8 text stays readable apart from a character cut at byte 40.
        out.push_back(byte < 0x20 || byte == 0x7f ? '?' : c);
    }
    if (piece.size() > kLength) {
        out.append("...");
    }
    return out;
}

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// What a separator with a lost space, a line break or a repeated byte-order mark
// leaves at the edges of a piece. None of it can belong to an entry: keys and
// values are escaped, so an entry never starts with ";" and never ends with
// anything but its type name.
std::string_view tidy(std::string_view piece) {
    while (true) {
        const std::size_t before = piece.size();
        while (piece.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
            piece.remove_prefix(kByteOrderMark.size());
        }
        while (!piece.empty() && (piece.front() == '\n' || piece.front() == '\r')) {
            piece.remove_prefix(1);
        }
        while (!piece.empty() && (piece.back() == '\n' || piece.back() == '\r')) {
            piece.remove_suffix(1);
        }
        // A lone ";" is too short for the two-character patterns below, so it needs its own case.
        if (piece == ";") {
            piece = {};
        }
        if (piece.substr(0, 2) == "; ") {
            piece.remove_prefix(2);
        }
        if (piece.size() >= 2 && piece.substr(piece.size() - 2) == " ;") {
            piece.remove_suffix(2);
        }
        // Removing one layer can uncover another, so passes repeat until the size stands still. ";
        // " followed by a line feed and an entry takes one pass for each and a third that finds
        // nothing.
        if (piece.size() == before) {
            return piece;
        }
    }
}

// An empty piece counts as blank too, which matters because tidy can strip a piece down to
// nothing.
bool blank(std::string_view piece) {
    return piece.find_first_not_of(" \t") == std::string_view::npos;
}

// Damage of one kind in one file: the first few instances are logged as they
// are, the rest only counted, so that a file of junk costs a few lines.
struct DamageLog {
    static constexpr int kLoggedInFull = 3;
    int count = 0;
    // Counts as well as decides, so call it exactly once per instance. With five instances the
    // first three calls return true and unlogged() then gives 2.
    bool logInFull() { return ++count <= kLoggedInFull; }
    int unlogged() const { return count > kLoggedInFull ? count - kLoggedInFull : 0; }
};

void parseInto(Store& s, const std::string& path, std::string_view text) {
    // Step 2 of the file's reading: one trailing line feed, then one carriage return.
    if (!text.empty() && text.back() == '\n') {
        text.remove_suffix(1);
    }
    if (!text.empty() && text.back() == '\r') {
        text.remove_suffix(1);
    }
    int skipped = 0;
    std::string firstSkipped;
    DamageLog extraFields;
    DamageLog unsupported;
    for (std::string_view piece : splitEntries(text)) {
        piece = tidy(piece);
        if (blank(piece)) {
            continue;
        }
        const std::vector<std::string_view> fields = split(piece, kFieldSeparator, true);
        const auto skip = [&](std::string why) {
            if (skipped++ == 0) {
                firstSkipped = std::move(why);
            }
        };
        if (fields.size() < 3) {
            skip(std::to_string(fields.size()) + (fields.size() == 1 ? " field" : " fields") + ": \"" +
                 excerpt(piece) + "\"");
            continue;
        }
        if (fields.size() > 3 && extraFields.logInFull()) {
            platform::logWarning("Preference store: " + path + ": an entry has " +
                                 std::to_string(fields.size()) + " fields; using the first three: \"" +
                                 excerpt(piece) + "\"");
        }
        std::string key = unescape(fields[0]);
        const std::string_view typeName = fields[2];
        const Kind kind = kindOf(typeName);
        if (kind == Kind::Unknown) {
            if (unsupported.logInFull()) {
                platform::logError("Unsupported type: " + excerpt(typeName));
            }
            put(s, std::move(key), std::monostate(), std::string(fields[1]), std::string(typeName));
            continue;
        }
        std::optional<Value> value = parseValue(kind, unescape(fields[1]));
        if (!value) {
            skip("\"" + excerpt(key) + "\": \"" + excerpt(fields[1]) + "\" is not a valid " +
                 std::string(typeName));
            continue;
        }
        put(s, std::move(key), std::move(*value));
    }
    if (skipped > 0) {
        platform::logWarning("Preference store: " + path + ": skipped " + std::to_string(skipped) +
                             (skipped == 1 ? " damaged piece (" : " damaged pieces (the first: ") +
                             firstSkipped + ")");
    }
    if (extraFields.unlogged() > 0) {
        platform::logWarning("Preference store: " + path + ": " + std::to_string(extraFields.unlogged()) +
                             " more entries have more than three fields; using the first three of each");
    }
    if (unsupported.unlogged() > 0) {
        platform::logError("Preference store: " + path + ": " + std::to_string(unsupported.unlogged()) +
                           " more entries have an unsupported type; kept without a value");
    }
}

// Temporary files are "<save file>.tmp<pid>-<attempt>". One whose process is gone
// (or is this one: a new load never overlaps a save) was left by an interrupted
// save and is removed.
void removeStaleTemporaryFiles(const std::string& folder) {
    const std::string prefix = std::string(kFileName.substr(1)) + ".tmp";
    std::error_code ec;
    std::filesystem::directory_iterator it(folder, ec);
    // A missing folder, as on a first start, sets ec and the loop does not run. Such errors are
    // not reported, because loading does not depend on this cleanup.
    for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.rfind(prefix, 0) != 0) {
            continue;
        }
        // For "Tallybook.txt.tmp812-0" rest is "812-0", the dash is at 3 and pid becomes 812.
        const std::string_view rest = std::string_view(name).substr(prefix.size());
        const std::size_t dash = rest.find('-');
        const std::optional<int> pid = parseNumber<int>(rest.substr(0, dash));
        // The number must be positive because kill takes zero and negative numbers as groups of
        // processes, not as one process.
        if (dash == std::string_view::npos || !pid || *pid <= 0 || !parseNumber<int>(rest.substr(dash + 1))) {
            continue; // not one of ours
        }
        // Signal 0 delivers nothing and only tests whether the process exists. ESRCH alone shows
        // that it is gone; with any other error, such as a denied permission, the file stays.
        if (*pid != ::getpid() && !(::kill(*pid, 0) != 0 && errno == ESRCH)) {
            continue; // a live process may be saving right now
        }
        // Has its own error code, because a failed removal stored in ec would end the loop.
        std::error_code removeError;
        std::filesystem::remove(it->path(), removeError);
    }
}

// Whatever stands at the save path stays there untouched until the first save,
// which renames it aside first.
void keepAside(Store& s, const std::string& path, const std::string& why, const std::string& as) {
    s.keepAsideAs = as;
    platform::logError(
        "Preference store: cannot read " + path + " (" + why +
        "); playing on with no saved progress; before the next save the file is kept aside as " + path + "." +
        as);
}

Store& loaded() {
    Store& s = store();
    if (s.loaded) {
        return s;
    }
    // Set before the work starts, so a failed load is not tried again on each call. A second
    // attempt would clear the values set since the first.
    s.loaded = true;
    try {
        s.clear();
        const std::string path = pathOf(s);
        if (path.empty()) {
            return s;
        }
        removeStaleTemporaryFiles(s.folder);
        std::string text;
        std::string why;
        switch (readFile(path, text, why)) {
        case ReadOutcome::Absent:
            break;
        case ReadOutcome::Read:
            parseInto(s, path, text);
            break;
        case ReadOutcome::Unreadable:
            keepAside(s, path, why, "unreadable");
            break;
        case ReadOutcome::Damaged:
            keepAside(s, path, why, "damaged");
            break;
        }
    } catch (const std::exception& e) {
        // Drops the entries parsed before the exception, so the table does not hold half a file.
        // clear() also empties keepAsideAs, so the mark has to be set after it.
        s.clear();
        // Whatever is there was not understood: it too is kept, not overwritten.
        s.keepAsideAs = "unreadable";
        platform::logError("Preference store: loading " + pathOf(s) + " failed (" + e.what() +
                           "); playing on with no saved progress");
    }
    return s;
}

// The pointer leads into the entries vector, which a later put may reallocate, so use it before
// the table changes. It is null for an absent key.
const Entry* find(std::string_view key) {
    const Store& s = loaded();
    const auto it = s.index.find(key);
    return it == s.index.end() ? nullptr : &s.entries[it->second];
}

template <typename T> T get(std::string_view key) {
    if (const Entry* entry = find(key)) {
        // The stored type has to match exactly and nothing is converted: an integer 1 read as a
        // bool gives false.
        if (const T* v = std::get_if<T>(&entry->value)) {
            return *v;
        }
    }
    return T{};
}

// The file is loaded before the value goes in; a load that came later would clear it. changed is
// raised once put has succeeded.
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

// write may accept only part of the text. If it takes 60 of 100 bytes, the next call starts at
// byte 60. On false, errno is left for the caller's message.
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

// The directory entry of the rename must reach the disk too. A folder that
// cannot be synced (some file systems) does not undo the save, but a power cut
// could, so it is logged.
void syncFolder(const std::string& folder, const std::string& path) {
    const int fd = openFile(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        platform::logWarning("Preference store: saved " + path + ", but cannot open its folder to sync it (" +
                             errnoText(errno) + "); a power cut now could lose the save");
        return;
    }
    if (syncFile(fd) != 0) {
        platform::logWarning("Preference store: saved " + path + ", but syncing its folder failed (" +
                             errnoText(errno) + "); a power cut now could lose the save");
    }
    ::close(fd);
}

// Renames what stands at the save path to "<path>.<as>" (or "<path>.<as>-N" when
// that is taken), so that the first save never overwrites a file it could not
// read. False when it stays in the way.
bool moveAside(Store& s, const std::string& path) {
    if (s.keepAsideAs.empty()) {
        return true;
    }
    for (int attempt = 0; attempt < 1000; ++attempt) {
        std::string target = path + "." + s.keepAsideAs;
        if (attempt > 0) {
            target += "-" + std::to_string(attempt);
        }
        struct stat info {};
        // lstat does not follow links, so a symbolic link that leads nowhere also counts as a
        // taken name. rename would silently replace it.
        if (::lstat(target.c_str(), &info) == 0) {
            continue;
        }
        if (::rename(path.c_str(), target.c_str()) == 0) {
            platform::logWarning("Preference store: kept " + path + " aside as " + target);
            s.keepAsideAs.clear();
            return true;
        }
        if (errno == ENOENT) {
            s.keepAsideAs.clear(); // it has gone meanwhile: nothing left to overwrite
            return true;
        }
        platform::logError("Preference store: cannot keep " + path + " aside (" + errnoText(errno) +
                           "); progress not saved, so as not to overwrite it");
        // keepAsideAs stays set when this fails, so a later Flush tries again before it writes.
        return false;
    }
    platform::logError("Preference store: cannot keep " + path + " aside (no free name); progress not saved");
    return false;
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
    // O_EXCL refuses a name that already exists, and the next attempt number is tried. Any other
    // error ends the loop at once. The name has to keep the form that removeStaleTemporaryFiles
    // parses.
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        tempPath = path + ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(attempt);
        fd = openFile(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) {
            break;
        }
    }
    if (fd < 0) {
        fail("cannot create a temporary file", errno);
        return;
    }

    const auto abandon = [&](const std::string& what) {
        // errno is saved first, since close and unlink may overwrite it before the message is
        // built.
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
    // The data has to reach the disk before the rename. Otherwise a power cut could leave the save
    // file's name on a file whose content was never stored.
    if (syncFile(fd) != 0) {
        abandon("sync failed");
        return;
    }
    const int closed = ::close(fd);
    // Marks the descriptor as closed so that abandon does not close it again; by then the number
    // could belong to another file.
    fd = -1;
    if (closed != 0) {
        abandon("close failed");
        return;
    }
    if (::rename(tempPath.c_str(), path.c_str()) != 0) {
        abandon("cannot replace the save file");
        return;
    }
    syncFolder(folder, path);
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

float PreferenceStore::GetFloat(std::string_view key) {
    return get<float>(key);
}

std::string PreferenceStore::GetString(std::string_view key) {
    // Copying the string may fail for lack of memory, and the caller then gets an empty string
    // instead of an exception.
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

void PreferenceStore::SetFloat(std::string_view key, float value) {
    set(key, Value(value));
}

void PreferenceStore::SetString(std::string_view key, std::string_view value) {
    // The std::string is built before set is entered, so the handler inside set does not cover a
    // failure here.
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
        // If nothing was set, the disk stays as it is, and a file marked in keepAsideAs is not
        // renamed either.
        if (!s.changed) {
            return;
        }
        if (s.folder.empty()) {
            platform::logWarning("Preference store: no data folder is set; progress not saved");
            return;
        }
        const std::string path = pathOf(s);
        // This must come before writeFile, whose final rename would replace the file that could
        // not be read.
        if (!moveAside(s, path)) {
            return;
        }
        writeFile(s.folder, path, serialize(s));
    } catch (const std::exception& e) {
        platform::logWarning("Preference store: cannot write " + savePath() + " (" + e.what() +
                             "); progress not saved");
    }
}

// Values set but not flushed are dropped along with the table, so call Flush first if they matter.
void PreferenceStore::setDataFolder(std::string folder) {
    Store& s = store();
    s.folder = std::move(folder);
    s.loaded = false;
    s.clear();
}

// The data folder and any replaced system calls stay in force, so the next operation reads the
// same path again.
void PreferenceStore::reset() {
    Store& s = store();
    s.loaded = false;
    s.clear();
}

std::string PreferenceStore::savePath() {
    return pathOf(store());
}

// Returns a copy, which stays valid when the table changes later. An exception is reported as an
// absent key.
std::optional<PreferenceStore::Value> PreferenceStore::lookup(std::string_view key) {
    try {
        if (const Entry* entry = find(key)) {
            return entry->value;
        }
    } catch (const std::exception&) {
    }
    return std::nullopt;
}

// After the swap the parameter holds the previous calls, and passing the returned set back
// restores them. A table already loaded is not read again until reset() or setDataFolder.
PreferenceStore::SystemCalls PreferenceStore::setSystemCalls(SystemCalls calls) {
    std::swap(store().calls, calls);
    return calls;
}

std::vector<std::string> PreferenceStore::keys() {
    std::vector<std::string> result;
    try {
        for (const Entry& entry : loaded().entries) {
            result.push_back(entry.key);
        }
    } catch (const std::exception&) {
        // A failure partway gives an empty list, not some of the keys.
        result.clear();
    }
    return result;
}

} // namespace fistfall
