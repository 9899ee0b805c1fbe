#pragma once
// What closes the world: a sky that runs from the camera's background colour
// overhead to a pale haze at the horizon, a mist that thickens below the horizon
// (so a pit or the space under a level's edge never shows sky), and fog that
// blends far geometry into the haze; the sun and the sky's fill take the sky's
// hue, so a dusk sky lights the scene warm and an overcast one cool. Everything
// follows from the camera's background colour and far plane, so every scene
// gets it without authoring.
#include <glm/vec3.hpp>

#include "platform/Components.h"

namespace platform::desktop {

struct BackdropLook {
    glm::vec3 zenith{0.0f};  // straight up
    glm::vec3 horizon{0.0f}; // the haze, and the colour of the fog
    glm::vec3 deep{0.0f};    // straight down: what a pit shows
    float fogStart = 0.0f;   // metres from the eye where fog begins
    float fogEnd = 0.0f;     // ... and where it hides everything
    glm::vec3 sun{0.0f};     // the light's colour, warmer under a warm sky
    glm::vec3 ambient{0.0f}; // and the sky's fill
};

BackdropLook backdropFor(const Camera& camera);

// A full-screen pass at the far plane, drawn after the opaque scene with the
// depth test on, so it shades only the pixels nothing covers. The vertex input is a corner of
// the unit square (0..1); uniforms uForward, uRight and uUp are the eye's axes
// scaled to the edges of the view, uShift where the view's centre lands on screen.
const char* backdropVertexShader();
const char* backdropFragmentShader();

} // namespace platform::desktop
