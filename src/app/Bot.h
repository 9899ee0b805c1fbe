#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/GroundArea.h"
#include "app/HeldPresses.h"
#include "app/StickFinger.h"
#include "app/Watchlist.h"
#include "platform/InputDriver.h"
#include "platform/Math.h"
#include "platform/Ref.h"

namespace platform {
class Behaviour;
class GameObject;
class World;
} // namespace platform

namespace fistfall {

// Plays the game through the player's own controls: it drags the on-screen
// stick and presses the on-screen buttons at their centres, and it decides from
// what a player sees on screen: where the living enemies stand and whether one
// is about to strike, the pickups, the pits, the borders, the interaction button
// and the menus. It walks to the nearest living enemy, punches it (or fires
// when a loaded gun is in hand), blocks the strikes it sees coming, fetches
// health when low, walks on along the lane when the area is clear, taps the
// interaction button when it shows, and takes the win menu's way on. A flying
// boss is out of reach of fists: it fetches a spear, aims and throws it there.
//
// The novice plays as a new player on a phone: it looks a few times a second and its
// thumbs carry out what it saw a reaction time later, it mashes the attack button at a
// thumb's pace, blocks only a share of the wind-ups it sees and late, misjudges how deep
// on the lane an enemy stands, and reads only what the screen shows (no weapon volumes,
// no attack states).
enum class BotSkill { Expert, Novice };

class Bot {
  public:
    // `log`, when given, gets one JSON line per decision worth reading.
    Bot(std::uint64_t seed, std::ostream* log, BotSkill skill = BotSkill::Expert);

    // Looks at the scene and touches the controls; call once before each frame.
    void beforeFrame(platform::World& world);
    // The win menu a level's director shows (the object its "winMenu" field names), if one shows.
    platform::GameObject* shownWinMenu(platform::World& world);
    // What the bot watches in the scene, brought up to date.
    const Watchlist& sees(platform::World& world) {
        watch_.refresh(world);
        return watch_;
    }

  private:
    static constexpr int kTapFinger = 302; // apart from the stick's, the block's and scripted input's

    // What the bot has seen of one enemy's current attack.
    struct AttackWatch {
        platform::ObjectRef enemy;
        std::uint64_t startFrame = 0; // the last frame run when the attack was first seen
        bool windingUp = false;       // its strike animation has started
        bool strikeSeen = false;      // its weapon has been live
        bool strikeOver = false;      // and has gone off again
    };
    using Enemy = WatchedEnemy;

    // What the bot sees this frame, shared by its tactics.
    struct Sight {
        platform::World& world;
        std::uint64_t frame;
        platform::GameObject* player; // none between scenes
        platform::Vec3 at{0.0f};      // where the player stands
        const std::vector<Enemy>& enemies;
        const std::vector<GroundArea>& borders; // the closed ones
        // A living enemy on this side of the closed borders: the way to the others is shut.
        bool reachable(const Enemy& enemy) const;
        bool reachable(platform::Vec3 point) const;
    };
    // A tactic looks at the scene and may touch the controls; true when it takes the
    // frame, so the tactics after it wait.
    using Tactic = bool (Bot::*)(Sight& sight);
    static const Tactic kTactics[];
    static std::span<const Tactic> noviceTactics();

    bool takeMenus(Sight& sight);
    bool waitWhileDead(Sight& sight);
    bool readDialogue(Sight& sight);
    bool dodge(Sight& sight);
    bool block(Sight& sight);
    bool interact(Sight& sight);
    bool dropEmptyGun(Sight& sight);
    bool heal(Sight& sight);
    bool throwSpears(Sight& sight);
    bool fight(Sight& sight);
    bool walkOn(Sight& sight);

    // A box's ground rectangle as last worked out, and the pose and shape it came from.
    struct BoxArea {
        struct From {
            platform::Vec3 position;
            platform::Quat rotation;
            platform::Vec3 scale;
            platform::Vec3 centre;
            platform::Vec3 size;
        } from;
        GroundArea area;
    };
    // The ground rectangles of the shown objects among these that carry a box.
    static void areasOf(const std::vector<platform::GameObject*>& objects, bool solid,
                        std::vector<GroundArea>& out, std::vector<BoxArea>& known);

