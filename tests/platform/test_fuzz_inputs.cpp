// Mutated scenes, templates and input scripts, from a fixed seed: each case runs
// in a child process and must end in a clear error or a clean run, never in a
// crash, a sanitizer report or a hang. Beside the mutations, hostile settings of
// the shipped files: templates that place or spawn themselves or each other, a
// path that is no UTF-8, a FIFO or a device in place of a file, a full disk.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "TestSupport.h"
#include "app/Runner.h"
#include "platform/JsonValues.h"
#include "platform/Log.h"
#include "platform/SceneLoader.h"
#include "platform/StateDump.h"
#include "platform/World.h"

namespace fs = std::filesystem;
using platform::Json;

namespace {

constexpr std::uint64_t kSeed = 20261223;
constexpr int kCasesPerScene = 28;
constexpr int kHostileCasesPerScene = 2;
constexpr int kCasesPerTemplate = 4;
constexpr int kHostileCasesPerTemplate = 1;
constexpr int kCasesOfInputScripts = 56;
constexpr int kHostileCasesOfInputScripts = 4;
constexpr int kFrames = 12;
constexpr unsigned kSecondsPerCase = 20; // far beyond any case; only a hang reaches it

// How a child reports back: anything else (a signal, a sanitizer's exit) is a crash.
constexpr int kCleanRun = 40;
// An expected exception or a nonzero run whose message stays under 1000 bytes and names a file or,
// for a script, starts with "fistfall: ".
constexpr int kClearError = 41;
// Also the child's starting value and the code for an exception that nothing else caught.
constexpr int kUnclearError = 42;

// Events reach frame 18, so runScript() asks for more frames than kFrames. No object here has a
// "name" key, so the "deep children" mutation of this text falls back to plain deep nesting.
const std::string kInputScript = R"([
  {"frame": 1, "press": "Canvas/PunchButton"},
  {"frame": 2, "joystick": [30, 40]},
  {"frame": 3, "pointer": {"id": 3, "phase": "down", "at": [640, 360]}},
  {"frame": 4, "pointer": {"id": 3, "phase": "up", "at": [640, 360]}},
  {"frame": 6, "release": "joystick"},
  {"frame": 7, "press": "Canvas/PunchButton"},
  {"frame": 8, "down": "Canvas/BlockButton"},
  {"frame": 10, "up": "Canvas/BlockButton"},
  {"frame": 12, "press": "Canvas/JumpButton"},
  {"frame": 14, "key": "space"},
  {"frame": 16, "call": {"object": "DeathMenu", "behaviour": "Menu", "operation": "Sound", "argument": true}},
  {"frame": 18, "call": {"object": "DeathMenu", "behaviour": "Menu", "operation": "MoveScene", "argument": 2}}
])";

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened gives an empty
// string, not an exception.
std::string fileText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The temporary stream is closed at the end of the statement, so the file is complete before a
// child forked afterwards reads it.
void writeText(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// All draws come from one random stream, so adding, removing or reordering a draw changes every
// later case. The mutations that parse their input need valid JSON; makeCases() therefore passes
// the unmutated text each time and never stacks one mutation on another.
class Mutator {
  public:
    explicit Mutator(std::uint64_t seed) : random_(seed) {}

    // One mutation of a JSON text; `kind` names it for the report.
    std::string mutate(const std::string& text, std::string& kind) {
        // The first two mutations work on raw bytes and mostly break the syntax. The others edit a
        // parsed document and write it back, which takes most of them past the parser and into the
        // loading code.
        switch (below(7)) {
        case 0:
            kind = "byte flips";
            return flipBytes(text);
        case 1:
            kind = "truncation";
            // The length drawn is below the full size, so text that is not empty loses at least
            // one byte, and a draw of 0 leaves an empty document.
            return text.substr(0, below(text.size()));
        case 2:
            kind = "wrong type";
            return replaceNode(text, false, wrongType());
        case 3:
            kind = "deep nesting";
            return replaceNode(text, false, deepValue());
        case 4:
            kind = "huge or non-finite number";
            return replaceNode(text, true, hugeNumber());
        case 5:
            kind = "member dropped";
            return dropMember(text);
        default:
            kind = "deep children";
            return deepChildren(text);
        }
    }

  private:
    // The C++ standard fixes the output of mt19937_64 but not how uniform_int_distribution maps
    // it, so a plain remainder gives the same cases with every standard library. For n == 0
    // nothing is drawn.
    std::size_t below(std::size_t n) { return n == 0 ? 0 : static_cast<std::size_t>(random_() % n); }

    // The list must not be empty. The result refers into the list, so a caller that passes a
    // temporary has to copy the value within the same statement, as the callers here do.
    template <class T> const T& pick(const std::vector<T>& options) { return options[below(options.size())]; }

    std::string flipBytes(std::string text) {
        // One to four flips. Positions can repeat and a new byte can equal the old one, so the
        // text may even come out unchanged.
        const std::size_t flips = 1 + below(4);
        for (std::size_t i = 0; i < flips && !text.empty(); ++i) {
            // The right side of an assignment is evaluated first, so the byte is drawn before the
            // position; splitting this into two statements the other way round would change the
            // cases.
            text[below(text.size())] = static_cast<char>(below(256));
        }
        return text;
    }

    // The value drawn can match the type it replaces, so such a case may still load.
    std::string wrongType() {
        return pick<std::string>(
            {"null", "true", "0", "-1", "2.5", "\"x\"", "[]", "{}", "[0, 0]", "{\"a\": 1}"});
    }

    std::string deepValue() {
        // With the parser's limit of 5000 levels, 40 and 3000 get through to the code behind it,
        // while 6000 and 100000 must be refused. Depth 2 with arrays gives [[1]].
        const std::size_t depth = pick<std::size_t>({40, 3000, 6000, 100000});
        const bool objects = below(2) == 0;
        std::string open;
        std::string close;
        for (std::size_t i = 0; i < depth; ++i) {
            open += objects ? "{\"a\": " : "[";
            close += objects ? "}" : "]";
        }
        return open + "1" + close;
    }

    // The values sit just past the edges of number types: 3.5e38 fits a double but not a float,
    // 1e400 not even a double, 2147483648 is one more than a 32-bit int holds, and
    // 18446744073709551616 one more than 64 unsigned bits hold. NaN and Infinity are not JSON at
    // all and test the syntax error.
    std::string hugeNumber() {
        return pick<std::string>({"1e39", "-1e39", "3.5e38", "1e400", "-1e400", "1e-400", "2147483648",
                                  "-2147483649", "9223372036854775808", "18446744073709551616",
                                  "123456789012345678901234567890", "NaN", "Infinity", "-0"});
    }

    // Every value of the document, outermost first.
    static std::vector<Json*> nodes(Json& root) {
        // The list grows while it is walked, which makes the walk breadth first and free of
        // recursion; an index is used because push_back would invalidate iterators. {"a": [1, 2]}
        // gives the root, the array, 1 and 2. The pointers hold only until the document's
        // structure is changed.
        std::vector<Json*> out{&root};
        for (std::size_t i = 0; i < out.size(); ++i) {
            Json& node = *out[i];
            if (node.is_structured()) {
                for (Json& child : node) {
                    out.push_back(&child);
                }
            }
        }
        return out;
    }

    // Replaces one value (a number when `numbersOnly` and there is one) by raw JSON text.
    std::string replaceNode(const std::string& text, bool numbersOnly, const std::string& replacement) {
        Json document = Json::parse(text);
        // The root is a candidate too, so the replacement may become the whole document.
        std::vector<Json*> candidates = nodes(document);
        if (numbersOnly) {
            std::vector<Json*> numbers;
            std::copy_if(candidates.begin(), candidates.end(), std::back_inserter(numbers),
                         [](const Json* j) { return j->is_number(); });
            if (!numbers.empty()) {
                candidates = numbers;
            }
        }
        // Texts such as NaN or 1e400 have no faithful form as a Json value, so a placeholder
        // string goes through dump() and is swapped for the raw text afterwards.
        const std::string marker = "@@fuzz-value@@";
        *pick(candidates) = marker;
        std::string out = document.dump();
        // The marker has no character that JSON escapes, so dump() writes it unchanged between
        // quotes and find() succeeds. The quotes are replaced along with it, or the new value
        // would turn into a string.
        const std::string quoted = "\"" + marker + "\"";
        out.replace(out.find(quoted), quoted.size(), replacement);
        return out;
    }

    std::string dropMember(const std::string& text) {
        Json document = Json::parse(text);
        std::vector<Json*> containers;
        for (Json* node : nodes(document)) {
            // Empty containers are left out, so the index drawn below is always that of an
            // existing member.
            if (node->is_structured() && !node->empty()) {
                containers.push_back(node);
            }
        }
        if (containers.empty()) {
            return text;
        }
        Json& container = *pick(containers);
        const std::size_t index = below(container.size());
        if (container.is_array()) {
            container.erase(index);
        } else {
            // An object has no removal by position, so an iterator is advanced to the member
            // instead.
            container.erase(std::next(container.begin(), static_cast<std::ptrdiff_t>(index)));
        }
        return document.dump();
    }

    // A chain of children below one named object: a few hundred levels, or far beyond the limit.
    std::string deepChildren(const std::string& text) {
        Json document = Json::parse(text);
        std::vector<Json*> named;
        for (Json* node : nodes(document)) {
            if (node->is_object() && node->contains("name")) {
                named.push_back(node);
            }
        }
        if (named.empty()) {
            return replaceNode(text, false, deepValue()); // an input script has no objects
        }
        // Each link adds two levels of nesting, an array and an object: 200 links add 400 levels,
        // and 10000 links add 20000, well past the limit of 5000.
        const std::size_t depth = pick<std::size_t>({200, 10000});
        const std::string marker = "@@fuzz-children@@";
        (*pick(named))["children"] = marker;
        // Built as text because it is spliced in raw. One link gives [{"name": "Link", ...,
        // "children": []}], and any children the chosen object had are replaced by the chain.
        std::string chain;
        for (std::size_t i = 0; i < depth; ++i) {
            chain += R"([{"name": "Link", "position": [0, 0.01, 0], "children": )";
        }
        chain += "[]";
        for (std::size_t i = 0; i < depth; ++i) {
            chain += "}]";
        }
        std::string out = document.dump();
        const std::string quoted = "\"" + marker + "\"";
        out.replace(out.find(quoted), quoted.size(), chain);
        return out;
    }

    std::mt19937_64 random_;
};

// Decides where the text goes: a scene or script is written beside the assets, while a template
// overwrites its copy inside them and has to be restored afterwards.
enum class Subject { Scene, Template, InputScript };

// Where and how a case's file is read, beyond its text.
enum class Setting {
    Plain,        // at a plain path of the workspace
    OddPath,      // in a folder whose name is no UTF-8, played with the bot's log
    Fifo,         // the path read is a FIFO that no one writes
    Device,       // the path read is a device
    FullDisk,     // the run's trace goes to a full disk
    PlacesItself, // the template places itself in a child
    SpawnsItself, // a spawner in the template lists the template
    SpawnRing,    // the template spawns a helper that spawns it back
    ParentCycle,  // a child places a helper whose child places the template
};

struct Case {
    Subject subject;
    std::string file; // the shipped file it came from
    std::string kind; // the mutation
    std::string host; // for a template: the scene it is tried in
    std::string text;
    Setting setting = Setting::Plain;
    std::string helper; // a template written beside it (SpawnRing, ParentCycle)
    std::string device; // the device read (Device)
};

// A setting that must end in an error: a clean run means the fault got through.
bool mustFail(Setting setting) {
    return setting != Setting::Plain && setting != Setting::OddPath;
}

const char* settingName(Setting setting) {
    switch (setting) {
    case Setting::Plain:
        return "plain path";
    case Setting::OddPath:
        return "path that is no UTF-8";
    case Setting::Fifo:
        return "FIFO";
    case Setting::Device:
        return "device";
    case Setting::FullDisk:
        return "full disk";
    case Setting::PlacesItself:
        return "places itself";
    case Setting::SpawnsItself:
        return "spawns itself";
    case Setting::SpawnRing:
        return "spawns a template that spawns it";
    case Setting::ParentCycle:
        return "a child places a template that places it";
    }
    return "?";
}

constexpr const char* kHelperTemplate = "FuzzHelper";

// A template's text with a hostile child added to its root.
std::string withChild(const std::string& text, const Json& child) {
    Json document = Json::parse(text);
    document["children"].push_back(child);
    return document.dump();
}

Json spawnerOf(const std::string& name) {
    return Json{
        {"name", "FuzzSpawner"},
        {"behaviours",
         Json::array({Json{
             {"type", "ObjectSpawnerRandom"},
             {"fields", Json{{"spawnObjects", Json::array({name})}, {"TimeA", 0.01}, {"TimeB", 0.02}}}}})}};
}

Json placing(const std::string& name) {
    return Json{{"name", "FuzzPlaced"}, {"template", name}};
}

// Sets a shipped file in one of the hostile settings that suit its subject.
void applySetting(Case& c, Setting setting, const std::string& device) {
    c.setting = setting;
    c.kind = settingName(setting);
    const std::string self = fs::path(c.file).stem().string();
    switch (setting) {
    case Setting::Device:
        c.device = device;
        c.kind += " " + device;
        break;
    case Setting::PlacesItself:
        c.text = withChild(c.text, placing(self));
        break;
    case Setting::SpawnsItself:
        c.text = withChild(c.text, spawnerOf(self));
        break;
    case Setting::SpawnRing:
        c.text = withChild(c.text, spawnerOf(kHelperTemplate));
        c.helper = withChild(Json{{"name", kHelperTemplate}}.dump(), spawnerOf(self));
        break;
    case Setting::ParentCycle:
        c.text = withChild(c.text, placing(kHelperTemplate));
        c.helper = withChild(Json{{"name", kHelperTemplate}}.dump(), placing(self));
        break;
    default:
        break;
    }
}

struct Outcome {
    // The child's exit code, or the negated signal number if a signal ended it, such as -9 for
    // SIGKILL.
    int code = 0;
    std::string message;
};

// The folder a child works in: a copy of the shipped assets, one mutated file, a data folder.
struct Workspace {
    fs::path root;
    fs::path assets;
    fs::path data;
    fs::path fifo; // a FIFO that no one writes
    fs::path odd;  // a folder whose name is no UTF-8
};

Workspace makeWorkspace(const std::string& name) {
    Workspace w;
    w.root = testing_support::freshFolder(name);
    w.assets = w.root / "assets";
    w.data = w.root / "data";
    fs::create_directories(w.data);
    fs::create_directories(w.assets);
    fs::copy(FISTFALL_ASSETS_DIR "/scenes", w.assets / "scenes", fs::copy_options::recursive);
    fs::copy(FISTFALL_ASSETS_DIR "/templates", w.assets / "templates", fs::copy_options::recursive);
    // Models are never mutated: the shipped folder itself will do.
    fs::create_directory_symlink(FISTFALL_ASSETS_DIR "/models", w.assets / "models");
    w.fifo = w.root / "fifo.json";
    mkfifo(w.fifo.c_str(), 0644);
    w.odd = w.root / "odd-\xff\xfe-\x01";
    fs::create_directories(w.odd);
    return w;
}

// The path a case's scene or input script is read from.
fs::path readPath(const Case& c, const Workspace& w, const std::string& name) {
    switch (c.setting) {
    case Setting::Fifo:
        return w.fifo;
    case Setting::Device:
        return c.device;
    case Setting::OddPath:
        return w.odd / name;
    default:
        return w.root / name;
    }
}

bool writesItsFile(const Case& c) {
    return c.setting != Setting::Fifo && c.setting != Setting::Device;
}

// Whether an error names a file: the mutated one, or one of the assets it led to.
bool namesAFile(const std::string& message, const Case& c, const Workspace& w) {
    return message.find(w.root.string()) != std::string::npos ||
           message.find(FISTFALL_ASSETS_DIR) != std::string::npos ||
           message.find(c.file) != std::string::npos ||
           (!c.device.empty() && message.find(c.device) != std::string::npos);
}

// A run of the executable's headless runner: a scene (or scene 1 with an input
// script), with the bot's log for a path that is no UTF-8 and a trace to a full disk.
int runHeadlessCase(const Case& c, const Workspace& w, std::string& message) {
    fistfall::RunOptions run;
    run.headless = true;
    run.frames = kFrames + 10;
    run.dataDir = w.data.string();
    const fs::path path =
        readPath(c, w, c.subject == Subject::InputScript ? "mutated-input.json" : "mutated-" + c.file);
    if (writesItsFile(c)) {
        writeText(path, c.text);
    }
    if (c.subject == Subject::InputScript) {
        run.scene = "1";
        run.inputScript = path.string();
    } else {
        run.scene = path.string();
    }
    if (c.setting == Setting::OddPath) {
        run.autoplay = true;
        run.autoplayLog = true;
    }
    if (c.setting == Setting::FullDisk) {
        run.traceFile = "/dev/full";
    }
    std::ostringstream out;
    std::ostringstream err;
    const int code = fistfall::runHeadless(run, out, err);
    message = err.str();
    if (code == 0) {
        return kCleanRun;
    }
    // A message from the JSON library is an exception that got out, not an error of the file.
    const bool clear = message.rfind("fistfall: ", 0) == 0 && message.size() < 1000 &&
                       message.find("json.exception.type_error") == std::string::npos;
    return clear ? kClearError : kUnclearError;
}

int runWorld(const Case& c, const Workspace& w, std::string& message) {
    if (c.subject == Subject::Scene && c.setting != Setting::Plain) {
        return runHeadlessCase(c, w, message);
    }
    platform::WorldOptions options;
    options.assetsDir = w.assets.string();
    platform::World world(options);
    fistfall::RunOptions run;
    run.dataDir = w.data.string();
    fistfall::prepareWorld(world, run);
    try {
        if (c.subject == Subject::Scene) {
            const fs::path path = w.root / ("mutated-" + c.file);
            writeText(path, c.text);
            world.loadSceneFileNow(path.string());
        } else {
            const std::string name = fs::path(c.file).stem().string();
            // The scene that places it, with a copy of its own beside the player: one
            // that only the game spawns gets no references from a spawner here.
            world.loadSceneFileNow((w.assets / "scenes" / c.host).string());
            world.instantiate(world.templateNamed(name), platform::Vec3(0.0f, 1.0f, 4.0f),
                              platform::quatFromEuler(platform::Vec3(0.0f)));
        }
    } catch (const platform::SceneError& e) {
        message = e.what();
        return namesAFile(message, c, w) && message.size() < 1000 ? kClearError : kUnclearError;
    } catch (const platform::FieldError& e) {
        message = e.what();
        return namesAFile(message, c, w) && message.size() < 1000 ? kClearError : kUnclearError;
    }
    for (int i = 0; i < kFrames && !world.quitRequested(); ++i) {
        world.runFrame(testing_support::kFrame);
    }
    world.quit();
    [[maybe_unused]] const std::string dump = platform::dumpWorld(world, {}).dump();
    return kCleanRun;
}

int runScript(const Case& c, const Workspace& w, std::string& message) {
    return runHeadlessCase(c, w, message);
}

// A case running in a child process, so that a crash or a hang is seen and reported.
struct Running {
    pid_t pid;
    int output; // the read end of the child's message pipe
    std::size_t index;
    // Points into the vector held by runAll(), which must outlive the child's run.
    const Workspace* workspace;
};

Running start(const Case& c, std::size_t index, const Workspace& w) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) {
        throw std::runtime_error("no pipe");
    }
    if (c.subject == Subject::Template) {
        writeText(w.assets / "templates" / c.file, c.text);
    }
    if (!c.helper.empty()) {
        writeText(w.assets / "templates" / (std::string(kHelperTemplate) + ".json"), c.helper);
    }
    const pid_t child = fork();
    if (child == 0) {
        close(pipeEnds[0]);
        alarm(kSecondsPerCase);
        platform::setLogSink([](platform::LogLevel, std::string_view) {});
        std::string message;
        int code = kUnclearError;
        try {
            code = c.subject == Subject::InputScript ? runScript(c, w, message) : runWorld(c, w, message);
        } catch (const std::exception& e) {
            message = std::string("escaped: ") + e.what();
            code = kUnclearError;
        }
        // Short enough for the pipe's buffer, so the child never waits for the parent.
        message = message.substr(0, 2000);
        [[maybe_unused]] const auto written = write(pipeEnds[1], message.data(), message.size());
        close(pipeEnds[1]);
        _exit(code);
    }
    close(pipeEnds[1]);
    return Running{child, pipeEnds[0], index, &w};
}

