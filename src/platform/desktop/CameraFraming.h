#pragma once
// How a camera frames a screen of a given aspect: the vertical angle to draw
// with and how far behind the camera's place to put the eye, so that a screen
// held upright still shows the fight around the followed character. A camera
// that keeps a width (a follow camera) also frames what it follows left of
// centre, with room ahead along the lane, and upright looks further down so
// the tall screen shows the fight rather than sky. Drawing only: the camera's
// place in the game is the same on every screen. Pure functions: no GL.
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

// The eye the picture is drawn from.
struct DrawnView {
    Vec3 eye{0.0f};
    Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    float fieldOfView = 60.0f;
    // Where the view's centre lands on the screen, in normalised device units
    // (the screen spans -1..1 both ways): the image moved without turning the eye.
    Vec2 shift{0.0f};
};

DrawnView drawnViewFor(const Camera& camera, Vec3 position, const Quat& rotation, float aspect);

// The view-projection the renderer draws a camera at `position` and `rotation`
// with, on a screen of `aspect`.
glm::mat4 viewProjectionFor(const Camera& camera, Vec3 position, const Quat& rotation, float aspect);

} // namespace platform::desktop
