#pragma once
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/Bot.h"
#include "platform/Ref.h"

namespace platform {
class GameObject;
class World;
} // namespace platform

namespace fistfall {

struct RunOptions;

// Plays the whole game from the level-select menu as a player would: it closes the
// advert when one covers the menu, presses the "Level 1" button, and lets the bot play
// each level; the bot takes each win menu's way on to the next level and retries
// through the death menu. When a win menu leads nowhere but back to the menu, that was
// the last level: the campaign takes it, and is over once the menu shows again. Story
// pages are read to their end before anything is pressed over them.
class Campaign {
  public:
    // One stay in one scene, from its load to the next.
    struct Visit {
        int buildIndex = -1;
        std::string file;
        std::uint64_t firstFrame = 0; // the world's frame count when it was first seen
        std::uint64_t frames = 0;     // frames run in it
        bool won = false;             // its win menu showed
        bool died = false;            // the player died in it
    };

    // The first level the menu starts.
    static constexpr int kFirstLevel = 1;

    // `log`, when given, gets one JSON line per step of the campaign (and the bot's lines).
    Campaign(std::uint64_t seed, std::ostream* log, BotSkill skill = BotSkill::Expert);

    // Looks at the scene and touches the controls; call once before each frame.
    void beforeFrame(platform::World& world);

    // Back at the menu after the last level's win.
    bool over() const { return over_; }
    // Why the campaign stopped where no player could go on (a way on that loads nothing);
    // empty while it goes on. It touches nothing once stopped.
    const std::string& fault() const { return fault_; }
    const std::vector<Visit>& visits() const { return visits_; }

  private:
    void enter(platform::World& world);
    void atMenu(platform::World& world);
    void inLevel(platform::World& world);
    bool storyShowing(platform::World& world);
    void press(platform::World& world, const platform::GameObject& button);
    void stop(platform::World& world, const std::string& why);
    void note(platform::World& world, const std::string& event, nlohmann::ordered_json details = {});

    Bot bot_;
    std::ostream* log_;
    std::vector<Visit> visits_;
    platform::ObjectRef sceneMarker_; // the first root of the scene being played
    std::optional<std::uint64_t> advertSeen_;
    std::optional<std::uint64_t> wayHomeSeen_;  // the last level's win menu can be pressed
    std::optional<std::uint64_t> waitingSince_; // since a win, a death or the start: a scene change is due
    bool startPressed_ = false;
    bool lastLevelLeft_ = false;
    bool over_ = false;
    std::string fault_;
};

// The campaign of --autoplay, reporting to `log` under --autoplay-log; none without --autoplay.
std::optional<Campaign> makeCampaign(const RunOptions& options, std::ostream& log);

} // namespace fistfall
