#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/Math.h"
#include "platform/Ref.h"

namespace platform {
class Behaviour;
class GameObject;
struct FieldInfo;
struct TypeInfo;
class World;
} // namespace platform

namespace fistfall {

class BossLevel2;

// The buttons the bot presses, each found by the operation it is bound to.
enum class Control { Block, Punch, Fire, Fists, Interact, NextSentence, Pick, Aim, Throw, Count };

// One enemy and the behaviour that says whether it is dead, read through typed values.
struct WatchedEnemy {
    platform::GameObject* object = nullptr;
    platform::Behaviour* behaviour = nullptr;
    bool dead() const;
    bool attacking() const;
    // Fights with a weapon that goes live for the strike (others fight by release).
    bool hasWeapon = false;
    // Dashes away along the way it faces when it turns from the player, mirrored: met
    // off its line, it dashes aslant into a wall.
    bool dashes = false;
    // Its weapon, if it has one.
    platform::GameObject* weapon() const;

    const bool* isDead = nullptr;
    const bool* isAttacking = nullptr;
    const platform::GameObject* (*weaponOf)(const platform::Behaviour&) = nullptr;
    // A behaviour type the bot has no typed view of is read by its field names.
    const platform::FieldInfo* isDeadField = nullptr;
    const platform::FieldInfo* isAttackingField = nullptr;
    const platform::World* world = nullptr;
};

// What the bot watches in a scene (its player, enemies, borders, pits, pickups, buttons
// and menus), indexed in scene order when objects come or go, so that a frame reads
// only the few objects it needs and never walks the scene.
class Watchlist {
  public:
    // Re-indexes when the scene's population changed since the last look.
    void refresh(platform::World& world);

    // The first shown object tagged "Player", as the world's own search finds it.
    platform::GameObject* player() const;
    // The shown enemies, into `out` (its room kept from frame to frame).
    void shownEnemies(std::vector<WatchedEnemy>& out) const;
    // The first button bound to the control that a player can see and press.
    platform::GameObject* button(Control control) const;
    // The buttons that load a scene other than the main menu.
    const std::vector<platform::GameObject*>& waysOn() const { return waysOn_; }
    // The menus the directors show on a win and the player's on a death.
    const std::vector<platform::GameObject*>& winMenus() const { return winMenus_; }
    const std::vector<platform::GameObject*>& deathMenus() const { return deathMenus_; }
    const std::vector<platform::GameObject*>& borders() const { return borders_; }
    const std::vector<platform::GameObject*>& pits() const { return pits_; }
    const std::vector<platform::GameObject*>& healthPickups() const { return healthPickups_; }
    const std::vector<platform::GameObject*>& talkZones() const { return talkZones_; }
    // Spears thrown and bullets shot at the player.
    const std::vector<platform::GameObject*>& projectiles() const { return projectiles_; }
    const std::vector<platform::GameObject*>& handles() const { return handles_; }
    const std::vector<BossLevel2*>& mounts() const { return mounts_; }
    // The level-select menu shows; a story page shows.
    bool levelSelectShown() const { return anyShown(levelSelects_); }
    bool storyShown() const { return anyShown(storyPages_); }

    // Points a watched enemy at the typed values of its kind.
    using EnemyBinder = void (*)(const platform::Behaviour&, WatchedEnemy&);

  private:
    // What the index needs to know of a behaviour type, worked out once per type.
    struct TypeView {
        const platform::FieldInfo* winMenu[2] = {nullptr, nullptr};
        const platform::FieldInfo* deathMenu = nullptr;
        bool talkZone = false;
        bool mount = false;
        bool menu = false;
        bool story = false;
        const platform::FieldInfo* isDead = nullptr;
        const platform::FieldInfo* isAttacking = nullptr;
        bool hasWeapon = false;
        bool dashes = false;
        EnemyBinder bindEnemy = nullptr; // none: an enemy kind read by its field names
    };
    // What the index keeps of one object from one re-indexing to the next: its tag, its
    // widget's bindings and its behaviours stay as the object was made, so they are
    // read once, when it first shows.
    struct Entry {
        enum class Kind : std::uint8_t { Other, Player, Border, Pit, Health, Projectile, Handle };
        platform::GameObject* object = nullptr;
        platform::ObjectRef handle; // none for an object already destroyed
        Kind kind = Kind::Other;
        bool leadsOn = false;
        bool talkZone = false;
        bool readsBehaviours = false; // a menu, a story page or a win or death menu field
        bool watched = false;         // any of these: most objects are none
        std::uint16_t controls = 0;   // a bit for each Control the widget is bound to
        BossLevel2* mount = nullptr;
        std::unique_ptr<WatchedEnemy> enemy; // apart: an entry moves at each re-indexing
    };
    const TypeView& viewOf(const platform::Behaviour& behaviour);
    Entry entryOf(platform::GameObject& object);
    bool watchEnemy(platform::GameObject& object, WatchedEnemy& out);
    void clearLists();
    void list(const platform::World& world, const Entry& entry);
    static bool anyShown(const std::vector<platform::Behaviour*>& behaviours);

    std::unordered_map<const platform::TypeInfo*, TypeView> types_;
    const platform::World* world_ = nullptr;
    std::uint64_t population_ = 0;
    std::vector<Entry> entries_;     // in scene order
    std::vector<Entry> nextEntries_; // room for the next re-indexing's
    std::vector<platform::GameObject*> players_;
    std::vector<WatchedEnemy> enemies_;
    std::array<std::vector<platform::GameObject*>, static_cast<std::size_t>(Control::Count)> buttons_;
    std::vector<platform::GameObject*> waysOn_;
    std::vector<platform::GameObject*> winMenus_;
    std::vector<platform::GameObject*> deathMenus_;
    std::vector<platform::GameObject*> borders_;
    std::vector<platform::GameObject*> pits_;
    std::vector<platform::GameObject*> healthPickups_;
    std::vector<platform::GameObject*> talkZones_;
    std::vector<platform::GameObject*> projectiles_;
    std::vector<platform::GameObject*> handles_;
    std::vector<BossLevel2*> mounts_;
    std::vector<platform::Behaviour*> levelSelects_;
    std::vector<platform::Behaviour*> storyPages_;
};

// A button the player can see and press: shown, on top at its centre, taking presses.
bool isPressable(const platform::World& world, const platform::GameObject& button);

} // namespace fistfall
