#pragma once
// Which of the game's animator parameters shows as which cue in the window,
// and which changes of the game's state sound as which clip.
#include "platform/desktop/AnimationCues.h"
#include "platform/desktop/SoundCues.h"

namespace fistfall {

const platform::desktop::CueTable& cueTable();
// Clips are names under assets/audio (make_clips.py makes them).
const platform::desktop::SoundTable& soundTable();

} // namespace fistfall
