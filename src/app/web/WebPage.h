#pragma once
// The game's side of the browser page: the save folder kept in the browser's storage
// after each write, and a small query the page (and its tests) can ask.
#include <string>

namespace platform {
class World;
namespace desktop {
class AudioMixer;
class ResolutionScaler;
} // namespace desktop
} // namespace platform

namespace fistfall {

// From now on every save the store makes is copied to the browser's storage, and
// fistfall_query answers about `world`, what `sound` (null without) has played and the
// scene's resolution `scaler` picks.
void attachWebPage(platform::World& world, platform::desktop::AudioMixer* sound,
                   const platform::desktop::ResolutionScaler* scaler);

// Offers the file at `path` (a saved replay) to the player as a download.
void offerDownload(const std::string& path);
// A short buzz of the phone's motor, where the browser has the vibration call.
void vibrateDevice(int milliseconds);

// The browser's back: over the settings panel, closes it; in a level, pauses through the
// pause button; on the pause menu, leaves to the menu through that menu's own button.
// False when none is shown.
bool goBack();

} // namespace fistfall

extern "C" {
// "state": a JSON object with the scene index, the frame, the time scale (0 while
// paused), whether an advert covers the screen, the player's position (null without
// a player), whether the game's sound is on, the scene's share of the pixels each way
// and the drawing buffer's share of its full size,
// how often each sound clip has begun to play and the save store's flags.
// "win N": the writes of a win of level N, as the level itself makes them. "widget
// PATH": where that widget is drawn, in CSS pixels ({x, y} its centre, width, height),
// null when not shown. Anything else: null.
const char* fistfall_query(const char* command);
// The scene's build index (-1 before one is loaded), for the page's history entry.
int fistfall_scene();
// The drawing buffer's share of its full size each way, as the resolution scaler asks.
float fistfall_screen_share();
// The browser's back (see goBack): 1 when it did something.
int fistfall_back();
}