    void watchAttacks(platform::World& world, const std::vector<Enemy>& all);
    const Enemy* strikeComing(platform::World& world, const std::vector<Enemy>& all,
                              platform::Vec3 player) const;
    void fightEnemy(platform::World& world, const platform::GameObject& player, const Enemy& enemy);
    void walkOnFrom(platform::World& world, platform::Vec3 from);
    void walkTo(platform::World& world, platform::Vec3 from, platform::Vec3 goal, float slowWithin);
    // Where the stick is pushed, and how far (none: let go).
    struct StickPush {
        platform::Vec2 direction{0.0f};
        float strength = 0.0f;
    };
    StickPush walkPush(platform::Vec3 from, platform::Vec3 goal, float slowWithin) const;
    StickPush walkOnPush(platform::Vec3 from) const;
    void push(platform::World& world, const StickPush& push);
    void steer(platform::World& world, platform::Vec2 direction, float strength);
    void letGoOfStick(platform::World& world);
    void holdBlock(platform::World& world, bool hold);
    void press(platform::World& world, const platform::GameObject& button, int finger);
    // Spears at a flying mount (an enemy out of reach of the fists).
    void fetchSpear(platform::World& world, platform::Vec3 from);
    void aimAndThrow(platform::World& world, const platform::GameObject& player,
                     const platform::GameObject& mount);
    bool throwWouldHit(platform::World& world, const platform::GameObject& player,
                       const platform::GameObject& mount) const;
    const platform::GameObject* projectileComing(platform::Vec3 player, const std::string& tag) const;
    void watchMount(platform::World& world, platform::GameObject* mount);
    void forgetScene();

    // The novice's tactics and its thumbs' timing.
    bool reactToTells(Sight& sight);
    bool actAsNovice(Sight& sight);
    void decideAsNovice(Sight& sight);
    bool woundUpLately(const Enemy& enemy) const;
    double reactionTime();
    double seconds(std::uint64_t least, std::uint64_t spread); // in milliseconds, as rolled
    // What the novice decided on one look, carried out a reaction time later.
    struct Move {
        double due = 0.0;
        StickPush stick;
        std::optional<Control> mash; // tapped at a thumb's pace while the move lasts
    };
    std::uint64_t roll(std::uint64_t outOf); // 0 .. outOf - 1
    void note(platform::World& world, const std::string& event, nlohmann::ordered_json details = {});

    BotSkill skill_;
    std::uint64_t random_;
    Watchlist watch_;
    std::ostream* log_;
    StickFinger stick_;
    platform::Vec2 stickOffset_{0.0f}; // where it last dragged the stick
    // The ground the closed borders and the pits cover this frame.
    std::vector<GroundArea> borderAreas_;
    std::vector<GroundArea> pitAreas_;
    std::vector<BoxArea> borderBoxes_;
    std::vector<BoxArea> pitBoxes_;
    std::vector<Enemy> shownEnemies_; // this frame's, their room kept
    platform::ObjectRef player_;
    platform::ObjectRef target_;
    platform::ObjectRef pickup_;
    platform::ObjectRef blockButton_;
    std::vector<AttackWatch> watches_;
    std::vector<AttackWatch> keptWatches_; // room for the next frame's
    bool blocking_ = false;
    bool clearNoted_ = false;
    bool interactShown_ = false;
    int interactTaps_ = 0;
    std::uint64_t lastInteractFrame_ = 0;
    std::uint64_t nextDialogueFrame_ = 0;
    std::optional<std::uint64_t> menuSeenFrame_;   // when a win or death menu showed
    std::optional<std::uint64_t> strikeSeenFrame_; // when the bot blocks the strike it saw coming
    std::optional<std::uint64_t> punchFrame_;      // when it presses for the next blow
    platform::ObjectRef dodged_;                   // the bullet it last stepped away from
    platform::ObjectRef spear_;                    // the spear it walks to
    platform::ObjectRef mount_;                    // the flying boss it watches
    platform::Vec3 mountLast_{0.0f};
    platform::Vec3 mountVelocity_{0.0f}; // from its moves between frames
    double mountLastTime_ = 0.0;
    // The novice.
    std::vector<Move> moves_; // decided, not yet carried out, oldest first
    Move move_;               // being carried out
    double nextLook_ = 0.0;
    double nextTap_ = 0.0;
    std::uint64_t tellsSeenUpTo_ = 0; // wind-ups started up to this frame were seen
    std::optional<double> blockFrom_;
    double blockUntil_ = 0.0;
    platform::ObjectRef judged_; // the enemy whose depth it misjudges by depthError_
    // The phone's controls layer its taps go through: one made a moment early is held.
    std::unique_ptr<platform::WorldPointerSink> thumbSink_;
    std::unique_ptr<platform::InputDriver> thumbDriver_;
    std::unique_ptr<HeldPresses> heldPresses_;
    float depthError_ = 0.0f;
};

} // namespace fistfall
