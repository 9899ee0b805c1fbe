/*
 * Turns the command line into RunOptions, reads scripted input, and plays it into a
 * platform::World frame by frame without a window. A run goes in a fixed order: the script is read
 * and checked, the world is built and prepared, the start scene is loaded, and then each frame
 * takes its scripted events, the bot's move and the step itself. Bad user input travels as
 * std::invalid_argument and lost output as OutputError; runHeadless turns both into a message and
 * exit code 1, while parseArguments leaves them to its caller. The preference folder, the advert
 * unit and the static registry are process-wide, so a run changes more than its own world.
 */
#include "app/Runner.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <set>
#include <sstream>
#include <stdexcept>

#include "app/Campaign.h"
#include "app/Controls.h"
#include "core/PreferenceStore.h"
#include "menus/AdSettings.h"
#include "platform/JsonValues.h"
#include "platform/Log.h"
#include "platform/Registry.h"
#include "platform/SceneLoader.h"
#include "platform/StateDump.h"
#include "platform/Utf8.h"
#include "platform/World.h"
#include "player/Joystick.h"

#include <fcntl.h>
#include <unistd.h>

namespace fistfall {

namespace {

// Path-named events get pointer ids from 200 to 1199 (this base plus a hash modulo 1000), which
// keeps them apart from the stick's 100 and from 1, the default id of a "pointer" event.
constexpr int kButtonPointerBase = 200;

// The whole text must be the number. "12x" stops at the x, so ptr is not end and it throws; empty
// text, a leading space or plus sign, and a value too large for T are refused through ec. With an
// unsigned T, as for --seed, "-1" is refused too instead of wrapping round.
template <class T> T parseNumber(const std::string& flag, const std::string& text) {
    T value{};
    const auto* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, value);
    if (result.ec != std::errc() || result.ptr != end) {
        throw std::invalid_argument(flag + " expects a number, got " + platform::quotedName(text));
    }
    return value;
}

double parseDouble(const std::string& flag, const std::string& text) {
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    // Empty text needs its own test: strtod then leaves end at the start, which is also the end of
    // the text, so the second comparison alone would accept it as 0.
    if (text.empty() || end != text.c_str() + text.size()) {
        throw std::invalid_argument(flag + " expects a number, got " + platform::quotedName(text));
    }
    return value;
}

// Empty parts are dropped, so "A,,B" and "A,B," both give A and B, and an empty text gives an
// empty list.
std::vector<std::string> splitPaths(const std::string& text) {
    std::vector<std::string> out;
    std::size_t start = 0;
    // The bound is inclusive because start can equal the size after a trailing comma: for "A," the
    // second round starts at 2, substr(2) is still valid and empty, and the missing comma ends the
    // loop.
    while (start <= text.size()) {
        const std::size_t comma = text.find(',', start);
        std::string part = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        if (!part.empty()) {
            out.push_back(part);
        }
        if (comma == std::string::npos) {
            break;
        }
        start = comma + 1;
    }
    return out;
}

} // namespace

// Takes the transform's position as the centre and drops z. Scripted events that name a widget by
// path aim their pointer here.
platform::Vec2 widgetCentre(const platform::GameObject& object) {
    const platform::Vec3 p = object.transform().position();
    return {p.x, p.y};
}

