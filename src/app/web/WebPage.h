#pragma once
// The game's side of the browser page: the save folder kept in the browser's storage
// after each write, and a small query the page (and its tests) can ask.
namespace platform {
class World;
}

namespace fistfall {

// From now on every save the store makes is copied to the browser's storage, and
// fistfall_query answers about `world`.
void attachWebPage(platform::World& world);

} // namespace fistfall

extern "C" {
// "state": a JSON object with the scene index, the frame, the time scale (0 while
// paused), whether an advert covers the
// screen, the player's position (null
// without a player) and the save store's flags. "win N": the writes of a win of level N,
// as the level itself makes them. "widget PATH": where that widget is drawn, in CSS
// pixels ({x, y} its centre, width, height), null when not shown. Anything else: null.
const char* fistfall_query(const char* command);
}
