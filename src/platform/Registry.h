#pragma once
// The type registry: behaviours are spawned by type name from scene data, and
// each type lists its authored fields and its public operations in one table.
// That table serves the scene loader, cloning and the state dump.
#include <functional>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "platform/Behaviour.h"
#include "platform/JsonValues.h"

namespace platform {

// A template object tree, kept outside the scene for the whole process.
class TemplateRef {
  public:
    TemplateRef() = default;
    TemplateRef(std::string name, GameObject* root) : name_(std::move(name)), root_(root) {}
    GameObject* get() const { return root_; }
    explicit operator bool() const { return root_ != nullptr; }
    const std::string& name() const { return name_; }

  private:
    std::string name_;
    GameObject* root_ = nullptr;
};

struct LoadContext {
    std::function<ObjectRef(const std::string& path)> resolveObject;
    std::function<TemplateRef(const std::string& name)> resolveTemplate;
};

// Original object -> its copy, for references inside a cloned tree.
struct RemapTable {
    std::unordered_map<const GameObject*, GameObject*> copies;
    ObjectRef remap(const ObjectRef& ref) const {
        if (GameObject* target = ref.get()) {
            auto it = copies.find(target);
            if (it != copies.end()) {
                return ObjectRef(it->second);
            }
        }
        return ref;
    }
};

// How one field type reads from scene data, prints in dumps and copies in clones.
template <class T, class Enable = void> struct FieldCodec;

template <> struct FieldCodec<bool> {
    static void load(bool& v, const Json& j, const LoadContext&) { v = readBool(j); }
    static Json dump(const bool& v) { return v; }
    static void copy(bool& d, const bool& s, const RemapTable&) { d = s; }
};

template <class T> struct FieldCodec<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
    static void load(T& v, const Json& j, const LoadContext&) { v = readWholeNumber<T>(j); }
    static Json dump(const T& v) { return v; }
    static void copy(T& d, const T& s, const RemapTable&) { d = s; }
};

template <class T> struct FieldCodec<T, std::enable_if_t<std::is_floating_point_v<T>>> {
    static void load(T& v, const Json& j, const LoadContext&) {
        if constexpr (std::is_same_v<T, float>) {
            v = readFloat(j);
        } else {
            v = static_cast<T>(readDouble(j));
        }
    }
    static Json dump(const T& v) { return jsonFloat(static_cast<float>(v)); }
    static void copy(T& d, const T& s, const RemapTable&) { d = s; }
};

// Enumerations are authored by their number.
template <class T> struct FieldCodec<T, std::enable_if_t<std::is_enum_v<T>>> {
    static void load(T& v, const Json& j, const LoadContext&) {
        if (!j.is_number_integer()) {
            throw FieldError("expected the number of an option, got " + describeJson(j));
        }
        v = static_cast<T>(readWholeNumber<int>(j));
    }
    static Json dump(const T& v) { return static_cast<int>(v); }
    static void copy(T& d, const T& s, const RemapTable&) { d = s; }
};

template <> struct FieldCodec<std::string> {
    static void load(std::string& v, const Json& j, const LoadContext&) { v = readText(j); }
    static Json dump(const std::string& v) { return v; }
    static void copy(std::string& d, const std::string& s, const RemapTable&) { d = s; }
};

template <> struct FieldCodec<Vec3> {
    static void load(Vec3& v, const Json& j, const LoadContext&) { v = readVec3(j); }
    static Json dump(const Vec3& v) { return writeVec3(v); }
    static void copy(Vec3& d, const Vec3& s, const RemapTable&) { d = s; }
};

template <> struct FieldCodec<glm::vec4> {
    static void load(glm::vec4& v, const Json& j, const LoadContext&) { v = readColor(j); }
    static Json dump(const glm::vec4& v) {
        return Json::array({jsonFloat(v.x), jsonFloat(v.y), jsonFloat(v.z), jsonFloat(v.w)});
    }
    static void copy(glm::vec4& d, const glm::vec4& s, const RemapTable&) { d = s; }
};

