/*
 * Takes the static preference store through its life on real files: values are set, flushed to one
 * text file, forgotten by a reset that stands in for a new process, and loaded again by the next
 * access. The fixture gives each test a private folder and collects log lines, so values, exact
 * file text and messages can be checked together. Because the store is shared static state, the
 * data folder must be set first and a reset must come before a reload. The later tests damage,
 * block or withhold the save file and check that the old bytes are still there after the next
 * save.
 */
#include "core/PreferenceStore.h"

#include "platform/Log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <variant>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using fistfall::PreferenceStore;
using platform::LogLevel;

// Owns a copy of the text, because the sink receives only a view that need not outlive the call.
struct Logged {
    LogLevel level;
    std::string message;
};

class PreferenceStoreTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp replaces the six X characters in place, so the pattern has to be a writable
        // string and holds the real folder name afterwards.
        std::string pattern = (fs::temp_directory_path() / "fistfall-prefs-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        PreferenceStore::setDataFolder(dir);
        // The sink captures this fixture, so it must be taken out again before the fixture is
        // destroyed.
        previousSink = platform::setLogSink([this](LogLevel level, std::string_view message) {
            logs.push_back({level, std::string(message)});
        });
    }

    void TearDown() override {
        // The old sink goes back first, so nothing logged during the rest of the clean-up reaches
        // this fixture. Emptying the data folder then detaches the store from the directory about
        // to be deleted, and the error code keeps a failed deletion from throwing.
        platform::setLogSink(previousSink);
        PreferenceStore::setDataFolder("");
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    std::string path() const { return dir + "/Tallybook.txt"; }

    // Writes the save file by hand and starts a "new process" that will read it.
    void writeSave(const std::string& text) {
        {
            // The inner block closes the stream, which puts the text on disk before the store is
            // reset.
            std::ofstream out(path(), std::ios::binary | std::ios::trunc);
            out << text;
        }
        PreferenceStore::reset();
        // The load happens on the next access, not inside reset, so what is logged from here on
        // belongs to that load.
        logs.clear();
    }

    // A file that can't be opened gives an empty string, so a missing file and an empty one look
    // alike here.
    std::string readFile(const std::string& file) const {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::string readSave() const { return readFile(path()); }

    std::vector<std::string> messages(LogLevel level) const {
        std::vector<std::string> out;
        for (const auto& entry : logs) {
            if (entry.level == level) {
                out.push_back(entry.message);
            }
        }
        return out;
    }

    // Matches part of a message, so a test can ask for a path or a phrase such as "4 fields"
    // without fixing the full wording.
    bool anyWarningNames(const std::string& text) const {
        for (const auto& message : messages(LogLevel::Warning)) {
            if (message.find(text) != std::string::npos) {
                return true;
            }
        }
        return false;
    }

    bool anyErrorNames(const std::string& text) const {
        for (const auto& message : messages(LogLevel::Error)) {
            if (message.find(text) != std::string::npos) {
                return true;
            }
        }
        return false;
    }

    std::vector<std::string> folderEntries(const std::string& folder) const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder)) {
            names.push_back(entry.path().filename().string());
        }
        // Directory iteration has no defined order, so the names are sorted to make them
        // comparable with a fixed list.
        std::sort(names.begin(), names.end());
        return names;
    }

    std::string dir;
    std::vector<Logged> logs;
    platform::LogSink previousSink;
};

TEST_F(PreferenceStoreTest, ProgressSurvivesANewProcess) {
    PreferenceStore::SetInt("killcount", 57);
    PreferenceStore::SetBool("level1clear", true);
    PreferenceStore::Flush();

    // Memory is emptied here, so the values below can only have come from the file.
    PreferenceStore::reset();
    EXPECT_TRUE(PreferenceStore::HasKey("killcount"));
    EXPECT_TRUE(PreferenceStore::HasKey("level1clear"));
    EXPECT_FALSE(PreferenceStore::HasKey("level2clear"));
    EXPECT_EQ(PreferenceStore::GetInt("killcount"), 57);
    EXPECT_TRUE(PreferenceStore::GetBool("level1clear"));
    EXPECT_TRUE(logs.empty());
}

TEST_F(PreferenceStoreTest, EntryOrderInTheFileDoesNotMatter) {
    for (const std::string text : {"level1clear : True : System.Boolean ; killcount : 57 : System.Int32",
                                   "killcount : 57 : System.Int32 ; level1clear : True : System.Boolean"}) {
        SCOPED_TRACE(text);
        writeSave(text);
        EXPECT_EQ(PreferenceStore::GetInt("killcount"), 57);
        EXPECT_TRUE(PreferenceStore::GetBool("level1clear"));
        // Two keys exactly: neither entry was swallowed by its neighbour or split into a third.
        EXPECT_EQ(PreferenceStore::keys().size(), 2u);
        EXPECT_TRUE(logs.empty());
    }
}

// Reading an absent key gives the type's default and does not count as a change, so a player who
// never saves anything gets no file.
TEST_F(PreferenceStoreTest, NoSaveFileMeansAnEmptyStoreAndNoFileWritten) {
    EXPECT_FALSE(PreferenceStore::HasKey("level1clear"));
    EXPECT_FALSE(PreferenceStore::GetBool("level1clear"));
    EXPECT_EQ(PreferenceStore::GetInt("killcount"), 0);
    PreferenceStore::Flush();
    EXPECT_FALSE(fs::exists(path()));
    EXPECT_TRUE(logs.empty());
}