Outcome finish(const Running& running, const Case& c, int status) {
    std::string message;
    char buffer[512];
    ssize_t n;
    while ((n = read(running.output, buffer, sizeof buffer)) > 0) {
        message.append(buffer, static_cast<std::size_t>(n));
    }
    close(running.output);
    if (c.subject == Subject::Template) {
        fs::copy_file(fs::path(FISTFALL_ASSETS_DIR) / "templates" / c.file,
                      running.workspace->assets / "templates" / c.file, fs::copy_options::overwrite_existing);
    }
    if (!c.helper.empty()) {
        fs::remove(running.workspace->assets / "templates" / (std::string(kHelperTemplate) + ".json"));
    }
    if (WIFEXITED(status)) {
        return {WEXITSTATUS(status), message};
    }
    const int signal = WTERMSIG(status);
    return {-signal, signal == SIGALRM ? "hung for " + std::to_string(kSecondsPerCase) + " s" : message};
}

// Every case's outcome, two children at a time (each with its own workspace).
std::vector<Outcome> runAll(const std::vector<Case>& cases) {
    const std::vector<Workspace> workspaces{makeWorkspace("fuzz-a"), makeWorkspace("fuzz-b")};
    // Pointers into the vector above, which is const and so never moves its elements.
    std::vector<const Workspace*> idle{&workspaces[0], &workspaces[1]};
    std::vector<Running> running;
    std::vector<Outcome> outcomes(cases.size());
    std::size_t next = 0;
    while (next < cases.size() || !running.empty()) {
        while (next < cases.size() && !idle.empty()) {
            running.push_back(start(cases[next], next, *idle.back()));
            idle.pop_back();
            ++next;
        }
        int status = 0;
        // Waits for whichever child ends first. At least one is running here, because the inner
        // loop starts a case whenever none is.
        const pid_t done = waitpid(-1, &status, 0);
        const auto it =
            std::find_if(running.begin(), running.end(), [&](const Running& r) { return r.pid == done; });
        if (it == running.end()) {
            throw std::runtime_error("waitpid: no child of this test");
        }
        // Stored by case index, so outcomes line up with the cases whatever order the children
        // finish in.
        outcomes[it->index] = finish(*it, cases[it->index], status);
        // Must come before the erase, which invalidates the iterator.
        idle.push_back(it->workspace);
        running.erase(it);
    }
    return outcomes;
}

