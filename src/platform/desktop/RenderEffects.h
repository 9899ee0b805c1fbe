#pragma once
// Each of the scene's effects can be switched off, so what it costs can be measured
// against what it adds to the picture (the render benchmark draws a frame with and
// without each). The game always draws with every effect on.
namespace platform::desktop {

struct RenderEffects {
    bool shadows = true;   // the blob shadows under the figures
    bool backdrop = true;  // the sky and the mist below the horizon; off: the camera's plain colour
    bool fog = true;       // far geometry fading into the haze
    bool materials = true; // the ground's, walls' and water's patterns; off: plain lit colour
};

} // namespace platform::desktop
