/*
 * Keeps one table of surface kinds and answers lookups by kind or by name from it, so a new row
 * reaches the lookups and the message text together.
 */
#include "platform/LookMaterial.h"

namespace platform {

const std::vector<LookMaterialInfo>& lookMaterials() {
    static const std::vector<LookMaterialInfo> table{
        {LookMaterial::Plain, "plain", {0.8f, 0.8f, 0.8f, 1.0f}},
        {LookMaterial::Ground, "ground", {0.4f, 0.38f, 0.34f, 1.0f}},
        {LookMaterial::Wall, "wall", {0.5f, 0.45f, 0.4f, 1.0f}},
        {LookMaterial::Water, "water", {0.18f, 0.36f, 0.55f, 1.0f}},
        {LookMaterial::Void, "void", {0.03f, 0.03f, 0.04f, 1.0f}},
    };
    return table;
}

const LookMaterialInfo& lookMaterialInfo(LookMaterial material) {
    for (const LookMaterialInfo& info : lookMaterials()) {
        if (info.material == material) {
            return info;
        }
    }
    // A value without a row gets the first one, so Plain must stay at the front.
    return lookMaterials().front();
}

std::optional<LookMaterial> lookMaterialNamed(const std::string& name) {
    for (const LookMaterialInfo& info : lookMaterials()) {
        // The match is exact, including case.
        if (name == info.name) {
            return info.material;
        }
    }
    return std::nullopt;
}

std::string lookMaterialNames() {
    const auto& table = lookMaterials();
    std::string names;
    for (std::size_t i = 0; i < table.size(); ++i) {
        names += table[i].name;
        // With five rows, indices 0 to 2 are followed by a comma, 3 by " or " and 4 by nothing.
        if (i + 2 < table.size()) {
            names += ", ";
        } else if (i + 1 < table.size()) {
            names += " or ";
        }
    }
    return names;
}

} // namespace platform
