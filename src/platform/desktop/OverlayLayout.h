#pragma once
// Where the overlay stands in a window of any size. The engine keeps every
// widget in pixels of the 1280 x 720 reference; a landscape window shows that
// overlay scaled to fit, an upright one with its width spanning 720 overlay
// pixels (fitting 1280 would shrink every button under a fingertip); when the
// window's aspect differs the spare room goes where each widget's anchor says
// (a stick anchored bottom-left stays in the corner of an ultra-wide screen).
// Upright, a phone shows 720 overlay pixels across: widgets anchored to the
// two sides must leave room between them. Pure functions: no SDL, no GL.
#include <map>

#include "platform/Math.h"
#include "platform/Ref.h"

namespace platform {
class GameObject;
class World;
} // namespace platform

namespace platform::desktop {

inline constexpr Vec2 kReferenceSize{1280.0f, 720.0f};

struct OverlayLayout {
    Vec2 window{kReferenceSize};  // drawable pixels
    float scale = 1.0f;           // window pixels per overlay pixel
    Vec2 logical{kReferenceSize}; // the window in overlay pixels (upright: 720 wide)

    static OverlayLayout forWindow(Vec2 windowPixels);
    // The room the window adds to the reference, in overlay pixels.
    Vec2 growth() const { return logical - kReferenceSize; }
    // Window pixels have their origin top left, y down; overlay pixels bottom left, y up.
    Vec2 windowToOverlay(Vec2 windowPoint) const;
    Vec2 overlayToWindow(Vec2 overlayPoint) const;
};

struct OverlayRect {
    Vec2 centre{0.0f};
    Vec2 half{0.0f};
    bool contains(Vec2 p) const {
        return p.x >= centre.x - half.x && p.x <= centre.x + half.x && p.y >= centre.y - half.y &&
               p.y <= centre.y + half.y;
    }
    Vec2 min() const { return centre - half; }
    Vec2 max() const { return centre + half; }
};

// How far a widget is drawn from its reference place. A canvas stretches over
// its parent (the screen for a root canvas), and so does a widget marked to
// stretch; any other widget keeps its size
// and moves with its anchor point in its parent; its children move with it.
Vec2 anchorShift(const GameObject& widgetObject, const OverlayLayout& layout);
// The widget's rectangle in the reference (what the engine hit-tests).
OverlayRect referenceRect(const GameObject& widgetObject);
// The widget's rectangle as drawn, in overlay pixels of the layout.
OverlayRect displayedRect(const GameObject& widgetObject, const OverlayLayout& layout);
// False when the object or an ancestor is a disabled canvas.
bool canvasShown(const GameObject& object);
// The engine's rule for which widgets take pointer events.
bool takesPointer(const GameObject& object);
// The topmost widget drawn under an overlay point that takes pointer events.
GameObject* displayedWidgetAt(const World& world, Vec2 overlayPoint, const OverlayLayout& layout);
// An overlay point as the engine sees it once the widget's shift is taken off.
inline Vec2 toReference(Vec2 overlayPoint, Vec2 shift) {
    return overlayPoint - shift;
}
inline Vec2 fromReference(Vec2 referencePoint, Vec2 shift) {
    return referencePoint + shift;
}

// Turns window pointer events into engine pointer events. A pointer keeps the
// frame of the widget it went down on, so dragging the stick on a wide screen
// gives the same offsets as on the reference screen.
class PointerRouter {
  public:
    explicit PointerRouter(World& world) : world_(world) {}
    void down(int pointerId, Vec2 windowPoint, const OverlayLayout& layout);
    void drag(int pointerId, Vec2 windowPoint, const OverlayLayout& layout);
    void up(int pointerId, Vec2 windowPoint, const OverlayLayout& layout);
    bool isHeld(int pointerId) const { return held_.count(pointerId) != 0; }
    // Lets every held pointer go where it last was (the window lost focus).
    void releaseAll();
    // Where a window point lands in the engine for a fresh press.
    Vec2 referencePointFor(Vec2 windowPoint, const OverlayLayout& layout) const;

  private:
    Vec2 shiftFor(int pointerId, const OverlayLayout& layout) const;
    World& world_;
    struct Held {
        ObjectRef target; // the widget it went down on (may be none)
        Vec2 last;        // where the engine last saw it
    };
    std::map<int, Held> held_;
};

} // namespace platform::desktop
