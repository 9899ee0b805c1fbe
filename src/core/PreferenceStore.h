#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace fistfall {

// The process-wide key/value store behind saved progress. It lives in memory
// and is written to "<data folder>/Tallybook.txt" only by Flush.
//
// The table is loaded from the file on the first store operation after the
// data folder is set (or after reset()). A damaged file never stops the game:
// bad pieces are skipped with one warning per file and the rest loads. A save
// file that exists but cannot be read, or is no regular file of a sensible size,
// is never overwritten blind: the store logs an error, plays on with an empty
// table and, before its first write, renames that file aside
// ("Tallybook.txt.unreadable" or "Tallybook.txt.damaged"). Opening the store
// also removes temporary files that an interrupted save of an earlier process
// left behind. Nothing throws out of these functions.
class PreferenceStore {
  public:
    // A stored value. std::monostate is a key that stood in the file with a
    // type this build does not know: it exists, but has no value to read.
    using Value = std::variant<std::monostate, std::string, std::int32_t, bool, float, std::int64_t>;

    // Game-facing operations.
    static bool HasKey(std::string_view key);
    // Absent keys, keys without a value and keys of another type read as
    // false / 0 / empty.
    static bool GetBool(std::string_view key);
    static std::int32_t GetInt(std::string_view key);
    static std::string GetString(std::string_view key);
    static float GetFloat(std::string_view key);
    static void SetBool(std::string_view key, bool value);
    static void SetInt(std::string_view key, std::int32_t value);
    static void SetFloat(std::string_view key, float value);
    static void SetString(std::string_view key, std::string_view value);
    // Writes the whole table if anything was set since loading; once set, the
    // changed flag stays set, so every later Flush writes again. The write goes
    // through a temporary file that is renamed over the save file, so the save
    // file is always either the old or the new one.
    static void Flush();

    // Engine-facing helpers.
    // Where the save file lives. Forgets the loaded table: the next operation
    // loads from the new folder. An empty folder means "no storage": the store
    // starts empty and Flush saves nothing.
    static void setDataFolder(std::string folder);
    // Forgets the table and the changed flag, as a new process would.
    static void reset();
    // The save file's path, or empty when no data folder is set.
    static std::string savePath();
    // The stored value, or nullopt when the key is absent.
    static std::optional<Value> lookup(std::string_view key);
    // Keys in table order (first insertion order; file order after loading).
    static std::vector<std::string> keys();

    // The system calls through which the store reaches its files, so that faults a
    // host cannot cause on demand (a denied read, an I/O error, a folder that will
    // not sync) can be rehearsed. An empty member uses the real call. Returns the
    // calls in use before.
    struct SystemCalls {
        std::function<int(const char* path, int flags, unsigned mode)> open;
        std::function<long(int fd, void* buffer, std::size_t size)> read;
        std::function<int(int fd)> fsync;
    };
    static SystemCalls setSystemCalls(SystemCalls calls);

    // The largest save file read; a larger one is kept aside as damaged. The real
    // file is well under a kilobyte.
    static constexpr std::size_t kMaxFileSize = 1 << 20;
};

} // namespace fistfall
