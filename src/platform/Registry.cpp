#include "platform/Registry.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>

#include "platform/GameObject.h"

namespace platform {

std::string describeJson(const Json& value) {
    std::string text = value.dump();
    if (text.size() > 60) {
        text = text.substr(0, 57) + "...";
    }
    return text;
}

Vec3 readVec3(const Json& j) {
    if (!j.is_array() || j.size() != 3 || !j[0].is_number() || !j[1].is_number() || !j[2].is_number()) {
        throw FieldError("expected three numbers [x, y, z], got " + describeJson(j));
    }
    return {j[0].get<float>(), j[1].get<float>(), j[2].get<float>()};
}

Json jsonFloat(float value) {
    if (value == 0.0f) {
        return 0.0; // no "-0.0" in dumps
    }
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::strtod(std::string(buffer, result.ptr).c_str(), nullptr);
}

Json writeVec3(Vec3 v) {
    return Json::array({jsonFloat(v.x), jsonFloat(v.y), jsonFloat(v.z)});
}

glm::vec4 readColor(const Json& j) {
    if (!j.is_array() || (j.size() != 3 && j.size() != 4) ||
        !std::all_of(j.begin(), j.end(), [](const Json& c) { return c.is_number(); })) {
        throw FieldError("expected a colour [r, g, b] or [r, g, b, a], got " + describeJson(j));
    }
    return {j[0].get<float>(), j[1].get<float>(), j[2].get<float>(),
            j.size() == 4 ? j[3].get<float>() : 1.0f};
}

Json dumpObjectRef(const ObjectRef& ref) {
    GameObject* object = ref.get();
    return object ? Json(object->path()) : Json();
}

ObjectRef loadObjectRef(const Json& j, const LoadContext& context) {
    if (j.is_null()) {
        return {};
    }
    if (!j.is_string()) {
        throw FieldError("expected an object path, got " + describeJson(j));
    }
    return context.resolveObject(j.get<std::string>());
}

const FieldInfo* TypeInfo::field(const std::string& fieldName) const {
    for (const auto& f : fields) {
        if (f.name == fieldName) {
            return &f;
        }
    }
    return nullptr;
}

const OperationInfo* TypeInfo::operation(const std::string& operationName) const {
    for (const auto& op : operations) {
        if (op.name == operationName) {
            return &op;
        }
    }
    return nullptr;
}

TypeRegistry& TypeRegistry::instance() {
    static TypeRegistry registry;
    return registry;
}

void TypeRegistry::add(TypeInfo info) {
    std::string name = info.name;
    types_[name] = std::make_unique<TypeInfo>(std::move(info));
}

const TypeInfo* TypeRegistry::find(const std::string& name) const {
    auto it = types_.find(name);
    return it == types_.end() ? nullptr : it->second.get();
}

std::unique_ptr<Behaviour> TypeRegistry::create(const std::string& name) const {
    const TypeInfo* info = find(name);
    if (!info) {
        return nullptr;
    }
    auto behaviour = info->create();
    behaviour->type_ = info;
    return behaviour;
}

std::vector<std::string> TypeRegistry::names() const {
    std::vector<std::string> out;
    for (const auto& [name, info] : types_) {
        out.push_back(name);
    }
    std::sort(out.begin(), out.end());
    return out;
}

StaticRegistry& StaticRegistry::instance() {
    static StaticRegistry registry;
    return registry;
}

Json StaticRegistry::dump() const {
    std::vector<const Entry*> sorted;
    for (const auto& e : entries_) {
        sorted.push_back(&e);
    }
    std::sort(sorted.begin(), sorted.end(), [](const Entry* a, const Entry* b) { return a->name < b->name; });
    Json out = Json::object();
    for (const Entry* e : sorted) {
        out[e->name] = e->get();
    }
    return out;
}

void StaticRegistry::restoreStartValues() const {
    for (const auto& e : entries_) {
        e.restore();
    }
}

bool StaticRegistry::contains(const std::string& name) const {
    return std::any_of(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.name == name; });
}

const StaticRegistry::Entry& StaticRegistry::entry(const std::string& name) const {
    auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.name == name; });
    if (it == entries_.end()) {
        throw FieldError("no class-wide value named '" + name + "'");
    }
    return *it;
}

void StaticRegistry::set(const std::string& name, const Json& value) const {
    entry(name).assign(value, true);
}

void StaticRegistry::check(const std::string& name, const Json& value) const {
    entry(name).assign(value, false);
}

} // namespace platform
