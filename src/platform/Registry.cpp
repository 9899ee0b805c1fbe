/*
 * Keeps the process-wide tables of behaviour types and class-wide values, and turns object
 * references into JSON paths and back. Types are added by name during static initialisation;
 * create later looks one up, builds the behaviour and ties it to its table entry. Class-wide
 * values are reached through closures stored with each name, so dumps, restores and writes act on
 * the live variables. Neither table takes a lock.
 */
#include "platform/Registry.h"

#include <algorithm>

#include "platform/GameObject.h"

namespace platform {

Json dumpObjectRef(const ObjectRef& ref) {
    // An unset reference and one whose object was destroyed both dump as null, which loadObjectRef
    // reads back as an absent handle.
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
    // Built on first call, so registrations from static initialisers work whatever order those run
    // in.
    static TypeRegistry registry;
    return registry;
}

void TypeRegistry::add(TypeInfo info) {
    // Copied first because info is moved from before the subscript is evaluated. A repeated name
    // replaces the earlier TypeInfo and frees it.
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
    // Points into the registry without owning, so the entry must outlive the behaviour.
    behaviour->type_ = info;
    return behaviour;
}

std::vector<std::string> TypeRegistry::names() const {
    std::vector<std::string> out;
    for (const auto& [name, info] : types_) {
        out.push_back(name);
    }
    // Hash map order is unspecified; sorting makes the list repeatable.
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
    // Start values are those each variable held when it was added.
    for (const auto& e : entries_) {
        e.restore();
    }
}

bool StaticRegistry::contains(const std::string& name) const {
    return std::any_of(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.name == name; });
}

Json StaticRegistry::value(const std::string& name) const {
    return entry(name).get();
}

const StaticRegistry::Entry& StaticRegistry::entry(const std::string& name) const {
    auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.name == name; });
    if (it == entries_.end()) {
        throw FieldError("no class-wide value named " + quotedName(name));
    }
    return *it;
}

void StaticRegistry::set(const std::string& name, const Json& value) const {
    // The value is parsed into a copy first, so a FieldError leaves the variable unchanged.
    entry(name).assign(value, true);
}

void StaticRegistry::check(const std::string& name, const Json& value) const {
    entry(name).assign(value, false);
}

} // namespace platform
