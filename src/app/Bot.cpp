#include "app/Bot.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "app/Runner.h"
#include "bosses/BossLevel2.h"
#include "core/GameControl.h"
#include "platform/World.h"
#include "player/ObjectHandler.h"
#include "player/PlayerController.h"
#include "player/PlayerStatus.h"
#include "player/ThrowingObject.h"

namespace fistfall {

namespace {

using platform::GameObject;
using platform::Vec2;
using platform::Vec3;
using Json = nlohmann::ordered_json;

// Fingers of their own, apart from those of scripted input.
constexpr int kStickFinger = 300;
constexpr int kBlockFinger = 301;
constexpr int kTapFinger = 302;

constexpr float kStickReach = 50.0f;         // overlay pixels: a full push on the stick
constexpr float kPunchReach = 1.35f;         // the fist's volume still meets an enemy's body
constexpr float kGunReach = 3.0f;            // close enough that a straight shot cannot miss
constexpr float kStrikeWatch = 2.6f;         // strikes from farther away cannot land
constexpr float kLowHealth = 45.0f;          // below this a health pickup is worth the walk
constexpr float kPitMargin = 0.6f;           // keep this far from a pit's edge
constexpr float kCornerMargin = 1.0f;        // and round its corners this far out
constexpr float kWalkOnAhead = 40.0f;        // walking on aims this far along the lane
constexpr std::uint64_t kStrikeGiveUp = 180; // frames: an attack seen longer is no strike
constexpr std::uint64_t kMenuPause = 30;     // frames a menu shows before the bot takes it
constexpr std::uint64_t kInteractAgain = 120;
constexpr int kInteractTries = 3;
constexpr std::uint64_t kDialoguePause = 45;
constexpr float kSpearSpeed = 30.0f;    // how fast a thrown spear leaves the hand
constexpr float kSpearFlight = 2.5f;    // seconds of flight worth foreseeing
constexpr float kSpearReachUp = 2.5f;   // a spear lying higher than this is out of reach
constexpr float kLaneSlack = 0.25f;     // off the lane by more, a throw passes beside the mount
constexpr float kThrowFacing = 0.9995f; // facing this straight along the lane
constexpr float kBodyCore = 0.6f;       // aim inside this share of the mount's body
constexpr float kSpearWarning = 0.6f;   // seconds: a thrown spear landing sooner is blocked
constexpr float kSpearMiss = 1.2f;      // passing farther from the player's middle it misses

Vec2 ground(Vec3 p) {
    return {p.x, p.z};
}

// A rectangle on the ground, in x and z.
struct Area {
    float minX, maxX, minZ, maxZ;
};

std::optional<bool> boolField(const platform::Behaviour& behaviour, const std::string& name) {
    if (const platform::FieldInfo* field = behaviour.type().field(name)) {
        const platform::Json value = field->dump(behaviour);
        if (value.is_boolean()) {
            return value.get<bool>();
        }
    }
    return std::nullopt;
}

// An object a behaviour's field refers to. Dumps name it by path; a path inside the
// behaviour's own object is resolved there, since sibling enemies may share names.
GameObject* objectField(platform::World& world, const platform::Behaviour& behaviour,
                        const std::string& name) {
    const platform::FieldInfo* field = behaviour.type().field(name);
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
    if (path.size() > own.size() && path.compare(0, own.size(), own) == 0 && path[own.size()] == '/') {
        return behaviour.object().findPath(path.substr(own.size() + 1));
    }
    return world.findPath(path);
}

bool binds(const std::vector<platform::UiBinding>& calls, const std::string& behaviour,
           const std::string& operation) {
    return std::any_of(calls.begin(), calls.end(), [&](const platform::UiBinding& call) {
        return call.behaviour == behaviour && call.operation == operation;
    });
}

// A button the player can see and press: shown, on top at its centre, taking presses.
bool pressable(const platform::World& world, const GameObject& object) {
    const platform::Widget* widget = object.widget();
    return widget && widget->kind == platform::Widget::Kind::Button && widget->interactable &&
           object.activeInHierarchy() && !object.isDestroyed() &&
           world.widgetAt(widgetCentre(object)) == &object;
}

GameObject* buttonFor(const platform::World& world, const std::string& behaviour,
                      const std::string& operation) {
    for (GameObject* o : world.allObjects()) {
        const platform::Widget* w = o->widget();
        if (w && (binds(w->onDown, behaviour, operation) || binds(w->onClick, behaviour, operation)) &&
            pressable(world, *o)) {
            return o;
        }
    }
    return nullptr;
}

bool isWithin(const GameObject& object, const GameObject& ancestor) {
    for (const GameObject* o = &object; o; o = o->parent()) {
        if (o == &ancestor) {
            return true;
        }
    }
    return false;
}

// The ground rectangles of the shown objects with this tag that carry a box.
std::vector<Area> areasTagged(const platform::World& world, const std::string& tag, bool solid) {
    std::vector<Area> out;
    for (GameObject* o : world.allObjects()) {
        if (!o->activeInHierarchy() || !o->compareTag(tag)) {
            continue;
        }
        for (const auto& collider : o->colliders()) {
            if (!collider->enabled() || collider->isTrigger() == solid ||
                collider->shape.type != platform::ShapeType::Box) {
                continue;
            }
            // The box turned with its object (a border across the lane is a turned wall).
            const Vec3 scale = o->transform().lossyScale();
            const glm::mat3 turn = glm::mat3_cast(o->transform().rotation());
            const Vec3 centre = o->transform().position() + turn * (collider->shape.center * scale);
            const Vec3 local = collider->shape.size * scale * 0.5f;
            Vec3 half(0.0f);
            for (int axis = 0; axis < 3; ++axis) {
                half += glm::abs(turn[axis]) * local[axis];
            }
            out.push_back(Area{centre.x - half.x, centre.x + half.x, centre.z - half.z, centre.z + half.z});
        }
    }
    return out;
}

Area grown(const Area& a, float by) {
    return Area{a.minX - by, a.maxX + by, a.minZ - by, a.maxZ + by};
}

bool inside(const Area& a, Vec2 p) {
    return p.x > a.minX && p.x < a.maxX && p.y > a.minZ && p.y < a.maxZ;
}

// Whether the straight walk from a to b crosses the rectangle.
bool crosses(const Area& area, Vec2 a, Vec2 b) {
    float enter = 0.0f;
    float leave = 1.0f;
    const Vec2 d = b - a;
    const float lows[2] = {area.minX, area.minZ};
    const float highs[2] = {area.maxX, area.maxZ};
    for (int axis = 0; axis < 2; ++axis) {
        if (std::abs(d[axis]) < 1e-6f) {
            if (a[axis] <= lows[axis] || a[axis] >= highs[axis]) {
                return false;
            }
            continue;
        }
        float t0 = (lows[axis] - a[axis]) / d[axis];
        float t1 = (highs[axis] - a[axis]) / d[axis];
        if (t0 > t1) {
            std::swap(t0, t1);
        }
        enter = std::max(enter, t0);
        leave = std::min(leave, t1);
        if (enter >= leave) {
            return false;
        }
    }
    return true;
}

} // namespace

bool isPressable(const platform::World& world, const GameObject& button) {
    return pressable(world, button);
}

GameObject* shownWinMenu(platform::World& world) {
    for (GameObject* o : world.allObjects()) {
        for (const auto& b : o->behaviours()) {
            for (const char* name : {"winmenu", "winMenu"}) {
                if (GameObject* menu = objectField(world, *b, name); menu && menu->activeInHierarchy()) {
                    return menu;
                }
            }
        }
    }
    return nullptr;
}

Bot::Bot(std::uint64_t seed, std::ostream* log) : random_(seed), log_(log), stick_(kStickFinger) {}

std::uint64_t Bot::roll(std::uint64_t outOf) {
    // splitmix64: the same seed plays the same game.
    std::uint64_t z = (random_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    return z % outOf;
}

void Bot::note(platform::World& world, const std::string& event, Json details) {
    if (!log_) {
        return;
    }
    Json line;
    line["frame"] = world.time().frameCount() + 1;
    line["event"] = event;
    for (auto& [key, value] : details.items()) {
        line[key] = value;
    }
    *log_ << platform::dumpJson(line) << '\n';
}

void Bot::forgetScene() {
    stick_ = StickFinger(kStickFinger);
    target_ = {};
    pickup_ = {};
    blockButton_ = {};
    watches_.clear();
    blocking_ = false;
    clearNoted_ = false;
    interactShown_ = false;
    strikeSeenFrame_.reset();
    punchFrame_.reset();
    spear_ = {};
    mount_ = {};
}

std::vector<Bot::Enemy> Bot::enemies(platform::World& world) const {
    std::vector<Enemy> out;
    for (GameObject* o : world.allObjects()) {
        if (!o->activeInHierarchy() || !o->compareTag("Enemy")) {
            continue;
        }
        for (const auto& b : o->behaviours()) {
            if (const std::optional<bool> dead = boolField(*b, "isDead")) {
                out.push_back(Enemy{o, b.get(), *dead});
                break;
            }
        }
    }
    return out;
}

void Bot::watchAttacks(platform::World& world, const std::vector<Enemy>& all) {
    std::vector<AttackWatch> kept;
    for (const Enemy& enemy : all) {
        if (boolField(*enemy.behaviour, "isAttacking") != true) {
            continue;
        }
        auto seen = std::find_if(watches_.begin(), watches_.end(),
                                 [&](const AttackWatch& w) { return w.enemy.get() == enemy.object; });
        AttackWatch watch =
            seen != watches_.end() ? *seen : AttackWatch{enemy.object, world.time().frameCount()};
        // The strike animation starting is the tell; a live weapon is the strike itself.
        if (const platform::Animator* animator = enemy.object->animator()) {
            for (const auto& p : animator->parameters()) {
                if (p.kind == platform::Animator::Kind::Trigger && p.fired > 0 &&
                    p.lastFiredFrame >= watch.startFrame) {
                    watch.windingUp = true;
                }
            }
        }
        const GameObject* weapon = objectField(world, *enemy.behaviour, "weapon");
        const bool live =
            weapon && weapon->activeInHierarchy() && weapon->collider() && weapon->collider()->enabled();
        if (live) {
            watch.strikeSeen = true;
        } else if (watch.strikeSeen) {
            watch.strikeOver = true;
        }
        if (!enemy.object->animator() && !weapon) {
            watch.windingUp = true; // nothing to read: the whole attack is a threat
        }
        kept.push_back(watch);
    }
    watches_ = std::move(kept);
}

const Bot::Enemy* Bot::strikeComing(platform::World& world, const std::vector<Enemy>& all,
                                    Vec3 player) const {
    const Enemy* nearest = nullptr;
    float best = kStrikeWatch;
    for (const AttackWatch& w : watches_) {
        if (!(w.windingUp || w.strikeSeen) || w.strikeOver ||
            world.time().frameCount() - w.startFrame > kStrikeGiveUp) {
            continue;
        }
        for (const Enemy& enemy : all) {
            // One that fights by release (a charger's charge, a thrower's rock, a shooter's
            // bullet) releases again as soon as a volley is over: blocking it would never end.
            // It is closed in on and hit instead.
            if (!enemy.behaviour->type().field("weapon")) {
                continue;
            }
            const float d = glm::length(ground(enemy.object->transform().position()) - ground(player));
            if (enemy.object == w.enemy.get() && d <= best) {
                best = d;
                nearest = &enemy;
            }
        }
    }
    return nearest;
}

void Bot::press(platform::World& world, const GameObject& button, int finger) {
    const Vec2 at = widgetCentre(button);
    world.pointerDown(finger, at);
    world.pointerUp(finger, at);
}

void Bot::letGoOfStick(platform::World& world) {
    if (stick_.held()) {
        stick_.release(world);
    }
}

void Bot::steer(platform::World& world, Vec2 direction, float strength) {
    const float length = glm::length(direction);
    if (length < 1e-4f) {
        letGoOfStick(world);
        return;
    }
    // Stick right walks +x, stick up walks +z.
    stick_.drag(world, direction / length * kStickReach * std::clamp(strength, 0.0f, 1.0f));
}

void Bot::holdBlock(platform::World& world, bool hold) {
    if (hold == blocking_) {
        return;
    }
    if (hold) {
        GameObject* button = buttonFor(world, "PlayerController", "StartBlocking");
        if (!button) {
            return;
        }
        letGoOfStick(world);
        world.pointerDown(kBlockFinger, widgetCentre(*button));
        blockButton_ = button;
        blocking_ = true;
    } else {
        GameObject* button = blockButton_.get();
        world.pointerUp(kBlockFinger, button ? widgetCentre(*button) : Vec2(0.0f));
        blockButton_ = {};
        blocking_ = false;
    }
}

bool Bot::takeMenus(platform::World& world) {
    // The win menu is whatever a level's director shows as one; the death menu the player's.
    std::vector<const GameObject*> winMenus;
    std::vector<const GameObject*> deathMenus;
    for (GameObject* o : world.allObjects()) {
        for (const auto& b : o->behaviours()) {
            for (const char* name : {"winmenu", "winMenu"}) {
                if (const GameObject* menu = objectField(world, *b, name);
                    menu && menu->activeInHierarchy()) {
                    winMenus.push_back(menu);
                }
            }
            if (const GameObject* menu = objectField(world, *b, "deathMenu");
                menu && menu->activeInHierarchy()) {
                deathMenus.push_back(menu);
            }
        }
    }
    if (winMenus.empty() && deathMenus.empty()) {
        menuSeenFrame_.reset();
        return false;
    }
    if (!menuSeenFrame_) {
        menuSeenFrame_ = world.time().frameCount();
    }
    if (world.time().frameCount() - *menuSeenFrame_ < kMenuPause) {
        return true;
    }
    // The way on: a scene load to anywhere but the main menu (build index 0).
    for (GameObject* o : world.allObjects()) {
        const platform::Widget* w = o->widget();
        if (!w || !pressable(world, *o)) {
            continue;
        }
        const bool leadsOn =
            std::any_of(w->onClick.begin(), w->onClick.end(), [](const platform::UiBinding& c) {
                return c.behaviour == "Menu" && c.operation == "MoveScene" &&
                       c.argument.is_number_integer() && c.argument.get<int>() != 0;
            });
        if (!leadsOn) {
            continue;
        }
        auto within = [&](const std::vector<const GameObject*>& menus) {
            return std::any_of(menus.begin(), menus.end(),
                               [&](const GameObject* m) { return isWithin(*o, *m); });
        };
        const bool next = within(winMenus);
        if (next || within(deathMenus)) {
            letGoOfStick(world);
            holdBlock(world, false);
            press(world, *o, kTapFinger);
            note(world, next ? "next level" : "retry", {{"button", o->path()}});
            menuSeenFrame_.reset();
            return true;
        }
    }
    return true;
}

void Bot::beforeFrame(platform::World& world) {
    const std::uint64_t frame = world.time().frameCount();
    GameObject* player = world.findWithTag("Player");
    if (player_.get() != player) {
        // A new scene: let it run its first frame before reading anything on it.
        forgetScene();
        player_ = player;
        return;
    }
    if (takeMenus(world) || !player) {
        return;
    }
    if (PlayerStatus::isDead) {
        letGoOfStick(world);
        holdBlock(world, false);
        return;
    }
    if (GameObject* next = buttonFor(world, "DialogueManager", "DisplayNextSentence");
        next && frame >= nextDialogueFrame_) {
        press(world, *next, kTapFinger);
        note(world, "dialogue");
        nextDialogueFrame_ = frame + kDialoguePause;
    }

    const Vec3 at = player->transform().position();
    const std::vector<Enemy> all = enemies(world);
    watchAttacks(world, all);

    // Block what is about to land; a moment's reaction, as a person has.
    const Enemy* striker = strikeComing(world, all, at);
    const GameObject* spear = striker ? nullptr : spearComing(world, at);
    if (striker || spear) {
        if (!strikeSeenFrame_) {
            strikeSeenFrame_ = frame + roll(3);
        }
        if (frame >= *strikeSeenFrame_ && !blocking_) {
            holdBlock(world, true);
            if (blocking_) {
                note(world, "block",
                     striker ? Json{{"enemy", striker->object->path()}} : Json{{"spear", spear->path()}});
            }
        }
        if (blocking_) {
            return;
        }
    } else {
        strikeSeenFrame_.reset();
        if (blocking_) {
            holdBlock(world, false);
        }
    }

    // Only enemies on this side of the closed borders count: the way to the others is shut.
    const std::vector<Area> borders = areasTagged(world, "Border", true);
    auto reachable = [&](const Enemy& e) {
        const Vec2 to = ground(e.object->transform().position());
        return !e.dead && std::none_of(borders.begin(), borders.end(),
                                       [&](const Area& b) { return crosses(b, ground(at), to); });
    };
    const bool clear = std::none_of(all.begin(), all.end(), reachable);
    if (GameObject* interact = buttonFor(world, "GameControl", "Interact")) {
        // At once when it shows; again now and then while it stays and nothing is left to fight.
        if (!interactShown_) {
            interactTaps_ = 0;
        }
        if (!interactShown_ ||
            (clear && interactTaps_ < kInteractTries && frame - lastInteractFrame_ >= kInteractAgain)) {
            press(world, *interact, kTapFinger);
            lastInteractFrame_ = frame;
            ++interactTaps_;
            note(world, "interact");
        }
        interactShown_ = true;
    } else {
        interactShown_ = false;
    }

    // An empty gun is no use: back to the fists when the button shows.
    const bool gunInHand = GameControl::isPistol || GameControl::isRifle;
    const int ammo = GameControl::isRifle ? GameControl::shotgunAmmo : GameControl::pistolAmmo;
    if (gunInHand && ammo <= 0 && !PlayerController::isAttacking) {
        if (GameObject* fists = buttonFor(world, "PlayerController", "ChangeToUnarmed")) {
            press(world, *fists, kTapFinger);
            note(world, "weapon", {{"to", "fists"}});
        }
    }

    if (PlayerStatus::health < kLowHealth) {
        GameObject* nearest = nullptr;
        float best = std::numeric_limits<float>::max();
        for (GameObject* o : world.allObjects()) {
            // A pickup behind a closed border is out of reach, like an enemy there.
            const Vec2 to = ground(o->transform().position());
            if (o->activeInHierarchy() && o->compareTag("Health") &&
                std::none_of(borders.begin(), borders.end(),
                             [&](const Area& b) { return crosses(b, ground(at), to); })) {
                const float d = glm::length(to - ground(at));
                if (d < best) {
                    best = d;
                    nearest = o;
                }
            }
        }
        if (nearest) {
            if (pickup_.get() != nearest) {
                pickup_ = nearest;
                note(world, "pickup", {{"object", nearest->path()}, {"health", PlayerStatus::health}});
            }
            walkTo(world, at, nearest->transform().position(), 0.0f);
            return;
        }
    }
    pickup_ = {};

    if (throwSpears(world, *player)) {
        return;
    }

    // The nearest living enemy, keeping the one in hand unless another is clearly nearer.
    const Enemy* chosen = nullptr;
    const Enemy* current = nullptr;
    float best = std::numeric_limits<float>::max();
    for (const Enemy& e : all) {
        if (!reachable(e)) {
            continue;
        }
        const float d = glm::length(ground(e.object->transform().position()) - ground(at));
        if (d < best) {
            best = d;
            chosen = &e;
        }
        if (e.object == target_.get()) {
            current = &e;
        }
    }
    if (current && chosen != current &&
        glm::length(ground(current->object->transform().position()) - ground(at)) < best + 1.5f) {
        chosen = current;
    }
    if (chosen) {
        clearNoted_ = false;
        if (target_.get() != chosen->object) {
            target_ = chosen->object;
            note(world, "target",
                 {{"enemy", chosen->object->path()}, {"distance", platform::jsonFloat(best)}});
        }
        fight(world, *player, *chosen);
        return;
    }
    target_ = {};
    if (!clearNoted_) {
        clearNoted_ = true;
        note(world, "clear", {{"killCount", GameControl::killCount}});
    }
    walkOn(world, at);
}

void Bot::fight(platform::World& world, const GameObject& player, const Enemy& enemy) {
    const std::uint64_t frame = world.time().frameCount();
    const Vec3 at = player.transform().position();
    const Vec2 toEnemy = ground(enemy.object->transform().position()) - ground(at);
    const float distance = glm::length(toEnemy);
    const bool gunInHand = GameControl::isPistol || GameControl::isRifle;
    const int ammo = GameControl::isRifle ? GameControl::shotgunAmmo : GameControl::pistolAmmo;
    const bool shooting = gunInHand && ammo > 0;
    const float reach = shooting ? kGunReach : kPunchReach;
    if (distance > reach) {
        walkTo(world, at, enemy.object->transform().position(), 0.0f);
        return;
    }
    // Face it first: the fist and the barrel point where the player faces.
    const Vec2 facing = glm::normalize(ground(player.transform().forward()) + Vec2(1e-6f, 0.0f));
    const float alignment = distance > 1e-4f ? glm::dot(facing, toEnemy / distance) : 1.0f;
    if (alignment < (shooting ? 0.995f : 0.94f)) {
        if (PlayerController::isAttacking) {
            letGoOfStick(world); // it cannot turn until the blow is over
        } else {
            steer(world, toEnemy, 0.3f);
        }
        return;
    }
    letGoOfStick(world);
    if (PlayerController::isAttacking) {
        punchFrame_.reset();
        return;
    }
    // A thumb is not a clock: the next press comes a few frames after the last blow.
    if (!punchFrame_) {
        punchFrame_ = frame + roll(4);
    }
    if (frame < *punchFrame_) {
        return;
    }
    GameObject* button = shooting ? buttonFor(world, "PlayerController", "AttackRange")
                                  : buttonFor(world, "PlayerController", "AttackUnarmed");
    if (!button) {
        return;
    }
    press(world, *button, kTapFinger);
    punchFrame_.reset();
    if (shooting) {
        note(world, "fire", {{"enemy", enemy.object->path()}, {"ammo", ammo}});
    } else {
        note(world, "punch", {{"enemy", enemy.object->path()}});
    }
}

void Bot::walkOn(platform::World& world, Vec3 from) {
    // Along the lane (+x, on z = 0) up to the first closed border ahead.
    float stop = from.x + kWalkOnAhead;
    for (const Area& border : areasTagged(world, "Border", true)) {
        if (border.minX > from.x && border.minZ < 0.0f && border.maxZ > 0.0f) {
            stop = std::min(stop, border.minX - 0.8f);
        }
    }
    // Unless a waiting character's interaction zone is there to walk into.
    GameObject* zone = nullptr;
    float best = std::numeric_limits<float>::max();
    for (GameObject* o : world.allObjects()) {
        if (o->activeInHierarchy() && o->behaviour("SetActiveObjectOnStay")) {
            const float d = glm::length(ground(o->transform().position()) - ground(from));
            if (d < best) {
                best = d;
                zone = o;
            }
        }
    }
    if (zone) {
        walkTo(world, from, zone->transform().position(), 0.0f);
        return;
    }
    if (stop - from.x < 0.2f) {
        letGoOfStick(world);
        return;
    }
    walkTo(world, from, Vec3(stop, from.y, 0.0f), 1.0f);
}

void Bot::walkTo(platform::World& world, Vec3 from, Vec3 goal, float slowWithin) {
    const Vec3 waypoint = nextWaypoint(world, from, goal);
    const Vec2 way = ground(waypoint) - ground(from);
    const float left = glm::length(ground(goal) - ground(from));
    if (left < 0.15f) {
        letGoOfStick(world);
        return;
    }
    steer(world, way, slowWithin > 0.0f ? std::max(0.3f, left / slowWithin) : 1.0f);
}

Vec3 Bot::nextWaypoint(platform::World& world, Vec3 from, Vec3 goal) const {
    // Round the pits by their corners: the shortest way through a small graph of
    // the start, the goal and each pit's corners, kept to the walks that cross no pit.
    std::vector<Area> keepOut;
    for (const Area& pit : areasTagged(world, "Pit", false)) {
        keepOut.push_back(grown(pit, kPitMargin));
    }
    const Vec2 start = ground(from);
    Vec2 end = ground(goal);
    // A goal on a pit's margin is reached at the nearest point beside it.
    for (const Area& area : keepOut) {
        if (inside(area, end)) {
            const float pushes[4] = {end.x - area.minX, area.maxX - end.x, end.y - area.minZ,
                                     area.maxZ - end.y};
            const int side = static_cast<int>(std::min_element(pushes, pushes + 4) - pushes);
            const float out = 0.05f;
            end = side == 0   ? Vec2(area.minX - out, end.y)
                  : side == 1 ? Vec2(area.maxX + out, end.y)
                  : side == 2 ? Vec2(end.x, area.minZ - out)
                              : Vec2(end.x, area.maxZ + out);
            goal = Vec3(end.x, goal.y, end.y);
        }
    }
    auto blocked = [&](Vec2 a, Vec2 b, bool fromStart) {
        return std::any_of(keepOut.begin(), keepOut.end(), [&](const Area& area) {
            // A player already on a pit's margin may walk out of it.
            return !(fromStart && inside(area, a)) && crosses(area, a, b);
        });
    };
    if (!blocked(start, end, true)) {
        return goal;
    }
    std::vector<Vec2> nodes{start, end};
    for (const Area& area : keepOut) {
        const Area round = grown(area, kCornerMargin - kPitMargin);
        for (Vec2 corner : {Vec2(round.minX, round.minZ), Vec2(round.minX, round.maxZ),
                            Vec2(round.maxX, round.minZ), Vec2(round.maxX, round.maxZ)}) {
            if (std::none_of(keepOut.begin(), keepOut.end(),
                             [&](const Area& a) { return inside(a, corner); })) {
                nodes.push_back(corner);
            }
        }
    }
    const std::size_t n = nodes.size();
    std::vector<float> cost(n, std::numeric_limits<float>::max());
    std::vector<std::size_t> via(n, n);
    std::vector<bool> done(n, false);
    cost[0] = 0.0f;
    for (std::size_t round = 0; round < n; ++round) {
        std::size_t u = n;
        for (std::size_t i = 0; i < n; ++i) {
            if (!done[i] && cost[i] < std::numeric_limits<float>::max() && (u == n || cost[i] < cost[u])) {
                u = i;
            }
        }
        if (u == n) {
            break;
        }
        done[u] = true;
        for (std::size_t v = 0; v < n; ++v) {
            if (done[v] || blocked(nodes[u], nodes[v], u == 0)) {
                continue;
            }
            const float c = cost[u] + glm::length(nodes[v] - nodes[u]);
            if (c < cost[v]) {
                cost[v] = c;
                via[v] = u;
            }
        }
    }
    if (via[1] == n) {
        return goal; // no way round: straight on
    }
    // The first node of the way that is not where the player already stands.
    std::vector<std::size_t> way;
    for (std::size_t v = 1; v != 0; v = via[v]) {
        way.push_back(v);
    }
    for (auto it = way.rbegin(); it != way.rend(); ++it) {
        if (glm::length(nodes[*it] - start) > 0.3f) {
            return Vec3(nodes[*it].x, from.y, nodes[*it].y);
        }
    }
    return goal;
}

// While the mount flies, or a spear is in hand: fetch one, aim, throw. False when the
// fists are what the fight needs.
bool Bot::throwSpears(platform::World& world, const GameObject& player) {
    GameObject* mount = nullptr;
    for (GameObject* o : world.allObjects()) {
        const BossLevel2* boss = o->getBehaviour<BossLevel2>();
        if (boss && boss->enabled() && !boss->isDead && o->activeInHierarchy()) {
            mount = o;
        }
    }
    watchMount(world, mount);
    if (!mount) {
        return false;
    }
    if (ObjectHandler::isPicked) {
        aimAndThrow(world, player, *mount);
        return true;
    }
    if (!BossLevel2::isFlying) {
        spear_ = {};
        return false;
    }
    fetchSpear(world, player.transform().position());
    return true;
}

// A spear thrown at the player (the rider's) about to arrive: blocked as a strike is.
const GameObject* Bot::spearComing(platform::World& world, Vec3 player) const {
    const Vec3 middle = player + Vec3(0.0f, 1.0f, 0.0f);
    for (GameObject* o : world.allObjects()) {
        const platform::RigidBody* body = o->rigidBody();
        if (!body || !o->activeInHierarchy() || o->isDestroyed() || !o->compareTag("EnemyBasicSpear")) {
            continue;
        }
        const Vec3 velocity = body->velocity();
        const float speed2 = glm::dot(velocity, velocity);
        if (speed2 < 1.0f) {
            continue; // one lying on the ground
        }
        const Vec3 to = middle - o->transform().position();
        const float arrival = glm::dot(to, velocity) / speed2;
        if (arrival >= 0.0f && arrival <= kSpearWarning &&
            glm::length(to - velocity * arrival) < kSpearMiss) {
            return o;
        }
    }
    return nullptr;
}

void Bot::watchMount(platform::World& world, GameObject* mount) {
    const double now = world.time().time();
    if (!mount) {
        mount_ = {};
        return;
    }
    const Vec3 at = mount->transform().position();
    if (mount_.get() != mount) {
        mountVelocity_ = Vec3(0.0f);
    } else if (now > mountLastTime_) {
        mountVelocity_ = (at - mountLast_) / static_cast<float>(now - mountLastTime_);
    }
    mount_ = mount;
    mountLast_ = at;
    mountLastTime_ = now;
}

// To the nearest spear on the ground (a rack, or one the rider threw), and pick it up
// once the pick button shows.
void Bot::fetchSpear(platform::World& world, Vec3 from) {
    if (ObjectHandler::pickObjectAmount == 0) {
        if (GameObject* pick = buttonFor(world, "ObjectHandler", "PickObject")) {
            letGoOfStick(world);
            press(world, *pick, kTapFinger);
            note(world, "pick", {{"spear", spear_ ? spear_->path() : std::string()}});
            return;
        }
    }
    GameObject* nearest = nullptr;
    float best = std::numeric_limits<float>::max();
    for (GameObject* o : world.allObjects()) {
        const Vec3 p = o->transform().position();
        if (!o->activeInHierarchy() || o->isDestroyed() || !o->compareTag("HandleTrigger") ||
            !o->collider() || !o->collider()->enabled() || std::abs(p.y - from.y) > kSpearReachUp) {
            continue;
        }
        const float d = glm::length(ground(p) - ground(from));
        if (d < best) {
            best = d;
            nearest = o;
        }
    }
    if (!nearest) {
        letGoOfStick(world);
        return;
    }
    if (spear_.get() != nearest) {
        spear_ = nearest;
        note(world, "spear", {{"object", nearest->path()}, {"distance", platform::jsonFloat(best)}});
    }
    walkTo(world, from, nearest->transform().position(), 0.0f);
}

// Back on the lane, facing the mount along it, the aim sweeping; the throw goes when the
// line the player sees would carry the spear into the mount's body.
void Bot::aimAndThrow(platform::World& world, const GameObject& player, const GameObject& mount) {
    const ThrowingObject* thrower = player.getBehaviour<ThrowingObject>();
    if (!thrower || thrower->isReleased) {
        return;
    }
    const Vec3 at = player.transform().position();
    if (std::abs(at.z) > kLaneSlack) {
        walkTo(world, at, Vec3(at.x, at.y, 0.0f), 1.0f);
        return;
    }
    // A mount overhead can be hit facing either way; one clearly behind needs a turn.
    const float facingX = player.transform().forward().x;
    const float side = facingX >= 0.0f ? 1.0f : -1.0f;
    const float ahead = (mount.transform().position().x - at.x) * side;
    const float turnTo = ahead < -1.0f ? -side : side;
    const Vec2 facing = glm::normalize(ground(player.transform().forward()) + Vec2(1e-6f, 0.0f));
    if (facing.x * turnTo < kThrowFacing) {
        steer(world, Vec2(turnTo, 0.0f), 0.3f);
        return;
    }
    letGoOfStick(world);
    if (!thrower->isAiming) {
        if (GameObject* aim = buttonFor(world, "ThrowingObject", "Aiming")) {
            press(world, *aim, kTapFinger);
            note(world, "aim", {{"enemy", mount.path()}});
        }
        return;
    }
    if (!throwWouldHit(world, player, mount)) {
        return;
    }
    if (GameObject* release = buttonFor(world, "ThrowingObject", "Throw")) {
        const Vec3 line = thrower->throwingAim->transform().up();
        press(world, *release, kTapFinger);
        note(world, "throw",
             {{"enemy", mount.path()},
              {"elevation", platform::jsonFloat(glm::degrees(std::asin(std::clamp(line.y, -1.0f, 1.0f))))},
              {"flying", BossLevel2::isFlying}});
    }
}

// Follows the spear the aim would launch now, under gravity, against the mount moving
// on as it moves: true if it meets the core of the mount's body.
bool Bot::throwWouldHit(platform::World& world, const GameObject& player, const GameObject& mount) const {
    const ThrowingObject* thrower = player.getBehaviour<ThrowingObject>();
    const GameObject* aim = thrower->throwingAim.get();
    const GameObject* spear = thrower->playerObject.get();
    if (!aim || !spear || !thrower->playerHand) {
        return false;
    }
    // The aim's up axis is the way the spear leaves; one pointing backward is bent upright.
    const Vec3 direction = aim->transform().up();
    if (glm::dot(direction, player.transform().forward()) < 0.0f) {
        return false;
    }
    const platform::Collider* body = nullptr;
    for (const auto& collider : mount.colliders()) {
        if (collider->enabled() && collider->shape.type == platform::ShapeType::Box) {
            body = collider.get();
            break;
        }
    }
    if (!body) {
        return false;
    }
    const Vec3 scale = mount.transform().lossyScale();
    const platform::Quat turn = mount.transform().rotation();
    const Vec3 core = body->shape.size * scale * 0.5f * kBodyCore;
    const bool falls = !spear->rigidBody() || spear->rigidBody()->useGravity();
    const Vec3 gravity = falls ? world.physics().gravity() : Vec3(0.0f);
    const Vec3 from = thrower->playerHand->position();
    const Vec3 centre = mount.transform().position() + turn * (body->shape.center * scale);
    const float step = world.time().fixedDeltaTime();
    for (float t = step; t <= kSpearFlight; t += step) {
        const Vec3 flight = from + direction * kSpearSpeed * t + 0.5f * gravity * t * t;
        const Vec3 offset = glm::inverse(turn) * (flight - (centre + mountVelocity_ * t));
        if (std::abs(offset.x) < core.x && std::abs(offset.y) < core.y && std::abs(offset.z) < core.z) {
            return true;
        }
    }
    return false;
}

} // namespace fistfall