TEST_F(PreferenceStoreTest, WritesTheExactTextInTableOrder) {
    PreferenceStore::SetBool("level1clear", true);
    PreferenceStore::SetInt("killcount", 57);
    PreferenceStore::SetInt("low", INT32_MIN);
    PreferenceStore::SetBool("allvolume", false);
    PreferenceStore::SetString("note", "a;b:c\\");
    PreferenceStore::SetInt("killcount", 58); // replacing keeps the key's place
    PreferenceStore::Flush();

    EXPECT_EQ(readSave(), "level1clear : True : System.Boolean ; killcount : 58 : System.Int32 ; "
                          "low : -2147483648 : System.Int32 ; allvolume : False : System.Boolean ; "
                          "note : a\\;b\\:c\\\\ : System.String");
    // Also shows that a successful save leaves no temporary file beside the real one.
    EXPECT_EQ(folderEntries(dir), std::vector<std::string>{"Tallybook.txt"});
    EXPECT_TRUE(logs.empty());
}

TEST_F(PreferenceStoreTest, AwkwardKeysAndValuesRoundTrip) {
    const std::vector<std::string> samples = {
        ";",         ":", "\\", "a\\;b:\\\\", "\\;",    "\\:",  "\\\\;",        "\\\\:", " ; ",     " : ",
        "x ; y : z", "",  " ",  "end\\",      "\\\\\\", ";;::", "\\ ; \\ : \\", " \\; ", "tail \\",
    };
    for (std::size_t i = 0; i < samples.size(); ++i) {
        // Each sample is a key whose value is the next sample, and the last wraps round to the
        // first: the key "tail \" holds ";". The samples must stay distinct, since a repeated key
        // would replace a value and shorten the key list.
        PreferenceStore::SetString(samples[i], samples[(i + 1) % samples.size()]);
    }
    PreferenceStore::Flush();
    PreferenceStore::reset();

    EXPECT_EQ(PreferenceStore::keys(), samples);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        SCOPED_TRACE("key \"" + samples[i] + "\"");
        EXPECT_EQ(PreferenceStore::GetString(samples[i]), samples[(i + 1) % samples.size()]);
    }
    EXPECT_TRUE(logs.empty());
}

// Every string of up to six characters over the troublesome alphabet, as key
// and (reversed) as value, survives a write and a read.
TEST_F(PreferenceStoreTest, EveryShortStringOfSeparatorCharactersRoundTrips) {
    const std::string alphabet = "a\\;: ";
    std::vector<std::string> all = {""};
    // Builds the strings length by length. The range from begin to end holds those of the previous
    // length, and each is extended by all five characters, giving 1 + 5 + 25 + 125 + 625 + 3125 +
    // 15625 = 19531 strings.
    for (std::size_t begin = 0, length = 1; length <= 6; ++length) {
        // Taken before the inner loop appends, because the vector grows while it is being walked.
        // Indices are used for the same reason: push_back may move the elements.
        const std::size_t end = all.size();
        for (std::size_t i = begin; i < end; ++i) {
            for (char c : alphabet) {
                all.push_back(all[i] + c);
            }
        }
        begin = end;
    }
    for (const auto& key : all) {
        // Reversing the key puts trailing backslashes and spaces at the front of the value and the
        // other way round, so both ends of both fields are exercised.
        PreferenceStore::SetString(key, std::string(key.rbegin(), key.rend()));
    }
    PreferenceStore::Flush();
    PreferenceStore::reset();

    // A smaller number would mean that two different keys were written or read as the same one.
    ASSERT_EQ(PreferenceStore::keys().size(), all.size());
    std::size_t wrong = 0;
    for (const auto& key : all) {
        if (PreferenceStore::GetString(key) != std::string(key.rbegin(), key.rend())) {
            ADD_FAILURE() << "key \"" << key << "\" read back \"" << PreferenceStore::GetString(key) << "\"";
            // Stops after eleven reports, so one broken escaping rule doesn't print thousands of
            // lines.
            if (++wrong > 10) {
                break;
            }
        }
    }
    EXPECT_TRUE(logs.empty());
}

TEST_F(PreferenceStoreTest, OneTrailingLineFeedAndThenOneCarriageReturnAreIgnored) {
    struct Case {
        const char* ending;
        bool killcountReadable;
    };
    // A further blank line is skipped as empty; it never takes the last key's value.
    const Case cases[] = {{"", true}, {"\n", true}, {"\r\n", true}, {"\r", true}, {"\n\n", true}};
    for (const Case& c : cases) {
        // PrintToString shows line feeds and carriage returns as escapes, which keeps the trace
        // readable.
        SCOPED_TRACE(testing::PrintToString(std::string(c.ending)));
        writeSave(std::string("level1clear : True : System.Boolean ; killcount : 57 : System.Int32") +
                  c.ending);
        EXPECT_TRUE(PreferenceStore::GetBool("level1clear"));
        EXPECT_TRUE(PreferenceStore::HasKey("killcount"));
        EXPECT_EQ(PreferenceStore::GetInt("killcount"), c.killcountReadable ? 57 : 0);
        // The ending follows the type name directly. Were it kept as part of that name, the type
        // would be unknown, which logs an error and makes the integer read as 0.
        EXPECT_EQ(messages(LogLevel::Error).empty(), c.killcountReadable);
    }
}

TEST_F(PreferenceStoreTest, FlushWithoutAChangeLeavesTheFileUntouched) {
    const std::string text = "killcount : 57 : System.Int32 ; level1clear : True : System.Boolean";
    writeSave(text);
    // A time five years back makes a rewrite visible whatever the resolution of the file system's
    // clock. A file rewritten within the same tick as its creation could otherwise look untouched.
    const auto past = fs::file_time_type::clock::now() - std::chrono::hours(24 * 365 * 5);
    fs::last_write_time(path(), past);

    PreferenceStore::Flush(); // first operation of the process: loads, nothing changed
    EXPECT_EQ(PreferenceStore::GetInt("killcount"), 57);
    EXPECT_TRUE(PreferenceStore::GetBool("level1clear"));
    PreferenceStore::Flush();

    EXPECT_EQ(readSave(), text);
    EXPECT_EQ(fs::last_write_time(path()), past);
    EXPECT_EQ(folderEntries(dir), std::vector<std::string>{"Tallybook.txt"});
}