// The JSON files of a folder, by name, without the build table.
std::vector<fs::path> jsonFiles(const fs::path& folder) {
    std::vector<fs::path> out;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().extension() == ".json" && entry.path().filename() != "build.json") {
            out.push_back(entry.path());
        }
    }
    // Directory order is unspecified; without the sort the same seed would give different cases on
    // another machine.
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<Case> makeCases() {
    Mutator mutator(kSeed);
    std::mt19937_64 settings(kSeed + 1);
    const std::vector<Setting> fileSettings{Setting::OddPath, Setting::Fifo, Setting::Device,
                                            Setting::FullDisk};
    const std::vector<Setting> templateSettings{Setting::PlacesItself, Setting::SpawnsItself,
                                                Setting::SpawnRing, Setting::ParentCycle};
    const std::vector<std::string> devices{"/dev/zero", "/dev/null", "/dev/urandom", "/dev/full"};
    std::vector<Case> cases;
    auto add = [&](Subject subject, const std::string& file, const std::string& text, int count, int hostile,
                   const std::string& host) {
        cases.push_back(Case{subject, file, "as shipped", host, text, Setting::Plain, "", ""});
        for (int i = 0; i < count; ++i) {
            Case c{subject, file, "", host, "", Setting::Plain, "", ""};
            c.text = mutator.mutate(text, c.kind);
            cases.push_back(std::move(c));
        }
        const std::vector<Setting>& choices = subject == Subject::Template ? templateSettings : fileSettings;
        for (int i = 0; i < hostile; ++i) {
            Case c{subject, file, "", host, text, Setting::Plain, "", ""};
            applySetting(c, choices[settings() % choices.size()], devices[settings() % devices.size()]);
            cases.push_back(std::move(c));
        }
    };
    const fs::path assets = FISTFALL_ASSETS_DIR;
    const std::vector<fs::path> scenes = jsonFiles(assets / "scenes");
    for (const fs::path& scene : scenes) {
        add(Subject::Scene, scene.filename().string(), fileText(scene), kCasesPerScene, kHostileCasesPerScene,
            "");
    }
    for (const fs::path& path : jsonFiles(assets / "templates")) {
        // Tried in the first scene that places it, else on the training ground.
        std::string host = "training.json";
        for (const fs::path& scene : scenes) {
            if (fileText(scene).find("\"template\": \"" + path.stem().string() + "\"") != std::string::npos) {
                host = scene.filename().string();
                break;
            }
        }
        add(Subject::Template, path.filename().string(), fileText(path), kCasesPerTemplate,
            kHostileCasesPerTemplate, host);
    }
    add(Subject::InputScript, "input.json", kInputScript, kCasesOfInputScripts, kHostileCasesOfInputScripts,
        "");
    return cases;
}

