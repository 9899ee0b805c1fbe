#pragma once
// Which of the game's animator parameters shows as which cue in the window.
#include "platform/desktop/AnimationCues.h"

namespace fistfall {

const platform::desktop::CueTable& cueTable();

} // namespace fistfall
