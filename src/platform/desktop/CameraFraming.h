#pragma once
// How a camera frames a screen of a given aspect: the vertical angle to draw
// with and how far behind the camera's place to put the eye, so that a screen
// held upright still shows the fight around the followed character. Pure
// functions: no GL.
#include <glm/mat4x4.hpp>

#include "platform/Components.h"
#include "platform/Math.h"

namespace platform::desktop {

inline constexpr float kReferenceAspect = 16.0f / 9.0f;

struct Framing {
    float fieldOfView = 60.0f; // vertical, degrees
    float pullBack = 0.0f;     // metres behind the camera along its view
};

Framing framingFor(const Camera& camera, float aspect);

// The view-projection the renderer draws a camera at `position` and `rotation`
// with, on a screen of `aspect`.
glm::mat4 viewProjectionFor(const Camera& camera, Vec3 position, const Quat& rotation, float aspect);

} // namespace platform::desktop
