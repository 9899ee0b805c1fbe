/*
 * Sorts a scene's objects into lists by use, so that callers can ask for the player, an enemy or a
 * button without walking the scene. refresh returns at once while the world and its population
 * count are unchanged; otherwise it carries old entries over, makes new ones with entryOf and
 * refills the lists with list. Behaviour types are read through viewOf, which works out a type's
 * fields and casts once. The lists hold raw pointers, so refresh has to run before the queries
 * once objects have come or gone. Whether an object is shown is asked at query time and not kept
 * in the entries.
 */
#include "app/Watchlist.h"

#include <algorithm>
#include <optional>

#include "app/Runner.h"
#include "bosses/BossLevel1.h"
#include "bosses/BossLevel2.h"
#include "core/Vocabulary.h"
#include "enemies/EnemyBasic.h"
#include "enemies/EnemyBasicAnimal.h"
#include "enemies/EnemyBasicCharger.h"
#include "enemies/EnemyShooter.h"
#include "enemies/EnemyThrower.h"
#include "menus/MenuAndAds.h"
#include "platform/World.h"
#include "story/StoryIntro.h"
#include "story/StoryIntroFinal.h"
#include "world/SetActiveObjectOnStay.h"

namespace fistfall {

namespace {

using platform::Behaviour;
using platform::GameObject;

struct ControlBinding {
    Control control;
    const char* behaviour;
    const char* operation;
};

// entryOf tries each row against a widget, so the order of rows has no effect and one widget may
// match several. A Control without a row here would leave its button list empty.
const ControlBinding kControls[] = {
    {Control::Block, "PlayerController", "StartBlocking"},
    {Control::Punch, "PlayerController", "AttackUnarmed"},
    {Control::Fire, "PlayerController", "AttackRange"},
    {Control::Fists, "PlayerController", "ChangeToUnarmed"},
    {Control::Interact, "GameControl", "Interact"},
    {Control::NextSentence, "DialogueManager", "DisplayNextSentence"},
    {Control::Pick, "ObjectHandler", "PickObject"},
    {Control::Aim, "ThrowingObject", "Aiming"},
    {Control::Throw, "ThrowingObject", "Throw"},
};

// Both names have to match in the same call; the right operation on another behaviour does not
// count.
bool binds(const std::vector<platform::UiBinding>& calls, const char* behaviour, const char* operation) {
    return std::any_of(calls.begin(), calls.end(), [&](const platform::UiBinding& call) {
        return call.behaviour == behaviour && call.operation == operation;
    });
}

// The integer test stands before get<int>, so a text or fractional argument is turned down instead
// of converted. An argument of 3 leads on; 0 and "3" do not.
bool leadsOn(const platform::Widget& widget) {
    return std::any_of(widget.onClick.begin(), widget.onClick.end(), [](const platform::UiBinding& c) {
        return c.behaviour == "Menu" && c.operation == "MoveScene" && c.argument.is_number_integer() &&
               c.argument.get<int>() != 0;
    });
}

// An object a behaviour's field refers to. Dumps name it by path; a path inside the
// behaviour's own object is resolved there, since sibling enemies may share names.
GameObject* objectField(const platform::World& world, const Behaviour& behaviour,
                        const platform::FieldInfo* field) {
    // viewOf stores null for a field the type lacks, and list passes it on untested.
    if (!field) {
        return nullptr;
    }
    const platform::Json value = field->dump(behaviour);
    if (!value.is_string()) {
        return nullptr;
    }
    const std::string path = value.get<std::string>();
    const std::string own = behaviour.object().path();
    if (path == own) {
        return &behaviour.object();
    }
    // The slash test keeps a sibling with a longer name out: with own "Arena/Boss", the path
    // "Arena/Boss2" goes to the world search, while "Arena/Boss/Menu" is looked up as "Menu" below
    // the behaviour's object.
    if (path.size() > own.size() && path.compare(0, own.size(), own) == 0 && path[own.size()] == '/') {
        return behaviour.object().findPath(path.substr(own.size() + 1));
    }
    return world.findPath(path);
}

// Empty means the field is absent or not a boolean, which is kept apart from false: watchEnemy
// turns a behaviour down on empty but accepts false.
std::optional<bool> boolField(const platform::FieldInfo* field, const Behaviour& behaviour) {
    if (field) {
        const platform::Json value = field->dump(behaviour);
        if (value.is_boolean()) {
            return value.get<bool>();
        }
    }
    return std::nullopt;
}

// The typed view of one enemy kind: its status flags and, if it strikes with one, its weapon.
template <class T> void bindAs(const Behaviour& behaviour, WatchedEnemy& out) {
    // The cast is unchecked and relies on binderOf having matched T first. The flag pointers lead
    // into the behaviour itself, so they follow its current values and last no longer than it
    // does.
    const T& typed = static_cast<const T&>(behaviour);
    out.isDead = &typed.isDead;
    out.isAttacking = &typed.isAttacking;
    // A kind without such a weapon member leaves weaponOf null. The lambda captures nothing, which
    // lets it be stored as a plain function pointer.
    if constexpr (requires { typed.weapon.get(); }) {
        out.weaponOf = [](const Behaviour& b) -> const GameObject* {
            return static_cast<const T&>(b).weapon.get();
        };
    }
}

// Tries the kinds from left to right and keeps the first match. A dynamic_cast also accepts
// derived classes, so a kind derived from another in the list has to stand before it to get its
// own binder.
template <class... Kinds> Watchlist::EnemyBinder binderOf(const Behaviour& behaviour) {
    Watchlist::EnemyBinder binder = nullptr;
    ((binder = !binder && dynamic_cast<const Kinds*>(&behaviour) ? &bindAs<Kinds> : binder), ...);
    return binder;
}

} // namespace

bool WatchedEnemy::dead() const {
    return isDead ? *isDead : boolField(isDeadField, *behaviour).value_or(false);
}

// An empty optional does not equal true, so a flag that is missing or unreadable counts as not
// attacking.
bool WatchedEnemy::attacking() const {
    return isAttacking ? *isAttacking : boolField(isAttackingField, *behaviour) == true;
}

GameObject* WatchedEnemy::weapon() const {
    if (!hasWeapon) {
        return nullptr;
    }
    if (weaponOf) {
        return const_cast<GameObject*>(weaponOf(*behaviour));
    }
    return objectField(*world, *behaviour, behaviour->type().field("weapon"));
}

// The hit test at the centre comes last, after the plain flags. A button whose centre lies under
// another widget is not pressable, even if its edges can be seen.
bool isPressable(const platform::World& world, const GameObject& object) {
    const platform::Widget* widget = object.widget();
    return widget && widget->kind == platform::Widget::Kind::Button && widget->interactable &&
           object.activeInHierarchy() && !object.isDestroyed() &&
           world.widgetAt(widgetCentre(object)) == &object;
}

// The returned reference stays good while other types are added, because an unordered_map does not
// move its elements when it grows.
const Watchlist::TypeView& Watchlist::viewOf(const Behaviour& behaviour) {
    const platform::TypeInfo* type = &behaviour.type();
    auto [at, added] = types_.try_emplace(type);
    TypeView& view = at->second;
    if (added) {
        // One class stands behind each registered type: this instance tells for all of them.
        view.winMenu[0] = type->field("winmenu");
        // The field is spelt in two ways among the types; both are kept and list follows whichever
        // exists.
        view.winMenu[1] = type->field("winMenu");
        view.deathMenu = type->field("deathMenu");
        view.talkZone = dynamic_cast<const SetActiveObjectOnStay*>(&behaviour) != nullptr;
        view.mount = dynamic_cast<const BossLevel2*>(&behaviour) != nullptr;
        view.menu = dynamic_cast<const MenuAndAds*>(&behaviour) != nullptr;
        view.story =
            dynamic_cast<const StoryIntro*>(&behaviour) || dynamic_cast<const StoryIntroFinal*>(&behaviour);
        view.isDead = type->field("isDead");
        view.isAttacking = type->field("isAttacking");
        view.hasWeapon = type->field("weapon") != nullptr;
        view.dashes = dynamic_cast<const BossLevel1*>(&behaviour) != nullptr;
        // watchEnemy passes over types without this field, so a binder for them would have no use.
        if (view.isDead) {
            view.bindEnemy = binderOf<EnemyBasic, EnemyBasicAnimal, EnemyBasicCharger, EnemyShooter,
                                      EnemyThrower, BossLevel1, BossLevel2>(behaviour);
        }
    }
    return view;
}

void Watchlist::refresh(platform::World& world) {
    // The count alone would not do, since two worlds may have reached the same number.
    if (world_ == &world && population_ == world.populationChanges()) {
        return;
    }
    // Entries belong to one world's objects, but types_ is keyed by type and is kept.
    if (world_ != &world) {
        entries_.clear();
    }
    world_ = &world;
    population_ = world.populationChanges();
    // Objects that stay keep their order, so the old entries are met in the order of the
    // new list: each is this object, one gone since, or one after it.
    std::vector<Entry>& entries = nextEntries_;
    entries.clear();
    entries.reserve(world.objectsInOrder().size());
    std::size_t old = 0;
    for (GameObject* o : world.objectsInOrder()) {
        // Example: the old list is A, B, C, then B goes and D comes. A is carried over; at C the
        // dead B is skipped and C is carried over; D finds no old entry left and is made new.
        while (old < entries_.size() && entries_[old].object != o && !entries_[old].handle.get()) {
            ++old;
        }
        if (old < entries_.size() && entries_[old].object == o) {
            // An equal address is not proof enough, as a new object may be given the memory of a
            // destroyed one. The handle tells them apart.
            if (entries_[old].handle.get() == o) {
                entries.push_back(std::move(entries_[old]));
            } else {
                entries.push_back(entryOf(*o)); // made where a destroyed one stood
            }
            ++old;
        } else {
            // The old position stays put here: the entry it points to belongs to an object further
            // on.
            entries.push_back(entryOf(*o));
        }
    }
    std::swap(entries_, entries);
    clearLists();
    // The lists are refilled in scene order, carried entries included, which is why player and
    // button can take the first match.
    for (const Entry& entry : entries_) {
        if (entry.watched) {
            list(world, entry);
        }
    }
}

Watchlist::Entry Watchlist::entryOf(GameObject& o) {
    Entry entry;
    entry.object = &o;
    // Without a handle, the entry fails the check in refresh next time and is made anew.
    if (!o.isDestroyed()) {
        entry.handle = &o;
    }
    using Kind = Entry::Kind;
    // The first matching tag decides. An enemy has no kind of its own and is marked by entry.enemy
    // instead.
    entry.kind = o.compareTag(tags::Player)   ? Kind::Player
                 : o.compareTag(tags::Border) ? Kind::Border
                 : o.compareTag(tags::Pit)    ? Kind::Pit
                 : o.compareTag(tags::Health) ? Kind::Health
                 : o.compareTag(tags::EnemyBasicSpear) || o.compareTag(tags::EnemyPistolBullet)
                     ? Kind::Projectile
                 : o.compareTag(tags::HandleTrigger) ? Kind::Handle
                                                     : Kind::Other;
    // watchEnemy copies world_ into the result, so refresh has to set world_ before it makes
    // entries.
    if (WatchedEnemy enemy; o.compareTag(tags::Enemy) && watchEnemy(o, enemy)) {
        entry.enemy = std::make_unique<WatchedEnemy>(enemy);
    }
    if (const platform::Widget* w = o.widget()) {
        for (const ControlBinding& c : kControls) {
            if (binds(w->onDown, c.behaviour, c.operation) || binds(w->onClick, c.behaviour, c.operation)) {
                // The bit's place is the enum value: Fire is 2, so it sets 4. list reads the bits
                // back by the same rule, and the values have to stay below 16 to fit.
                entry.controls |= static_cast<std::uint16_t>(1u << static_cast<unsigned>(c.control));
            }
        }
        entry.leadsOn = leadsOn(*w);
    }
    for (const auto& b : o.behaviours()) {
        const TypeView& view = viewOf(*b);
        entry.talkZone = entry.talkZone || view.talkZone;
        if (view.mount && !entry.mount) {
            // The cast rests on view.mount, which came from a dynamic_cast on this registered
            // type. The first such behaviour is kept.
            entry.mount = static_cast<BossLevel2*>(b.get());
        }
        entry.readsBehaviours = entry.readsBehaviours || view.menu || view.story || view.winMenu[0] ||
                                view.winMenu[1] || view.deathMenu;
    }
    entry.watched = entry.kind != Kind::Other || entry.enemy || entry.controls != 0 || entry.leadsOn ||
                    entry.talkZone || entry.mount || entry.readsBehaviours;
    return entry;
}

void Watchlist::clearLists() {
    players_.clear();
    enemies_.clear();
    for (auto& buttons : buttons_) {
        buttons.clear();
    }
    waysOn_.clear();
    winMenus_.clear();
    deathMenus_.clear();
    borders_.clear();
    pits_.clear();
    healthPickups_.clear();
    talkZones_.clear();
    projectiles_.clear();
    handles_.clear();
    mounts_.clear();
    levelSelects_.clear();
    storyPages_.clear();
}

// One object may land in several lists, such as a tagged one that also carries a button. Menu
// fields are followed again at each re-indexing, so a changed reference is picked up then.
void Watchlist::list(const platform::World& world, const Entry& entry) {
    GameObject* o = entry.object;
    using Kind = Entry::Kind;
    switch (entry.kind) {
    case Kind::Player:
        players_.push_back(o);
        break;
    case Kind::Border:
        borders_.push_back(o);
        break;
    case Kind::Pit:
        pits_.push_back(o);
        break;
    case Kind::Health:
        healthPickups_.push_back(o);
        break;
    case Kind::Projectile:
        projectiles_.push_back(o);
        break;
    case Kind::Handle:
        handles_.push_back(o);
        break;
    case Kind::Other:
        break;
    }
    if (entry.enemy) {
        enemies_.push_back(*entry.enemy);
    }
    for (std::size_t c = 0; c < buttons_.size(); ++c) {
        if (entry.controls & (1u << c)) {
            buttons_[c].push_back(o);
        }
    }
    if (entry.leadsOn) {
        waysOn_.push_back(o);
    }
    if (entry.talkZone) {
        talkZones_.push_back(o);
    }
    if (entry.mount) {
        mounts_.push_back(entry.mount);
    }
    if (!entry.readsBehaviours) {
        return;
    }
    for (const auto& b : o->behaviours()) {
        const TypeView& view = viewOf(*b);
        if (view.menu) {
            levelSelects_.push_back(b.get());
        }
        if (view.story) {
            storyPages_.push_back(b.get());
        }
        // The win menu is whatever a level's director shows as one; the death menu the player's.
        for (const platform::FieldInfo* field : view.winMenu) {
            // A missing field or a path that leads nowhere gives null and is left out.
            if (GameObject* menu = objectField(world, *b, field)) {
                winMenus_.push_back(menu);
            }
        }
        if (GameObject* menu = objectField(world, *b, view.deathMenu)) {
            deathMenus_.push_back(menu);
        }
    }
}

// The behaviour of an enemy that says whether it is dead: the first with a flag "isDead".
bool Watchlist::watchEnemy(GameObject& object, WatchedEnemy& out) {
    for (const auto& b : object.behaviours()) {
        const TypeView& view = viewOf(*b);
        // A type with a binder is taken as it is; for others the flag must really dump as a
        // boolean, or the next behaviour is tried.
        if (!view.isDead || (!view.bindEnemy && !boolField(view.isDead, *b))) {
            continue;
        }
        out = WatchedEnemy{&object, b.get()};
        out.hasWeapon = view.hasWeapon;
        out.dashes = view.dashes;
        out.world = world_;
        // Either the typed pointers or the field pointers are filled, and dead and attacking
        // choose their way by which ones are null.
        if (view.bindEnemy) {
            view.bindEnemy(*b, out);
        } else {
            out.isDeadField = view.isDead;
            out.isAttackingField = view.isAttacking;
        }
        return true;
    }
    return false;
}

bool Watchlist::anyShown(const std::vector<Behaviour*>& behaviours) {
    return std::any_of(behaviours.begin(), behaviours.end(), [](const Behaviour* b) {
        return b->object().activeInHierarchy() && !b->object().isDestroyed();
    });
}

GameObject* Watchlist::player() const {
    for (GameObject* o : players_) {
        if (o->activeInHierarchy()) {
            return o;
        }
    }
    return nullptr;
}

// Dead enemies are included while their objects are shown; a caller that minds has to ask dead.
void Watchlist::shownEnemies(std::vector<WatchedEnemy>& out) const {
    out.clear();
    for (const WatchedEnemy& e : enemies_) {
        if (e.object->activeInHierarchy()) {
            out.push_back(e);
        }
    }
}

// Control::Count is not a valid argument, as it would index one past the array. world_ is followed
// only inside the loop, and the lists are empty until refresh has set it.
GameObject* Watchlist::button(Control control) const {
    for (GameObject* o : buttons_[static_cast<std::size_t>(control)]) {
        if (isPressable(*world_, *o)) {
            return o;
        }
    }
    return nullptr;
}

} // namespace fistfall
