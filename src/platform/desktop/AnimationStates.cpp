/*
 * Reads the animation state tables from JSON and plays them on a skinned model.
 * parseAnimationStates checks a whole document and throws on the first fault, so playback can rely
 * on its ranges. On each update AnimationPlayback picks the first table state that is on, or
 * locomotion if none is, and keeps up to three layers that cross-fade from older choices to the
 * newest. clips and pose only read what update left behind, so update must come first. Triggers
 * are noticed by comparing fire counts with those of the previous update.
 */
#include "platform/desktop/AnimationStates.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "platform/Behaviour.h"
#include "platform/Components.h"
#include "platform/GameObject.h"
#include "platform/Registry.h"

namespace platform::desktop {

namespace {

using Json = nlohmann::json;

// Being noreturn lets the readers below carry on after a failed check without a return value of
// their own.
[[noreturn]] void fault(const std::string& where, const std::string& what) {
    throw std::invalid_argument("animation states: " + where + ": " + what);
}

// An absent optional key gives an empty text, which the rest of the code takes as not set. A key
// of the wrong type is a fault even when it is optional.
std::string text(const Json& j, const char* key, const std::string& where, bool required = false) {
    if (!j.contains(key)) {
        if (required) {
            fault(where, std::string("'") + key + "' is missing");
        }
        return {};
    }
    if (!j[key].is_string()) {
        fault(where, std::string("'") + key + "' must be a text");
    }
    return j[key].get<std::string>();
}

float number(const Json& j, const char* key, float fallback, const std::string& where) {
    if (!j.contains(key)) {
        return fallback;
    }
    if (!j[key].is_number() || !std::isfinite(j[key].get<double>())) {
        fault(where, std::string("'") + key + "' must be a number");
    }
    return j[key].get<float>();
}

bool flag(const Json& j, const char* key, const std::string& where) {
    if (!j.contains(key)) {
        return false;
    }
    if (!j[key].is_boolean()) {
        fault(where, std::string("'") + key + "' must be true or false");
    }
    return j[key].get<bool>();
}

// A misspelt key is refused here; otherwise it would be ignored and the setting would silently
// keep its default.
void onlyKeys(const Json& j, std::initializer_list<const char*> keys, const std::string& where) {
    for (const auto& item : j.items()) {
        const std::string& key = item.key();
        if (std::none_of(keys.begin(), keys.end(), [&](const char* k) { return key == k; })) {
            fault(where, "unknown key '" + key + "'");
        }
    }
}

StateRule readRule(const Json& j, const std::string& where) {
    if (!j.is_object()) {
        fault(where, "a state is an object");
    }
    onlyKeys(j,
             {"when", "whenField", "trigger", "whenFaster", "whenAbove", "clip", "hold", "then", "standing",
              "until", "startsSlowerThan"},
             where);
    StateRule rule;
    // Each condition found overwrites the one before, so the count is what catches a state that
    // names two of them.
    int conditions = 0;
    if (j.contains("when")) {
        rule.when = StateRule::When::BoolOn;
        rule.parameter = text(j, "when", where);
        ++conditions;
    }
    if (j.contains("whenField")) {
        rule.when = StateRule::When::FieldOn;
        rule.parameter = text(j, "whenField", where);
        // Splits at the first dot: 'Door.open' passes, while 'Door', '.open' and 'Door.' are
        // refused. fieldOn splits the name the same way.
        const std::size_t dot = rule.parameter.find('.');
        if (dot == 0 || dot == std::string::npos || dot + 1 == rule.parameter.size()) {
            fault(where, "'whenField' names a field as 'Behaviour.field'");
        }
        ++conditions;
    }
    if (j.contains("trigger")) {
        rule.when = StateRule::When::TriggerFired;
        rule.parameter = text(j, "trigger", where);
        ++conditions;
    }
    if (j.contains("whenFaster")) {
        rule.when = StateRule::When::FasterThan;
        rule.threshold = number(j, "whenFaster", 0.0f, where);
        ++conditions;
    }
    if (j.contains("whenAbove")) {
        rule.when = StateRule::When::HigherThan;
        rule.threshold = number(j, "whenAbove", 0.0f, where);
        ++conditions;
    }
    if (conditions != 1) {
        fault(where,
              "a state needs exactly one of 'when', 'whenField', 'trigger', 'whenFaster' and 'whenAbove'");
    }
    rule.clip = text(j, "clip", where, true);
    rule.hold = flag(j, "hold", where);
    rule.then = text(j, "then", where);
    rule.standing = flag(j, "standing", where);
    rule.until = text(j, "until", where);
    // Can only be checked once the condition is known: a cut is measured from the moment a state
    // comes on, and only these two kinds are tracked that way.
    if (!rule.until.empty() && rule.when != StateRule::When::BoolOn &&
        rule.when != StateRule::When::FieldOn) {
        fault(where, "'until' ends a 'when' or 'whenField' state");
    }
    rule.startsSlowerThan = number(j, "startsSlowerThan", 0.0f, where);
    // Zero stands for no limit inside the rule, so the key's presence is tested to refuse a zero
    // that was written out.
    if (j.contains("startsSlowerThan") &&
        (rule.when != StateRule::When::TriggerFired || rule.startsSlowerThan <= 0.0f)) {
        fault(where, "'startsSlowerThan' is a pace above zero, for a 'trigger' state");
    }
    return rule;
}

// The largest magnitude counts, so moving backwards at -3 gives 3. A running flag lifts the result
// to at least runAt: 0.5 becomes 2 when runAt is 2.
float speedOf(const Animator& animator, const Locomotion& locomotion) {
    float speed = 0.0f;
    for (const std::string& name : locomotion.speedParameters) {
        if (const Animator::Parameter* p = animator.find(name); p && std::isfinite(p->value)) {
            speed = std::max(speed, std::fabs(p->value));
        }
    }
    if (!locomotion.runningParameter.empty() && animator.getBool(locomotion.runningParameter)) {
        speed = std::max(speed, locomotion.runAt);
    }
    return speed;
}

int firedCount(const Animator& animator, const std::string& trigger) {
    const Animator::Parameter* p = animator.find(trigger);
    return p ? p->fired : 0;
}

// A missing clip counts as length 0, so a trigger state whose clip the model lacks never comes on.
float clipLength(const SkinnedModel& model, const std::string& clip) {
    const int index = model.clipIndex(clip);
    return index < 0 ? 0.0f : model.clips[static_cast<std::size_t>(index)].duration;
}

} // namespace

AnimationStateTables parseAnimationStates(const Json& document) {
    if (!document.is_object()) {
        fault("the file", "expected an object of models");
    }
    AnimationStateTables tables;
    for (const auto& [model, j] : document.items()) {
        const std::string where = "'" + model + "'";
        if (!j.is_object()) {
            fault(where, "expected an object");
        }
        onlyKeys(j, {"locomotion", "states", "props", "fadeSeconds", "speedSeconds"}, where);
        AnimationStateTable table;
        if (!j.contains("locomotion") || !j["locomotion"].is_object()) {
            fault(where, "'locomotion' is missing");
        }
        const Json& l = j["locomotion"];
        const std::string lw = where + " locomotion";
        onlyKeys(l, {"idle", "walk", "run", "speedParameters", "runningParameter", "walkAt", "runAt"}, lw);
        table.locomotion.idle = text(l, "idle", lw, true);
        table.locomotion.walk = text(l, "walk", lw);
        table.locomotion.run = text(l, "run", lw);
        table.locomotion.runningParameter = text(l, "runningParameter", lw);
        table.locomotion.walkAt = number(l, "walkAt", 1.0f, lw);
        table.locomotion.runAt = number(l, "runAt", 2.0f, lw);
        // Playback divides by walkAt and by runAt - walkAt; this check keeps both above zero.
        if (table.locomotion.walkAt <= 0.0f || table.locomotion.runAt <= table.locomotion.walkAt) {
            fault(lw, "needs 0 < walkAt < runAt");
        }
        if (l.contains("speedParameters")) {
            if (!l["speedParameters"].is_array()) {
                fault(lw, "'speedParameters' must be a list of names");
            }
            for (const Json& name : l["speedParameters"]) {
                if (!name.is_string()) {
                    fault(lw, "'speedParameters' must be a list of names");
                }
                table.locomotion.speedParameters.push_back(name.get<std::string>());
            }
        }
        if (j.contains("states")) {
            if (!j["states"].is_array()) {
                fault(where, "'states' must be a list");
            }
            for (std::size_t i = 0; i < j["states"].size(); ++i) {
                // States are numbered from one in messages, though the list counts from zero.
                table.states.push_back(readRule(j["states"][i], where + " state " + std::to_string(i + 1)));
            }
        }
        if (j.contains("props")) {
            if (!j["props"].is_object()) {
                fault(where, "'props' must map prop names to bool parameters");
            }
            for (const auto& [prop, parameter] : j["props"].items()) {
                if (!parameter.is_string()) {
                    fault(where, "prop '" + prop + "' must name a bool parameter");
                }
                table.props[prop] = parameter.get<std::string>();
            }
        }
        // The table's own defaults are passed as fallbacks, so an absent key leaves them
        // unchanged.
        table.fadeSeconds = number(j, "fadeSeconds", table.fadeSeconds, where);
        table.speedSeconds = number(j, "speedSeconds", table.speedSeconds, where);
        tables[model] = std::move(table);
    }
    return tables;
}

// Gives each missing name once, in table order with locomotion first. Names left empty are
// optional clips and are not reported.
std::vector<std::string> missingClips(const AnimationStateTable& table, const SkinnedModel& model) {
    std::vector<std::string> names{table.locomotion.idle, table.locomotion.walk, table.locomotion.run};
    for (const StateRule& rule : table.states) {
        names.push_back(rule.clip);
        names.push_back(rule.then);
    }
    std::vector<std::string> missing;
    for (const std::string& name : names) {
        if (!name.empty() && model.clipIndex(name) < 0 &&
            std::find(missing.begin(), missing.end(), name) == missing.end()) {
            missing.push_back(name);
        }
    }
    return missing;
}

bool fieldOn(const GameObject& figure, const std::string& name) {
    const std::size_t dot = name.find('.');
    if (dot == std::string::npos) {
        return false;
    }
    const std::string type = name.substr(0, dot);
    // The first behaviour of the named type decides: if it lacks the field the answer is false,
    // and later behaviours of that type are not asked.
    for (const auto& b : figure.behaviours()) {
        if (b->type().name != type) {
            continue;
        }
        const FieldInfo* f = b->type().field(name.substr(dot + 1));
        if (!f) {
            return false;
        }
        const Json value = f->dump(*b);
        return value.is_boolean() && value.get<bool>();
    }
    return false;
}

bool propShown(const AnimationStateTable& table, const Animator& animator, const std::string& prop) {
    const auto it = table.props.find(prop);
    // A prop the table does not list is shown; a listed one follows its bool.
    return it == table.props.end() || animator.getBool(it->second);
}

// Table and model are kept by address, so they must stay alive and in place until the next update
// or the last read of clips or pose. The figure is used only during the call.
void AnimationPlayback::update(const Animator& animator, const AnimationStateTable& table,
                               const SkinnedModel& model, float seconds, float height,
                               const GameObject* figure) {
    // Layers and trigger records index into the table's states and would point at the wrong ones
    // after a switch. Addresses are compared, so a table edited in place does not restart
    // playback; a restart also drops a pending hold.
    if (model_ != &model || table_ != &table) {
        *this = AnimationPlayback{};
        model_ = &model;
        table_ = &table;
    }
    const float pace = std::isfinite(animator.speed) ? std::max(animator.speed, 0.0f) : 1.0f;
    const float passed = std::isfinite(seconds) ? std::max(seconds, 0.0f) : 0.0f;
    // Only the total counts, the pose being taken at the end: waited, held, then on.
    const float waited = std::min(holdAfter_, passed);
    holdAfter_ = holdAfter_ - waited > 1e-6f ? holdAfter_ - waited : 0.0f; // no sliver left by rounding
    const float held = holdAfter_ > 0.0f ? 0.0f : std::min(holdLeft_, passed - waited);
    holdLeft_ = holdLeft_ - held > 1e-6f ? holdLeft_ - held : 0.0f;
    // A hold is measured in real seconds; only the time outside it is scaled by the animator's
    // speed.
    const float dt = (passed - held) * pace;
    triggers_.resize(table.states.size());

    const auto holds = [&](const StateRule& rule) {
        // Without a figure there is no behaviour to ask, so field states are off.
        return rule.when == StateRule::When::FieldOn ? figure && fieldOn(*figure, rule.parameter)
                                                     : animator.getBool(rule.parameter);
    };
    // Triggers: the newest fire wins over any still playing. A fire goes to the first of
    // its trigger's states that takes the pace its clip starts at.
    std::vector<const std::string*> taken;
    // A wind-up ends at its blow: a state with `until` is off once that trigger has fired
    // since the state came on.
    std::vector<bool> cut(table.states.size(), false);
    for (std::size_t i = 0; i < table.states.size(); ++i) {
        const StateRule& rule = table.states[i];
        TriggerSeen& seen = triggers_[i];
        // Runs for every state, shown or not, so a trigger hidden behind an earlier state still
        // runs out on time.
        seen.elapsed += dt;
        if (!rule.until.empty()) {
            const bool on = holds(rule);
            const int fired = firedCount(animator, rule.until);
            if (on && !seen.wasOn) {
                // The count is noted when the state comes on: noted at 3, the state is cut once
                // the count is 4 and stays cut until it has gone off and on again. A fire in the
                // same update as the start is already in the note and does not cut it.
                seen.untilFired = fired;
            }
            seen.wasOn = on;
            cut[i] = on && fired != seen.untilFired;
        }
        if (rule.when != StateRule::When::TriggerFired) {
            continue;
        }
        const int fired = firedCount(animator, rule.parameter);
        const bool paced = rule.startsSlowerThan <= 0.0f || pace < rule.startsSlowerThan;
        const bool claimed = std::any_of(taken.begin(), taken.end(),
                                         [&](const std::string* name) { return *name == rule.parameter; });
        // Fires from before the first update are only noted, not played. A claimed trigger is
        // closed to later states, so two states on one trigger act as alternatives by pace.
        if (fired > seen.fired && started_ && paced && !claimed) {
            seen.elapsed = 0.0f;
            // When several triggers fire in one update, the one latest in the table wins. An
            // interrupted trigger does not come back when the newer one ends.
            latestTrigger_ = static_cast<int>(i);
            taken.push_back(&rule.parameter);
        }
        // Noted even when the fire was not taken, so a fire refused for its pace does not start
        // later when the pace drops.
        seen.fired = fired;
    }

    const float rawSpeed = speedOf(animator, table.locomotion);
    int chosen = -1;
    // Table order is priority: the search stops at the first state that is on.
    for (std::size_t i = 0; i < table.states.size() && chosen < 0; ++i) {
        const StateRule& rule = table.states[i];
        bool on = false;
        switch (rule.when) {
        case StateRule::When::BoolOn:
        case StateRule::When::FieldOn:
            on = holds(rule) && !cut[i];
            break;
        case StateRule::When::TriggerFired:
            on = latestTrigger_ == static_cast<int>(i) && triggers_[i].elapsed < clipLength(model, rule.clip);
            break;
        case StateRule::When::FasterThan:
            // This compares the animator's playback speed, not the movement speed that picks walk
            // or run.
            on = pace >= rule.threshold;
            break;
        case StateRule::When::HigherThan:
            on = height >= rule.threshold;
            break;
        }
        // Uses the parameter's speed, not the eased one, so the state gives way as soon as
        // movement starts.
        if (on && rule.standing && rawSpeed > 0.0f) {
            on = false;
        }
        if (on) {
            chosen = static_cast<int>(i);
        }
    }

    // The shown speed eases toward the parameter, so idle, walk and run blend.
    const float ease = table.speedSeconds > 0.0f ? std::min(1.0f, dt / table.speedSeconds) : 1.0f;
    // The first update takes the speed as it is, so a figure first seen running does not blend up
    // from idle.
    shownSpeed_ = started_ ? shownSpeed_ + (rawSpeed - shownSpeed_) * ease : rawSpeed;

    for (Layer& layer : layers_) {
        // Fading layers keep playing too, so the old motion does not freeze while it blends out.
        layer.time += dt;
        if (layer.state >= 0) {
            const StateRule& rule = table.states[static_cast<std::size_t>(layer.state)];
            const float length = clipLength(model, rule.clip);
            if (!layer.then && !rule.then.empty() && layer.time >= length) {
                layer.then = true;
                // The time past the end carries over: a clip of 1.0 at time 1.1 starts the
                // following clip at 0.1, without a hitch.
                layer.time -= length;
            }
        }
    }
    // The length of one stride cycle at the shown speed: with a walk of 1.0 second and a run of
    // 0.6, halfway between the two gives 0.8. If only one clip exists, its length is used.
    const float stepLength = [&] {
        const float walk = clipLength(model, table.locomotion.walk);
        const float run = clipLength(model, table.locomotion.run);
        const float share = std::clamp((shownSpeed_ - table.locomotion.walkAt) /
                                           (table.locomotion.runAt - table.locomotion.walkAt),
                                       0.0f, 1.0f);
        if (walk > 0.0f && run > 0.0f) {
            return walk + (run - walk) * share;
        }
        return walk > 0.0f ? walk : run;
    }();
    if (stepLength > 0.0f) {
        // One phase from 0 to 1 drives both walk and run, so their steps stay matched while they
        // blend, whatever their lengths.
        locomotionPhase_ = std::fmod(locomotionPhase_ + dt / stepLength, 1.0f);
    }

    if (!started_ || layers_.empty()) {
        Layer first;
        first.state = chosen;
        if (chosen >= 0 && table.states[static_cast<std::size_t>(chosen)].hold) {
            // Seen first already dead: lying there, not falling again.
            first.time = clipLength(model, table.states[static_cast<std::size_t>(chosen)].clip);
        }
        layers_ = {first};
    } else if (layers_.back().state != chosen ||
               (chosen >= 0 &&
                table.states[static_cast<std::size_t>(chosen)].when == StateRule::When::TriggerFired &&
                triggers_[static_cast<std::size_t>(chosen)].elapsed < layers_.back().time)) {
        // A new state, or the same trigger fired again: it starts over and fades in.
        Layer next;
        next.state = chosen;
        next.weight = table.fadeSeconds > 0.0f ? 0.0f : 1.0f;
        if (chosen >= 0 &&
            table.states[static_cast<std::size_t>(chosen)].when == StateRule::When::TriggerFired) {
            // A trigger that was hidden by an earlier state joins its clip where it would be by
            // now. Starting from the same value also keeps the layer's time level with elapsed, so
            // only a new fire, which resets elapsed, looks like a restart.
            next.time = triggers_[static_cast<std::size_t>(chosen)].elapsed;
        }
        layers_.push_back(next);
        if (layers_.size() > 3) {
            // The oldest layer goes, which bounds the blending work when states change faster than
            // they fade.
            layers_.erase(layers_.begin());
        }
    }
    started_ = true;

    Layer& top = layers_.back();
    top.weight = table.fadeSeconds > 0.0f ? std::min(1.0f, top.weight + dt / table.fadeSeconds) : 1.0f;
    float older = 0.0f;
    for (std::size_t i = 0; i + 1 < layers_.size(); ++i) {
        older += layers_[i].weight;
    }
    const float room = 1.0f - top.weight;
    for (std::size_t i = 0; i + 1 < layers_.size(); ++i) {
        // The older layers share what the top leaves, in their old proportions: weights of 0.75
        // and 0.25 with the top at 0.6 become 0.3 and 0.1, so the sum is 1.
        layers_[i].weight = older > 0.0f ? layers_[i].weight / older * room : 0.0f;
    }
    // The range stops before the last layer because a top that has just started may still have
    // weight 0 and must survive.
    layers_.erase(
        std::remove_if(layers_.begin(), layers_.end() - 1, [](const Layer& l) { return l.weight < 1e-3f; }),
        layers_.end() - 1);
}

void AnimationPlayback::hold(float seconds, float after) {
    // A bad request is dropped whole and leaves a hold already set as it was.
    if (!std::isfinite(seconds) || !std::isfinite(after) || seconds <= 0.0f) {
        return;
    }
    after = std::max(after, 0.0f);
    float end = after + seconds;
    if (holdLeft_ > 0.0f) {
        // With one under way or due: one hold from the sooner start to the later end.
        end = std::max(end, holdAfter_ + holdLeft_);
        after = std::min(after, holdAfter_);
    }
    holdAfter_ = after;
    holdLeft_ = end - after;
}

// Weights here are shares within one layer; clips scales them by the layer's weight. The model and
// table must be set, which clips checks first.
std::vector<WeightedClip> AnimationPlayback::layerClips(const Layer& layer) const {
    const SkinnedModel& model = *model_;
    const AnimationStateTable& table = *table_;
    if (layer.state >= 0) {
        const StateRule& rule = table.states[static_cast<std::size_t>(layer.state)];
        if (layer.then) {
            // The following clip loops for as long as its state stays chosen.
            return {{model.clipIndex(rule.then), layer.time, true, 1.0f}};
        }
        // Held, triggered and followed clips play once; other states repeat.
        const bool loop = !rule.hold && rule.when != StateRule::When::TriggerFired && rule.then.empty();
        return {{model.clipIndex(rule.clip), layer.time, loop, 1.0f}};
    }
    const Locomotion& l = table.locomotion;
    const int idle = model.clipIndex(l.idle);
    const int walk = model.clipIndex(l.walk);
    const int run = model.clipIndex(l.run);
    const float s = shownSpeed_;
    float idleWeight = 1.0f;
    float walkWeight = 0.0f;
    float runWeight = 0.0f;
    // With walkAt 1 and runAt 2, a speed of 0.5 gives half idle and half walk, and 1.5 gives half
    // walk and half run. Idle has already reached 0 by walkAt, so at most two clips mix.
    if (walk >= 0 && s > 0.0f) {
        walkWeight = std::min(1.0f, s / l.walkAt);
        idleWeight = 1.0f - walkWeight;
        if (run >= 0 && s > l.walkAt) {
            runWeight = std::min(1.0f, (s - l.walkAt) / (l.runAt - l.walkAt));
            walkWeight = 1.0f - runWeight;
        }
    } else if (run >= 0 && s > 0.0f) {
        // Without a walk clip, idle blends straight into run, reaching it at runAt.
        runWeight = std::min(1.0f, s / l.runAt);
        idleWeight = 1.0f - runWeight;
    }
    std::vector<WeightedClip> out;
    auto add = [&](int clip, float time, float weight) {
        if (clip >= 0 && weight > 1e-4f) {
            out.push_back({clip, time, true, weight});
        }
    };
    add(idle, layer.time, idleWeight);
    if (walk >= 0) {
        // Turns the shared phase into seconds of this clip: phase 0.5 is the middle of the walk
        // and of the run alike.
        add(walk, locomotionPhase_ * model.clips[static_cast<std::size_t>(walk)].duration, walkWeight);
    }
    if (run >= 0) {
        add(run, locomotionPhase_ * model.clips[static_cast<std::size_t>(run)].duration, runWeight);
    }
    return out;
}

std::vector<WeightedClip> AnimationPlayback::clips() const {
    std::vector<WeightedClip> out;
    if (!model_ || !table_) {
        return out;
    }
    for (const Layer& layer : layers_) {
        for (WeightedClip c : layerClips(layer)) {
            // A state may name a clip the model lacks; its share is dropped and the scaling below
            // spreads it over the rest.
            if (c.clip < 0) {
                continue;
            }
            c.weight *= layer.weight;
            if (c.weight > 1e-4f) {
                out.push_back(c);
            }
        }
    }
    float total = 0.0f;
    for (const WeightedClip& c : out) {
        total += c.weight;
    }
    for (WeightedClip& c : out) {
        // The total cannot be zero here: every clip kept weighs more than 1e-4, and with none kept
        // the loop does not run.
        c.weight /= total;
    }
    return out;
}

SkeletonPose AnimationPlayback::pose(const SkinnedModel& model) const {
    // Clip numbers belong to the model of the last update, so any other model gets its rest pose.
    const std::vector<WeightedClip> parts = model_ == &model ? clips() : std::vector<WeightedClip>{};
    if (parts.empty()) {
        return restPose(model);
    }
    SkeletonPose sum;
    float total = 0.0f;
    for (const WeightedClip& c : parts) {
        accumulate(sum, sampleClip(model, model.clips[static_cast<std::size_t>(c.clip)], c.time, c.loop),
                   c.weight);
        total += c.weight;
    }
    // The samples were summed by weight, so the sum is brought back to a proper pose by the total.
    normalise(sum, total);
    return sum;
}

} // namespace platform::desktop