TEST(FuzzInputs, MutatedScenesTemplatesAndInputScriptsEndInAClearErrorOrACleanRun) {
    const fs::path kept = testing_support::freshFolder("fuzz-failures");
    const std::vector<Case> cases = makeCases();
    // FISTFALL_FUZZ_CASE=N runs case N alone in this process, for a debugger.
    if (const char* only = std::getenv("FISTFALL_FUZZ_CASE")) {
        const Workspace workspace = makeWorkspace("fuzz-alone");
        const Case& c = cases.at(std::stoul(only));
        if (c.subject == Subject::Template) {
            writeText(workspace.assets / "templates" / c.file, c.text);
        }
        if (!c.helper.empty()) {
            writeText(workspace.assets / "templates" / (std::string(kHelperTemplate) + ".json"), c.helper);
        }
        std::string message;
        const int code = c.subject == Subject::InputScript ? runScript(c, workspace, message)
                                                           : runWorld(c, workspace, message);
        std::cout << "case " << only << " (" << c.file << ", " << c.kind << "): " << code << " " << message
                  << "\n";
        return;
    }
    const std::vector<Outcome> outcomes = runAll(cases);
    int clean = 0;
    int errors = 0;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        const Outcome& outcome = outcomes[i];
        if (outcome.code == kCleanRun && !mustFail(c.setting)) {
            ++clean;
        } else if (outcome.code == kClearError) {
            ++errors;
        } else {
            const fs::path copy = kept / ("case-" + std::to_string(i) + "-" + c.file);
            writeText(copy, c.text);
            ADD_FAILURE() << "case " << i << " (" << c.file << ", " << c.kind << "): "
                          << (outcome.code == kCleanRun       ? "a clean run, where the setting must fail"
                              : outcome.code == kUnclearError ? "unclear error"
                              : outcome.code < 0 ? "killed by signal " + std::to_string(-outcome.code)
                                                 : "exit code " + std::to_string(outcome.code))
                          << "\n  " << outcome.message.substr(0, 400) << "\n  input kept at " << copy;
        }
    }
    // The mutations must reach both ends; a generator that only breaks the syntax proves little.
    EXPECT_GT(clean, static_cast<int>(cases.size()) / 10) << clean << " clean runs";
    EXPECT_GT(errors, static_cast<int>(cases.size()) / 4) << errors << " clear errors";
    std::cout << cases.size() << " cases: " << clean << " clean runs, " << errors << " clear errors\n";
}

} // namespace