// A change marks the table as due for writing, and a successful flush does not clear that mark.
// The second flush therefore restores the file from memory although no value changed in between.
TEST_F(PreferenceStoreTest, OnceChangedEveryFlushWritesAgain) {
    writeSave("killcount : 3 : System.Int32");
    PreferenceStore::SetInt("killcount", 4);
    PreferenceStore::Flush();
    EXPECT_EQ(readSave(), "killcount : 4 : System.Int32");

    std::ofstream(path(), std::ios::binary | std::ios::trunc) << "scribbled over";
    PreferenceStore::Flush();
    EXPECT_EQ(readSave(), "killcount : 4 : System.Int32");
}

TEST_F(PreferenceStoreTest, FourOrMoreFieldsUseTheFirstThreeAndWarn) {
    writeSave("killcount : 57 : System.Int32 : extra ; level1clear : True : System.Boolean : x : y");
    EXPECT_EQ(PreferenceStore::GetInt("killcount"), 57);
    EXPECT_TRUE(PreferenceStore::GetBool("level1clear"));
    EXPECT_TRUE(anyWarningNames("4 fields"));
    EXPECT_TRUE(anyWarningNames("5 fields"));
    // One warning for each of the two entries, and no error, because the first three fields still
    // give a usable value.
    EXPECT_EQ(messages(LogLevel::Warning).size(), 2u);
    EXPECT_TRUE(messages(LogLevel::Error).empty());
}

// An unknown type differs from a damaged value: the key exists, but each getter returns its
// default. The raw text and type name are kept so that a later save can write them back.
TEST_F(PreferenceStoreTest, UnsupportedTypeLogsAnErrorAndKeepsTheKeyWithoutAValue) {
    writeSave("weird : 1,5 : System.Decimal ; killcount : 57 : System.Int32");
    EXPECT_TRUE(PreferenceStore::HasKey("weird"));
    EXPECT_EQ(messages(LogLevel::Error), std::vector<std::string>{"Unsupported type: System.Decimal"});
    EXPECT_FALSE(PreferenceStore::GetBool("weird"));
    EXPECT_EQ(PreferenceStore::GetInt("weird"), 0);
    EXPECT_EQ(PreferenceStore::GetString("weird"), "");
    // Two separate answers: the optional says whether the key exists, and the monostate inside
    // says that it has no readable value.
    ASSERT_TRUE(PreferenceStore::lookup("weird").has_value());
    EXPECT_TRUE(std::holds_alternative<std::monostate>(*PreferenceStore::lookup("weird")));
    EXPECT_EQ(PreferenceStore::GetInt("killcount"), 57);

    // What this build cannot read is written back as found, not lost.
    PreferenceStore::SetBool("level1clear", true);
    PreferenceStore::Flush();
    EXPECT_EQ(readSave(), "weird : 1,5 : System.Decimal ; killcount : 57 : System.Int32 ; "
                          "level1clear : True : System.Boolean");
}

TEST_F(PreferenceStoreTest, DamagedPiecesAreSkippedWithAWarningAndTheRestLoads) {
    struct Case {
        const char* piece;
        const char* key;
    };
    // The cases are too few fields, text that is not wholly a number, and numbers outside their
    // type. The limits are missed by one: 2147483647 is the largest Int32 and 9223372036854775807
    // the largest Int64. 1e40 is beyond a float's range of about 3.4e38, and neither an f suffix
    // nor hexadecimal is accepted. Booleans must be words, so 1 is damaged too.
    const Case cases[] = {
        {"lonely", "lonely"},
        {"k : 5", "k"},
        {"k : abc : System.Int32", "k"},
        {"k :  : System.Int32", "k"},
        {"k : 1.5 : System.Int32", "k"},
        {"k : 2147483648 : System.Int32", "k"},
        {"k : -2147483649 : System.Int32", "k"},
        {"k : 9223372036854775808 : System.Int64", "k"},
        {"k : 12abc : System.Int64", "k"},
        {"k : yes : System.Boolean", "k"},
        {"k : 1 : System.Boolean", "k"},
        {"k : 1e40 : System.Single", "k"},
        {"k : 1.5f : System.Single", "k"},
        {"k : 0x10 : System.Single", "k"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.piece);
        // The damaged piece stands between two good entries, so the loader has to pick up again at
        // the next separator.
        writeSave(std::string("before : 1 : System.Int32 ; ") + c.piece + " ; after : True : System.Boolean");
        // Unlike an entry of unsupported type, a damaged one leaves no key behind.
        EXPECT_FALSE(PreferenceStore::HasKey(c.key));
        EXPECT_EQ(PreferenceStore::GetInt("before"), 1);
        EXPECT_TRUE(PreferenceStore::GetBool("after"));
        EXPECT_EQ(PreferenceStore::keys().size(), 2u);
        EXPECT_TRUE(anyWarningNames(path()));
        EXPECT_TRUE(messages(LogLevel::Error).empty());
    }
}

