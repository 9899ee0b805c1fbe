#pragma once
// The characters' state tables (which animator parameter plays which clip),
// read once from the assets folder's models/animation-states.json.
#include <string>

#include "platform/desktop/AnimationStates.h"

namespace fistfall {

// Throws std::invalid_argument when the file is missing or faulty.
const platform::desktop::AnimationStateTables& animationStates(const std::string& assetsDir);

} // namespace fistfall
