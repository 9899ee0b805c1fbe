/*
 * Finds sounds to play by comparing the world with what it looked like at the previous call, so
 * game code need not ask for them. listen is called with the world, works out which conditions
 * hold, then passes rules through hearStatics for registered statics and hearObject for each
 * active object. Both compare with the remembered values first and store the new ones afterwards.
 * The first call after reset stays silent and just records, as does the first sight of an object.
 * A changed scene or a frame count that goes back triggers the reset.
 */
#include "platform/desktop/SoundCues.h"

#include <algorithm>
#include <cmath>

#include "platform/World.h"

namespace platform::desktop {

namespace {

// "Type.field" split at its dot.
std::pair<std::string, std::string> typeAndField(const std::string& name) {
    // "Door.open" gives "Door" and "open"; a name with no dot gives an empty type and the whole
    // name as the field.
    const std::size_t dot = name.find('.');
    return dot == std::string::npos ? std::pair{std::string(), name}
                                    : std::pair{name.substr(0, dot), name.substr(dot + 1)};
}

// An object counts as on screen when it has a widget and as in the world when it has none.
bool inPlace(const GameObject& object, Where where) {
    switch (where) {
    case Where::Anywhere:
        return true;
    case Where::InWorld:
        return object.widget() == nullptr;
    case Where::OnScreen:
        return object.widget() != nullptr;
    }
    return true;
}

bool isAnimatorRule(Hear hear) {
    return hear == Hear::TriggerFired || hear == Hear::TurnsOn || hear == Hear::TurnsOff;
}

// The value of a number field of the first behaviour of `type` ("*": any) that has it.
std::optional<float> fieldNumber(const GameObject& object, const std::string& type,
                                 const std::string& field) {
    // A behaviour that lacks the field or holds something other than a number is passed over and
    // the search goes on.
    for (const auto& b : object.behaviours()) {
        if (type != "*" && b->type().name != type) {
            continue;
        }
        if (const FieldInfo* info = b->type().field(field)) {
            const Json value = info->dump(*b);
            if (value.is_number()) {
                return value.get<float>();
            }
        }
    }
    return std::nullopt;
}

// The text of the widget a behaviour's reference field names.
const std::string* referencedText(World& world, const GameObject& object, const std::string& type,
                                  const std::string& field) {
    // The first behaviour of the type that has the field decides, even when its path leads
    // nowhere. The result points at the widget's own text, so the caller copies what it wants to
    // keep.
    for (const auto& b : object.behaviours()) {
        if (b->type().name != type) {
            continue;
        }
        if (const FieldInfo* info = b->type().field(field)) {
            const Json path = info->dump(*b);
            const GameObject* target = path.is_string() ? world.findPath(path.get<std::string>()) : nullptr;
            return target && target->widget() ? &target->widget()->text : nullptr;
        }
    }
    return nullptr;
}

// Letters added at the end of `before` to make `now` that are not spaces.
bool typedALetter(const std::string& before, const std::string& now) {
    // Text that was replaced or shortened is not typing: "Hel" to "Hello" counts, "Hello" to
    // "World" does not.
    if (now.size() <= before.size() || now.compare(0, before.size(), before) != 0) {
        return false;
    }
    for (std::size_t i = before.size(); i < now.size(); ++i) {
        const auto c = static_cast<unsigned char>(now[i]);
        // Bytes of the form 10xxxxxx continue a UTF-8 character whose first byte has already
        // counted, so completing a character cut in two makes no second sound.
        if (c != ' ' && c != '\n' && c != '\t' && (c & 0xC0) != 0x80) {
            return true;
        }
    }
    return false;
}

// The first active object with a camera is the listener; without one, distances are measured from
// the origin.
Vec3 listenerPosition(const std::vector<GameObject*>& objects) {
    for (const GameObject* o : objects) {
        if (o->camera() && o->activeInHierarchy()) {
            return o->transform().position();
        }
    }
    return Vec3(0.0f);
}

} // namespace

// Full volume up to 6 units, then falling by 1/30 per unit: 21 units gives 1 - 15 / 30 = 0.5. From
// 28.5 units on it stays at 0.25, so far sounds never fade out entirely.
float loudnessAt(float distance) {
    return std::clamp(1.0f - (distance - 6.0f) / 30.0f, 0.25f, 1.0f);
}

// Clearing `started_` makes the next listen a silent one that records new starting values.
void SoundCues::reset() {
    objects_.clear();
    statics_.clear();
    started_ = false;
}

// An empty name sets no condition, and a name not found in the map reads as off.
bool SoundCues::allowed(const SoundRule& rule) const {
    const auto on = [this](const std::string& name) {
        auto it = conditions_.find(name);
        return it != conditions_.end() && it->second;
    };
    return (rule.onlyWhile.empty() || on(rule.onlyWhile)) && (rule.unlessOn.empty() || !on(rule.unlessOn));
}

std::vector<AudioPlay> SoundCues::listen(World& world, const SoundTable& sounds, const CueTable& cues,
                                         int triggerFrames) {
    const std::string scene = world.sceneFile() + "#" + std::to_string(world.sceneIndex());
    const std::uint64_t frame = world.time().frameCount();
    // A frame count lower than the last means the world started over, and old values would then
    // sound as false changes.
    if (scene != scene_ || frame < lastFrame_) {
        reset();
    }
    scene_ = scene;
    lastFrame_ = frame;
    const bool firstCall = !started_;
    started_ = true;

    const std::vector<GameObject*> objects = world.allObjects();
    // Rebuilt on each call. A condition is on if at least one active object's animator has that
    // bool set, whichever object the sound belongs to. This must be finished before the rules are
    // heard, since allowed reads it.
    conditions_.clear();
    for (const SoundRule& rule : sounds) {
        for (const std::string* name : {&rule.onlyWhile, &rule.unlessOn}) {
            if (!name->empty()) {
                conditions_[*name] = false;
            }
        }
    }
    for (const GameObject* o : objects) {
        if (const Animator* animator = o->animator(); animator && o->activeInHierarchy()) {
            for (auto& [name, on] : conditions_) {
                on = on || animator->getBool(name);
            }
        }
    }

    std::vector<AudioPlay> out;
    hearStatics(sounds, frame, out);
    const Vec3 listener = listenerPosition(objects);
    const CueClock clock{frame, world.time().time(), triggerFrames};
    for (GameObject* o : objects) {
        if (!o->activeInHierarchy() || o->isDestroyed()) {
            continue;
        }
        auto it = objects_.find(o);
        // An address alone is not enough, as a new object can be placed where an old one was; the
        // stored reference must also still give this object.
        const bool firstSight = it == objects_.end() || it->second.object.get() != o;
        if (firstSight) {
            it = objects_.insert_or_assign(o, Seen{ObjectRef(o), {}, {}, -1.0, 0}).first;
        }
        // Marks the entry as met in this frame; entries left with an older number are erased after
        // the loop.
        it->second.visited = frame;
        // Widgets have no place in the world, so distance does not quieten them.
        const float loudness =
            o->widget() ? 1.0f : loudnessAt(glm::distance(o->transform().position(), listener));
        hearObject(*o, it->second, firstSight || firstCall, sounds, cues, clock, loudness, out);
    }
    // Objects gone or switched off are met afresh when they come back.
    std::erase_if(objects_, [frame](const auto& entry) { return entry.second.visited != frame; });
    if (firstCall) {
        out.clear();
    }
    return out;
}

void SoundCues::hearStatics(const SoundTable& sounds, std::uint64_t frame, std::vector<AudioPlay>& out) {
    std::map<std::string, float> now;
    for (const SoundRule& rule : sounds) {
        // Several rules may name one static; its value is read once and shared by them.
        if (rule.hear != Hear::StaticDrops || now.count(rule.name) ||
            !StaticRegistry::instance().contains(rule.name)) {
            continue;
        }
        const Json value = StaticRegistry::instance().value(rule.name);
        if (value.is_number()) {
            now[rule.name] = value.get<float>();
        }
    }
    for (const SoundRule& rule : sounds) {
        auto is = now.find(rule.name);
        auto was = statics_.find(rule.name);
        if (rule.hear != Hear::StaticDrops || is == now.end() || was == statics_.end() ||
            is->second >= was->second.value || !allowed(rule)) {
            continue;
        }
        // A drop in the frame right after a rise is silent if it ends no lower than where the rise
        // began. Say 3 rises to 5 in frame 100: falling to 4 or 3 in frame 101 is silent, falling
        // to 2 sounds, and so does a fall to 4 in frame 102.
        const bool settling = was->second.riseFrame + 1 == frame && is->second >= was->second.riseFrom;
        if (!settling) {
            out.push_back(AudioPlay{rule.clip, rule.volume, false});
        }
    }
    // Stored after the rules have run, so two rules on the same static both see the old value.
    for (const auto& [name, value] : now) {
        // A newly met static has itself as the rise start, so a real drop from it is below that
        // and is not taken for settling.
        auto [it, firstSight] = statics_.try_emplace(name, StaticSeen{value, value, 0});
        StaticSeen& seen = it->second;
        if (!firstSight && value > seen.value) {
            seen.riseFrom = seen.value;
            seen.riseFrame = frame;
        }
        seen.value = value;
    }
}

// Runs the rules in table order against one object. New values are gathered in `values` and
// `texts` and written to `was` at the end, so rules sharing a name compare with the same old
// value; steps are the exception and are stored at once.
void SoundCues::hearObject(GameObject& object, Seen& was, bool firstSight, const SoundTable& sounds,
                           const CueTable& cues, const CueClock& clock, float loudness,
                           std::vector<AudioPlay>& out) {
    const Animator* animator = object.animator();
    if (!animator && object.behaviours().empty()) {
        return; // scenery: nothing here can sound
    }
    std::map<std::string, float> values;
    std::map<std::string, std::string> texts;
    bool stepsHeard = false;
    for (const SoundRule& rule : sounds) {
        if (!inPlace(object, rule.where)) {
            continue;
        }
        // Silences a sound without skipping the bookkeeping: a change that happens while a rule is
        // not allowed is still recorded, so it is not heard late.
        const auto play = [&](float volume) {
            if (!firstSight && allowed(rule)) {
                out.push_back(AudioPlay{rule.clip, rule.volume * volume, false});
            }
        };
        if (isAnimatorRule(rule.hear)) {
            if (!animator) {
                continue;
            }
            // A parameter is made when first set, so one not there yet reads as never fired, off.
            const Animator::Parameter* param = animator->find(rule.name);
            float is = 0.0f;
            if (param) {
                is = rule.hear == Hear::TriggerFired ? static_cast<float>(param->fired)
                                                     : (param->value > 0.5f ? 1.0f : 0.0f);
            }
            // The "a:" and "f:" prefixes keep animator parameters and behaviour fields of the same
            // name apart.
            values["a:" + rule.name] = is;
            auto before = was.values.find("a:" + rule.name);
            if (before == was.values.end()) {
                continue;
            }
            // A trigger is compared by its fired count, so several firings between two calls make
            // one sound.
            const bool heard = rule.hear == Hear::TriggerFired ? is > before->second
                               : rule.hear == Hear::TurnsOn    ? is > before->second
                                                               : is < before->second;
            if (heard) {
                play(loudness);
            }
        } else if (rule.hear == Hear::Steps) {
            // The first steps rule that fits the object's place is the one heard; later ones are
            // skipped for this object.
            if (!animator || stepsHeard) {
                continue;
            }
            stepsHeard = true;
            const CuePose pose = evaluateCues(*animator, cues, clock);
            if (!pose.has(Cue::Bob) || pose.has(Cue::Raise) || pose.has(Cue::LieDown)) {
                // -1 means no count to compare with, so the first call after walking resumes
                // records the step without a sound.
                was.steps = -1.0;
                continue;
            }
            // A step sounds when the whole part changes: 3.9 to 4.1 does, 4.1 to 4.8 does not.
            const double steps = std::floor(stepCount(*animator, clock));
            if (was.steps >= 0.0 && steps != was.steps) {
                play(loudness);
            }
            was.steps = steps;
        } else if (rule.hear == Hear::FieldDrops) {
            const auto [type, field] = typeAndField(rule.name);
            const std::optional<float> is = fieldNumber(object, type, field);
            if (!is) {
                continue;
            }
            values["f:" + rule.name] = *is;
            auto before = was.values.find("f:" + rule.name);
            // The size of the drop does not matter: 80 to 79 sounds as loud as 80 to 10.
            if (before != was.values.end() && *is < before->second) {
                play(loudness);
            }
        } else if (rule.hear == Hear::TextTyped) {
            const auto [type, field] = typeAndField(rule.name);
            const std::string* text = referencedText(object.world(), object, type, field);
            if (!text) {
                continue;
            }
            texts[rule.name] = *text;
            auto before = was.texts.find(rule.name);
            if (before != was.texts.end() && typedALetter(before->second, *text)) {
                play(1.0f); // typing is on the screen, not somewhere in the world
            }
        }
    }
    // Merged key by key, so a value that could not be read this time keeps its last known one.
    for (auto& [key, value] : values) {
        was.values[key] = value;
    }
    for (auto& [key, text] : texts) {
        was.texts[key] = std::move(text);
    }
}

} // namespace platform::desktop
