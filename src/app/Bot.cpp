#include "app/Bot.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "app/Runner.h"
#include "bosses/BossLevel2.h"
#include "core/GameControl.h"
#include "core/Vocabulary.h"
#include "platform/Trigonometry.h"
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

constexpr float kStickReach = 50.0f;         // overlay pixels: a full push on the stick
constexpr float kPunchReach = 1.35f;         // the fist's volume still meets an enemy's body
constexpr float kGunReach = 3.0f;            // close enough that a straight shot cannot miss
constexpr float kDashLine = 0.08f;           // off a dasher's line by more, the bot steps onto it
constexpr float kDashMeet = 1.0f;            // this far beside it
constexpr float kStrikeWatch = 2.6f;         // strikes from farther away cannot land
constexpr float kLowHealth = 45.0f;          // below this a health pickup is worth the walk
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
constexpr float kDodgeStep = 1.5f;      // a bullet is stepped away from this far across its line

bool isWithin(const GameObject& object, const GameObject& ancestor) {
    for (const GameObject* o = &object; o; o = o->parent()) {
        if (o == &ancestor) {
            return true;
        }
    }
    return false;
}

} // namespace

void Bot::areasOf(const std::vector<GameObject*>& objects, bool solid, std::vector<GroundArea>& out,
                  std::vector<BoxArea>& known) {
    out.clear();
    for (GameObject* o : objects) {
        if (!o->activeInHierarchy()) {
            continue;
        }
        for (const auto& collider : o->colliders()) {
            if (!collider->enabled() || collider->isTrigger() == solid ||
                collider->shape.type != platform::ShapeType::Box) {
                continue;
            }
            const BoxArea::From from{o->transform().position(), o->transform().rotation(),
                                     o->transform().lossyScale(), collider->shape.center,
                                     collider->shape.size};
            const std::size_t at = out.size();
            if (at < known.size() && std::memcmp(&known[at].from, &from, sizeof from) == 0) {
                out.push_back(known[at].area);
                continue;
            }
            // The box turned with its object (a border across the lane is a turned wall).
            const glm::mat3 turn = glm::mat3_cast(from.rotation);
            const Vec3 centre = from.position + turn * (from.centre * from.scale);
            const Vec3 local = from.size * from.scale * 0.5f;
            Vec3 half(0.0f);
            for (int axis = 0; axis < 3; ++axis) {
                half += glm::abs(turn[axis]) * local[axis];
            }
            out.push_back(
                GroundArea{centre.x - half.x, centre.x + half.x, centre.z - half.z, centre.z + half.z});
            if (at >= known.size()) {
                known.resize(at + 1);
            }
            known[at] = BoxArea{from, out.back()};
        }
    }
}

GameObject* Bot::shownWinMenu(platform::World& world) {
    watch_.refresh(world);
    for (GameObject* menu : watch_.winMenus()) {
        if (menu->activeInHierarchy()) {
            return menu;
        }
    }
    return nullptr;
}

Bot::Bot(std::uint64_t seed, std::ostream* log, BotSkill skill)
    : skill_(skill), random_(seed), log_(log), stick_(kStickFinger) {}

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
    dodged_ = {};
    watches_.clear();
    blocking_ = false;
    clearNoted_ = false;
    interactShown_ = false;
    strikeSeenFrame_.reset();
    punchFrame_.reset();
    spear_ = {};
    mount_ = {};
    moves_.clear();
    move_ = {};
    nextLook_ = 0.0;
    nextTap_ = 0.0;
    tellsSeenUpTo_ = 0;
    blockFrom_.reset();
    judged_ = {};
    if (heldPresses_) {
        heldPresses_->clear();
    }
}