TEST_F(PreferenceStoreTest, DuplicateKeysKeepTheLastReadableValue) {
    struct Case {
        const char* text;
        int expected;
    };
    // A later readable entry wins, so 7 becomes 8, while a damaged one is skipped and leaves 7. A
    // later Boolean is readable and replaces the integer, so GetInt finds another type and returns
    // 0. An unsupported type also replaces it, again giving 0.
    const Case cases[] = {
        {"k : 7 : System.Int32 ; other : True : System.Boolean ; k : 8 : System.Int32", 8},
        {"k : 7 : System.Int32 ; other : True : System.Boolean ; k : abc : System.Int32", 7},
        {"k : 7 : System.Int32 ; other : True : System.Boolean ; k : True : System.Boolean", 0},
        {"k : 7 : System.Int32 ; other : True : System.Boolean ; k : 8 : Some.Type", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        writeSave(c.text);
        EXPECT_TRUE(PreferenceStore::HasKey("k"));
        EXPECT_EQ(PreferenceStore::GetInt("k"), c.expected);
        // The key stays where it first appeared, even when its value came from the later entry.
        EXPECT_EQ(PreferenceStore::keys(), (std::vector<std::string>{"k", "other"}));
    }
}

// Getters never convert: the Int64 value 1 would fit an int, and the string "True" spells a
// Boolean, yet both read as the default.
TEST_F(PreferenceStoreTest, AGetterOfAnotherTypeReadsTheDefault) {
    writeSave("b : True : System.Boolean ; i : 1 : System.Int32 ; l : 1 : System.Int64 ; "
              "s : True : System.String ; f : 1 : System.Single");
    EXPECT_EQ(PreferenceStore::GetInt("b"), 0);
    EXPECT_FALSE(PreferenceStore::GetBool("i"));
    EXPECT_EQ(PreferenceStore::GetInt("l"), 0);
    EXPECT_FALSE(PreferenceStore::GetBool("s"));
    EXPECT_EQ(PreferenceStore::GetInt("f"), 0);
    EXPECT_EQ(PreferenceStore::GetString("i"), "");

    PreferenceStore::SetBool("i", true); // a write may change a key's type
    EXPECT_EQ(PreferenceStore::GetInt("i"), 0);
    EXPECT_TRUE(PreferenceStore::GetBool("i"));
}

// Only the letter case is free. Other spellings of a Boolean, such as yes or 1, count as damaged.
TEST_F(PreferenceStoreTest, BooleansParseInAnyLetterCase) {
    struct Case {
        const char* text;
        bool expected;
    };
    const Case cases[] = {{"True", true},   {"true", true},   {"TRUE", true},  {"tRuE", true},
                          {"False", false}, {"false", false}, {"FALSE", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        writeSave(std::string("flag : ") + c.text + " : System.Boolean");
        EXPECT_TRUE(PreferenceStore::HasKey("flag"));
        EXPECT_EQ(PreferenceStore::GetBool("flag"), c.expected);
        EXPECT_TRUE(logs.empty());
    }
}

TEST_F(PreferenceStoreTest, TypesTheGameNeverWritesSurviveALoadAndARewrite) {
    writeSave("f : 0.1 : System.Single ; big : -9223372036854775808 : System.Int64 ; "
              "s : hello world : System.String ; tiny : 1e-07 : System.Single ; neg : -2.5 : System.Single");
    const auto check = [] {
        // This must hold before the lookups, which are dereferenced without a check. std::get then
        // throws if an entry came back with a different type, so the checks cover type as well as
        // value.
        ASSERT_EQ(PreferenceStore::keys(), (std::vector<std::string>{"f", "big", "s", "tiny", "neg"}));
        // Exact comparison is intended: the text has to parse to the very float that the literal
        // 0.1f gives.
        EXPECT_EQ(std::get<float>(*PreferenceStore::lookup("f")), 0.1f);
        EXPECT_EQ(std::get<std::int64_t>(*PreferenceStore::lookup("big")), INT64_MIN);
        EXPECT_EQ(PreferenceStore::GetString("s"), "hello world");
        EXPECT_EQ(std::get<float>(*PreferenceStore::lookup("tiny")), 1e-07f);
        EXPECT_EQ(std::get<float>(*PreferenceStore::lookup("neg")), -2.5f);
    };
    check();
    // Without a change the flush would write nothing, and the reload would only read the
    // hand-written text again.
    PreferenceStore::SetInt("x", 1);
    PreferenceStore::Flush();
    PreferenceStore::reset();
    EXPECT_EQ(PreferenceStore::GetInt("x"), 1);
    // The helper above can't be reused from here on, because its key list has no x. The values are
    // therefore checked one by one.
    ASSERT_EQ(PreferenceStore::keys().back(), "x");
    PreferenceStore::SetInt("x", 2); // lookups below ignore x; the rest keep their order
    EXPECT_EQ(std::get<float>(*PreferenceStore::lookup("f")), 0.1f);
    EXPECT_EQ(std::get<std::int64_t>(*PreferenceStore::lookup("big")), INT64_MIN);
    EXPECT_EQ(PreferenceStore::GetString("s"), "hello world");
    EXPECT_EQ(std::get<float>(*PreferenceStore::lookup("tiny")), 1e-07f);
    EXPECT_EQ(std::get<float>(*PreferenceStore::lookup("neg")), -2.5f);
    EXPECT_EQ(PreferenceStore::keys(), (std::vector<std::string>{"f", "big", "s", "tiny", "neg", "x"}));
    EXPECT_TRUE(logs.empty());
}

TEST_F(PreferenceStoreTest, AByteOrderMarkBeforeTheFirstKeyIsIgnored) {
    // The three bytes are the UTF-8 byte order mark. Left in place they would become part of the
    // first key, and a lookup of killcount would miss.
    writeSave("\xEF\xBB\xBFkillcount : 57 : System.Int32");
    EXPECT_EQ(PreferenceStore::GetInt("killcount"), 57);
}

TEST_F(PreferenceStoreTest, AMissingDataFolderIsCreated) {
    // Two levels are missing, so creating only the last folder would not be enough.
    const std::string folder = dir + "/nested/saves";
    PreferenceStore::setDataFolder(folder);
    EXPECT_EQ(PreferenceStore::savePath(), folder + "/Tallybook.txt");
    PreferenceStore::SetInt("killcount", 5);
    PreferenceStore::Flush();
    EXPECT_EQ(readFile(folder + "/Tallybook.txt"), "killcount : 5 : System.Int32");
    EXPECT_EQ(folderEntries(folder), std::vector<std::string>{"Tallybook.txt"});
    EXPECT_TRUE(logs.empty());
}

TEST_F(PreferenceStoreTest, TheFileNameIsAppendedToTheFolderUnchanged) {
    PreferenceStore::setDataFolder("/some/where/");
    // Plain joining keeps the doubled slash, which the file system treats as one. An empty folder
    // gives an empty path instead of a file in the root directory.
    EXPECT_EQ(PreferenceStore::savePath(), "/some/where//Tallybook.txt");
    PreferenceStore::setDataFolder("");
    EXPECT_EQ(PreferenceStore::savePath(), "");
}

TEST_F(PreferenceStoreTest, WithoutADataFolderTheStoreWorksInMemoryAndWarnsOnFlush) {
    PreferenceStore::setDataFolder("");
    PreferenceStore::SetInt("killcount", 5);
    PreferenceStore::Flush();
    EXPECT_EQ(PreferenceStore::GetInt("killcount"), 5);
    // The warning comes from the flush. Setting a value without a folder is silent.
    EXPECT_EQ(messages(LogLevel::Warning).size(), 1u);
}

TEST_F(PreferenceStoreTest, AnUnwritableLocationWarnsAndKeepsTheTable) {
    struct Case {
        const char* name;
        // The two functions form a pair: block obstructs the path and names the folder behind it,
        // and unblock removes the obstacle so that the same store can try again.
        std::function<std::string()> block; // returns the data folder to use
        std::function<void()> unblock;
    };
    const std::string blocker = dir + "/blocker";
    const Case cases[] = {
        {"folder below a plain file",
         [&] {
             // No folder can be created below a plain file, not even by root, so this case doesn't
             // depend on which user runs the tests. Permission bits would.
             std::ofstream(blocker) << "x";
             return blocker + "/saves";
         },
         [&] { fs::remove(blocker); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string folder = c.block();
        PreferenceStore::setDataFolder(folder);
        PreferenceStore::SetInt("killcount", 57);
        PreferenceStore::SetBool("level1clear", true);
        // Drops what opening the blocked folder may have logged, so the warning below has to come
        // from the flush.
        logs.clear();

        PreferenceStore::Flush();
        EXPECT_TRUE(anyWarningNames(PreferenceStore::savePath()));
        EXPECT_EQ(PreferenceStore::GetInt("killcount"), 57);
        EXPECT_TRUE(PreferenceStore::GetBool("level1clear"));
        // The one entry is the blocker itself.
        EXPECT_EQ(folderEntries(dir).size(), 1u); // no temporary file left behind

        // Once the way is clear, the unchanged table is still due to be written.
        c.unblock();
        PreferenceStore::Flush();
        EXPECT_EQ(readFile(PreferenceStore::savePath()),
                  "killcount : 57 : System.Int32 ; level1clear : True : System.Boolean");
        // Empties the folder, since the entry count above relies on finding nothing but the
        // blocker.
        for (const auto& entry : fs::directory_iterator(dir)) {
            fs::remove_all(entry.path());
        }
    }
}

TEST_F(PreferenceStoreTest, AFailedWriteLeavesTheOldFileWhole) {
    const std::string old = "killcount : 3 : System.Int32";
    writeSave(old);
    // The 4096 characters take the new text well past the 1024-byte limit set below, while the old
    // file is far shorter than that.
    PreferenceStore::SetString("letter", std::string(4096, 'x'));

    // The file-size limit makes the write fail partway, as a full disk would.
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    // Only the soft limit is lowered. The hard limit stays as it was, so the process may raise the
    // soft one again without privileges.
    small.rlim_cur = 1024;
    // By default SIGXFSZ ends the process. With the signal ignored, the write returns an error
    // that the store can handle.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // Only the flush runs under the limit, because it applies to each file the process writes,
    // including a log the test output may be redirected to.
    PreferenceStore::Flush();
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_TRUE(anyWarningNames(path()));
    // The old text survives because the new one goes to a temporary file first, and that file is
    // gone again after the failure.
    EXPECT_EQ(readSave(), old);
    EXPECT_EQ(folderEntries(dir), std::vector<std::string>{"Tallybook.txt"});
    EXPECT_EQ(PreferenceStore::GetString("letter").size(), 4096u);

    // The failed flush left the table marked as changed, so the same values are written now
    // without another set.
    PreferenceStore::Flush();
    EXPECT_EQ(readSave(), old + " ; letter : " + std::string(4096, 'x') + " : System.String");
}

TEST_F(PreferenceStoreTest, AnUnreadableSaveFileStartsEmptyWithAnError) {
    // A folder stands where the file should be, so there is a save path that exists but yields no
    // text. The load and its error come with the HasKey call below.
    fs::create_directory(path());
    PreferenceStore::reset();
    EXPECT_FALSE(PreferenceStore::HasKey("killcount"));
    EXPECT_TRUE(anyErrorNames(path()));
}

TEST_F(PreferenceStoreTest, StraySeparatorsBlankLinesAndByteOrderMarksNeverChangeAKey) {
    // Leading, trailing and doubled separators, blank lines and byte order marks may surround an
    // entry without becoming part of its key. The literals break after the marks because a hex
    // escape takes in each hex digit that follows: an "a" directly behind \xBF would be read as
    // part of the number.
    const char* texts[] = {
        "a : True : System.Boolean ; k : 57 : System.Int32 ;",
        "a : True : System.Boolean ; k : 57 : System.Int32 ; ",
        "a : True : System.Boolean ; ; k : 57 : System.Int32 ;",
        "a : True : System.Boolean ;  ; k : 57 : System.Int32",
        "a : True : System.Boolean ; ; ; k : 57 : System.Int32 ; ;",
        "a : True : System.Boolean ; \n\nk : 57 : System.Int32\n\n",
        "\n\na : True : System.Boolean\r\n ; k : 57 : System.Int32\r\n\r\n",
        "\xEF\xBB\xBF\xEF\xBB\xBF"
        "a : True : System.Boolean ; k : 57 : System.Int32",
        "a : True : System.Boolean ; \xEF\xBB\xBF"
        "k : 57 : System.Int32",
        // The separator's last space lost to a line break, a carriage return or a tab.
        "a : True : System.Boolean ;\nk : 57 : System.Int32",
        "a : True : System.Boolean ;\r\nk : 57 : System.Int32",
        "a : True : System.Boolean ;\r\n\r\nk : 57 : System.Int32",
        "a : True : System.Boolean ;\tk : 57 : System.Int32",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(testing::PrintToString(std::string(text)));
        writeSave(text);
        EXPECT_EQ(PreferenceStore::keys(), (std::vector<std::string>{"a", "k"}));
        EXPECT_TRUE(PreferenceStore::GetBool("a"));
        EXPECT_EQ(PreferenceStore::GetInt("k"), 57);
        // The streamed message is evaluated only when the check fails, and then the log holds at
        // least one entry.
        EXPECT_TRUE(logs.empty()) << logs.front().message;

        // The rewrite is clean, so the key after the old last one survives the next load.
        PreferenceStore::SetBool("z", true);
        PreferenceStore::Flush();
        // The stray characters are gone and the standard separators are back. A separator left
        // over at the end would stand directly before the appended z.
        EXPECT_EQ(readSave(),
                  "a : True : System.Boolean ; k : 57 : System.Int32 ; z : True : System.Boolean");
        PreferenceStore::reset();
        EXPECT_EQ(PreferenceStore::keys(), (std::vector<std::string>{"a", "k", "z"}));
        EXPECT_TRUE(PreferenceStore::GetBool("z"));
    }
}

// Messages are limited by kind so that a ruined file can't flood the log. Damaged pieces share one
// line with their count. Entries with extra fields or an unsupported type are reported singly
// three times and then summed up: 500 - 3 = 497.
TEST_F(PreferenceStoreTest, AFileOfJunkWarnsOncePerKindWithTheCount) {
    std::string junk = "killcount : 57 : System.Int32";
    const int pieces = 60000;
    for (int i = 0; i < pieces; ++i) {
        junk += " ; junk" + std::to_string(i);
    }
    for (int i = 0; i < 500; ++i) {
        junk +=
            " ; x" + std::to_string(i) + " : 1 : System.Int32 : extra ; u" + std::to_string(i) + " : 1 : Odd";
    }
    junk += " ; level1clear : True : System.Boolean";
    // A larger file would be turned away for its size and never parsed, so the counts below would
    // not be reached.
    ASSERT_LT(junk.size(), PreferenceStore::kMaxFileSize);
    writeSave(junk);
    EXPECT_EQ(PreferenceStore::GetInt("killcount"), 57);
    EXPECT_TRUE(PreferenceStore::GetBool("level1clear"));
    EXPECT_EQ(PreferenceStore::GetInt("x499"), 1);
    EXPECT_TRUE(PreferenceStore::HasKey("u499"));

    const std::vector<std::string> warnings = messages(LogLevel::Warning);
    const std::vector<std::string> errors = messages(LogLevel::Error);
    // The limit adds up as 1 line for the damaged pieces, 3 + 1 for extra fields and 3 + 1 for
    // unsupported types, which makes 9.
    EXPECT_LE(warnings.size() + errors.size(), 9u);
    const auto mentions = [](const std::vector<std::string>& lines, const std::string& text) {
        return std::count_if(lines.begin(), lines.end(),
                             [&](const std::string& line) { return line.find(text) != std::string::npos; });
    };
    EXPECT_EQ(mentions(warnings, "skipped " + std::to_string(pieces) + " damaged pieces"), 1);
    EXPECT_EQ(mentions(warnings, "497 more entries have more than three fields"), 1);
    EXPECT_EQ(mentions(errors, "497 more entries have an unsupported type"), 1);
    EXPECT_EQ(mentions(errors, "Unsupported type: Odd"), 3);
}

// Saves whatever stands at the save path would make the store overwrite blind.
struct InTheWay {
    const char* name;
    // Creates the obstacle at the save path, which must be free at that moment.
    std::function<void(const std::string& path)> place;
    std::function<bool(const fs::path& keptAside)> kept; // it is whole under its new name
};

TEST_F(PreferenceStoreTest, WhatIsNoRegularFileOfASaneSizeIsKeptAsideAsDamaged) {
    // One byte over the limit, the smallest size that is refused.
    const std::string big(PreferenceStore::kMaxFileSize + 1, 'k');
    // Opening a FIFO that has no writer can wait forever, and /dev/zero never reaches an end, so
    // the store must recognise both without simply reading on. Each check looks at the object
    // itself: the link must still be a link, not a copy of what it points to.
    const InTheWay cases[] = {
        {"a folder", [](const std::string& p) { fs::create_directory(p); },
         [](const fs::path& kept) { return fs::is_directory(kept); }},
        {"a FIFO that nobody writes", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); },
         [](const fs::path& kept) { return fs::is_fifo(kept); }},
        {"a link to an endless device", [](const std::string& p) { fs::create_symlink("/dev/zero", p); },
         [](const fs::path& kept) { return fs::is_symlink(kept) && fs::read_symlink(kept) == "/dev/zero"; }},
        {"a file over the size limit",
         [&](const std::string& p) { std::ofstream(p, std::ios::binary) << big; },
         [&](const fs::path& kept) { return fs::file_size(kept) == big.size(); }},
        {"fifty megabytes of junk",
         [](const std::string& p) { std::ofstream(p, std::ios::binary) << std::string(50 << 20, ';'); },
         [](const fs::path& kept) { return fs::file_size(kept) == (50u << 20); }},
    };
    for (const InTheWay& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& entry : fs::directory_iterator(dir)) {
            fs::remove_all(entry.path());
        }
        // A damaged file kept aside earlier is never replaced by the next one.
        std::ofstream(path() + ".damaged") << "earlier";
        c.place(path());
        PreferenceStore::reset();
        logs.clear();

        // This access triggers the load, which starts from an empty table and logs a single error.
        EXPECT_FALSE(PreferenceStore::HasKey("killcount"));
        EXPECT_EQ(messages(LogLevel::Error).size(), 1u);
        EXPECT_TRUE(anyErrorNames(path()));
        EXPECT_TRUE(c.kept(path())) << "untouched until the first save";

        PreferenceStore::SetInt("killcount", 5);
        PreferenceStore::Flush();
        // symlink_status does not follow links, so a link left at the save path would not pass for
        // a regular file.
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(path())));
        EXPECT_EQ(readSave(), "killcount : 5 : System.Int32");
        // The plain .damaged name is already taken by the earlier file, so the next free number is
        // used and both are kept.
        EXPECT_TRUE(c.kept(path() + ".damaged-1"));
        EXPECT_EQ(readFile(path() + ".damaged"), "earlier");
        // By now a good file stands at the save path. Moving it away again would lose the progress
        // just saved.
        PreferenceStore::Flush();
        EXPECT_FALSE(fs::exists(path() + ".damaged-2")) << "kept aside once";
    }
}

