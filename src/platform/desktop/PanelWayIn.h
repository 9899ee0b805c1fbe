#pragma once
// How a panel that opens (its animator has the opening cue) comes in and goes: it
// slides from the screen edge its anchor points at, to a little past it. Upright, a
// panel at the top fades in where it stands instead: the top of a tall screen carries
// the HUD's columns, and a slide down from the edge would pass over them.
#include "platform/Math.h"
#include "platform/desktop/OverlayLayout.h"

namespace platform::desktop {

struct PanelWayIn {
    Vec2 away{0.0f};    // where the closed panel waits, from its place, in overlay pixels
    bool fades = false; // it comes in where it stands, as opaque as it is open
};

PanelWayIn panelWayIn(const OverlayRect& place, Vec2 anchor, const OverlayLayout& layout);

} // namespace platform::desktop
