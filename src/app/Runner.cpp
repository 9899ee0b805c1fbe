#include "app/Runner.h"

#include <charconv>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "core/PreferenceStore.h"
#include "menus/AdSettings.h"
#include "platform/JsonValues.h"
#include "platform/SceneLoader.h"
#include "platform/StateDump.h"
#include "platform/World.h"
#include "player/Joystick.h"

namespace fistfall {

namespace {

constexpr int kJoystickPointer = 100;
constexpr int kButtonPointerBase = 200;

template <class T> T parseNumber(const std::string& flag, const std::string& text) {
    T value{};
    const auto* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, value);
    if (result.ec != std::errc() || result.ptr != end) {
        throw std::invalid_argument(flag + " expects a number, got '" + text + "'");
    }
    return value;
}

double parseDouble(const std::string& flag, const std::string& text) {
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (text.empty() || end != text.c_str() + text.size()) {
        throw std::invalid_argument(flag + " expects a number, got '" + text + "'");
    }
    return value;
}

std::vector<std::string> splitPaths(const std::string& text) {
    std::vector<std::string> out;
    std::size_t start = 0;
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

platform::Vec2 widgetCentre(const platform::GameObject& object) {
    const platform::Vec3 p = object.transform().position();
    return {p.x, p.y};
}

} // namespace

std::string usage() {
    return "usage: fistfall [--scene N|FILE] [--fullscreen] [--size WIDTHxHEIGHT]\n"
           "       fistfall --headless --scene <build index or file> [--frames N] [--dt SECONDS]\n"
           "                [--input SCRIPT.json] [--dump PATH,...] [--data-dir DIR] [--seed N] [--ad-unit "
           "ID]\n"
           "       fistfall --screenshot FILE.png --scene N --frames K [--input SCRIPT.json] [--size "
           "WIDTHxHEIGHT]\n"
           "\n"
           "  --headless      run without a window and print the final state as JSON\n"
           "  --scene         build index (see assets/scenes/build.json) or a scene file; default 0\n"
           "  --frames        frames to run (default 1)\n"
           "  --dt            fixed frame time in seconds (default 1/60)\n"
           "  --input         JSON list of timed input events (see README)\n"
           "  --dump          comma-separated object paths to print (default: every object)\n"
           "  --data-dir      folder of the save file (default $XDG_DATA_HOME/fistfall or "
           "~/.local/share/fistfall)\n"
           "  --seed          seed of the random source (default 1)\n"
           "  --ad-unit       advert unit identifier (an empty one never loads)\n"
           "  --screenshot    draw the run offscreen and write the last frame as a PNG\n"
           "  --size          window or screenshot size (default 1280x720)\n"
           "  --fullscreen    open the window full screen\n"
           "  --help          this text\n";
}

std::string defaultDataDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && *xdg != '\0') {
        return std::string(xdg) + "/fistfall";
    }
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
        return std::string(home) + "/.local/share/fistfall";
    }
    return ".fistfall";
}

RunOptions parseArguments(int argc, char** argv) {
    RunOptions options;
    options.dataDir = defaultDataDir();
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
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
            if (options.frames < 0) {
                throw std::invalid_argument("--frames must not be negative");
            }
        } else if (arg == "--dt") {
            options.frameTime = parseDouble(arg, value());
            if (!(options.frameTime > 0.0)) {
                throw std::invalid_argument("--dt must be a positive number of seconds");
            }
        } else if (arg == "--input") {
            options.inputScript = value();
        } else if (arg == "--dump") {
            options.dumpPaths = splitPaths(value());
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
            const std::size_t x = size.find('x');
            if (x == std::string::npos) {
                throw std::invalid_argument("--size expects WIDTHxHEIGHT, got '" + size + "'");
            }
            options.width = parseNumber<int>(arg, size.substr(0, x));
            options.height = parseNumber<int>(arg, size.substr(x + 1));
            if (options.width <= 0 || options.height <= 0) {
                throw std::invalid_argument("--size must be positive");
            }
        } else if (arg == "--fullscreen") {
            options.fullscreen = true;
        } else {
            throw std::invalid_argument("unknown argument '" + arg + "'");
        }
    }
    return options;
}

