// The novice: a new player on a phone, as the published figures describe one.
#include <algorithm>
#include <limits>

#include "app/Bot.h"
#include "app/Runner.h"
#include "core/GameControl.h"
#include "core/Vocabulary.h"
#include "platform/InputDriver.h"
#include "platform/World.h"
#include "player/PlayerController.h"
#include "player/PlayerStatus.h"

namespace fistfall {

namespace {

using platform::GameObject;
using platform::Vec2;
using platform::Vec3;

// A simple visual reaction takes about 250 ms (lab means of 230-270 ms for young adults;
// the online reaction tests of millions of players centre on 250-280 ms with a screen's
// own delay): 220 to 280 ms here, rolled for each reaction.
constexpr std::uint64_t kReactionLeast = 220;
constexpr std::uint64_t kReactionSpread = 60;
// It looks again every 300 to 400 ms: a few decisions a second.
constexpr std::uint64_t kLookLeast = 300;
constexpr std::uint64_t kLookSpread = 100;
// A thumb mashing one button taps 5 to 6 times a second.
constexpr std::uint64_t kTapLeast = 165;
constexpr std::uint64_t kTapSpread = 40;
// It blocks about one wind-up in two it sees, 0 to 120 ms later than it could, and holds
// the block 0.5 to 0.8 s, as it cannot tell when the blow is over.
constexpr std::uint64_t kBlockShare = 50; // per cent
constexpr std::uint64_t kBlockLateSpread = 120;
constexpr std::uint64_t kBlockHoldLeast = 500;
constexpr std::uint64_t kBlockHoldSpread = 300;
// Wind-ups seen this near are a threat to it.
constexpr float kTellWatch = 3.0f;
// It judges how deep on the lane an enemy stands within a third of a metre either way (half a step).
constexpr float kDepthError = 0.35f;
constexpr float kView = 14.0f;        // enemies and pickups farther along the lane are off screen
constexpr float kOffScreen = 1000.0f; // what an enemy off screen counts as farther away
constexpr float kMashWithin = 2.2f;   // it starts mashing this close to the enemy it walks at
constexpr float kFistReach = 1.3f;    // and stops walking at it this close
constexpr float kShootWithin = 5.0f;  // with a loaded gun it fires from this far
constexpr float kLowHealth = 35.0f;   // below this it goes for a health pickup it sees
constexpr float kFacingEnough = 0.9f; // facing this straight at the enemy, it stops turning

} // namespace

std::span<const Bot::Tactic> Bot::noviceTactics() {
    static const Tactic tactics[] = {
        &Bot::takeMenus, &Bot::waitWhileDead, &Bot::readDialogue, &Bot::reactToTells,
        &Bot::interact,  &Bot::dropEmptyGun,  &Bot::throwSpears,  &Bot::actAsNovice,
    };
    return tactics;
}

double Bot::seconds(std::uint64_t least, std::uint64_t spread) {
    return static_cast<double>(least + roll(spread + 1)) / 1000.0;
}

double Bot::reactionTime() {
    return seconds(kReactionLeast, kReactionSpread);
}

// A wind-up shows as the enemy's strike animation starting; a flinch is no tell.
bool Bot::woundUpLately(const Enemy& enemy) const {
    const platform::Animator* animator = enemy.object->animator();
    if (!animator) {
        return false;
    }
    return std::any_of(animator->parameters().begin(), animator->parameters().end(), [&](const auto& p) {
        return p.kind == platform::Animator::Kind::Trigger && p.fired > 0 &&
               p.lastFiredFrame > tellsSeenUpTo_ && p.name != params::Hit;
    });
}

// Every wind-up near it is seen as it starts; about one in two is blocked, late.
bool Bot::reactToTells(Sight& sight) {
    const double now = sight.world.time().time();
    if (!blockFrom_) {
        for (const Enemy& enemy : sight.enemies) {
            const float d = glm::length(ground(enemy.object->transform().position()) - ground(sight.at));
            if (enemy.dead() || d > kTellWatch || !woundUpLately(enemy)) {
                continue;
            }
            if (roll(100) < kBlockShare) {
                blockFrom_ = now + reactionTime() + seconds(0, kBlockLateSpread);
                note(sight.world, "tell", {{"enemy", enemy.object->path()}, {"blocks", true}});
            } else {
                note(sight.world, "tell", {{"enemy", enemy.object->path()}, {"blocks", false}});
            }
            break;
        }
    }
    tellsSeenUpTo_ = sight.frame;
    if (blockFrom_ && now >= *blockFrom_) {
        if (!blocking_) {
            holdBlock(sight.world, true);
            blockUntil_ = now + seconds(kBlockHoldLeast, kBlockHoldSpread);
            if (blocking_) {
                note(sight.world, "block");
            }
        } else if (now >= blockUntil_) {
            holdBlock(sight.world, false);
            blockFrom_.reset();
        }
        if (!blocking_) {
            blockFrom_.reset(); // no block button to press
        }
        return blocking_;
    }
    return false;
}

// Looks now and then; the thumbs carry out each look's decision a reaction time later and
// keep at it until the next one arrives.
bool Bot::actAsNovice(Sight& sight) {
    platform::World& world = sight.world;
    const double now = world.time().time();
    if (!heldPresses_) {
        thumbSink_ = std::make_unique<platform::WorldPointerSink>(world);
        thumbDriver_ = std::make_unique<platform::InputDriver>(world, *thumbSink_, controls());
        heldPresses_ = std::make_unique<HeldPresses>(*thumbDriver_);
    }
    heldPresses_->update(world);
    if (now >= nextLook_) {
        decideAsNovice(sight);
        nextLook_ = now + seconds(kLookLeast, kLookSpread);
    }
    while (!moves_.empty() && moves_.front().due <= now) {
        move_ = moves_.front();
        moves_.erase(moves_.begin());
    }
    push(world, move_.stick);
    if (move_.mash && now >= nextTap_) {
        if (GameObject* button = watch_.button(*move_.mash)) {
            press(world, *button, kTapFinger);
            heldPresses_->touched(world, *button);
            note(world, *move_.mash == Control::Fire ? "fire" : "punch",
                 {{"attacking", PlayerController::isAttacking}, {"kills", GameControl::levelKillCount}});
        }
        nextTap_ = now + seconds(kTapLeast, kTapSpread);
    }
    return true;
}

void Bot::decideAsNovice(Sight& sight) {
    Move move;
    move.due = sight.world.time().time() + reactionTime();
    auto seen = [&](Vec3 p) { return std::abs(p.x - sight.at.x) < kView; };
    // Low on health with a pickup in sight: that first.
    if (PlayerStatus::health < kLowHealth) {
        const GameObject* nearest = nullptr;
        float best = std::numeric_limits<float>::max();
        for (GameObject* o : watch_.healthPickups()) {
            const Vec3 p = o->transform().position();
            if (o->activeInHierarchy() && seen(p) && sight.reachable(p)) {
                const float d = glm::length(ground(p) - ground(sight.at));
                if (d < best) {
                    best = d;
                    nearest = o;
                }
            }
        }
        if (nearest) {
            move.stick = walkPush(sight.at, nearest->transform().position(), 0.0f);
            moves_.push_back(move);
            return;
        }
    }
    // The nearest enemy standing in sight, where it seems to stand.
    const Enemy* chosen = nullptr;
    float best = std::numeric_limits<float>::max();
    for (const Enemy& e : sight.enemies) {
        const Vec3 p = e.object->transform().position();
        if (!sight.reachable(e)) {
            continue;
        }
        // One on screen before any off it: with none in sight it goes looking, as the level's
        // plan sends a player back for a wave behind.
        const float d = glm::length(ground(p) - ground(sight.at)) + (seen(p) ? 0.0f : kOffScreen);
        if (d < best) {
            best = d;
            chosen = &e;
        }
    }
    if (!chosen) {
        judged_ = {};
        move.stick = walkOnPush(sight.at);
        moves_.push_back(move);
        return;
    }
    if (judged_.get() != chosen->object) {
        judged_ = chosen->object;
        depthError_ = (static_cast<float>(roll(1001)) / 500.0f - 1.0f) * kDepthError;
        if (log_) {
            note(sight.world, "target",
                 {{"enemy", chosen->object->path()}, {"depthError", platform::jsonFloat(depthError_)}});
        }
    }
    const Vec3 seemsAt = chosen->object->transform().position() + Vec3(0.0f, 0.0f, depthError_);
    const Vec2 to = ground(seemsAt) - ground(sight.at);
    const float distance = glm::length(to);
    const bool gunInHand = GameControl::isPistol || GameControl::isRifle;
    const int ammo = GameControl::isRifle ? GameControl::shotgunAmmo : GameControl::pistolAmmo;
    const bool shooting = gunInHand && ammo > 0;
    const float stopWithin = shooting ? kShootWithin : kFistReach;
    if (distance > stopWithin) {
        move.stick = walkPush(sight.at, seemsAt, 0.0f);
    } else {
        const Vec2 facing = glm::normalize(ground(sight.player->transform().forward()) + Vec2(1e-6f, 0.0f));
        if (distance > 1e-4f && glm::dot(facing, to / distance) < kFacingEnough) {
            move.stick = StickPush{to, 0.3f};
        }
    }
    if (distance <= (shooting ? kShootWithin : kMashWithin)) {
        move.mash = shooting ? Control::Fire : Control::Punch;
    }
    moves_.push_back(move);
}

} // namespace fistfall
