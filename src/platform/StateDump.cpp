/*
 * Turns the live state of the game into JSON. dumpWorld writes the world-wide values first and
 * then files one dumpObject result for each chosen object under its path. dumpObject adds a
 * section for a component only when the object has one, so a missing key means the component is
 * absent, not that it holds default values.
 */
#include "platform/StateDump.h"

#include "platform/SceneLoader.h"
#include "platform/World.h"

namespace platform {

namespace {
const char* widgetKindName(Widget::Kind kind) {
    switch (kind) {
    case Widget::Kind::Canvas:
        return "canvas";
    case Widget::Kind::Image:
        return "image";
    case Widget::Kind::Text:
        return "text";
    case Widget::Kind::Button:
        return "button";
    case Widget::Kind::Toggle:
        return "toggle";
    case Widget::Kind::Slider:
        return "slider";
    }
    return "image";
}
} // namespace

Json dumpObject(const GameObject& object) {
    Json out = Json::object();
    out["active"] = object.activeSelf();
    out["activeInScene"] = object.activeInHierarchy();
    out["tag"] = object.tag();
    out["position"] = writeVec3(object.transform().position());
    out["rotation"] = writeVec3(object.transform().eulerAngles());
    if (!object.behaviours().empty()) {
        Json behaviours = Json::object();
        for (const auto& b : object.behaviours()) {
            Json fields = Json::object();
            for (const FieldInfo& f : b->type().fields) {
                fields[f.name] = f.dump(*b);
            }
            // Written only when off, so a behaviour without this key is enabled. It comes after
            // the fields and would replace a field of the same name.
            if (!b->enabled()) {
                fields["enabled"] = false;
            }
            behaviours[b->type().name] = std::move(fields);
        }
        out["behaviours"] = std::move(behaviours);
    }
    if (const Animator* animator = object.animator()) {
        Json parameters = Json::object();
        for (const auto& p : animator->parameters()) {
            switch (p.kind) {
            case Animator::Kind::Bool:
                // A Bool is kept in the same float as a Float parameter, so anything but 0 counts
                // as true.
                parameters[p.name] = p.value != 0.0f;
                break;
            case Animator::Kind::Float:
                parameters[p.name] = jsonFloat(p.value);
                break;
            case Animator::Kind::Trigger:
                // The count is written even at 0; the frame is added only after a first firing,
                // because before it there is no frame to report. A trigger fired twice, last in
                // frame 40, gives fired 2 and frame 40.
                parameters[p.name] = Json{{"fired", p.fired}};
                if (p.fired > 0) {
                    parameters[p.name]["frame"] = p.lastFiredFrame; // of its last firing
                }
                break;
            }
        }
        out["animator"] = std::move(parameters);
        out["animatorSpeed"] = jsonFloat(animator->speed);
    }
    if (const Collider* collider = object.collider()) {
        out["collider"] = Json{{"enabled", collider->enabled()}, {"trigger", collider->isTrigger()}};
    }
    if (const RigidBody* body = object.rigidBody()) {
        out["velocity"] = writeVec3(body->velocity());
    }
    if (const Widget* w = object.widget()) {
        Json ui{{"type", widgetKindName(w->kind)}};
        // A Text widget shows its text even when empty; the other kinds get the key only when they
        // have some, so an unlabelled button carries no empty string.
        if (!w->text.empty() || w->kind == Widget::Kind::Text) {
            ui["text"] = w->text;
        }
        if (w->kind == Widget::Kind::Button || w->kind == Widget::Kind::Toggle ||
            w->kind == Widget::Kind::Slider) {
            ui["interactable"] = w->interactable;
        }
        if (w->kind == Widget::Kind::Toggle) {
            ui["isOn"] = w->isOn();
        }
        if (w->kind == Widget::Kind::Slider) {
            ui["value"] = jsonFloat(w->value());
        }
        if (w->kind == Widget::Kind::Canvas) {
            ui["enabled"] = w->canvasEnabled;
        }
        out["ui"] = std::move(ui);
    }
    if (const AudioSource* audio = object.audioSource()) {
        out["audio"] = Json{{"clip", audio->clip.name}, {"played", audio->playCount()}};
    }
    return out;
}

Json dumpWorld(World& world, const std::vector<std::string>& paths) {
    Json out = Json::object();
    out["frame"] = world.time().frameCount();
    out["time"] = world.time().time();
    out["timeScale"] = jsonFloat(world.time().timeScale());
    out["scene"] = world.sceneIndex();
    out["statics"] = StaticRegistry::instance().dump();
    Json axes = Json::object();
    for (const auto& [name, axis] : world.input().axes()) {
        axes[name] = jsonFloat(axis->value());
    }
    out["axes"] = std::move(axes);
    out["audioPaused"] = world.audio().paused();
    Json objects = Json::object();
    if (paths.empty()) {
        for (GameObject* object : world.allObjects()) {
            std::string key = object->path();
            // Siblings may share a name; later ones get a number so none is hidden.
            for (int n = 2; objects.contains(key); ++n) {
                // Three objects that share the path P come out as P, P#2 and P#3, in scene order;
                // contains() sees the keys already taken.
                key = object->path() + "#" + std::to_string(n);
            }
            objects[key] = dumpObject(*object);
        }
    } else {
        for (const std::string& path : paths) {
            GameObject* object = world.findPath(path);
            if (!object) {
                // One unknown path gives up the whole dump, so a caller never gets a result that
                // silently lacks an object it asked for.
                throw SceneError("no object at path " + quotedName(path) + " to dump");
            }
            // The key is the path as the caller wrote it, so naming a path twice leaves one entry.
            objects[path] = dumpObject(*object);
        }
    }
    out["objects"] = std::move(objects);
    return out;
}

} // namespace platform