void Bot::watchAttacks(platform::World& world, const std::vector<Enemy>& all) {
    std::vector<AttackWatch>& kept = keptWatches_;
    kept.clear();
    for (const Enemy& enemy : all) {
        if (!enemy.attacking()) {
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
        const GameObject* weapon = enemy.weapon();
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
    std::swap(watches_, kept);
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
        const GameObject* attacker = w.enemy.get();
        for (const Enemy& enemy : all) {
            // One that fights by release (a charger's charge, a thrower's rock, a shooter's
            // bullet) releases again as soon as a volley is over: blocking it would never end.
            // It is closed in on and hit instead.
            if (!enemy.hasWeapon || enemy.object != attacker) {
                continue;
            }
            const float d = glm::length(ground(enemy.object->transform().position()) - ground(player));
            if (d <= best) {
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
    const Vec2 offset = direction / length * kStickReach * std::clamp(strength, 0.0f, 1.0f);
    // A thumb holding still sends nothing new.
    if (stick_.held() && offset == stickOffset_ && world.pointerTarget(kStickFinger)) {
        return;
    }
    stickOffset_ = offset;
    stick_.drag(world, offset);
}

void Bot::holdBlock(platform::World& world, bool hold) {
    if (hold == blocking_) {
        return;
    }
    if (hold) {
        GameObject* button = watch_.button(Control::Block);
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

bool Bot::takeMenus(Sight& sight) {
    platform::World& world = sight.world;
    std::vector<const GameObject*> winMenus;
    std::vector<const GameObject*> deathMenus;
    for (const GameObject* menu : watch_.winMenus()) {
        if (menu->activeInHierarchy()) {
            winMenus.push_back(menu);
        }
    }
    for (const GameObject* menu : watch_.deathMenus()) {
        if (menu->activeInHierarchy()) {
            deathMenus.push_back(menu);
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
    for (GameObject* o : watch_.waysOn()) {
        if (!isPressable(world, *o)) {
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

const Bot::Tactic Bot::kTactics[] = {
    &Bot::takeMenus,    &Bot::waitWhileDead, &Bot::readDialogue, &Bot::dodge, &Bot::block,  &Bot::interact,
    &Bot::dropEmptyGun, &Bot::heal,          &Bot::throwSpears,  &Bot::fight, &Bot::walkOn,
};

bool Bot::Sight::reachable(Vec3 point) const {
    return std::none_of(borders.begin(), borders.end(),
                        [&](const GroundArea& b) { return crosses(b, ground(at), ground(point)); });
}

bool Bot::Sight::reachable(const Enemy& enemy) const {
    return !enemy.dead() && reachable(enemy.object->transform().position());
}

void Bot::beforeFrame(platform::World& world) {
    watch_.refresh(world);
    GameObject* player = watch_.player();
    if (player_.get() != player) {
        // A new scene: let it run its first frame before reading anything on it.
        forgetScene();
        player_ = player;
        return;
    }
    static const std::vector<GroundArea> kNoBorders;
    shownEnemies_.clear();
    if (player) {
        watch_.shownEnemies(shownEnemies_);
        areasOf(watch_.borders(), true, borderAreas_, borderBoxes_);
        areasOf(watch_.pits(), false, pitAreas_, pitBoxes_);
    }
    Sight sight{world,         world.time().frameCount(),
                player,        player ? player->transform().position() : Vec3(0.0f),
                shownEnemies_, player ? borderAreas_ : kNoBorders};
    for (const Tactic tactic :
         skill_ == BotSkill::Novice ? noviceTactics() : std::span<const Tactic>(kTactics)) {
        if ((this->*tactic)(sight)) {
            return;
        }
    }
}

bool Bot::waitWhileDead(Sight& sight) {
    if (!sight.player) {
        return true;
    }
    if (!PlayerStatus::isDead) {
        return false;
    }
    letGoOfStick(sight.world);
    holdBlock(sight.world, false);
    return true;
}

bool Bot::readDialogue(Sight& sight) {
    if (GameObject* next =
            sight.frame >= nextDialogueFrame_ ? watch_.button(Control::NextSentence) : nullptr) {
        press(sight.world, *next, kTapFinger);
        note(sight.world, "dialogue");
        nextDialogueFrame_ = sight.frame + kDialoguePause;
    }
    return false;
}

// A bullet hurts even through a block: step off its line instead.
bool Bot::dodge(Sight& sight) {
    const GameObject* bullet = projectileComing(sight.at, tags::EnemyPistolBullet);
    if (!bullet) {
        return false;
    }
    const Vec2 flight = ground(bullet->rigidBody()->velocity());
    const Vec2 across = glm::normalize(Vec2(-flight.y, flight.x) + Vec2(0.0f, 1e-6f));
    // The side the player already stands on off the line, or toward the lane's middle.
    const Vec2 off = ground(sight.at) - ground(bullet->transform().position());
    float side = glm::dot(off, across);
    if (std::abs(side) < 0.05f) {
        side = glm::dot(Vec2(0.0f, -sight.at.z), across);
    }
    const Vec2 way = across * (side >= 0.0f ? 1.0f : -1.0f) * kDodgeStep;
    holdBlock(sight.world, false);
    walkTo(sight.world, sight.at, sight.at + Vec3(way.x, 0.0f, way.y), 0.0f);
    if (dodged_.get() != bullet) {
        dodged_ = const_cast<GameObject*>(bullet);
        note(sight.world, "dodge", {{"bullet", bullet->path()}});
    }
    return true;
}

// Block what is about to land; a moment's reaction, as a person has.
bool Bot::block(Sight& sight) {
    platform::World& world = sight.world;
    watchAttacks(world, sight.enemies);
    const Enemy* striker = strikeComing(world, sight.enemies, sight.at);
    const GameObject* spear = striker ? nullptr : projectileComing(sight.at, tags::EnemyBasicSpear);
    if (!striker && !spear) {
        strikeSeenFrame_.reset();
        if (blocking_) {
            holdBlock(world, false);
        }
        return false;
    }
    if (!strikeSeenFrame_) {
        strikeSeenFrame_ = sight.frame + roll(3);
    }
    if (sight.frame >= *strikeSeenFrame_ && !blocking_) {
        holdBlock(world, true);
        if (blocking_) {
            note(world, "block",
                 striker ? Json{{"enemy", striker->object->path()}} : Json{{"spear", spear->path()}});
        }
    }
    return blocking_;
}

// At once when the interaction button shows; again now and then while it stays and
// nothing is left to fight.
bool Bot::interact(Sight& sight) {
    GameObject* button = watch_.button(Control::Interact);
    if (!button) {
        interactShown_ = false;
        return false;
    }
    if (!interactShown_) {
        interactTaps_ = 0;
    }
    const bool clear = std::none_of(sight.enemies.begin(), sight.enemies.end(),
                                    [&](const Enemy& e) { return sight.reachable(e); });
    if (!interactShown_ ||
        (clear && interactTaps_ < kInteractTries && sight.frame - lastInteractFrame_ >= kInteractAgain)) {
        press(sight.world, *button, kTapFinger);
        lastInteractFrame_ = sight.frame;
        ++interactTaps_;
        note(sight.world, "interact");
    }
    interactShown_ = true;
    return false;
}

// An empty gun is no use: back to the fists when the button shows.
bool Bot::dropEmptyGun(Sight& sight) {
    const bool gunInHand = GameControl::isPistol || GameControl::isRifle;
    const int ammo = GameControl::isRifle ? GameControl::shotgunAmmo : GameControl::pistolAmmo;
    if (gunInHand && ammo <= 0 && !PlayerController::isAttacking) {
        if (GameObject* fists = watch_.button(Control::Fists)) {
            press(sight.world, *fists, kTapFinger);
            note(sight.world, "weapon", {{"to", "fists"}});
        }
    }
    return false;
}

// Low on health: to the nearest pickup on this side of the closed borders.
bool Bot::heal(Sight& sight) {
    if (PlayerStatus::health < kLowHealth) {
        GameObject* nearest = nullptr;
        float best = std::numeric_limits<float>::max();
        for (GameObject* o : watch_.healthPickups()) {
            if (o->activeInHierarchy() && sight.reachable(o->transform().position())) {
                const float d = glm::length(ground(o->transform().position()) - ground(sight.at));
                if (d < best) {
                    best = d;
                    nearest = o;
                }
            }
        }
        if (nearest) {
            if (pickup_.get() != nearest) {
                pickup_ = nearest;
                note(sight.world, "pickup", {{"object", nearest->path()}, {"health", PlayerStatus::health}});
            }
            walkTo(sight.world, sight.at, nearest->transform().position(), 0.0f);
            return true;
        }
    }
    pickup_ = {};
    return false;
}

// The nearest living enemy, keeping the one in hand unless another is clearly nearer.
bool Bot::fight(Sight& sight) {
    const Enemy* chosen = nullptr;
    const Enemy* current = nullptr;
    float best = std::numeric_limits<float>::max();
    const GameObject* target = target_.get();
    for (const Enemy& e : sight.enemies) {
        // The way past the borders is looked at only for one that could be chosen.
        const bool held = e.object == target;
        if (e.dead()) {
            continue;
        }
        const float d = glm::length(ground(e.object->transform().position()) - ground(sight.at));
        if ((d >= best && !held) || !sight.reachable(e)) {
            continue;
        }
        if (d < best) {
            best = d;
            chosen = &e;
        }
        if (held) {
            current = &e;
        }
    }
    if (current && chosen != current &&
        glm::length(ground(current->object->transform().position()) - ground(sight.at)) < best + 1.5f) {
        chosen = current;
    }
    if (!chosen) {
        target_ = {};
        return false;
    }
    clearNoted_ = false;
    if (target_.get() != chosen->object) {
        target_ = chosen->object;
        if (log_) { // a path and a number's text are made only for the log's line
            note(sight.world, "target",
                 {{"enemy", chosen->object->path()}, {"distance", platform::jsonFloat(best)}});
        }
    }
    fightEnemy(sight.world, *sight.player, *chosen);
    return true;
}

bool Bot::walkOn(Sight& sight) {
    if (!clearNoted_) {
        clearNoted_ = true;
        note(sight.world, "clear", {{"killCount", GameControl::killCount}});
    }
    walkOnFrom(sight.world, sight.at);
    return true;
}

void Bot::fightEnemy(platform::World& world, const GameObject& player, const Enemy& enemy) {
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
    // One that dashes is met on its own line across the lane, so its dash runs straight.
    const Vec3 enemyAt = enemy.object->transform().position();
    if (enemy.dashes && std::abs(at.z - enemyAt.z) > kDashLine && !PlayerController::isAttacking) {
        const float side = at.x >= enemyAt.x ? 1.0f : -1.0f;
        walkTo(world, at, Vec3(enemyAt.x + side * kDashMeet, at.y, enemyAt.z), 0.0f);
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
    GameObject* button = shooting ? watch_.button(Control::Fire) : watch_.button(Control::Punch);
    if (!button) {
        return;
    }
    press(world, *button, kTapFinger);
    punchFrame_.reset();
    if (!log_) {
        // no line to write: no path to make
    } else if (shooting) {
        note(world, "fire", {{"enemy", enemy.object->path()}, {"ammo", ammo}});
    } else {
        note(world, "punch", {{"enemy", enemy.object->path()}});
    }
}

void Bot::walkOnFrom(platform::World& world, Vec3 from) {
    push(world, walkOnPush(from));
}

Bot::StickPush Bot::walkOnPush(Vec3 from) const {
    // Along the lane (+x, on z = 0) up to the first closed border ahead.
    float stop = from.x + kWalkOnAhead;
    for (const GroundArea& border : borderAreas_) {
        if (border.minX > from.x && border.minZ < 0.0f && border.maxZ > 0.0f) {
            stop = std::min(stop, border.minX - 0.8f);
        }
    }
    // Unless a waiting character's interaction zone is there to walk into.
    GameObject* zone = nullptr;
    float best = std::numeric_limits<float>::max();
    for (GameObject* o : watch_.talkZones()) {
        if (o->activeInHierarchy()) {
            const float d = glm::length(ground(o->transform().position()) - ground(from));
            if (d < best) {
                best = d;
                zone = o;
            }
        }
    }
    if (zone) {
        return walkPush(from, zone->transform().position(), 0.0f);
    }
    if (stop - from.x < 0.2f) {
        return {};
    }
    return walkPush(from, Vec3(stop, from.y, 0.0f), 1.0f);
}

void Bot::walkTo(platform::World& world, Vec3 from, Vec3 goal, float slowWithin) {
    push(world, walkPush(from, goal, slowWithin));
}

Bot::StickPush Bot::walkPush(Vec3 from, Vec3 goal, float slowWithin) const {
    const Vec3 waypoint = nextWaypoint(pitAreas_, from, goal);
    const Vec2 way = ground(waypoint) - ground(from);
    const float left = glm::length(ground(goal) - ground(from));
    if (left < 0.15f) {
        return {};
    }
    return {way, slowWithin > 0.0f ? std::max(0.3f, left / slowWithin) : 1.0f};
}

void Bot::push(platform::World& world, const StickPush& push) {
    if (push.strength <= 0.0f) {
        letGoOfStick(world);
    } else {
        steer(world, push.direction, push.strength);
    }
}

// While the mount flies, or a spear is in hand: fetch one, aim, throw. False when the
// fists are what the fight needs.
bool Bot::throwSpears(Sight& sight) {
    platform::World& world = sight.world;
    const GameObject& player = *sight.player;
    GameObject* mount = nullptr;
    for (const BossLevel2* boss : watch_.mounts()) {
        if (boss->enabled() && !boss->isDead && boss->object().activeInHierarchy()) {
            mount = &boss->object();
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

// A spear thrown (the rider's) or a bullet shot at the player about to arrive: blocked as a
// strike is.
const GameObject* Bot::projectileComing(Vec3 player, const std::string& tag) const {
    const Vec3 middle = player + Vec3(0.0f, 1.0f, 0.0f);
    for (GameObject* o : watch_.projectiles()) {
        const platform::RigidBody* body = o->rigidBody();
        if (!body || !o->activeInHierarchy() || o->isDestroyed() || !o->compareTag(tag)) {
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
        if (GameObject* pick = watch_.button(Control::Pick)) {
            letGoOfStick(world);
            press(world, *pick, kTapFinger);
            note(world, "pick", {{"spear", spear_ ? spear_->path() : std::string()}});
            return;
        }
    }
    GameObject* nearest = nullptr;
    float best = std::numeric_limits<float>::max();
    for (GameObject* o : watch_.handles()) {
        const Vec3 p = o->transform().position();
        if (!o->activeInHierarchy() || o->isDestroyed() || !o->collider() || !o->collider()->enabled() ||
            std::abs(p.y - from.y) > kSpearReachUp) {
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
        if (GameObject* aim = watch_.button(Control::Aim)) {
            press(world, *aim, kTapFinger);
            note(world, "aim", {{"enemy", mount.path()}});
        }
        return;
    }
    if (!throwWouldHit(world, player, mount)) {
        return;
    }
    if (GameObject* release = watch_.button(Control::Throw)) {
        const Vec3 line = thrower->throwingAim->transform().up();
        press(world, *release, kTapFinger);
        note(world, "throw",
             {{"enemy", mount.path()},
              {"elevation",
               platform::jsonFloat(glm::degrees(platform::asin(std::clamp(line.y, -1.0f, 1.0f))))},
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
