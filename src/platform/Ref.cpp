/*
 * Builds the MissingReference messages thrown by the handles, naming the object's path and the
 * absent part's short type name.
 */
#include "platform/Ref.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

#include "platform/GameObject.h"

namespace platform {

namespace {
// "platform::Animator" -> "Animator": the name a scene author knows.
std::string shortTypeName(const std::type_info& type) {
    int status = 0;
    // The demangler returns malloc'd memory, hence the free deleter; if it fails, the raw type
    // name is used.
    std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    std::string name = status == 0 && demangled ? demangled.get() : type.name();
    // Keeps what follows the last "::", or the whole name without one.
    const std::size_t colon = name.rfind("::");
    return colon == std::string::npos ? name : name.substr(colon + 2);
}
} // namespace

void throwMissingObject() {
    throw MissingReference("a reference is unset or its object is destroyed");
}

void throwMissingPart(const GameObject& object, const std::type_info& part) {
    throw MissingReference("object '" + object.path() + "' has no " + shortTypeName(part));
}

} // namespace platform