// The calls the store makes, with a fault injected for the save file only.
class FaultyCalls {
  public:
    // Installs replacements for open and read and remembers the earlier set for the destructor.
    // The lambdas copy the path and error numbers but point to this object for saveFd, so it must
    // stay alive and in place while they are installed. Calls not replaced keep the defaults of
    // SystemCalls.
    FaultyCalls(const std::string& file, int openError, int readError) {
        PreferenceStore::SystemCalls calls;
        calls.open = [=, this](const char* p, int flags, unsigned mode) {
            const int fd = ::open(p, flags, static_cast<mode_t>(mode));
            if (p == file && openError != 0) {
                if (fd >= 0) {
                    ::close(fd);
                }
                // Set after the close, because close may change errno, and the store builds its
                // message from this value.
                errno = openError;
                return -1;
            }
            if (p == file) {
                // read receives only a descriptor, so the number opened for the save file is
                // remembered here. Other files then read normally.
                saveFd = fd;
            }
            return fd;
        };
        calls.read = [=, this](int fd, void* buffer, std::size_t size) -> long {
            if (fd == saveFd && readError != 0) {
                errno = readError;
                return -1;
            }
            return ::read(fd, buffer, size);
        };
        previous = PreferenceStore::setSystemCalls(calls);
    }
    // Restoring here means that the real calls return even when an assertion leaves the test
    // early.
    ~FaultyCalls() { PreferenceStore::setSystemCalls(previous); }