// The defaults in this text are written out by hand from RunOptions and defaultDataDir (scene 0,
// one frame, 1/60 s, seed 1, 1280x720), so a change there has to be made here as well.
std::string usage() {
    return "usage: fistfall [--scene N|FILE] [--fullscreen] [--frame-meter] [--size WIDTHxHEIGHT] "
           "[--autoplay [novice]]\n"
           "       fistfall --headless --scene <build index or file> [--frames N] [--dt SECONDS]\n"
           "                [--input SCRIPT.json] [--dump PATH,...] [--trace FILE] [--data-dir DIR]\n"
           "                [--seed N] [--ad-unit ID]\n"
           "       fistfall [--headless] --replay FILE\n"
           "       fistfall --screenshot FILE.png --scene N --frames K [--input SCRIPT.json] [--size "
           "WIDTHxHEIGHT]\n"
           "       fistfall --check-scene FILE|INDEX... [--strict]\n"
           "\n"
           "  --headless      run without a window and print the final state as JSON\n"
           "  --scene         build index (see assets/scenes/build.json) or a scene file; default 0\n"
           "  --frames        frames to run (default 1); the window, given it, runs that many fixed\n"
           "                  steps, then prints the final state and closes\n"
           "  --dt            fixed frame time in seconds (default 1/60)\n"
           "  --input         JSON list of timed input events (see README)\n"
           "  --replay        play a recorded run again (the window keeps the last five in the data\n"
           "                  folder's replays/); headless it prints the state the run ended in\n"
           "  --dump          comma-separated object paths to print (default: every object)\n"
           "  --trace         also write the state after every frame to FILE, one JSON line per frame\n"
           "  --data-dir      folder of the save file (default $XDG_DATA_HOME/fistfall or "
           "~/.local/share/fistfall)\n"
           "  --seed          seed of the random source (default 1)\n"
           "  --ad-unit       advert unit identifier (an empty one never loads)\n"
           "  --screenshot    draw the run offscreen and write the last frame as a PNG\n"
           "  --size          window or screenshot size (default 1280x720)\n"
           "  --fullscreen    open the window full screen\n"
           "  --frame-meter   start with the frame meter shown (F3, or three fingers, shows and hides it)\n"
           "  --autoplay      the bot plays, through the on-screen controls (headless or in the window);\n"
           "                  from the menu (--scene 0) it plays the whole campaign. An expert plays,\n"
           "                  or with 'novice' a new player on a phone\n"
           "  --autoplay-log  as --autoplay (and its 'novice'), and the bot reports each move as a JSON\n"
           "                  line on standard error\n"
           "  --check-scene   load the scenes and every template without running them, print every\n"
           "                  fault found and exit 1 when any is an error\n"
           "  --strict        an unset required reference, or a part or another behaviour that a\n"
           "                  behaviour needs on its object, is an error\n"
           "                  (the scene does not load), not a warning\n"
           "  --help          this text\n";
}

// A variable that is set but empty counts as unset; otherwise an empty XDG_DATA_HOME would give
// "/fistfall" at the root of the file system. With neither variable usable, the folder is relative
// to the working directory.
std::string defaultDataDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && *xdg != '\0') {
        return std::string(xdg) + "/fistfall";
    }
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
        return std::string(home) + "/.local/share/fistfall";
    }
    return ".fistfall";
}

// Reads left to right, so a repeated value flag keeps its last value, while --check-scene adds to
// its list. --help does not end the reading: a bad argument after it still throws.
RunOptions parseArguments(int argc, char** argv) {
    RunOptions options;
    options.dataDir = defaultDataDir();
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Captures i by reference and advances it, so the loop does not read the value again as a
        // flag. It takes the next word whatever it looks like, which lets negative numbers reach
        // their own check.
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                throw std::invalid_argument(arg + " needs a value");
            }
            return argv[++i];
        };
        if (arg == "--help" || arg == "-h") {
            options.help = true;
        } else if (arg == "--headless") {
            options.headless = true;
        } else if (arg == "--scene") {
            options.scene = value();
        } else if (arg == "--frames") {
            options.frames = parseNumber<int>(arg, value());
            // Kept apart from the count, because a given "--frames 1" could not otherwise be told
            // from the default of 1. Zero frames is allowed: a headless run then prints the state
            // the scene has after loading.
            options.framesGiven = true;
            if (options.frames < 0) {
                throw std::invalid_argument("--frames must not be negative");
            }
        } else if (arg == "--dt") {
            options.frameTime = parseDouble(arg, value());
            // Written as a negated comparison to catch NaN, which strtod accepts as text: NaN >
            // 0.0 is false, so it throws here, whereas a test for <= 0.0 would let it through.
            if (!(options.frameTime > 0.0)) {
                throw std::invalid_argument("--dt must be a positive number of seconds");
            }
        } else if (arg == "--replay") {
            options.replay = value();
        } else if (arg == "--input") {
            options.inputScript = value();
        } else if (arg == "--dump") {
            options.dumpPaths = splitPaths(value());
        } else if (arg == "--trace") {
            options.traceFile = value();
        } else if (arg == "--data-dir") {
            options.dataDir = value();
        } else if (arg == "--seed") {
            options.seed = parseNumber<std::uint64_t>(arg, value());
        } else if (arg == "--ad-unit") {
            options.adUnit = value();
        } else if (arg == "--screenshot") {
            options.screenshot = value();
        } else if (arg == "--size") {
            const std::string size = value();
            // Splits at the first x: "1280x720" gives 1280 and 720. In "1x2x3" the height text is
            // "2x3", and in "x720" the width text is empty; parseNumber refuses both.
            const std::size_t x = size.find('x');
            if (x == std::string::npos) {
                throw std::invalid_argument("--size expects WIDTHxHEIGHT, got " + platform::quotedName(size));
            }
            options.width = parseNumber<int>(arg, size.substr(0, x));
            options.height = parseNumber<int>(arg, size.substr(x + 1));
            if (options.width <= 0 || options.height <= 0) {
                throw std::invalid_argument("--size must be positive");
            }
        } else if (arg == "--fullscreen") {
            options.fullscreen = true;
        } else if (arg == "--frame-meter") {
            options.frameMeter = true;
        } else if (arg == "--autoplay" || arg == "--autoplay-log") {
            options.autoplay = true;
            options.autoplayLog = arg == "--autoplay-log";
            // The skill word is optional, so the next argument is only looked at and is consumed
            // when it is one of the two known words. In "--autoplay --headless" the second word
            // stays for the next round of the loop.
            if (i + 1 < argc && std::string(argv[i + 1]) == "novice") {
                options.autoplaySkill = BotSkill::Novice;
                ++i;
            } else if (i + 1 < argc && std::string(argv[i + 1]) == "expert") {
                ++i;
            }
        } else if (arg == "--strict") {
            options.strict = true;
        } else if (arg == "--check-scene") {
            // Comparing with the count before this flag, not with zero, makes a second
            // --check-scene without values fail even when the first one had some.
            const std::size_t before = options.checkScenes.size();
            // Takes words until one begins with "--", which is what rfind at position 0 tests:
            // "--check-scene 0 1 --strict" collects "0" and "1" and leaves --strict to the loop.
            while (i + 1 < argc && std::string(argv[i + 1]).rfind("--", 0) != 0) {
                options.checkScenes.push_back(argv[++i]);
            }
            if (options.checkScenes.size() == before) {
                throw std::invalid_argument("--check-scene needs at least one scene file or build index");
            }
        } else {
            throw std::invalid_argument("unknown argument " + platform::quotedName(arg));
        }
    }
    // Tested after the loop, so the two flags may come in either order.
    if (!options.traceFile.empty() && !options.headless) {
        throw std::invalid_argument("--trace goes with --headless");
    }
    return options;
}

