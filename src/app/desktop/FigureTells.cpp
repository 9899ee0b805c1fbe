/*
 * Turns animator triggers and behaviour fields into a flash colour for a figure and a list of
 * animator parameters to draw as off. The closure from probe() tries the player first, then an
 * object with the brute's field, the rider and last an ordinary attacker; the first match decides.
 * The player, brute and rider are worked out afresh from their trigger's frame at each call. An
 * ordinary attacker has its start time remembered between calls, in a map keyed by the object's
 * address.
 */
#include "app/desktop/FigureTells.h"

#include <algorithm>
#include <initializer_list>

#include "bosses/BossLevel2RiderThrower.h"
#include "core/Vocabulary.h"
#include "platform/Components.h"
#include "platform/GameObject.h"
#include "platform/Registry.h"
#include "platform/World.h"

namespace fistfall {

namespace {

using platform::desktop::FigureTell;

// The fourth component is the flash's strength; withStrength() replaces it before a colour is
// used.
const glm::vec4 kWindUp{1.0f, 0.5f, 0.0f, 1.0f};
const glm::vec4 kLanded{1.0f, 0.08f, 0.05f, 1.0f};
const glm::vec4 kBlocked{0.55f, 0.85f, 1.0f, 1.0f};
constexpr double kFlashSeconds = 0.25;

// The enemy family shares its field names; any member carries them.
const platform::Behaviour* attacker(const platform::GameObject& object) {
    for (const auto& b : object.behaviours()) {
        // All three names must be present on the same behaviour, so one that merely has an isDead
        // field is not taken for an attacker.
        if (b->type().field("isCoroAttack") && b->type().field("attackDuration") &&
            b->type().field("isDead")) {
            return b.get();
        }
    }
    return nullptr;
}

// Going through the dumped JSON lets integer and floating fields be read alike. A missing or
// non-numeric field reads as 0, so callers that divide by the result need their own floor.
double number(const platform::Behaviour& b, const char* name) {
    const platform::FieldInfo* f = b.type().field(name);
    if (!f) {
        return 0.0;
    }
    const platform::Json v = f->dump(b);
    return v.is_number() ? v.get<double>() : 0.0;
}

bool flag(const platform::Behaviour& b, const char* name) {
    const platform::FieldInfo* f = b.type().field(name);
    if (!f) {
        return false;
    }
    const platform::Json v = f->dump(b);
    return v.is_boolean() && v.get<bool>();
}

glm::vec4 withStrength(glm::vec4 colour, double strength) {
    colour.w = static_cast<float>(std::clamp(strength, 0.0, 1.0));
    return colour;
}

// Flashes for kFlashSeconds after the Hit trigger last fired, fading from 0.75 to 0. With a step
// of 0.02 s and a hit 5 frames ago, the age is 0.1 s and the strength 0.75 * (1 - 0.4) = 0.45.
std::optional<FigureTell> playerTell(const platform::GameObject& object) {
    const platform::Animator* anim = object.animator();
    const platform::Animator::Parameter* hit = anim ? anim->find(params::Hit) : nullptr;
    if (!hit || hit->fired <= 0) {
        return std::nullopt;
    }
    const platform::Time& time = object.world().time();
    const double age =
        static_cast<double>(time.frameCount() - hit->lastFiredFrame) * std::max(time.deltaTime(), 1e-4f);
    // A trigger stamped later than the present frame has no usable age, so it shows nothing.
    if (hit->lastFiredFrame > time.frameCount() || age > kFlashSeconds) {
        return std::nullopt;
    }
    FigureTell tell;
    // The guard is looked up at the hit's own frame, so letting go of the block during the flash
    // does not turn it from blue to red.
    tell.flash = withStrength(wasOnAt(*anim, params::IsBlocking, hit->lastFiredFrame) ? kBlocked : kLanded,
                              0.75 * (1.0 - age / kFlashSeconds));
    return tell;
}

// `frame` must not be later than the current one: the subtraction is unsigned and would wrap to a
// huge age. Both callers check this first. The result is an estimate, since the present step
// stands in for the length of all the frames between.
double secondsSince(const platform::GameObject& object, std::uint64_t frame) {
    const platform::Time& time = object.world().time();
    return static_cast<double>(time.frameCount() - frame) * std::max(time.deltaTime(), 1e-4f);
}

// The last of these triggers to fire, if any has.
const platform::Animator::Parameter* lastFired(const platform::Animator& animator,
                                               std::initializer_list<const std::string*> names) {
    const platform::Animator::Parameter* last = nullptr;
    for (const std::string* name : names) {
        const platform::Animator::Parameter* p = animator.find(*name);
        // On a tie the name later in the list wins. A trigger that has never fired is passed over,
        // as its frame means nothing.
        if (p && p->fired > 0 && (!last || p->lastFiredFrame >= last->lastFiredFrame)) {
            last = p;
        }
    }
    return last;
}

// Strength climbs from 0.5 to 0.95 and holds there: 0.3 s into a 0.6 s wind-up gives 0.5 + 0.45 *
// 0.5 = 0.725. The floor on toBlow avoids dividing by zero when the duration field is missing and
// reads as 0.
FigureTell windUp(double elapsed, double toBlow) {
    FigureTell tell;
    tell.flash = withStrength(kWindUp, 0.5 + 0.45 * std::min(elapsed / std::max(toBlow, 1e-3), 1.0));
    return tell;
}

// The brute's wind-ups play slowed from their trigger, and its pace is back to normal
// in the frame its blow lands. The barrage's throws and the dash play at normal pace
// or faster: a rock leaves the hand with its trigger, so there is nothing to wait for.
std::optional<FigureTell> bruteTell(const platform::GameObject& object, const platform::Behaviour& b) {
    const platform::Animator& anim = *object.animator();
    const platform::Animator::Parameter* trigger =
        lastFired(anim, {&params::NormalAttack1, &params::NormalAttack2, &params::NormalAttack3,
                         &params::SpecialAttack1});
    // The slowed animator is what marks a wind-up still under way, so the glow ends when the speed
    // returns to 1, not when the duration runs out.
    if (!trigger || anim.speed >= 1.0f || trigger->lastFiredFrame > object.world().time().frameCount()) {
        return std::nullopt;
    }
    // Both special attacks share one trigger, so the flag tells which of the two durations
    // applies.
    const char* toBlow = trigger->name != params::SpecialAttack1 ? "normalAttackDuration"
                         : flag(b, "isSpecialAttacking2")        ? "specialAttackDuration2"
                                                                 : "specialAttackDuration";
    return windUp(secondsSince(object, trigger->lastFiredFrame), number(b, toBlow));
}

// The rider's throw: from its trigger until the weapon leaves its hand.
std::optional<FigureTell> riderTell(const platform::GameObject& object) {
    const platform::Animator::Parameter* trigger = lastFired(*object.animator(), {&params::Throw});
    if (!trigger || trigger->lastFiredFrame > object.world().time().frameCount()) {
        return std::nullopt;
    }
    const double elapsed = secondsSince(object, trigger->lastFiredFrame);
    // Half a frame early: the frame clock's sum of steps lands just short of the wait.
    const double halfFrame = 0.5 * object.world().time().deltaTime();
    // With a step of 0.02 s the glow stops 0.01 s before the full wind-up, so it does not linger
    // for the frame in which the weapon leaves.
    if (elapsed >= BossLevel2RiderThrower::throwWindUp - halfFrame) {
        return std::nullopt;
    }
    return windUp(elapsed, BossLevel2RiderThrower::throwWindUp);
}

const platform::Behaviour* withField(const platform::GameObject& object, const char* name) {
    for (const auto& b : object.behaviours()) {
        if (b->type().field(name)) {
            return b.get();
        }
    }
    return nullptr;
}

} // namespace

bool wasOnAt(const platform::Animator& animator, const std::string& name, std::uint64_t frame) {
    const platform::Animator::Parameter* p = animator.find(name);
    if (!p) {
        return false;
    }
    const bool now = p->value > 0.5f;
    // A change made in the asked frame itself counts as already in force. If the bool is on now
    // and changed in frame 120, the answer for frame 118 is off and for frame 120 is on.
    return p->changedFrame > frame ? !now : now;
}

std::optional<AttackTimes> attackTimesOf(const platform::GameObject& object) {
    const platform::Behaviour* b = attacker(object);
    if (!b) {
        return std::nullopt;
    }
    AttackTimes t;
    // The cooldown runs before the swing, so it is part of the wait: 1.0 s of cooldown, 0.5 s of
    // attack and a 0.3 s weapon window give 1.5 and 1.8.
    t.toBlow = number(*b, "attackCooldown") + number(*b, "attackDuration");
    t.toWindowEnd = t.toBlow + number(*b, "weaponTriggeredDuration");
    return t;
}

FigureTells::FigureTells() : seen_(std::make_shared<std::map<const platform::GameObject*, Seen>>()) {}

platform::desktop::FigureTellProbe FigureTells::probe() const {
    // The closure holds its own share of the map, so copies of the probe see the same start times.
    return [seen = seen_](const platform::GameObject& object) -> std::optional<FigureTell> {
        if (object.compareTag(tags::Player)) {
            return playerTell(object);
        }
        if (const platform::Behaviour* brute = withField(object, "isCoroNormalAttack")) {
            return bruteTell(object, *brute);
        }
        if (object.getBehaviour<BossLevel2RiderThrower>()) {
            return riderTell(object);
        }
        const platform::Behaviour* b = attacker(object);
        if (!b) {
            return std::nullopt;
        }
        const platform::Time& time = object.world().time();
        // The address serves only as a key and is not followed. A first sighting creates an entry
        // with no attack under way.
        Seen& s = (*seen)[&object];
        // Last seen in frame 10, a figure asked about in frame 11 carries on; in frame 12 it
        // starts over.
        if (s.lastFrame + 1 < time.frameCount()) {
            s.attackStart = -1.0; // not drawn for a while (or a new object where an old one was)
        }
        s.lastFrame = time.frameCount();
        const bool underWay = flag(*b, "isAttacking") && !flag(*b, "isCoroAttack");
        if (!underWay) {
            // Clearing the start here makes the next attack count from zero instead of from the
            // one just ended.
            s.attackStart = -1.0;
            return std::nullopt;
        }
        if (s.attackStart < 0.0) {
            // The start is the first call that finds the attack under way, so elapsed is 0 in that
            // frame.
            s.attackStart = time.time();
        }
        // Holds a value here, because attacker() has already found a behaviour on this object.
        const AttackTimes times = *attackTimesOf(object);
        const double elapsed = time.time() - s.attackStart;
        FigureTell tell;
        if (elapsed < times.toBlow) {
            tell.flash = withStrength(kWindUp, 0.5 + 0.45 * elapsed / std::max(times.toBlow, 1e-3));
        }
        // Its blow still comes after it fell: it stays up to swing it.
        if (flag(*b, "isDead") && elapsed < times.toWindowEnd + 0.1) {
            // Drawing the dying parameter as off keeps the body up until 0.1 s past the weapon's
            // window; after that the fall is drawn.
            tell.drawnOff.push_back(params::IsDying);
        }
        if (tell.flash.w <= 0.0f && tell.drawnOff.empty()) {
            return std::nullopt;
        }
        return tell;
    };
}

} // namespace fistfall
