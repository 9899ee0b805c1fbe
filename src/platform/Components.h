#pragma once
// Components a scene object may carry besides its behaviours.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <glm/vec4.hpp>
#include <nlohmann/json.hpp>

#include "platform/LookMaterial.h"
#include "platform/Math.h"
#include "platform/PhysicsWorld.h"
#include "platform/Ref.h"

namespace platform {

class GameObject;

struct AudioClip {
    std::string name; // file stem under assets/audio; empty = none
    bool operator==(const AudioClip&) const = default;
};

class Collider {
  public:
    ShapeDesc shape;
    PhysicsMaterial material; // read when the collider first joins the physics world

    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);
    bool isTrigger() const { return trigger_; }
    void setTrigger(bool trigger);
    GameObject& object() const { return *owner_; }

  private:
    friend class World;
    friend class GameObject;
    GameObject* owner_ = nullptr;
    bool enabled_ = true;
    bool trigger_ = false;
    bool ownsBody_ = false; // the rigid body of its object uses this collider's shape
    PhysicsHandle physics_ = kNoPhysicsHandle;
    ColliderKey key_ = 0;
};

class RigidBody {
  public:
    Vec3 velocity() const;
    void setVelocity(Vec3 velocity);
    void addVelocity(Vec3 delta) { setVelocity(velocity() + delta); }
    bool isKinematic() const { return desc_.kinematic; }
    void setKinematic(bool kinematic);
    bool useGravity() const { return desc_.useGravity; }
    void setUseGravity(bool useGravity);
    float drag() const { return desc_.drag; }
    void setDrag(float drag);
    float mass() const { return desc_.mass; }
    const BodyDesc& desc() const { return desc_; }
    GameObject& object() const { return *owner_; }

  private:
    friend class World;
    friend class GameObject;
    GameObject* owner_ = nullptr;
    BodyDesc desc_;
    Vec3 velocity_{0.0f}; // kept while the body is not in the physics world
    PhysicsHandle physics_ = kNoPhysicsHandle;
    ColliderKey key_ = 0;
};

// The capsule character mover.
class CharacterMover {
  public:
    float radius = 0.5f;
    float height = 2.0f;
    Vec3 center{0.0f};

    void move(Vec3 displacement);
    bool isGrounded() const { return grounded_; }
    GameObject& object() const { return *owner_; }

  private:
    friend class World;
    friend class GameObject;
    GameObject* owner_ = nullptr;
    bool grounded_ = false;
    PhysicsHandle physics_ = kNoPhysicsHandle;
    ColliderKey key_ = 0;
};

// Animator parameters: bool, float and trigger, by case-sensitive name.
class Animator {
  public:
    enum class Kind : std::uint8_t { Bool, Float, Trigger };
    struct Parameter {
        std::string name;
        Kind kind = Kind::Float;
        float value = 0.0f; // bool: 0 or 1; trigger: 1 while set
        int fired = 0;      // triggers: how many times set
        std::uint64_t lastFiredFrame = 0;
        std::uint64_t changedFrame = 0; // bools and floats: the frame their value last changed
    };

    float speed = 1.0f; // playback speed

    void setBool(const std::string& name, bool value);
    bool getBool(const std::string& name) const;
    void setFloat(const std::string& name, float value);
    float getFloat(const std::string& name) const;
    void setTrigger(const std::string& name);
    void resetTrigger(const std::string& name);
    int triggerCount(const std::string& name) const;
    const Parameter* find(const std::string& name) const;
    const std::vector<Parameter>& parameters() const { return parameters_; }
    GameObject& object() const { return *owner_; }

  private:
    friend class World;
    friend class GameObject;
    Parameter& at(const std::string& name, Kind kind);
    GameObject* owner_ = nullptr;
    std::vector<Parameter> parameters_;       // in order of first use: dumps stay stable
    std::vector<const std::string*> askedBy_; // beside each parameter: the text that last found it
};