// Accepts a bare list of events or an object that holds one under "events"; an object without that
// field goes on to fromJson and is refused there as not being a list. A document error is rethrown
// as std::invalid_argument, so callers handle one type for all script faults.
InputScript InputScript::fromFile(const std::string& path) {
    try {
        const nlohmann::json file = platform::readJsonFile(path);
        // A replay: its header, then the events as any script has them.
        if (file.is_object() && file.contains("events")) {
            return fromJson(file["events"], path);
        }
        return fromJson(file, path);
    } catch (const platform::JsonDocumentError& e) {
        throw std::invalid_argument(e.what());
    }
}

namespace {

using Json = nlohmann::json;

// Keep this list in step with the branches of checkEvent and InputScript::apply. A kind added only
// here would pass without a check of its arguments and then do nothing when its frame comes.
const char* const kEventKinds[] = {"joystick", "release", "press", "down", "up",     "key",
                                   "keyDown",  "keyUp",   "call",  "set",  "pointer"};

std::string kindList() {
    std::string out;
    for (const char* kind : kEventKinds) {
        out += out.empty() ? kind : std::string(", ") + kind;
    }
    return out;
}

// The full-screen key goes last because it is not among the keys of controls(), yet a "key" event
// may name it.
std::string keyList() {
    std::string out;
    for (const auto& [name, action] : controls().keys) {
        out += "'" + name + "', ";
    }
    return out + "'" + kFullScreenKey + "'";
}

// A number that does not convert to an unsigned 64-bit value counts as a no, the same as one below
// `least`.
bool isWholeNumberAtLeast(const Json& j, std::uint64_t least) {
    const std::optional<std::uint64_t> value = platform::numberAs<std::uint64_t>(j);
    return value && *value >= least;
}

bool fitsInt(const Json& j) {
    return platform::numberAs<int>(j).has_value();
}

bool isPoint(const Json& j) {
    return j.is_array() && j.size() == 2 && platform::numberAs<float>(j[0]) &&
           platform::numberAs<float>(j[1]);
}

// Checks one event's arguments; every fault names the event and the field.
class EventCheck {
  public:
    // `where` already ends in its separator, such as "run.json: event 2 (frame 30): ", so fail()
    // joins the field name straight on to it.
    explicit EventCheck(std::string where) : where_(std::move(where)) {}

