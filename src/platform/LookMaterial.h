#pragma once
// The kinds of surface a look can be made of. Generic, so any game can use
// them: the renderer shades each kind its own way (flagstones, masonry,
// moving water, a bottomless dark) and a look that names no colour takes the
// kind's own.
#include <optional>
#include <string>
#include <vector>

#include <glm/vec4.hpp>

namespace platform {

enum class LookMaterial : unsigned char { Plain, Ground, Wall, Water, Void };

struct LookMaterialInfo {
    LookMaterial material;
    const char* name; // as scene data names it
    glm::vec4 colour; // for a look that names none
};

// Every kind, Plain first.
const std::vector<LookMaterialInfo>& lookMaterials();
const LookMaterialInfo& lookMaterialInfo(LookMaterial material);
std::optional<LookMaterial> lookMaterialNamed(const std::string& name);
// "plain, ground, wall, water or void": for messages.
std::string lookMaterialNames();

} // namespace platform