InputScript InputScript::fromFile(const std::string& path) {
    try {
        return fromJson(platform::readJsonFile(path), path);
    } catch (const platform::JsonDocumentError& e) {
        throw std::invalid_argument(e.what());
    }
}

InputScript InputScript::fromJson(const nlohmann::json& events, const std::string& source) {
    InputScript script;
    script.source_ = source;
    if (!events.is_array()) {
        throw std::invalid_argument(source + ": expected a list of events");
    }
    std::size_t index = 0;
    for (const auto& e : events) {
        const std::string where = source + ": event " + std::to_string(index++) + ": ";
        if (!e.is_object() || !e.contains("frame") || !e["frame"].is_number_unsigned()) {
            throw std::invalid_argument(where + "needs a \"frame\" number of 0 or more");
        }
        int kinds = 0;
        for (const char* kind : {"joystick", "release", "press", "down", "up", "key", "call", "pointer"}) {
            kinds += e.contains(kind) ? 1 : 0;
        }
        if (kinds != 1 || e.size() != 2) {
            throw std::invalid_argument(
                where + "needs \"frame\" and exactly one of joystick, release, press, down, up, "
                        "key, call, pointer");
        }
        if (e.contains("joystick")) {
            const auto& j = e["joystick"];
            if (!j.is_array() || j.size() != 2 || !j[0].is_number() || !j[1].is_number()) {
                throw std::invalid_argument(where + "\"joystick\" expects [x, y] in overlay pixels");
            }
        }
        if (e.contains("call")) {
            const auto& c = e["call"];
            if (!c.is_object() || !c.contains("object") || !c.contains("behaviour") ||
                !c.contains("operation")) {
                throw std::invalid_argument(where + "\"call\" needs object, behaviour and operation");
            }
        }
        for (const char* kind : {"release", "press", "down", "up", "key"}) {
            if (e.contains(kind) && !e[kind].is_string()) {
                throw std::invalid_argument(where + "\"" + kind + "\" expects a text");
            }
        }
        script.events_.push_back(Event{e["frame"].get<std::uint64_t>(), e});
    }
    std::stable_sort(script.events_.begin(), script.events_.end(),
                     [](const Event& a, const Event& b) { return a.frame < b.frame; });
    return script;
}