    // Callers rely on this not returning: checkEvent uses the type pointer right after the branch
    // that fails on null.
    [[noreturn]] void fail(const std::string& field, const std::string& what) const {
        throw std::invalid_argument(where_ + field + " " + what);
    }
    [[noreturn]] void fail(const std::string& field, const std::string& what, const Json& got) const {
        fail(field, what + ", got " + platform::describeJson(got));
    }
    void text(const Json& j, const std::string& field) const {
        // The type test comes first because get<std::string>() on another JSON type throws the
        // library's own error, which would not name the event.
        if (!j.is_string() || j.get<std::string>().empty()) {
            fail(field, "expects a non-empty text", j);
        }
    }
    void point(const Json& j, const std::string& field, const std::string& unit) const {
        if (!isPoint(j)) {
            fail(field, "expects [x, y], two finite numbers in " + unit, j);
        }
    }
    // Missing fields are reported before unknown ones. A field in neither list is refused, so a
    // misspelt "phase" of a pointer event is an error here and does not quietly act as the default
    // "down".
    void object(const Json& j, const std::string& field, std::initializer_list<const char*> required,
                std::initializer_list<const char*> optional = {}) const {
        if (!j.is_object()) {
            fail(field, "expects an object", j);
        }
        for (const char* name : required) {
            if (!j.contains(name)) {
                fail(field, std::string("needs \"") + name + "\"");
            }
        }
        for (const auto& item : j.items()) {
            // Named, not bound: lambdas may not capture structured bindings in every compiler.
            const std::string& name = item.key();
            const auto known = [&](std::initializer_list<const char*> list) {
                return std::any_of(list.begin(), list.end(), [&](const char* n) { return name == n; });
            };
            if (!known(required) && !known(optional)) {
                fail(field + "." + platform::quotedName(name, '"'), "is not a field of this event");
            }
        }
    }
    // `windowKeys` says whether the full-screen key may pass although it has no action. Only "key"
    // allows it; "keyDown" and "keyUp" refuse it, which is what lets apply() use the action of a
    // "keyUp" without testing for one.
    void key(const Json& j, const std::string& field, bool windowKeys) const {
        text(j, field);
        const std::string name = j.get<std::string>();
        if (controls().actionForKey(name)) {
            return;
        }
        if (name == kFullScreenKey) {
            if (windowKeys) {
                return;
            }
            fail(field, platform::quotedName(name) + " is the window's own key and cannot be held");
        }
        fail(field, platform::quotedName(name) + " is not a key of the controls (keys: " + keyList() + ")");
    }

  private:
    std::string where_;
};

// Expects an object whose "frame" is already checked. The first pass finds the single kind, the
// second checks that kind's arguments, so apply() can read them without testing types again.
void checkEvent(const Json& e, const EventCheck& check) {
    std::string kind;
    for (const auto& item : e.items()) {
        const std::string& name = item.key();
        if (name == "frame") {
            continue;
        }
        if (std::find_if(std::begin(kEventKinds), std::end(kEventKinds),
                         [&](const char* k) { return name == k; }) == std::end(kEventKinds)) {
            check.fail(platform::quotedName(name, '"'), "is not a kind of event (kinds: " + kindList() + ")");
        }
        // The library walks an object's keys in sorted order, so {"key": "j", "press": "A"} takes
        // "key" as its kind and then fails on "press".
        if (!kind.empty()) {
            check.fail("\"" + name + "\"", "cannot go with \"" + kind + "\" in one event");
        }
        kind = name;
    }
    if (kind.empty()) {
        check.fail("event", "needs one of " + kindList());
    }
    const Json& a = e[kind];
    const std::string field = "\"" + kind + "\"";
    if (kind == "joystick") {
        check.point(a, field, "overlay pixels from the knob's rest");
    } else if (kind == "release" || kind == "press" || kind == "down" || kind == "up") {
        check.text(a, field);
    } else if (kind == "key" || kind == "keyDown" || kind == "keyUp") {
        check.key(a, field, kind == "key");
    } else if (kind == "call") {
        check.object(a, field, {"object", "behaviour", "operation"}, {"argument"});
        for (const char* part : {"object", "behaviour", "operation"}) {
            check.text(a[part], field + ".\"" + part + "\"");
        }
        // Null counts as primitive and passes. It means the same as no argument, since apply()
        // binds a null when the field is absent.
        if (a.contains("argument") && !a["argument"].is_primitive()) {
            check.fail(field + ".\"argument\"", "expects a flag, a number or a text", a["argument"]);
        }
        const std::string behaviour = a["behaviour"].get<std::string>();
        const std::string operation = a["operation"].get<std::string>();
        // GameObject.SetActive passes without a registry entry; every other pair must be a
        // registered type and one of its operations. Whether the object exists, and carries that
        // behaviour, is only settled in apply(), when a scene is loaded.
        if (behaviour != "GameObject" || operation != "SetActive") {
            const platform::TypeInfo* type = platform::TypeRegistry::instance().find(behaviour);
            if (!type) {
                check.fail(field + ".\"behaviour\"",
                           platform::quotedName(behaviour) + " is not a behaviour type");
            }
            if (!type->operation(operation)) {
                check.fail(field + ".\"operation\"",
                           platform::quotedName(operation) + " is not an operation of " + behaviour);
            }
        }
    } else if (kind == "set") {
        check.object(a, field, {"name", "value"});
        check.text(a["name"], field + ".\"name\"");
        try {
            // Checks the value against the registry now without setting it, so a wrong one stops
            // the script at reading, not in the middle of a run.
            platform::StaticRegistry::instance().check(a["name"].get<std::string>(), a["value"]);
        } catch (const platform::FieldError& error) {
            check.fail(field,
                       platform::utf8::excerpt(a["name"].get<std::string>(), 60) + ": " + error.what());
        }
    } else if (kind == "pointer") {
        check.object(a, field, {"at"}, {"id", "phase"});
        // apply() reads the id as an int, so a fraction or a number beyond int's range has to be
        // stopped here.
        if (a.contains("id") && !fitsInt(a["id"])) {
            check.fail(field + ".\"id\"", "expects a whole number", a["id"]);
        }
        if (a.contains("phase") && (!a["phase"].is_string() ||
                                    (a["phase"] != "down" && a["phase"] != "drag" && a["phase"] != "up"))) {
            check.fail(field + ".\"phase\"", "expects \"down\", \"drag\" or \"up\"", a["phase"]);
        }
        check.point(a["at"], field + ".\"at\"", "overlay pixels");
    }
}

} // namespace

