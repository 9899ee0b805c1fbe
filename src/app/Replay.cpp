/*
 * Records a run as JSON and sets up the options to play it again. A ReplayRecorder takes the
 * starting options and save text, collects the pending pointer events before each fixed step, and
 * is then written out by keep or saveBeside. For playback, applyReplay checks the header through
 * readReplayHeader, copies its values into the run options, names the same file as the input
 * script and puts the recorded save into a temporary folder.
 */
#include "app/Replay.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "app/Runner.h"
#include "core/PreferenceStore.h"
#include "platform/JsonValues.h"
#include "platform/World.h"

#include "BuildVersion.h"

namespace fistfall {

namespace fs = std::filesystem;

std::string buildVersion() {
    return FISTFALL_BUILD_VERSION;
}

// A save that does not exist yet also gives empty text, as nothing can be read from the unopened
// stream. Binary mode keeps the bytes as they are, matching how applyReplay writes them back.
std::string currentSaveText() {
    const std::string path = PreferenceStore::savePath();
    if (path.empty()) {
        return {};
    }
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The save text has to be read before the run starts, since playing may change the file and the
// replay must begin from the same state.
ReplayRecorder::ReplayRecorder(const RunOptions& options, std::string save) {
    header_.scene = options.scene;
    header_.seed = options.seed;
    header_.frameTime = options.frameTime;
    header_.version = buildVersion();
    header_.save = std::move(save);
}

void ReplayRecorder::beforeStep(const platform::World& world) {
    // The count is of frames already run, so adding one gives the step about to take these events.
    // At a count of 0, the first step's events are stored under frame 1 and the header's frames
    // becomes 1.
    const std::uint64_t frame = world.time().frameCount() + 1;
    header_.frames = frame;
    // Once true it stays true, so going back to scene 0 does not undo it.
    playedALevel_ = playedALevel_ || world.sceneIndex() != 0;
    using Kind = platform::World::PendingPointer::Kind;
    for (const auto& pointer : world.pendingPointers()) {
        const char* phase = pointer.kind == Kind::Down ? "down" : pointer.kind == Kind::Drag ? "drag" : "up";
        // The braces follow the JSON library's rule: a list of pairs that each start with a string
        // becomes an object, while the two bare numbers under "at" become an array.
        events_.push_back({{"frame", frame},
                           {"pointer",
                            {{"id", pointer.pointerId},
                             {"phase", phase},
                             {"at", {pointer.position.x, pointer.position.y}}}}});
    }
}

nlohmann::json ReplayRecorder::toJson() const {
    return {{"header",
             {{"scene", header_.scene},
              {"seed", header_.seed},
              {"frameTime", header_.frameTime},
              {"version", header_.version},
              {"frames", header_.frames},
              {"save", header_.save}}},
            {"events", events_}};
}

// Writes first and prunes afterwards, so a failed write throws before an older replay is removed.
std::string ReplayRecorder::keep(const std::string& folder, std::size_t keep) const {
    const fs::path replays = fs::path(folder) / "replays";
    fs::create_directories(replays);
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const auto millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm utc{};
    // UTC, so that names still sort by time when local clocks change; the zero-padded milliseconds
    // keep that order within a second.
    gmtime_r(&seconds, &utc);
    std::ostringstream name;
    name << "replay-" << std::put_time(&utc, "%Y%m%d-%H%M%S") << '-' << std::setw(3) << std::setfill('0')
         << millis;
    auto replaysNow = [&replays] {
        std::vector<fs::path> found;
        for (const auto& entry : fs::directory_iterator(replays)) {
            const std::string file = entry.path().filename().string();
            if (entry.is_regular_file() && file.rfind("replay-", 0) == 0 &&
                entry.path().extension() == ".json") {
                found.push_back(entry.path());
            }
        }
        std::sort(found.begin(), found.end()); // names sort by time
        return found;
    };
    // A numbered tail keeps runs ended within one millisecond apart and in order: one past
    // the last of that millisecond, as a gap left by pruning may be older.
    int number = 1;
    for (const fs::path& older : replaysNow()) {
        const std::string file = older.stem().string();
        // The three extra characters are a dash and two digits. If files ending in -01 and -03
        // remain for this millisecond, the new one gets -04.
        if (file.size() == name.str().size() + 3 && file.rfind(name.str() + "-", 0) == 0) {
            number = std::max(number, std::atoi(file.c_str() + name.str().size() + 1) + 1);
        }
    }
    std::ostringstream numbered;
    numbered << name.str() << '-' << std::setw(2) << std::setfill('0') << number << ".json";
    const fs::path path = replays / numbered.str();
    write(path.string());
    // Listed again so that the new file counts towards the limit. The oldest come first: with 7
    // files and keep at 5, the first two go. Adding keep to i, rather than subtracting it from the
    // size, avoids unsigned wrap-around when there are fewer files than keep.
    const std::vector<fs::path> kept = replaysNow();
    for (std::size_t i = 0; i + keep < kept.size(); ++i) {
        fs::remove(kept[i]);
    }
    return path.string();
}

void ReplayRecorder::write(const std::string& path) const {
    std::ofstream out(path);
    out << toJson().dump() << '\n';
    // One test covers a file that could not be opened as well as a failed write, because output to
    // an unopened stream fails too.
    if (!out) {
        throw std::runtime_error(path + ": the replay could not be written");
    }
}

// These files go straight into the folder and not into its "replays" subfolder, so the pruning in
// keep does not touch them. The name uses local time, and a second save of the same level within
// one second gets "-2" at its end.
std::string ReplayRecorder::saveBeside(const std::string& folder, int level) const {
    fs::create_directories(folder);
    const std::time_t seconds = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm local{};
    localtime_r(&seconds, &local);
    std::ostringstream name;
    name << "replay-level" << level << "-" << std::put_time(&local, "%Y-%m-%d-%H%M%S");
    fs::path path = fs::path(folder) / (name.str() + ".json");
    for (int n = 2; fs::exists(path); ++n) {
        path = fs::path(folder) / (name.str() + "-" + std::to_string(n) + ".json");
    }
    write(path.string());
    return path.string();
}

// Unreadable JSON, a missing header, a damaged field and a different build are all reported as
// std::invalid_argument, so a caller has one type to catch for a file that cannot be played.
ReplayHeader readReplayHeader(const std::string& path) {
    nlohmann::json file;
    try {
        file = platform::readJsonFile(path);
    } catch (const platform::JsonDocumentError& e) {
        throw std::invalid_argument(e.what());
    }
    if (!file.is_object() || !file.contains("header") || !file["header"].is_object()) {
        throw std::invalid_argument(path + ": not a replay (it has no \"header\")");
    }
    const nlohmann::json& h = file["header"];
    ReplayHeader header;
    try {
        header.version = h.at("version").get<std::string>();
        header.scene = h.at("scene").get<std::string>();
        header.seed = h.at("seed").get<std::uint64_t>();
        header.frameTime = h.at("frameTime").get<double>();
        header.frames = h.at("frames").get<std::uint64_t>();
        // The save is the one optional field: if absent it is read as empty, whereas at() throws
        // for the others. A save of the wrong type still throws and is reported as damage.
        header.save = h.value("save", std::string());
    } catch (const nlohmann::json::exception& e) {
        throw std::invalid_argument(path + ": the replay's header is damaged (" + e.what() + ")");
    }
    if (header.version != buildVersion()) {
        throw std::invalid_argument(path + ": recorded by build " + header.version + ", this is build " +
                                    buildVersion() + "; a replay plays only on the build that recorded it");
    }
    return header;
}

void applyReplay(RunOptions& options) {
    // Read before the options are changed, so a refused replay leaves them as they were.
    const ReplayHeader header = readReplayHeader(options.replay);
    options.scene = header.scene;
    options.seed = header.seed;
    options.frameTime = header.frameTime;
    options.frames = static_cast<int>(header.frames);
    options.framesGiven = true;
    options.inputScript = options.replay;
    options.autoplay = false; // the bot's presses are in the script
    // A folder of its own, so a replay neither reads nor changes the player's save.
    std::string folder = (fs::temp_directory_path() / "fistfall-replay-XXXXXX").string();
    // mkdtemp overwrites the six X characters in place, so it needs the string's own buffer;
    // afterwards folder holds the real name.
    if (!::mkdtemp(folder.data())) {
        throw std::runtime_error("no temporary folder for the replay's save");
    }
    options.dataDir = folder;
    if (!header.save.empty()) {
        // The folder is set before savePath() is asked for, so that the path lies in the temporary
        // folder. With an empty save no file is written, and the run starts without one.
        PreferenceStore::setDataFolder(folder);
        std::ofstream(PreferenceStore::savePath(), std::ios::binary) << header.save;
    }
}

} // namespace fistfall