  private:
    int saveFd = -1;
    PreferenceStore::SystemCalls previous;
};

TEST_F(PreferenceStoreTest, ASaveFileThatCannotBeReadIsKeptAsideBeforeTheFirstSave) {
    const std::string saved = "level1clear : True : System.Boolean ; killcount : 57 : System.Int32";
    struct Case {
        // In each case one of the two errors is zero, which means that this call works normally.
        const char* name;
        int openError;
        int readError;
    };
    const Case cases[] = {
        {"permission denied", EACCES, 0},
        {"too many open files", EMFILE, 0},
        {"an I/O error while reading", 0, EIO},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the copy from the previous case, which holds the same text and would make the
        // check below pass by itself.
        fs::remove(path() + ".unreadable");
        writeSave(saved);
        {
            // The faults stay active through the flush, so the old file has to be set aside by
            // name, without its content being read.
            FaultyCalls faults(path(), c.openError, c.readError);
            EXPECT_FALSE(PreferenceStore::HasKey("level1clear")) << "plays on with the defaults";
            EXPECT_FALSE(PreferenceStore::HasKey("killcount"));
            EXPECT_TRUE(anyErrorNames(path()));
            // Names the error that was injected: the open error when there is one, otherwise the
            // read error.
            EXPECT_TRUE(anyErrorNames(std::strerror(c.openError ? c.openError : c.readError)));
            EXPECT_EQ(readSave(), saved) << "nothing written before a save";

            PreferenceStore::SetBool("level2clear", true);
            PreferenceStore::Flush();
        }
        EXPECT_EQ(readFile(path() + ".unreadable"), saved) << "the old progress is whole beside the new file";
        EXPECT_EQ(readSave(), "level2clear : True : System.Boolean");
        // The faults are gone with the inner block, so this reload reads the new file normally.
        PreferenceStore::reset();
        EXPECT_TRUE(PreferenceStore::GetBool("level2clear"));
    }
}

