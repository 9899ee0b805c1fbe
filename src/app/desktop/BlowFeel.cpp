/*
 * Finds blows by comparing figures from frame to frame, and turns them into held poses, camera
 * shake and a special look for guard sparks. look notes each animated figure's struck count and
 * health, takes a rise in the first or a drop in the second as a blow, then guesses the striker
 * from distance and recent swings. The results go into the draw options, and the blows are
 * returned. What was seen is kept between calls and dropped when the scene changes or the frame
 * count runs backwards. A second call for the same frame reports no blows.
 */
#include "app/desktop/BlowFeel.h"

#include <algorithm>
#include <optional>

#include <glm/geometric.hpp>

#include "app/desktop/CueTable.h"
#include "app/desktop/FigureTells.h"
#include "core/PreferenceStore.h"
#include "core/Vocabulary.h"
#include "platform/Components.h"
#include "platform/GameObject.h"
#include "platform/Registry.h"
#include "platform/World.h"

namespace fistfall {

namespace {

using platform::GameObject;
using platform::desktop::BurstTell;
using platform::desktop::PoseHold;

// A striker stands within this of the figure it struck.
constexpr float kStrikerReach = 4.0f;
// A boss this near the player is the one whose strike landed (its waves and rocks too).
constexpr float kBossReach = 12.0f;
// A burst this near the player, new in the frame its guard took a blow, is that blow's.
constexpr float kGuardSparkReach = 3.0f;
// The player's blow counts as the striker's while its swing is this recent.
constexpr double kSwingSeconds = 0.5;

// The first behaviour whose field holds a number wins; one where the field holds something else is
// passed over.
std::optional<float> numberField(const GameObject& object, const std::string& field) {
    for (const auto& b : object.behaviours()) {
        if (const platform::FieldInfo* info = b->type().field(field)) {
            const platform::Json value = info->dump(*b);
            if (value.is_number()) {
                return value.get<float>();
            }
        }
    }
    return std::nullopt;
}

float distance(const GameObject& a, const GameObject& b) {
    return glm::distance(a.transform().position(), b.transform().position());
}

// The newest of the player's combo blows, if it was swung a moment ago, and whether it is the last one.
std::optional<bool> recentSwing(const GameObject& player, const platform::Time& time,
                                const std::vector<std::string>& combo) {
    // The animator is used untested: look picks as player only an object that has one.
    const platform::Animator* animator = player.animator();
    const platform::Animator::Parameter* newest = nullptr;
    bool last = false;
    for (std::size_t i = 0; i < combo.size(); ++i) {
        const platform::Animator::Parameter* p = animator->find(combo[i]);
        // On a tie in frames the earlier name in the combo stays, because only a later frame
        // replaces it.
        if (p && p->fired > 0 && (!newest || p->lastFiredFrame > newest->lastFiredFrame)) {
            newest = p;
            last = i + 1 == combo.size();
        }
    }
    // A firing frame ahead of the current one is turned down before the subtraction below, which
    // expects a difference of zero or more.
    if (!newest || newest->lastFiredFrame > time.frameCount()) {
        return std::nullopt;
    }
    // The age is an estimate from the current frame's length: at 1/60 s, 20 frames make 0.33 s and
    // count, 40 make 0.67 s and do not. The lower bound lets old swings age out even when the
    // frame time is zero.
    const double age =
        static_cast<double>(time.frameCount() - newest->lastFiredFrame) * std::max(time.deltaTime(), 1e-4f);
    // Empty means no recent swing; false means a recent swing that was not the combo's last.
    return age <= kSwingSeconds ? std::optional<bool>(last) : std::nullopt;
}

// Keeps at most one hold for a figure. A null figure, as when no striker was found, adds nothing.
void holdFor(std::vector<PoseHold>& holds, const GameObject* figure, float seconds, float after = 0.0f) {
    if (!figure) {
        return;
    }
    for (PoseHold& hold : holds) {
        if (hold.figure.get() == figure) {
            // Struck and striking in one frame: the longer hold, from the sooner start.
            hold.seconds = std::max(hold.after + hold.seconds, after + seconds) - std::min(hold.after, after);
            // This has to follow the line above, which still needs the old start. A hold of 0.10 s
            // from 0 joined with 0.05 s after 0.08 ends at 0.13, so it becomes 0.13 s from 0.
            hold.after = std::min(hold.after, after);
            return;
        }
    }
    holds.push_back(PoseHold{platform::ObjectRef(figure), seconds, after});
}

} // namespace

const BurstTell& guardSpark() {
    static const BurstTell spark = [] {
        BurstTell tell;
        tell.colour = glm::vec4(0.55f, 0.8f, 1.0f, 1.0f);
        tell.kind.seconds = 0.22f;
        tell.kind.flashSeconds = 0.05f; // a glint, not a glow
        tell.kind.flashSize = 0.5f;
        tell.kind.speed = 1.8f;
        tell.kind.depth = 0.0f; // a flat fan across the lane
        tell.kind.lowest = -0.6f;
        tell.kind.rise = 1.2f;
        tell.kind.gravity = 0.0f;
        tell.kind.sparkSize = 0.2f;
        tell.kind.hot = glm::vec3(0.85f, 0.95f, 1.0f);
        return tell;
    }();
    return spark;
}

// The guarded list is shared because the lookup given to the draw options holds on to it as well.
BlowFeel::BlowFeel(const BlowCues& cues)
    : cues_(cues), guarded_(std::make_shared<std::vector<platform::ObjectRef>>()) {}

const platform::Behaviour* BlowFeel::bossOf(const GameObject& object) const {
    for (const auto& b : object.behaviours()) {
        if (std::find(cues_.bosses.begin(), cues_.bosses.end(), b->type().name) != cues_.bosses.end()) {
            return b.get();
        }
    }
    return nullptr;
}

// Empty when neither the object nor a class-wide value gives a number; look then knows the
// figure's blows by the struck trigger alone.
std::optional<float> BlowFeel::healthOf(const GameObject& object) const {
    if (std::optional<float> field = numberField(object, cues_.health)) {
        return field;
    }
    // A boss of which there is only ever one may keep its health class-wide.
    if (const platform::Behaviour* boss = bossOf(object)) {
        // For a type Golem and a field hp, the registry name would be "Golem.hp".
        const std::string name = boss->type().name + "." + cues_.health;
        if (platform::StaticRegistry::instance().contains(name)) {
            const platform::Json value = platform::StaticRegistry::instance().value(name);
            if (value.is_number()) {
                return value.get<float>();
            }
        }
    }
    return std::nullopt;
}

std::vector<BlowFeel::Blow> BlowFeel::look(platform::World& world, platform::desktop::DrawOptions& draw) {
    const platform::Time& time = world.time();
    const std::uint64_t frame = time.frameCount();
    // The index is part of the key, so the same file under another index counts as a new scene.
    const std::string scene = world.sceneFile() + "#" + std::to_string(world.sceneIndex());
    if (scene != scene_ || frame < lastFrame_) {
        figures_.clear();
        bursts_.clear();
        guarded_->clear();
        shake_ = platform::desktop::CameraShake{};
    }
    // Has to be worked out before the two lines below overwrite what it compares with.
    const bool sameFrame = frame == lastFrame_ && scene == scene_;
    scene_ = scene;
    lastFrame_ = frame;
    // Set on each call, after the reset above, so a newly made shake gets the preference too.
    shake_.setReduceMotion(PreferenceStore::GetBool("reducemotion"));

    // Holds are handed over only by the call that finds the blow; a redraw of the same frame
    // leaves this list empty.
    draw.poseHolds.clear();
    std::vector<Blow> blows;
    const std::vector<GameObject*> objects = world.allObjects();
    const BlowCues& cues = cues_;
    GameObject* player = nullptr;
    std::vector<GameObject*> fighters; // enemies and bosses
    for (GameObject* o : objects) {
        if (!o->activeInHierarchy() || o->isDestroyed() || !o->animator() || o->widget()) {
            continue;
        }
        if (!player && o->compareTag(tags::Player)) {
            player = o;
        }
        if (o->compareTag(tags::Enemy)) {
            fighters.push_back(o);
        }
        if (sameFrame) {
            continue; // drawn again without a step: nothing new has happened
        }
        auto it = figures_.find(o);
        // The map is keyed by address, which a new object may have taken over. The reference shows
        // whether it is the same figure; if not, there is nothing to compare with yet.
        const bool firstSight = it == figures_.end() || it->second.object.get() != o;
        Seen now{platform::ObjectRef(o), o->animator()->triggerCount(cues.struck), 0.0f, false, frame};
        if (const std::optional<float> health = healthOf(*o)) {
            now.health = *health;
            now.hasHealth = true;
        }
        if (!firstSight) {
            const Seen& was = it->second;
            // A trigger and a health loss in one frame make a single blow. Health is compared only
            // if both looks found it, and a gain is no blow.
            if (now.struck > was.struck || (now.hasHealth && was.hasHealth && now.health < was.health)) {
                blows.push_back(Blow{platform::ObjectRef(o), {}, false, false});
            }
        }
        figures_.insert_or_assign(o, now);
    }
    // A figure that was hidden or gone this frame is forgotten, so on its return it is a first
    // sight and a change made meanwhile gives no blow.
    std::erase_if(figures_, [frame](const auto& entry) { return entry.second.visited != frame; });

    bool guardTook = false;
    for (Blow& blow : blows) {
        GameObject& struck = *blow.struck.get();
        if (&struck == player) {
            const platform::Animator& animator = *struck.animator();
            const platform::Animator::Parameter* hit = animator.find(cues.struck);
            // The guard is judged at the frame the struck trigger last fired, as it may have
            // changed since. Without that trigger the present guard state has to do.
            blow.blocked =
                hit ? wasOnAt(animator, cues.guard, hit->lastFiredFrame) : animator.getBool(cues.guard);
            const GameObject* nearest = nullptr;
            bool bossNear = false;
            for (const GameObject* f : fighters) {
                const float d = distance(*f, struck);
                if (d <= kStrikerReach && (!nearest || d < distance(*nearest, struck))) {
                    nearest = f;
                }
                bossNear = bossNear || (bossOf(*f) != nullptr && d <= kBossReach);
            }
            // Striker and weight are found apart: with a lone boss 10 away the blow is heavy but
            // has no striker, since 10 is within 12 but beyond 4.
            blow.striker = platform::ObjectRef(nearest);
            blow.heavy = bossNear;
            if (blow.blocked) {
                guardTook = true;
                if (blow.heavy) {
                    shake_.kick(kGuardedShake, time.time());
                }
                // A guarded blow holds no poses; it may still shake the camera and mark its spark
                // below.
                continue;
            }
            if (blow.heavy) {
                shake_.kick(kBossShake, time.time());
            }
        } else if (player && distance(*player, struck) <= kStrikerReach) {
            // Without a recent swing by a player in reach, the blow stays light and without a
            // striker, and only the struck figure is held.
            if (const std::optional<bool> last = recentSwing(*player, time, cues_.combo)) {
                blow.striker = platform::ObjectRef(player);
                blow.heavy = *last;
                if (blow.heavy) {
                    shake_.kick(kHeavyShake, time.time());
                }
            }
        }
        holdFor(draw.poseHolds, &struck, blow.heavy ? kHeavyStruckHold : kStruckHold);
        // Only the player's hold starts late, by kSwingReach; other strikers freeze at once.
        holdFor(draw.poseHolds, blow.striker.get(), blow.heavy ? kHeavyStrikerHold : kStrikerHold,
                blow.striker.get() == player ? kSwingReach : 0.0f);
    }

    // Bursts new this frame: one by a player whose guard just took a blow is the guard's spark.
    std::erase_if(bursts_, [](const platform::ObjectRef& r) { return r.get() == nullptr; });
    std::erase_if(*guarded_, [](const platform::ObjectRef& r) { return r.get() == nullptr; });
    for (GameObject* o : objects) {
        const platform::Look* look = o->look();
        if (!look || look->shape != platform::Look::Shape::Burst || !o->activeInHierarchy()) {
            continue;
        }
        // Each burst is judged once, when first seen active. One already known before the guard
        // took the blow is therefore not marked as its spark.
        if (std::any_of(bursts_.begin(), bursts_.end(), [o](const auto& r) { return r.get() == o; })) {
            continue;
        }
        bursts_.emplace_back(o);
        if (guardTook && player && distance(*o, *player) <= kGuardSparkReach) {
            guarded_->emplace_back(o);
        }
    }

    // Read after the loop over the blows, so that this frame's kicks are included.
    draw.shake = shake_.at(time.time());
    // The lookup shares the list instead of copying it, so it also sees later additions and
    // clearing, and the list lives as long as the lookup does.
    draw.burstTell = [guarded = guarded_](const GameObject& burst) -> std::optional<BurstTell> {
        for (const platform::ObjectRef& r : *guarded) {
            if (r.get() == &burst) {
                return guardSpark();
            }
        }
        return std::nullopt;
    };
    return blows;
}

} // namespace fistfall
