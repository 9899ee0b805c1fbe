// A save process killed at random moments, a hundred times over: the save file is
// always one whole version, and the next start clears what the dead one left.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include <csignal>
#include <cstdlib>
#include <sys/wait.h>
#include <unistd.h>

#include "core/PreferenceStore.h"
#include "platform/Log.h"

namespace {

namespace fs = std::filesystem;
using fistfall::PreferenceStore;

// Version n of the saved table: a count and a padding whose letter and length
// follow the count, so that a file mixing two versions cannot pass for either.
void setVersion(int n) {
    PreferenceStore::SetInt("killcount", n);
    PreferenceStore::SetString("pad", std::string(2000 + n % 97, static_cast<char>('a' + n % 26)));
}

std::string versionText(int n) {
    return "killcount : " + std::to_string(n) +
           " : System.Int32 ; pad : " + std::string(2000 + n % 97, static_cast<char>('a' + n % 26)) +
           " : System.String";
}

std::string readAll(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

int temporaryFiles(const std::string& folder) {
    int count = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
        count += entry.path().filename().string().find(".tmp") != std::string::npos ? 1 : 0;
    }
    return count;
}

TEST(SaveFileCrash, AKilledSaveLeavesOneWholeVersionAndNoTemporaryFileAfterTheNextOpen) {
    std::string pattern = (fs::temp_directory_path() / "fistfall-crash-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const std::string folder = pattern;
    const std::string file = folder + "/Tallybook.txt";
    const platform::LogSink previousSink = platform::setLogSink([](platform::LogLevel, std::string_view) {});

    PreferenceStore::setDataFolder(folder);
    setVersion(0);
    PreferenceStore::Flush();

    std::mt19937 random(20261223);
    std::uniform_int_distribution<int> moment(0, 4000); // microseconds into the run of saves
    int lastSeen = 0;
    int interrupted = 0; // kills that left a temporary file: the test reached mid-save
    for (int round = 0; round < 100; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            PreferenceStore::reset();
            for (int n = lastSeen + 1;; ++n) {
                setVersion(n);
                PreferenceStore::Flush();
            }
        }
        ::usleep(static_cast<useconds_t>(moment(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status));

        interrupted += temporaryFiles(folder) > 0 ? 1 : 0;
        PreferenceStore::reset(); // the next start
        const int seen = PreferenceStore::GetInt("killcount");
        ASSERT_GE(seen, lastSeen) << "a save never goes back to an older version";
        EXPECT_EQ(readAll(file), versionText(seen)) << "whole, not torn";
        EXPECT_EQ(temporaryFiles(folder), 0);
        lastSeen = seen;
    }
    EXPECT_GT(interrupted, 0) << "no kill landed inside a save: the test proved nothing";
    EXPECT_GT(lastSeen, 0) << "no save ever completed";

    platform::setLogSink(previousSink);
    PreferenceStore::setDataFolder("");
    std::error_code ec;
    fs::remove_all(folder, ec);
}

} // namespace
