/*
 * Plays from the level-select menu through the levels and back, pressing the menu's buttons itself
 * and leaving the levels to the bot. Each call of beforeFrame first checks whether a new scene has
 * begun, counts the frame for the current visit, then hands it to the menu half or the level half.
 * Waits are measured in that visit's frame count, so entering a scene clears their stamps. The run
 * ends when the scene after the last level's way home shows level select, or at the first fault,
 * after which nothing more is touched.
 */
#include "app/Campaign.h"

#include <algorithm>
#include <filesystem>
#include <string>

#include "app/Runner.h"
#include "platform/World.h"
#include "player/PlayerStatus.h"

namespace fistfall {

namespace {

using platform::GameObject;
using Json = nlohmann::ordered_json;

constexpr int kTapFinger = 303;            // apart from the bot's fingers and scripted input
constexpr std::uint64_t kMenuLook = 90;    // frames the level-select menu shows before a press
constexpr std::uint64_t kReadPause = 30;   // frames an advert or the last win menu shows first
constexpr std::uint64_t kStuckAfter = 900; // frames a way on may take before it counts as none

// A scene file as messages name it.
std::string sceneName(const std::string& file) {
    return std::filesystem::path(file).filename().string();
}

// The scene a button's "Menu.MoveScene" loads, if it loads one.
std::optional<int> sceneLoadedBy(const GameObject& button) {
    const platform::Widget* widget = button.widget();
    if (!widget) {
        return std::nullopt;
    }
    for (const platform::UiBinding& call : widget->onClick) {
        // A binding whose argument is not an integer is passed over, and the first one that fits
        // decides.
        if (call.behaviour == "Menu" && call.operation == "MoveScene" && call.argument.is_number_integer()) {
            return call.argument.get<int>();
        }
    }
    return std::nullopt;
}

bool isWithin(const GameObject& object, const GameObject& ancestor) {
    // The walk starts at the object itself, so an object counts as within itself.
    for (const GameObject* o = &object; o; o = o->parent()) {
        if (o == &ancestor) {
            return true;
        }
    }
    return false;
}

// The pressable buttons under `root` (or anywhere) that load a scene.
std::vector<GameObject*> sceneButtons(const platform::World& world, const GameObject* root) {
    // Each button listed has a scene index, which is why callers dereference sceneLoadedBy on
    // these without checking.
    std::vector<GameObject*> out;
    for (GameObject* o : world.allObjects()) {
        if ((!root || isWithin(*o, *root)) && sceneLoadedBy(*o) && isPressable(world, *o)) {
            out.push_back(o);
        }
    }
    return out;
}

GameObject* advertCloseButton(const platform::World& world) {
    for (GameObject* o : world.allObjects()) {
        const platform::Widget* widget = o->widget();
        if (widget && isPressable(world, *o) &&
            std::any_of(widget->onClick.begin(), widget->onClick.end(), [](const platform::UiBinding& call) {
                return call.behaviour == "InterstitialPanel" && call.operation == "Close";
            })) {
            return o;
        }
    }
    return nullptr;
}

} // namespace

Campaign::Campaign(std::uint64_t seed, std::ostream* log, BotSkill skill)
    : bot_(seed, log, skill), log_(log) {}

void Campaign::note(platform::World& world, const std::string& event, Json details) {
    if (!log_) {
        return;
    }
    Json line;
    // Calls come before the frame runs, so the line carries the number of the frame about to run.
    line["frame"] = world.time().frameCount() + 1;
    line["event"] = event;
    // Details go in last: one named "frame" or "event" would replace the value set above.
    for (auto& [key, value] : details.items()) {
        line[key] = value;
    }
    *log_ << platform::dumpJson(line) << '\n';
}

void Campaign::press(platform::World& world, const GameObject& button) {
    const platform::Vec2 at = widgetCentre(button);
    world.pointerDown(kTapFinger, at);
    world.pointerUp(kTapFinger, at);
}

void Campaign::stop(platform::World& world, const std::string& why) {
    // A non-empty fault is what makes beforeFrame return at once, so `why` must not be empty.
    fault_ = why;
    note(world, "campaign stopped", {{"why", why}});
}

bool Campaign::storyShowing(platform::World& world) {
    return bot_.sees(world).storyShown();
}

void Campaign::enter(platform::World& world) {
    sceneMarker_ = platform::ObjectRef(world.roots().empty() ? nullptr : world.roots().front());
    visits_.push_back(Visit{world.sceneIndex(), world.sceneFile(), world.time().frameCount()});
    // These stamps are counts within the visit just left and would mean nothing against the new
    // visit's count.
    advertSeen_.reset();
    wayHomeSeen_.reset();
    waitingSince_.reset();
    startPressed_ = false;
    note(world, "scene", {{"index", world.sceneIndex()}, {"file", world.sceneFile()}});
    // The exchange comes first in the condition so that the flag is cleared on entering whatever
    // scene follows, not only the menu.
    if (std::exchange(lastLevelLeft_, false) && bot_.sees(world).levelSelectShown()) {
        over_ = true;
        note(world, "campaign over", {{"frames", world.time().frameCount() - visits_.front().firstFrame}});
    }
}

void Campaign::beforeFrame(platform::World& world) {
    if (!fault_.empty()) {
        return;
    }
    const GameObject* first = world.roots().empty() ? nullptr : world.roots().front();
    // The empty check also covers a world without roots: there the null marker equals the null
    // first root, and visits_.back() below needs an entry.
    if (visits_.empty() || sceneMarker_.get() != first) {
        enter(world);
    }
    ++visits_.back().frames;
    if (bot_.sees(world).levelSelectShown()) {
        atMenu(world);
    } else {
        inLevel(world);
    }
}

void Campaign::atMenu(platform::World& world) {
    const Visit& visit = visits_.back();
    if (over_ || storyShowing(world)) {
        return;
    }
    if (startPressed_) {
        // startPressed_ and waitingSince_ are set together below and cleared together in enter, so
        // the stamp is there to dereference.
        if (visit.frames - *waitingSince_ > kStuckAfter) {
            stop(world, sceneName(visit.file) + ": the Level " + std::to_string(kFirstLevel) +
                            " button was pressed and no scene loaded");
        }
        return;
    }
    // An advert covers the menu a moment after it shows: read, then closed.
    if (GameObject* close = advertCloseButton(world)) {
        if (!advertSeen_) {
            advertSeen_ = visit.frames;
        }
        if (visit.frames - *advertSeen_ >= kReadPause) {
            press(world, *close);
            note(world, "advert closed", {{"button", close->path()}});
            // Should the advert still show after the press, it gets a fresh pause before the next
            // one.
            advertSeen_.reset();
        }
        return;
    }
    // Counted from arrival in the scene, so time spent under an advert counts too.
    if (visit.frames < kMenuLook) {
        return;
    }
    const std::vector<GameObject*> buttons = sceneButtons(world, nullptr);
    const auto start = std::find_if(buttons.begin(), buttons.end(),
                                    [](const GameObject* b) { return sceneLoadedBy(*b) == kFirstLevel; });
    if (start == buttons.end()) {
        // A missing button is tolerated at first; the campaign gives up at frame 901 of the visit.
        if (visit.frames > kStuckAfter) {
            stop(world,
                 sceneName(visit.file) + ": no Level " + std::to_string(kFirstLevel) + " button to press");
        }
        return;
    }
    press(world, **start);
    startPressed_ = true;
    waitingSince_ = visit.frames;
    note(world, "start", {{"button", (*start)->path()}, {"level", kFirstLevel}});
}

void Campaign::inLevel(platform::World& world) {
    // The bot acts on every level frame, also after a win or a death; what follows mostly watches
    // whether its presses lead anywhere.
    bot_.beforeFrame(world);
    Visit& visit = visits_.back();
    if (visit.frames < 2) {
        return; // the scene's first frame has not run: what it shows is the last scene's
    }
    GameObject* winMenu = bot_.shownWinMenu(world);
    if (winMenu && !visit.won) {
        visit.won = true;
        waitingSince_ = visit.frames;
        note(world, "level won",
             {{"file", sceneName(visit.file)}, {"frames", visit.frames}, {"health", PlayerStatus::health}});
    }
    // The death flag is static, so it counts only while the scene has a player. A win already
    // noted rules a death out.
    if (PlayerStatus::isDead && !visit.died && !visit.won && bot_.sees(world).player()) {
        visit.died = true;
        waitingSince_ = visit.frames;
        note(world, "died", {{"file", sceneName(visit.file)}, {"frames", visit.frames}});
    }
    // Until a win or a death starts the clock, a level may take any length of time.
    if (!waitingSince_) {
        return;
    }
    if (storyShowing(world)) {
        waitingSince_ = visit.frames; // a story page on the way is progress: the clock starts after it
        wayHomeSeen_.reset();
        return;
    }
    // A win noted at frame 1000 gives up at frame 1901, the first where the difference exceeds
    // 900.
    if (visit.frames - *waitingSince_ > kStuckAfter) {
        // Name where the way on leads: the next level rather than the way home beside it.
        std::vector<int> leads;
        // After a death winMenu is null, so the buttons of the whole scene are searched.
        for (const GameObject* b : sceneButtons(world, winMenu)) {
            leads.push_back(*sceneLoadedBy(*b));
        }
        // Leads of 0 and 5 become just 5, while a lone 0 stays, as it is then the only way on.
        if (std::any_of(leads.begin(), leads.end(), [](int index) { return index != 0; })) {
            std::erase(leads, 0);
        }
        // Leads 4 and 5 read " to build index 4 or 5"; with no leads the text stays empty and the
        // message still reads whole.
        std::string to;
        for (const int index : leads) {
            to += (to.empty() ? " to build index " : " or ") + std::to_string(index);
        }
        stop(world, sceneName(visit.file) +
                        (visit.won ? ": the win menu's way on" : ": the death menu's retry") + to +
                        " loaded no scene");
        return;
    }
    if (!winMenu) {
        return;
    }
    // The win menu of the last level leads only back to the menu; the bot takes every other.
    const std::vector<GameObject*> ways = sceneButtons(world, winMenu);
    // The last level is known by its buttons, not by a number: no way leads anywhere but index 0.
    const bool leadsOn =
        std::any_of(ways.begin(), ways.end(), [](const GameObject* b) { return sceneLoadedBy(*b) != 0; });
    const auto home =
        std::find_if(ways.begin(), ways.end(), [](const GameObject* b) { return sceneLoadedBy(*b) == 0; });
    if (leadsOn || home == ways.end() || lastLevelLeft_) {
        return;
    }
    if (!wayHomeSeen_) {
        wayHomeSeen_ = visit.frames;
    }
    if (visit.frames - *wayHomeSeen_ < kReadPause) {
        return;
    }
    press(world, **home);
    // Keeps the button from being pressed again and tells enter that the next scene may end the
    // campaign. The clock from the win keeps running in case nothing loads.
    lastLevelLeft_ = true;
    note(world, "last level left", {{"button", (*home)->path()}});
}

std::optional<Campaign> makeCampaign(const RunOptions& options, std::ostream& log) {
    if (!options.autoplay) {
        return std::nullopt;
    }
    // The campaign and its bot write to the same stream through a kept pointer, so `log` must
    // outlive the campaign. A null pointer turns the notes off.
    return Campaign(options.seed, options.autoplayLog ? &log : nullptr, options.autoplaySkill);
}

} // namespace fistfall