// Faults once found, each as its minimal case: a file, a name or an output
// that once crashed, hung, flooded the log or lost a failure.
namespace known {

struct Result {
    int code = 0;        // the exit code of a run, or 1 for a refused scene
    std::string message; // what it said (standard error, or the scene error)
};

// A workspace of its own: the shipped scenes and templates, the models as links
// to the shipped ones, and beside them a link loop and a FIFO dressed as models.
fs::path workspace() {
    static const fs::path root = [] {
        const fs::path folder = testing_support::freshFolder("fuzz-known");
        fs::create_directories(folder / "assets" / "models");
        fs::copy(FISTFALL_ASSETS_DIR "/scenes", folder / "assets" / "scenes", fs::copy_options::recursive);
        fs::copy(FISTFALL_ASSETS_DIR "/templates", folder / "assets" / "templates",
                 fs::copy_options::recursive);
        for (const auto& model : fs::directory_iterator(FISTFALL_ASSETS_DIR "/models")) {
            fs::create_symlink(model.path(), folder / "assets" / "models" / model.path().filename());
        }
        fs::create_symlink("Loop.glb", folder / "assets" / "models" / "Loop.glb");
        mkfifo((folder / "assets" / "models" / "Fifo.glb").c_str(), 0644);
        mkfifo((folder / "fifo").c_str(), 0644);
        return folder;
    }();
    return root;
}

void writeTemplate(const std::string& name, const std::string& text) {
    writeText(workspace() / "assets" / "templates" / (name + ".json"), text);
}

// A template whose spawner lists the template itself.
void writeSpawnsItself() {
    writeTemplate("FixtureSpawnsItself", R"({"name": "FixtureSpawnsItself", "behaviours": [{"type":
        "ObjectSpawnerRandom", "fields": {"spawnObjects": ["FixtureSpawnsItself"], "TimeA": 0.01, "TimeB": 0.02}}]})");
}