void InputScript::apply(platform::World& world, std::uint64_t frame) {
    auto widget = [&](const std::string& path) -> platform::GameObject& {
        platform::GameObject* object = world.findPath(path);
        if (!object || !object->widget()) {
            throw std::invalid_argument(source_ + ": no UI widget at path '" + path + "'");
        }
        return *object;
    };
    auto pointerFor = [](const std::string& path) {
        return kButtonPointerBase + static_cast<int>(std::hash<std::string>{}(path) % 1000);
    };
    while (next_ < events_.size() && events_[next_].frame <= frame) {
        const nlohmann::json& e = events_[next_++].body;
        if (e.contains("joystick")) {
            Joystick* stick = world.findBehaviour<Joystick>();
            if (!stick) {
                throw std::invalid_argument(source_ + ": the scene has no active joystick");
            }
            if (!joystickHeld_ || world.pointerTarget(kJoystickPointer) == nullptr) {
                // Not held, the knob is at rest (even before the stick has recorded its rest position).
                const platform::Vec2 rest = widgetCentre(stick->object());
                joystickRest_[0] = rest.x;
                joystickRest_[1] = rest.y;
                world.pointerDown(kJoystickPointer, rest);
                joystickHeld_ = true;
            }
            const platform::Vec2 restPoint{joystickRest_[0], joystickRest_[1]};
            world.pointerDrag(kJoystickPointer, restPoint + platform::Vec2(e["joystick"][0].get<float>(),
                                                                           e["joystick"][1].get<float>()));
        } else if (e.contains("release")) {
            const std::string what = e["release"].get<std::string>();
            if (what == "joystick") {
                Joystick* stick = world.findBehaviour<Joystick>();
                world.pointerUp(kJoystickPointer,
                                stick ? widgetCentre(stick->object()) : platform::Vec2(0.0f));
                joystickHeld_ = false;
            } else {
                world.pointerUp(pointerFor(what), widgetCentre(widget(what)));
            }
        } else if (e.contains("press")) {
            const std::string path = e["press"].get<std::string>();
            const platform::Vec2 at = widgetCentre(widget(path));
            world.pointerDown(pointerFor(path), at);
            world.pointerUp(pointerFor(path), at);
        } else if (e.contains("down")) {
            const std::string path = e["down"].get<std::string>();
            world.pointerDown(pointerFor(path), widgetCentre(widget(path)));
        } else if (e.contains("up")) {
            const std::string path = e["up"].get<std::string>();
            world.pointerUp(pointerFor(path), widgetCentre(widget(path)));
        } else if (e.contains("key")) {
            world.input().pressKey(e["key"].get<std::string>());
        } else if (e.contains("pointer")) {
            // Raw pointer: {"pointer": {"id": 1, "phase": "down"|"drag"|"up", "at": [x, y]}}
            const auto& p = e["pointer"];
            const int id = p.value("id", 1);
            const std::string phase = p.value("phase", "down");
            const platform::Vec2 at{p.at("at")[0].get<float>(), p.at("at")[1].get<float>()};
            if (phase == "down") {
                world.pointerDown(id, at);
            } else if (phase == "drag") {
                world.pointerDrag(id, at);
            } else {
                world.pointerUp(id, at);
            }
        } else if (e.contains("call")) {
            const auto& c = e["call"];
            platform::UiBinding binding;
            const std::string path = c["object"].get<std::string>();
            platform::GameObject* target = world.findPath(path);
            if (!target) {
                throw std::invalid_argument(source_ + ": no object at path '" + path + "'");
            }
            binding.target = platform::ObjectRef(target);
            binding.behaviour = c["behaviour"].get<std::string>();
            binding.operation = c["operation"].get<std::string>();
            binding.argument = c.contains("argument") ? c["argument"] : nlohmann::json();
            if (!world.invoke(binding)) {
                throw std::invalid_argument(source_ + ": " + path + " has no " + binding.behaviour + "." +
                                            binding.operation);
            }
        }
    }
}

void prepareWorld(platform::World& world, const RunOptions& options) {
    PreferenceStore::setDataFolder(options.dataDir);
    world.random().setSeed(options.seed);
    if (options.adUnit) {
        AdSettings::setUnitId(*options.adUnit);
    }
}

void loadStartScene(platform::World& world, const std::string& scene) {
    const bool isIndex = !scene.empty() && scene.find_first_not_of("0123456789") == std::string::npos;
    if (isIndex) {
        world.loadSceneNow(std::stoi(scene));
    } else {
        world.loadSceneFileNow(scene);
    }
}

int runHeadless(const RunOptions& options, std::ostream& out, std::ostream& err) {
    try {
        InputScript script = options.inputScript.empty()
                                 ? InputScript::fromJson(nlohmann::json::array(), "input")
                                 : InputScript::fromFile(options.inputScript);
        platform::WorldOptions worldOptions;
        worldOptions.seed = options.seed;
        platform::World world(worldOptions);
        prepareWorld(world, options);
        loadStartScene(world, options.scene);
        for (int i = 0; i < options.frames && !world.quitRequested(); ++i) {
            script.apply(world, world.time().frameCount() + 1);
            world.runFrame(options.frameTime);
        }
        world.quit();
        out << platform::dumpWorld(world, options.dumpPaths).dump(2) << '\n';
        return 0;
    } catch (const platform::SceneError& e) {
        err << "fistfall: " << e.what() << '\n';
    } catch (const std::invalid_argument& e) {
        err << "fistfall: " << e.what() << '\n';
    } catch (const nlohmann::json::exception& e) {
        err << "fistfall: " << e.what() << '\n';
    }
    return 1;
}

} // namespace fistfall
