#pragma once
// Which of the game's animator parameters shows as which cue in the window,
// and which changes of the game's state sound as which clip.
#include <string>
#include <vector>

#include "platform/desktop/AnimationCues.h"
#include "platform/desktop/SoundCues.h"

namespace fistfall {

const platform::desktop::CueTable& cueTable();
// Clips are names under assets/audio (make_clips.py makes them).
const platform::desktop::SoundTable& soundTable();

// Which events mean a blow, for how it feels in the window (BlowFeel).
struct BlowCues {
    std::string struck;              // the trigger a figure fires when a blow lands on it
    std::string health;              // a number field whose fall means the same on a figure without it
    std::vector<std::string> combo;  // the player's blows in order; the last is the heavy one
    std::string guard;               // the bool of a figure whose guard takes the blow
    std::vector<std::string> bosses; // behaviours that make a figure a boss: its strikes are heavy
};
const BlowCues& blowCues();

} // namespace fistfall