// Every event is checked before the script is returned, so a caller gets a whole valid script or
// an exception. An empty list is valid, and is what runHeadless uses when no script is given.
InputScript InputScript::fromJson(const nlohmann::json& events, const std::string& source) {
    InputScript script;
    script.source_ = source;
    if (!events.is_array()) {
        throw std::invalid_argument(source + ": expected a list of events, got " +
                                    platform::describeJson(events));
    }
    for (std::size_t index = 0; index < events.size(); ++index) {
        const Json& e = events[index];
        const std::string event = source + ": event " + std::to_string(index);
        if (!e.is_object()) {
            throw std::invalid_argument(event +
                                        ": expected an object such as {\"frame\": 1, \"key\": \"j\"}, got " +
                                        platform::describeJson(e));
        }
        // The contains test must come first: reading a missing key of a const JSON object is
        // undefined. A frame of 0 is refused here.
        if (!e.contains("frame") || !isWholeNumberAtLeast(e["frame"], 1)) {
            throw std::invalid_argument(event +
                                        ": \"frame\" expects a whole number of 1 or more (frames count "
                                        "from 1), got " +
                                        (e.contains("frame") ? platform::describeJson(e["frame"]) : "none"));
        }
        const std::uint64_t frame = e["frame"].get<std::uint64_t>();
        checkEvent(e, EventCheck(event + " (frame " + std::to_string(frame) + "): "));
        // The position in the file is kept because sorting moves the events, and later messages
        // must still point to the right one. The body is a copy, so the script does not depend on
        // the caller's JSON.
        script.events_.push_back(Event{frame, index, e});
    }
    // apply() walks the list once from front to back, so it must be in frame order. The stable
    // sort keeps file order within a frame: events for frames 5, 2, 5 become the second, the
    // first, the third, and a "down" written before an "up" stays before it.
    std::stable_sort(script.events_.begin(), script.events_.end(),
                     [](const Event& a, const Event& b) { return a.frame < b.frame; });
    return script;
}

// Builds the same prefix that fromJson hands to EventCheck, so faults at reading and faults at
// playing look alike; change the two together.
std::string InputScript::where(const Event& event) const {
    return source_ + ": event " + std::to_string(event.index) + " (frame " + std::to_string(event.frame) +
           "): ";
}

// The world of the first call is the one the driver stays bound to; later calls return that driver
// whatever world they pass, so one script plays into one world. The sink is made first because the
// driver is built on it.
platform::InputDriver& InputScript::driver(platform::World& world) {
    if (!driver_) {
        sink_ = std::make_unique<platform::WorldPointerSink>(world);
        driver_ = std::make_unique<platform::InputDriver>(world, *sink_, controls());
    }
    return *driver_;
}