class AudioSource {
  public:
    AudioClip clip;
    float volume = 1.0f;
    bool loop = false;

    void play();
    int playCount() const { return playCount_; }
    GameObject& object() const { return *owner_; }

  private:
    friend class World;
    friend class GameObject;
    GameObject* owner_ = nullptr;
    int playCount_ = 0;
};

// What the renderer draws for an object. Pure data for the front end.
struct Look {
    // A burst is a hit effect: a flash and sparks flying out from the object's
    // place from the moment it appears, `size` across, in `color`.
    enum class Shape : std::uint8_t { Box, Sphere, Capsule, Cylinder, Plane, Burst };
    Shape shape = Shape::Box;
    Vec3 size{1.0f};
    Vec3 center{0.0f};
    glm::vec4 color{0.8f, 0.8f, 0.8f, 1.0f};
    // A character model under assets/models (its stem) drawn instead of the shape;
    // `tint` colours the parts the model marks as taking it.
    std::string model;
    glm::vec4 tint{1.0f};
    LookMaterial material = LookMaterial::Plain;
};

// A viewpoint the renderer can look through (the object's pose is the eye).
struct Camera {
    float fieldOfView = 60.0f; // vertical, degrees, on a screen of the reference aspect (16:9) or wider
    float nearPlane = 0.1f;
    float farPlane = 500.0f;
    glm::vec4 background{0.45f, 0.62f, 0.8f, 1.0f};
    // On a screen narrower than 16:9 (a phone held upright) the view keeps this
    // share of the reference's width at `focusDistance` metres ahead: it widens
    // up to `maxFieldOfView`, then the eye is drawn farther back along its view.
    // 0 keeps the vertical angle as it is. Drawing only: the camera's pose in
    // the game does not change, so play is the same on every screen.
    float keepWidth = 0.0f;
    float maxFieldOfView = 90.0f;
    float focusDistance = 10.0f;
};

// A call from a UI widget to an operation of a behaviour, authored in scene data.
struct UiBinding {
    ObjectRef target;
    std::string behaviour;
    std::string operation;
    nlohmann::json argument; // null: no argument
};

// A widget of the overlay. Its object's world position (x, y) is the widget's
// centre in overlay pixels of the 1280 x 720 reference, origin bottom left, y up.
class Widget {
  public:
    enum class Kind : std::uint8_t { Canvas, Image, Text, Button, Toggle, Slider };
    Kind kind = Kind::Image;
    Vec2 size{100.0f, 100.0f};
    Vec2 anchor{0.5f, 0.5f}; // where the widget sticks when the window's aspect differs
    bool stretch = false;    // grows with its parent like a canvas does (full-screen backdrops)
    glm::vec4 color{1.0f};
    std::string text;
    float fontSize = 24.0f;
    glm::vec4 textColor{0.0f, 0.0f, 0.0f, 1.0f};
    // How text lines sit in the rectangle; they always wrap at its width.
    enum class TextAlign : std::uint8_t { Centre, TopLeft };
    TextAlign textAlign = TextAlign::Centre;
    bool raycastTarget = true;
    bool interactable = true; // buttons, toggles, sliders
    std::vector<UiBinding> onClick;
    std::vector<UiBinding> onDown;
    std::vector<UiBinding> onUp;
    std::vector<UiBinding> onValueChanged; // toggle and slider
    float minValue = 0.0f;
    float maxValue = 1.0f;
    bool canvasEnabled = true; // canvases

    bool isOn() const { return isOn_; }
    // Runs the change handlers when the value changes.
    void setIsOn(bool on);
    float value() const { return value_; }
    void setValue(float value);
    GameObject& object() const { return *owner_; }

  private:
    friend class World;
    friend class GameObject;
    friend class SceneLoader;
    GameObject* owner_ = nullptr;
    bool isOn_ = false;
    float value_ = 0.0f;
};

} // namespace platform