template <> struct FieldCodec<AudioClip> {
    static void load(AudioClip& v, const Json& j, const LoadContext&) {
        if (j.is_null()) {
            v = {};
            return;
        }
        if (!j.is_string()) {
            throw FieldError("expected the name of an audio clip, got " + describeJson(j));
        }
        v.name = j.get<std::string>();
    }
    static Json dump(const AudioClip& v) { return v.name.empty() ? Json() : Json(v.name); }
    static void copy(AudioClip& d, const AudioClip& s, const RemapTable&) { d = s; }
};

Json dumpObjectRef(const ObjectRef& ref);
ObjectRef loadObjectRef(const Json& j, const LoadContext& context);

template <> struct FieldCodec<ObjectRef> {
    static void load(ObjectRef& v, const Json& j, const LoadContext& c) { v = loadObjectRef(j, c); }
    static Json dump(const ObjectRef& v) { return dumpObjectRef(v); }
    static void copy(ObjectRef& d, const ObjectRef& s, const RemapTable& r) { d = r.remap(s); }
};

template <class T> struct FieldCodec<Ref<T>> {
    static void load(Ref<T>& v, const Json& j, const LoadContext& c) {
        ObjectRef object = loadObjectRef(j, c);
        if (object && !RefAccess<T>::from(*object.get())) {
            throw FieldError("object " + quotedName(j.get<std::string>()) +
                             " has no part of the referenced kind");
        }
        v = Ref<T>(object);
    }
    static Json dump(const Ref<T>& v) { return dumpObjectRef(v.object()); }
    static void copy(Ref<T>& d, const Ref<T>& s, const RemapTable& r) { d = Ref<T>(r.remap(s.object())); }
};

template <> struct FieldCodec<TemplateRef> {
    static void load(TemplateRef& v, const Json& j, const LoadContext& c) {
        if (j.is_null()) {
            v = {};
            return;
        }
        if (!j.is_string()) {
            throw FieldError("expected the name of a template, got " + describeJson(j));
        }
        v = c.resolveTemplate(j.get<std::string>());
    }
    static Json dump(const TemplateRef& v) { return v ? Json(v.name()) : Json(); }
    static void copy(TemplateRef& d, const TemplateRef& s, const RemapTable&) { d = s; }
};

template <class T> struct FieldCodec<std::vector<T>> {
    static void load(std::vector<T>& v, const Json& j, const LoadContext& c) {
        if (!j.is_array()) {
            throw FieldError("expected a list, got " + describeJson(j));
        }
        v.clear();
        v.resize(j.size());
        for (std::size_t i = 0; i < j.size(); ++i) {
            try {
                FieldCodec<T>::load(v[i], j[i], c);
            } catch (const FieldError& e) {
                throw FieldError("item " + std::to_string(i) + ": " + e.what());
            }
        }
    }
    static Json dump(const std::vector<T>& v) {
        Json out = Json::array();
        for (const auto& item : v) {
            out.push_back(FieldCodec<T>::dump(item));
        }
        return out;
    }
    static void copy(std::vector<T>& d, const std::vector<T>& s, const RemapTable& r) {
        d.resize(s.size());
        for (std::size_t i = 0; i < s.size(); ++i) {
            FieldCodec<T>::copy(d[i], s[i], r);
        }
    }
};

// Run-time state only: a running sequence shows in dumps by its number (null when none).
template <> struct FieldCodec<SequenceHandle> {
    static void load(SequenceHandle&, const Json&, const LoadContext&) {
        throw FieldError("a running sequence cannot be authored");
    }
    static Json dump(const SequenceHandle& v) { return v.id ? Json(v.id) : Json(); }
    static void copy(SequenceHandle& d, const SequenceHandle&, const RemapTable&) { d = {}; }
};