// Call once before each frame, with frame numbers that do not go down, since next_ only moves
// forward. The order matters: last frame's taps are let go, then the due events run, then the
// driver is updated with the keys as they now stand.
void InputScript::apply(platform::World& world, std::uint64_t frame) {
    // A `key` holds its key for the one frame it names, as a quick tap in the window.
    for (const int action : std::exchange(tapped_, {})) {
        driver(world).release(action);
    }
    // The id comes from the path alone, so a "down" and a later "up" on the same widget meet on
    // one pointer without any record of what is held.
    auto pointerFor = [](const std::string& path) {
        return kButtonPointerBase + static_cast<int>(std::hash<std::string>{}(path) % 1000);
    };
    // Events of frames that were passed over still run, late, because the test is <= and not ==.
    // next_ moves on before the event is played, so one that throws is not played again.
    while (next_ < events_.size() && events_[next_].frame <= frame) {
        const Event& event = events_[next_++];
        const nlohmann::json& e = event.body;
        // Looked up when the event plays, since the scene at that frame decides which objects
        // exist. An object that is not a widget is refused like a missing one.
        auto widget = [&](const std::string& path) -> platform::GameObject& {
            platform::GameObject* object = world.findPath(path);
            if (!object || !object->widget()) {
                throw std::invalid_argument(where(event) + "no UI widget at path " +
                                            platform::quotedName(path));
            }
            return *object;
        };
        if (e.contains("joystick")) {
            const platform::Vec2 offset = platform::readVec2(e["joystick"]);
            if (!joystick_.drag(world, offset)) {
                throw std::invalid_argument(where(event) + "the scene has no active joystick");
            }
        } else if (e.contains("release")) {
            const std::string what = e["release"].get<std::string>();
            // The word "joystick" is taken for the stick; any other text is a widget path and acts
            // as "up" does.
            if (what == "joystick") {
                joystick_.release(world);
            } else {
                world.pointerUp(pointerFor(what), widgetCentre(widget(what)));
            }
        } else if (e.contains("press")) {
            const std::string path = e["press"].get<std::string>();
            // The point is taken before the pointer goes down, so the up lands on the same spot
            // even if handling the down moves or removes the widget.
            const platform::Vec2 at = widgetCentre(widget(path));
            world.pointerDown(pointerFor(path), at);
            world.pointerUp(pointerFor(path), at);
        } else if (e.contains("down")) {
            const std::string path = e["down"].get<std::string>();
            world.pointerDown(pointerFor(path), widgetCentre(widget(path)));
        } else if (e.contains("up")) {
            const std::string path = e["up"].get<std::string>();
            world.pointerUp(pointerFor(path), widgetCentre(widget(path)));
        } else if (e.contains("key") || e.contains("keyDown")) {
            const bool tap = e.contains("key");
            // The full-screen key is the window's own: nothing to do without one.
            if (const auto action = controls().actionForKey(e[tap ? "key" : "keyDown"].get<std::string>())) {
                // A tap is noted only when press() returns true. Otherwise the next call has
                // nothing to release for it.
                if (driver(world).press(*action) && tap) {
                    tapped_.push_back(*action);
                }
            }
        } else if (e.contains("keyUp")) {
            // The action is used without a test because EventCheck::key admits a "keyUp" only for
            // a name that has one.
            driver(world).release(*controls().actionForKey(e["keyUp"].get<std::string>()));
        } else if (e.contains("set")) {
            const auto& s = e["set"];
            platform::StaticRegistry::instance().set(s["name"].get<std::string>(), s["value"]);
        } else if (e.contains("pointer")) {
            const auto& p = e["pointer"];
            // With both defaults, {"pointer": {"at": [10, 20]}} puts pointer 1 down at (10, 20).
            // Lifting it takes another event with the same id and the phase "up".
            const int id = p.value("id", 1);
            const std::string phase = p.value("phase", "down");
            const platform::Vec2 at = platform::readVec2(p["at"]);
            if (phase == "down") {
                world.pointerDown(id, at);
            } else if (phase == "drag") {
                world.pointerDrag(id, at);
            } else {
                world.pointerUp(id, at);
            }
        } else if (e.contains("call")) {
            const auto& c = e["call"];
            // The call is made through the same kind of binding that a UI element uses. A false
            // from invoke becomes an error naming the event, so a call that reaches nothing ends
            // the run.
            platform::UiBinding binding;
            const std::string path = c["object"].get<std::string>();
            platform::GameObject* target = world.findPath(path);
            if (!target) {
                throw std::invalid_argument(where(event) + "no object at path " + platform::quotedName(path));
            }
            binding.target = platform::ObjectRef(target);
            binding.behaviour = c["behaviour"].get<std::string>();
            binding.operation = c["operation"].get<std::string>();
            binding.argument = c.contains("argument") ? c["argument"] : nlohmann::json();
            if (!world.invoke(binding)) {
                throw std::invalid_argument(where(event) + platform::quotedName(path) + " has no " +
                                            binding.behaviour + "." + binding.operation);
            }
        }
    }
    if (driver_) {
        driver_->update(); // held arrow keys move the stick, as in the window before each frame
    }
}