// No injected fault: the descriptor table really is full when the store opens.
TEST_F(PreferenceStoreTest, ASaveFileOpenedWithNoDescriptorLeftIsNotOverwritten) {
    const std::string saved = "killcount : 57 : System.Int32";
    writeSave(saved);
    rlimit limit{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limit), 0);
    rlimit low = limit;
    // A soft limit of 256 keeps the number of duplicates needed to fill the table small.
    low.rlim_cur = 256;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
    std::vector<int> filler;
    // Each dup takes one more descriptor until none is left. The loop also ends if descriptor 0
    // can't be duplicated at all, which the later comparison with EMFILE rules out.
    for (int fd = ::dup(0); fd >= 0; fd = ::dup(0)) {
        filler.push_back(fd);
    }
    // Saved at once, since the calls that follow may overwrite errno.
    const int error = errno;
    // Only the load runs with the table full. The checks wait until the descriptors are closed and
    // the limit is back, because a failed assertion returns early and would leave the process
    // unable to open files.
    const bool has = PreferenceStore::HasKey("killcount");
    for (const int fd : filler) {
        ::close(fd);
    }
    ::setrlimit(RLIMIT_NOFILE, &limit);
    ASSERT_EQ(error, EMFILE);
    EXPECT_FALSE(has);
    EXPECT_TRUE(anyErrorNames(path()));

    // Descriptors are available again, and the store still remembers that its load failed. It
    // therefore moves the old file aside before writing a table that lacks the old progress.
    PreferenceStore::SetInt("killcount", 1);
    PreferenceStore::Flush();
    EXPECT_EQ(readFile(path() + ".unreadable"), saved);
    EXPECT_EQ(readSave(), "killcount : 1 : System.Int32");
}