struct FieldInfo {
    std::string name;
    bool authored = true;  // false: run-time state, shown in dumps and cloned but never authored
    bool required = false; // an authored reference the behaviour cannot work without
    std::function<void(Behaviour&, const Json&, const LoadContext&)> load;
    std::function<Json(const Behaviour&)> dump;
    std::function<void(Behaviour&, const Behaviour&, const RemapTable&)> copy;
    // The value in place, for a behaviour that reads another's field every frame: its
    // dump would make a document of it each time.
    const std::type_info* valueType = nullptr;
    std::function<const void*(const Behaviour&)> address;

    // The field's value in `b` where the field holds a T, else null.
    template <class T> const T* valueIn(const Behaviour& b) const {
        return valueType && *valueType == typeid(T) ? static_cast<const T*>(address(b)) : nullptr;
    }
};

struct OperationInfo {
    std::string name;
    std::function<void(Behaviour&, const Json& argument)> call;
};

// Which ticks a type has, so a tick pass visits only the behaviours that want it.
struct TickHooks {
    bool physics = true;
    bool frame = true;
    bool late = true;
};

// A hook counts as present unless the type still has the empty one of Behaviour.
template <class T> constexpr TickHooks tickHooksOf() {
    return TickHooks{!std::is_same_v<decltype(&T::onPhysicsTick), void (Behaviour::*)()>,
                     !std::is_same_v<decltype(&T::onFrameTick), void (Behaviour::*)()>,
                     !std::is_same_v<decltype(&T::onLateTick), void (Behaviour::*)()>};
}

// Which physics events a type listens to, by PhysicsEventKind: a crowd's step may
// hand out a hundred thousand events, most of them to behaviours that ignore them.
struct EventHooks {
    bool listens[6] = {true, true, true, true, true, true};
};

template <class T> constexpr EventHooks eventHooksOf() {
    using Handler = void (Behaviour::*)(const Collision&);
    return EventHooks{{!std::is_same_v<decltype(&T::onTriggerEnter), Handler>,
                       !std::is_same_v<decltype(&T::onTriggerStay), Handler>,
                       !std::is_same_v<decltype(&T::onTriggerExit), Handler>,
                       !std::is_same_v<decltype(&T::onContactBegin), Handler>,
                       !std::is_same_v<decltype(&T::onContactStay), Handler>,
                       !std::is_same_v<decltype(&T::onContactEnd), Handler>}};
}

// The parts of its own object a behaviour cannot work without.
enum class Part { Collider, RigidBody, CharacterMover, Animator, AudioSource, Widget };

struct TypeInfo {
    std::string name;
    std::function<std::unique_ptr<Behaviour>()> create;
    std::vector<FieldInfo> fields;
    std::vector<OperationInfo> operations;
    TickHooks ticks;
    std::vector<Part> needs;
    // Behaviour types that must be on its object too (one it switches on and hands over to).
    std::vector<std::string> needsBehaviours;
    EventHooks events;
    const FieldInfo* field(const std::string& fieldName) const;
    const OperationInfo* operation(const std::string& operationName) const;
};

template <class T, class M> FieldInfo field(std::string name, M T::*member) {
    return FieldInfo{
        std::move(name),
        true,
        false,
        [member](Behaviour& b, const Json& j, const LoadContext& c) {
            FieldCodec<M>::load(static_cast<T&>(b).*member, j, c);
        },
        [member](const Behaviour& b) { return FieldCodec<M>::dump(static_cast<const T&>(b).*member); },
        [member](Behaviour& d, const Behaviour& s, const RemapTable& r) {
            FieldCodec<M>::copy(static_cast<T&>(d).*member, static_cast<const T&>(s).*member, r);
        },
        &typeid(M),
        [member](const Behaviour& b) -> const void* { return &(static_cast<const T&>(b).*member); }};
}

// A run-time value worth seeing in state dumps; scene data cannot set it.
template <class T, class M> FieldInfo state(std::string name, M T::*member) {
    FieldInfo info = field(std::move(name), member);
    info.authored = false;
    return info;
}

// Marks an authored reference as one the behaviour cannot do without, so the
// scene check reports it when a scene leaves it unset.
inline FieldInfo required(FieldInfo info) {
    info.required = true;
    return info;
}