std::optional<Bot> makeBot(const RunOptions& options, std::ostream& log) {
    if (!options.autoplay) {
        return std::nullopt;
    }
    // The bot gets the run's own seed, so --seed governs it as well as the world. A null stream in
    // place of `log` is how reporting is left off.
    return Bot(options.seed, options.autoplayLog ? &log : nullptr, options.autoplaySkill);
}

platform::WorldOptions worldOptionsFor(const RunOptions& options) {
    platform::WorldOptions worldOptions;
    worldOptions.seed = options.seed;
    worldOptions.strictScenes = options.strict;
    return worldOptions;
}

// Runs between building the world and loading its first scene. Seeding again here makes the run's
// random numbers start from the seed even if some were drawn since the world was built.
void prepareWorld(platform::World& world, const RunOptions& options) {
    PreferenceStore::setDataFolder(options.dataDir);
    world.random().setSeed(options.seed);
    if (options.adUnit) {
        AdSettings::setUnitId(*options.adUnit);
    }
}

void loadStartScene(platform::World& world, const std::string& scene) {
    // Only a text made up of digits is an index: "3" is one, while "3.json" and "-1" are file
    // names. The empty text needs its own test, because it has no non-digit either and stoi would
    // throw on it.
    const bool isIndex = !scene.empty() && scene.find_first_not_of("0123456789") == std::string::npos;
    if (isIndex) {
        world.loadSceneNow(std::stoi(scene));
    } else {
        world.loadSceneFileNow(scene);
    }
}

namespace {

std::string systemError(int error) {
    // Copied into a string at once, since strerror may reuse its buffer at the next call.
    return std::strerror(error);
}

// The --trace file. It is opened without waiting for a reader (a FIFO that
// nobody reads fails at once instead of hanging) and then written blocking;
// every write is checked, so a full disk is an error, never a lost trace.
class TraceFile {
  public:
    // The shortened path is for messages only; the file is opened by the full one.
    explicit TraceFile(const std::string& path) : path_(platform::utf8::excerpt(path, 300)) {
        // An earlier trace is cut to nothing, a terminal given as the path does not become the
        // controlling one, and child processes do not inherit the descriptor. The umask narrows
        // the 0666.
        fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
        if (fd_ < 0) {
            throw OutputError(path_ + ": cannot be written (--trace): " + systemError(errno));
        }
        // Left non-blocking, a full pipe would make write() fail with EAGAIN, which writeLine
        // treats as an error; a slow reader should only make the run wait.
        const int flags = ::fcntl(fd_, F_GETFL);
        if (flags < 0 || ::fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK) != 0) {
            fail("cannot be written (--trace)");
        }
    }
    // The object owns the descriptor; a copy would close it a second time.
    TraceFile(const TraceFile&) = delete;
    TraceFile& operator=(const TraceFile&) = delete;
    ~TraceFile() {
        // Closes the file when an exception ends the run. After close() the descriptor is -1 and
        // nothing is left to do.
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }

    // Takes the line by value so the newline can join it and go out in the same write.
    void writeLine(std::string line) {
        line += '\n';
        std::string_view rest = line;
        while (!rest.empty()) {
            // A write may take only part of the line: if 4096 of 5000 bytes go out, the view
            // shrinks to the last 904 and the loop goes on. A signal that interrupts it before any
            // byte is written is no error, so it tries again.
            const ssize_t done = ::write(fd_, rest.data(), rest.size());
            if (done < 0) {
                if (errno == EINTR) {
                    continue;
                }
                fail("a frame's line could not be written (--trace)");
            }
            rest.remove_prefix(static_cast<std::size_t>(done));
        }
    }

    void close() {
        // The member is cleared before the call, so the destructor does not close the descriptor
        // again when this throws. The result is checked because some file systems report a failed
        // write only at close.
        const int fd = std::exchange(fd_, -1);
        if (::close(fd) != 0) {
            // Keeps the message from giving "success" as the reason when no error number was set.
            errno = errno == 0 ? EIO : errno;
            throw OutputError(path_ + ": the trace could not be finished (--trace): " + systemError(errno));
        }
    }

  private:
    // Reads errno, so it must be called straight after the system call that failed.
    [[noreturn]] void fail(const std::string& what) const {
        throw OutputError(path_ + ": " + what + ": " + systemError(errno));
    }

    std::string path_;
    int fd_ = -1;
};

} // namespace

void checkWritten(std::ostream& stream, const std::string& name, const std::string& what) {
    // Text may still sit in the stream's buffer, and a full disk shows only once it is pushed out,
    // so the state is tested after the flush.
    stream.flush();
    if (!stream) {
        // Saved before the message is built, since putting strings together could change errno. At
        // 0 the reason in brackets is left out.
        const int error = errno;
        throw OutputError(name + ": " + what + " could not be written" +
                          (error != 0 ? " (" + systemError(error) + ")" : ""));
    }
}