// No injected fault: a file the player may not read. Root reads everything, so
// there a child process gives up root first.
TEST_F(PreferenceStoreTest, ASaveFileThePlayerMayNotReadIsNotOverwritten) {
    const std::string saved = "killcount : 57 : System.Int32";
    writeSave(saved);
    // Mode 0 takes the read permission from the owner as well.
    ASSERT_EQ(::chmod(path().c_str(), 0), 0);
    // mkdtemp creates the folder for its owner only. Moving and creating files needs write
    // permission on the folder, which the child lacks after changing user.
    ASSERT_EQ(::chmod(dir.c_str(), 0777), 0);
    // Reports through a number instead of assertions, because a failure recorded in the child
    // process would never reach the parent's test result.
    const auto play = [&]() -> int {
        if (PreferenceStore::HasKey("killcount")) {
            return 1;
        }
        if (!anyErrorNames(path()) || !anyErrorNames(std::strerror(EACCES))) {
            return 2;
        }
        PreferenceStore::SetInt("killcount", 1);
        PreferenceStore::Flush();
        return 0;
    };
    if (::geteuid() != 0) {
        EXPECT_EQ(play(), 0);
    } else {
        // The store has not loaded yet, so the child does the load itself after giving up root.
        // Its table and log are copies, and the parent sees only the exit status and the files.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            const uid_t nobody = 65534;
            // The group goes first: once the user is no longer root, the process may not change
            // its group. The child then leaves through _exit, which skips the fixture's TearDown
            // and so keeps the folder for the parent to inspect.
            if (::setgid(nobody) != 0 || ::setuid(nobody) != 0) {
                ::_exit(9);
            }
            ::_exit(play());
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0)
            << "1: read anyway, 2: no error naming the file, 9: cannot drop root";
    }
    // The moved file still has mode 0. Changing it proves that the file exists under the new name
    // and makes it readable for the next check.
    ASSERT_EQ(::chmod((path() + ".unreadable").c_str(), 0600), 0) << "kept aside";
    EXPECT_EQ(readFile(path() + ".unreadable"), saved);
    EXPECT_EQ(readSave(), "killcount : 1 : System.Int32");
}

TEST_F(PreferenceStoreTest, OpeningRemovesTheTemporaryFilesOfInterruptedSaves) {
    // A child that ends at once supplies a process number that is no longer running.
    const pid_t gone = ::fork();
    ASSERT_GE(gone, 0);
    if (gone == 0) {
        ::_exit(0);
    }
    // Waiting also releases the number. Until then the ended child would still count as an
    // existing process.
    ASSERT_EQ(::waitpid(gone, nullptr, 0), gone);
    // The name carries the number of the writing process and a counter. Files of an ended process
    // are leftovers, and so is one under this process's own number, since no save is under way
    // while the store opens.
    const std::string stale[] = {
        "Tallybook.txt.tmp" + std::to_string(gone) + "-0",
        "Tallybook.txt.tmp" + std::to_string(gone) + "-7",
        "Tallybook.txt.tmp" + std::to_string(::getpid()) + "-0",
    };
    // These must stay: a name without a process number, a file set aside earlier, and a file that
    // belongs to a different base name.
    const std::vector<std::string> others = {
        "Tallybook.txt.tmp1-0", // a process that is alive may be saving right now
        "Tallybook.txt.tmpnotes",
        "Tallybook.txt.unreadable",
        "other.txt.tmp" + std::to_string(gone) + "-0",
    };
    writeSave("killcount : 57 : System.Int32");
    for (const std::string& name : stale) {
        std::ofstream(dir + "/" + name) << "killcount : 5";
    }
    for (const std::string& name : others) {
        std::ofstream(dir + "/" + name) << "x";
    }
    // The stale files were placed after the reset, so this first access is what opens the store
    // and cleans the folder.
    EXPECT_EQ(PreferenceStore::GetInt("killcount"), 57);
    std::vector<std::string> expected = others;
    expected.push_back("Tallybook.txt");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(folderEntries(dir), expected);
}

TEST_F(PreferenceStoreTest, AFolderThatWillNotSyncIsLoggedAndTheSaveStands) {
    PreferenceStore::SystemCalls calls;
    // Fails only for folders. The data of the temporary file still syncs, so the save gets as far
    // as its last step, in which the folder entry is made durable.
    calls.fsync = [](int fd) {
        struct stat info {};
        if (::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
            errno = EIO;
            return -1;
        }
        return ::fsync(fd);
    };
    const PreferenceStore::SystemCalls previous = PreferenceStore::setSystemCalls(calls);
    PreferenceStore::SetInt("killcount", 3);
    PreferenceStore::Flush();
    // Restored before the checks, because a failed assertion would return and leave the
    // replacement in place for later tests.
    PreferenceStore::setSystemCalls(previous);
    EXPECT_EQ(readSave(), "killcount : 3 : System.Int32");
    const std::vector<std::string> warnings = messages(LogLevel::Warning);
    // Has to stop the test on failure, since the next lines index the first warning.
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find(path()), std::string::npos);
    EXPECT_NE(warnings[0].find("sync"), std::string::npos);
}

} // namespace