// Checks and then loads a scene in a world on these assets (after a
// first scene, when given, whose load may fail).
Result scene(const std::string& text, const std::string& before = "") {
    const fs::path path = workspace() / "known-scene.json";
    platform::WorldOptions options;
    options.assetsDir = (workspace() / "assets").string();
    platform::World world(options);
    if (!before.empty()) {
        writeText(path, before);
        try {
            world.loadSceneFileNow(path.string());
        } catch (const platform::SceneError&) {
        }
    }
    writeText(path, text);
    std::string faults;
    for (const auto& fault : world.checkScene(path.string())) {
        faults += (fault.loadError ? "error: " : "warning: ") + fault.text + "\n";
    }
    try {
        world.loadSceneFileNow(path.string());
    } catch (const platform::SceneError& e) {
        if (faults.find("error: ") == std::string::npos) {
            return {2, "the check saw no error, but the load failed: " + std::string(e.what())};
        }
        return {1, faults};
    }
    return {0, faults};
}

std::string readAll(const fs::path& path) {
    return fileText(path);
}

// Runs the game's executable through the shell with `arguments`, standard output
// to `output` (a file of the workspace when empty, then part of the message); a
// run that hangs is killed after 20 s and exits 124.
Result run(const std::string& arguments, const std::string& output = "") {
    const fs::path out = workspace() / "stdout.txt";
    const fs::path err = workspace() / "stderr.txt";
    const std::string command = "timeout -k 2 20 " + std::string(FISTFALL_BINARY) + " " + arguments + " >" +
                                (output.empty() ? out.string() : output) + " 2>" + err.string();
    const int status = std::system(command.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : 128,
            (output.empty() ? readAll(out) : "") + readAll(err)};
}