// The script is read before the world is built and the trace is opened before the scene is loaded,
// so a bad script or an unwritable path ends the run before any frame.
int runHeadless(const RunOptions& options, std::ostream& out, std::ostream& err) {
    try {
        InputScript script = options.inputScript.empty()
                                 ? InputScript::fromJson(nlohmann::json::array(), "input")
                                 : InputScript::fromFile(options.inputScript);
        platform::World world(worldOptionsFor(options));
        prepareWorld(world, options);
        std::optional<TraceFile> trace;
        if (!options.traceFile.empty()) {
            trace.emplace(options.traceFile);
        }
        loadStartScene(world, options.scene);
        std::optional<Campaign> autoplay = makeCampaign(options, err);
        // Ends at the frame limit or as soon as the game asks to quit, whichever comes first.
        for (int i = 0; i < options.frames && !world.quitRequested(); ++i) {
            // The count covers frames already run, so the coming one is one more: with none run,
            // the events of frame 1 are applied. The bot moves after them and sees their effect.
            script.apply(world, world.time().frameCount() + 1);
            if (autoplay) {
                autoplay->beforeFrame(world);
            }
            world.runFrame(options.frameTime);
            if (trace) {
                // Without an indent the dump is a single line, as the trace needs; the final state
                // is printed with an indent of 2. Both keep to the --dump paths.
                trace->writeLine(platform::dumpJson(platform::dumpWorld(world, options.dumpPaths)));
            }
        }
        // Called however the loop ended, and before the last dump, so the printed state is the one
        // after quitting, while the trace ends with the last frame run.
        world.quit();
        if (trace) {
            trace->close();
        }
        // A stopped autoplay is reported but does not change the exit code: the final state is
        // still printed and the run returns 0.
        if (autoplay && !autoplay->fault().empty()) {
            err << "fistfall: autoplay stopped: " << autoplay->fault() << '\n';
        }
        // Built in full before any output, so a failure while dumping leaves no half-printed
        // state, and errno is cleared with only the write still to come.
        const std::string state = platform::dumpJson(platform::dumpWorld(world, options.dumpPaths), 2) + '\n';
        errno = 0; // what the write leaves here tells why it failed
        out << state;
        checkWritten(out, "standard output", "the final state");
        // Standard error carries part of the run's results only under --autoplay-log, so only then
        // does losing it fail the run.
        if (options.autoplayLog) {
            checkWritten(err, "standard error", "the autoplay log");
        }
        return 0;
    } catch (const OutputError& e) {
        err << "fistfall: " << platform::fitForALog(e.what()) << '\n';
    } catch (const platform::SceneError& e) {
        err << "fistfall: " << platform::fitForALog(e.what()) << '\n';
    } catch (const std::invalid_argument& e) {
        err << "fistfall: " << platform::fitForALog(e.what()) << '\n';
    } catch (const nlohmann::json::exception& e) {
        err << "fistfall: " << platform::fitForALog(e.what()) << '\n';
    }
    // Reached only through the handlers above; exceptions of other types pass on to the caller.
    return 1;
}

// The world has default options here, even under --strict: strictness is applied in `report`, so
// every fault is listed instead of the first one stopping a load.
int checkScenes(const RunOptions& options, std::ostream& out) {
    platform::World world;
    std::set<std::string> seen; // a template's fault shows once, however many scenes use it
    int errors = 0;
    int warnings = 0;
    auto report = [&](const platform::SceneFault& fault) {
        // Faults are told apart by their text alone. One already seen is neither printed nor
        // counted, so a template fault met through three scenes adds 1 to the totals.
        if (!seen.insert(fault.text).second) {
            return;
        }
        const bool error = fault.loadError || options.strict;
        (error ? errors : warnings) += 1;
        out << (error ? "error: " : "warning: ") << platform::fitForALog(fault.text) << '\n';
    };
    for (const std::string& scene : options.checkScenes) {
        for (const auto& fault : world.checkScene(scene)) {
            report(fault);
        }
    }
    // Comes after the scenes, so this adds only the template faults that no listed scene has
    // already shown.
    for (const auto& fault : world.checkTemplates()) {
        report(fault);
    }
    // Counts the arguments given, so a scene named twice counts as two although its faults show
    // once.
    out << "checked " << options.checkScenes.size()
        << (options.checkScenes.size() == 1 ? " scene" : " scenes") << " and every template: " << errors
        << (errors == 1 ? " error, " : " errors, ") << warnings
        << (warnings == 1 ? " warning\n" : " warnings\n");
    // Warnings alone leave the exit code at 0.
    return errors > 0 ? 1 : 0;
}

} // namespace fistfall
