#pragma once
// Draws the world: every active object with a look, lit by one directional
// light and ambient, through the scene's camera; then the overlay (the UI
// model) on top. Needs a current OpenGL 3.3 core context.
//
// Overlay conventions: canvases draw nothing; images and buttons are panels in
// their colour (buttons greyed when not interactable) with their text centred
// in `textColor`; text widgets draw only their glyphs, in `textColor` with the
// alpha of `color`; a toggle is a switch with its text beside it; a slider is
// a bar filled up to its value with a handle; one that is not interactable is
// a gauge (framed, filled, no handle). Later in scene order is drawn on top. Text
// widgets (free-standing text over the scene) carry a dark outline, so they read on
// any sky; a held button is drawn pressed in (lower, darker, no shadow).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Math.h"
#include "platform/desktop/AnimationCues.h"
#include "platform/desktop/AnimationStates.h"
#include "platform/desktop/CameraShake.h"
#include "platform/desktop/ClearViewLean.h"
#include "platform/desktop/GlBinds.h"
#include "platform/desktop/OverlayLayout.h"
#include "platform/desktop/Particles.h"
#include "platform/desktop/RenderEffects.h"
#include "platform/desktop/WorldBars.h"

namespace platform {
class World;
}

namespace platform::desktop {

// What the renderer knows of the game it draws comes in here, as data.
struct DrawOptions {
    int triggerFrames = 15;                                // how many frames an attack trigger shows
    const CueTable* cues = nullptr;                        // animator parameter -> cue; no cues without one
    const AnimationStateTables* animationStates = nullptr; // per model: parameters -> clips
    std::string stickBehaviour;           // the behaviour that makes a widget the stick's (round) knob
    std::string advertPanelBehaviour;     // a scene's own panel for a shown advert
    HealthBarProbe healthBar;             // which objects show a small health bar overhead
    FigureTellProbe figureTell;           // what a figure shows beyond its cues (a wind-up, a blocked blow)
    float sceneScale = 1.0f;              // the 3D scene's share of the pixels each way (ScaledScene)
    float minTextPixels = 0.0f;           // no text drawn smaller (a small screen's floor)
    std::vector<std::string> meter;       // the frame meter's lines, on top of everything; none: hidden
    std::vector<std::string> notice;      // a short message on top (a replay saved), below with the meter
    std::vector<std::string> turningTags; // objects so tagged (pickups) turn slowly where they lie
    std::string seenThroughTag;           // a figure so tagged shows through what stands before it
    ControlArrangement controls;          // the player's size, side and opacity of the on-screen controls
    WatchedPointProbe watched;            // what a follow camera's image leans to keep from under a thumb
    std::vector<PoseHold> poseHolds; // figures whose pose stands still from this frame (a blow's hit-stop)
    ViewShake shake;                 // the drawn view's shake this frame (a heavy blow)
    BurstTellProbe burstTell;        // a burst drawn otherwise than its look (a blow the guard took)
};

struct DrawStats {
    int objects = 0;
    int drawCalls = 0;         // all of them: the world, figures, effects, backdrop and overlay
    int worldCalls = 0;        // of them, the static batches'
    int figureCalls = 0;       // the skinned figures'
    int overlayCalls = 0;      // the overlay's
    StateChanges stateChanges; // programs, textures and buffers bound (what was bound already is not)
    int merges = 0;            // static batches merged again this frame
    int widgets = 0;
    int shadows = 0;      // blob shadows drawn (all in one call)
    int figures = 0;      // skinned figures posed and drawn (those in view)
    int smallestText = 0; // the smallest font size drawn, in pixels (0: no text)
    bool ownInterstitial = false;
};

class Renderer {
  public:
    static const char* defaultFontPath();
    // Throws std::runtime_error with a message fit for the user (missing font, shader faults).
    // `effects` switches effects off for measuring them; the game keeps them all.
    explicit Renderer(const std::string& fontPath = defaultFontPath(), RenderEffects effects = {});
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Into the bound framebuffer of `size` pixels.
    void draw(World& world, Vec2 size, const DrawOptions& options = {});
    const DrawStats& stats() const { return stats_; }

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    DrawStats stats_;
};

// True while an advert is shown and the scene has no active object carrying
// `panelBehaviour`: the front end then draws its own panel and a press closes it.
bool needsOwnInterstitial(World& world, const std::string& panelBehaviour);

// A framebuffer to draw into without showing anything.
class OffscreenTarget {
  public:
    OffscreenTarget(int width, int height); // throws std::runtime_error
    ~OffscreenTarget();
    OffscreenTarget(const OffscreenTarget&) = delete;
    OffscreenTarget& operator=(const OffscreenTarget&) = delete;
    void bind();
    int width() const { return width_; }
    int height() const { return height_; }
    // RGB rows, top row first.
    std::vector<std::uint8_t> readRgb();

  private:
    int width_;
    int height_;
    unsigned framebuffer_ = 0;
    unsigned colour_ = 0;
    unsigned depth_ = 0;
};

} // namespace platform::desktop