// A call's argument; one of the wrong kind, or a number the parameter cannot
// hold, gives the parameter's default.
template <class A> A operationArgument(const Json& j) {
    if constexpr (std::is_same_v<A, bool>) {
        return j.is_boolean() ? j.get<bool>() : false;
    } else if constexpr (std::is_integral_v<A>) {
        if (j.is_number_float()) {
            const double value = j.get<double>();
            const bool fits = value > static_cast<double>(std::numeric_limits<A>::min()) - 1.0 &&
                              value < static_cast<double>(std::numeric_limits<A>::max()) + 1.0;
            return fits ? static_cast<A>(value) : A{};
        }
        return numberAs<A>(j).value_or(A{});
    } else if constexpr (std::is_arithmetic_v<A>) {
        return numberAs<A>(j).value_or(A{});
    } else {
        return j.is_string() ? j.get<std::string>() : std::string();
    }
}

template <class T> OperationInfo operation(std::string name, void (T::*fn)()) {
    return OperationInfo{std::move(name), [fn](Behaviour& b, const Json&) { (static_cast<T&>(b).*fn)(); }};
}

template <class T, class A> OperationInfo operation(std::string name, void (T::*fn)(A)) {
    using Arg = std::decay_t<A>;
    return OperationInfo{std::move(name), [fn](Behaviour& b, const Json& j) {
                             (static_cast<T&>(b).*fn)(operationArgument<Arg>(j));
                         }};
}

class TypeRegistry {
  public:
    static TypeRegistry& instance();
    void add(TypeInfo info);
    const TypeInfo* find(const std::string& name) const;
    std::unique_ptr<Behaviour> create(const std::string& name) const;
    std::vector<std::string> names() const;

  private:
    std::unordered_map<std::string, std::unique_ptr<TypeInfo>> types_;
};

// Registers behaviour type T under `name` at static initialisation.
template <class T> struct BehaviourType {
    BehaviourType(std::string name, std::vector<FieldInfo> fields, std::vector<OperationInfo> operations = {},
                  std::vector<Part> needs = {}, std::vector<std::string> needsBehaviours = {}) {
        TypeRegistry::instance().add(TypeInfo{
            std::move(name), [] { return std::make_unique<T>(); }, std::move(fields), std::move(operations),
            tickHooksOf<T>(), std::move(needs), std::move(needsBehaviours), eventHooksOf<T>()});
    }
};

// Class-wide values of the game, by "Class.field" name, with their start values.
class StaticRegistry {
  public:
    static StaticRegistry& instance();
    template <class T> void add(std::string name, T* value) {
        const T start = *value;
        entries_.push_back(Entry{std::move(name), [value] { return FieldCodec<T>::dump(*value); },
                                 [value, start] { *value = start; },
                                 [value](const Json& j, bool write) {
                                     T read = *value;
                                     FieldCodec<T>::load(read, j, LoadContext{});
                                     if (write) {
                                         *value = read;
                                     }
                                 }});
    }
    // Name -> value, sorted by name.
    Json dump() const;
    void restoreStartValues() const;
    bool contains(const std::string& name) const;
    // One value as it dumps; throws FieldError for an unknown name.
    Json value(const std::string& name) const;
    // Sets a value from JSON of its own type (true/false for a flag, a whole number for a
    // count...). Throws FieldError, writing nothing, for an unknown name or a wrong type.
    void set(const std::string& name, const Json& value) const;
    // The checks of `set` without the write.
    void check(const std::string& name, const Json& value) const;

  private:
    struct Entry {
        std::string name;
        std::function<Json()> get;
        std::function<void()> restore;
        std::function<void(const Json&, bool write)> assign;
    };
    const Entry& entry(const std::string& name) const;
    std::vector<Entry> entries_;
};

struct StaticValue {
    template <class T> StaticValue(std::string name, T* value) {
        StaticRegistry::instance().add(std::move(name), value);
    }
};

} // namespace platform