std::string path(const std::string& name) {
    return "'" + (workspace() / name).string() + "'";
}

std::string big(std::size_t bytes) {
    return std::string(bytes, 'N');
}

std::string objectWith(const std::string& members) {
    return R"({"objects": [{"name": "A", )" + members + "}]}";
}

struct Row {
    const char* fault;
    std::function<Result()> attempt;
    int code;                          // the exit code it must give
    std::vector<std::string> mentions; // what its message must say
};

const std::vector<Row>& rows() {
    static const std::vector<Row> table = {
        {"a look whose model name is over 255 bytes",
         [] { return scene(objectWith(R"("look": {"model": ")" + big(300) + R"("})")); },
         1,
         {"unknown model 'NNN", "(300 bytes)", "File name too long"}},
        {"a look whose model is a link loop",
         [] { return scene(objectWith(R"("look": {"model": "Loop"})")); },
         1,
         {"unknown model 'Loop'", "symbolic links"}},
        {"a look whose model is a FIFO",
         [] { return scene(objectWith(R"("look": {"model": "Fifo"})")); },
         1,
         {"unknown model 'Fifo'", "not a regular file"}},
        {"a spawner that lists its own template",
         [] {
             writeSpawnsItself();
             return scene(objectWith(R"("template": "FixtureSpawnsItself")"));
         },
         1,
         {"'FixtureSpawnsItself' -> 'FixtureSpawnsItself'", "copies of itself without end"}},
        {"a spawner that reaches its own template through another",
         [] {
             for (const auto& [self, other] :
                  {std::pair{"FixtureRingA", "FixtureRingB"}, {"FixtureRingB", "FixtureRingA"}}) {
                 writeTemplate(self, std::string(R"({"name": ")") + self +
                                         R"(", "children": [{"name": "Gun", "behaviours": [{"type":
                                         "ObjectSpawnerRandom", "fields": {"spawnObjects": [")" +
                                         other + R"("]}}]}]})");
             }
             return scene(objectWith(R"("template": "FixtureRingA")"));
         },
         1,
         {"'FixtureRingA' -> 'FixtureRingB' -> 'FixtureRingA'"}},
        {"a spawner of its own template, read along with a template that failed, then placed alone",
         [] {
             writeSpawnsItself();
             writeTemplate("FixtureBroken", R"({"name": "FixtureBroken", "children": [
                 {"name": "S", "template": "FixtureSpawnsItself"}, {"name": "Bad", "wobble": 1}]})");
             return scene(objectWith(R"("template": "FixtureSpawnsItself")"),
                          objectWith(R"("template": "FixtureBroken")"));
         },
         1,
         {"copies of itself without end"}},
        {"a template whose child places its parent's template",
         [] {
             writeTemplate("FixtureParent",
                           R"({"name": "FixtureParent", "children": [{"name": "C", "template":
                                             "FixtureChild"}]})");
             writeTemplate("FixtureChild", R"({"name": "FixtureChild", "children": [{"name": "P", "template":
                                            "FixtureParent"}]})");
             return scene(objectWith(R"("template": "FixtureParent")"));
         },
         1,
         {"template 'FixtureParent' contains itself"}},
        {"a FIFO as --scene",
         [] { return run("--headless --scene " + path("fifo")); },
         1,
         {"not a regular file"}},
        {"a FIFO as --input",
         [] { return run("--headless --scene 1 --input " + path("fifo")); },
         1,
         {"not a regular file"}},
        {"a FIFO as --check-scene",
         [] { return run("--check-scene " + path("fifo")); },
         1,
         {"not a regular file"}},
        {"a FIFO nobody reads as --trace",
         [] { return run("--headless --scene 1 --trace " + path("fifo"), "/dev/null"); },
         1,
         {"cannot be written (--trace)", "No such device or address"}},
        {"/dev/zero as --scene",
         [] { return run("--headless --scene /dev/zero"); },
         1,
         {"not a regular file"}},
        {"/dev/zero as --input",
         [] { return run("--headless --scene 1 --input /dev/zero"); },
         1,
         {"not a regular file"}},
        {"a 1 GB sparse scene",
         [] {
             const fs::path sparse = workspace() / "sparse.json";
             writeText(sparse, "{");
             fs::resize_file(sparse, std::uintmax_t{1} << 30);
             return run("--headless --scene " + path("sparse.json"));
         },
         1,
         {"larger than 16777216 bytes"}},
        {"a good scene at a path holding a byte that is no UTF-8, with --autoplay-log",
         [] {
             const fs::path odd = workspace() / "odd-\xff-folder";
             fs::create_directories(odd);
             fs::copy_file(FISTFALL_ASSETS_DIR "/scenes/level1.json", odd / "level1.json",
                           fs::copy_options::overwrite_existing);
             return run("--headless --frames 3 --autoplay-log --data-dir " + path("data") + " --scene '" +
                            (odd / "level1.json").string() + "'",
                        "/dev/null");
         },
         0,
         {R"("event":"scene")", R"("file":")", R"(odd-\\xFF-folder/level1.json")"}},
        {"a behaviour type name of 100 KB",
         [] { return scene(objectWith(R"("behaviours": [{"type": ")" + big(102400) + R"("}])")); },
         1,
         {"unknown behaviour type 'NNN", "...' (102400 bytes)"}},
        {"an unknown key of 100 KB",
         [] { return scene(objectWith("\"" + big(102400) + "\": 1")); },
         1,
         {"unknown key 'NNN", "(102400 bytes)"}},
        {"a widget type of 100 KB",
         [] { return scene(objectWith(R"("ui": {"type": ")" + big(102400) + R"("})")); },
         1,
         {"got \"NNN", "(102400 bytes)"}},
        {"a reference path of 100 KB",
         [] {
             return scene(objectWith(R"("behaviours": [{"type": "EnemyBasic", "fields": {"player": ")" +
                                     big(102400) + R"("}}])"));
         },
         1,
         {"no object at path 'NNN", "(102400 bytes)"}},
        {"a call path of 100 KB",
         [] {
             return scene(objectWith(R"("ui": {"type": "button", "onClick": [{"object": ")" + big(102400) +
                                     R"(", "behaviour": "GameObject", "operation": "SetActive"}]})"));
         },
         1,
         {"names no object at path 'NNN", "(102400 bytes)"}},
        {"an input script's call path of 100 KB",
         [] {
             writeText(workspace() / "long-call.json",
                       R"([{"frame": 1, "call": {"object": ")" + big(102400) +
                           R"(", "behaviour": "GameObject", "operation": "SetActive", "argument": true}}])");
             return run("--headless --scene 1 --data-dir " + path("data") + " --input " +
                        path("long-call.json"));
         },
         1,
         {"no object at path 'NNN", "(102400 bytes)"}},
        {"a template path of 100 KB",
         [] { return scene(objectWith(R"("template": ")" + big(102400) + "\"")); },
         1,
         {"NNN... (", " bytes)", "File name too long"}},
        {"an unknown key at the top of a scene",
         [] { return scene(R"({"gravty": [0, -1, 0], "objects": []})"); },
         1,
         {"unknown key 'gravty' at the top level"}},
        {"headless output to a full disk",
         [] { return run("--headless --scene 1 --data-dir " + path("data"), "/dev/full"); },
         1,
         {"standard output", "No space left on device"}},
        {"a trace to a full disk",
         [] {
             return run("--headless --scene 1 --data-dir " + path("data") + " --trace /dev/full",
                        "/dev/null");
         },
         1,
         {"--trace", "No space left on device"}},
        {"a scene check's report to a full disk",
         [] { return run("--check-scene 1", "/dev/full"); },
         1,
         {"standard output", "No space left on device"}},
    };
    return table;
}

TEST(FuzzInputs, EachKnownFaultsMinimalCaseEndsInAClearErrorOrACleanRun) {
    for (const Row& row : rows()) {
        SCOPED_TRACE(row.fault);
        const auto started = std::chrono::steady_clock::now();
        const Result result = row.attempt();
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        EXPECT_EQ(result.code, row.code) << result.message.substr(0, 600);
        for (const std::string& mention : row.mentions) {
            EXPECT_NE(result.message.find(mention), std::string::npos)
                << "no \"" << mention << "\" in: " << result.message.substr(0, 600);
        }
        // No bad name floods a message, whatever its size.
        EXPECT_LT(result.message.size(), 1500u) << result.message.substr(0, 600);
        EXPECT_LT(seconds, 10.0) << "took " << seconds << " s";
    }
}

} // namespace known
