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
#include <string>
#include <vector>

#include "platform/Math.h"
#include "platform/Ref.h"

namespace platform {
class GameObject;
class World;
} // namespace platform

namespace platform::desktop {

inline constexpr Vec2 kReferenceSize{1280.0f, 720.0f};

// How the player wants the on-screen controls: the widgets anchored to a side of
// the canvas that holds the stick's knob, low on it (a bottom corner). Drawing and pointer routing
// only: the engine keeps every widget where the scene put it, so keys, the bot
// and replays are the same in any arrangement.
struct ControlArrangement {
    bool mirrored = false; // the two corners swap sides (left-handed play)
    float size = 1.0f;     // each corner's controls grow or shrink from their corner
    float opacity = 1.0f;  // times each control's own alpha
};

// Where one widget is drawn: its reference pivot `to` is drawn at `from`, and
// the rest of it `offset` times as far from there; its size is `size` times.
struct OverlayPlacement {
    Vec2 from{0.0f};
    Vec2 to{0.0f};
    Vec2 offset{1.0f};
    Vec2 size{1.0f};
    Vec2 toOverlay(Vec2 referencePoint) const { return from + (referencePoint - to) * offset; }
    Vec2 toReference(Vec2 overlayPoint) const { return to + (overlayPoint - from) / offset; }
};

struct OverlayLayout {
    Vec2 window{kReferenceSize};  // drawable pixels
    float scale = 1.0f;           // window pixels per overlay pixel
    Vec2 logical{kReferenceSize}; // the window in overlay pixels (upright: 720 wide)

    // A control's placement as arranged; see arrangeControls.
    struct Control {
        ObjectRef object;
        OverlayPlacement placement;
    };
    std::vector<Control> controls;
    float controlOpacity = 1.0f;

    static OverlayLayout forWindow(Vec2 windowPixels);
    // Places the controls of the world's stick canvas as `arrangement` asks. Each
    // corner's group grows from its corner (positions and sizes alike, so nothing
    // in it comes to overlap) only as far as the two groups stay apart across the
    // window; smaller controls keep their places and shrink, but no side below
    // kSmallestControl (48 dp where the short side is 360 dp), unless drawn smaller
    // by the scene. Mirrored, the stick keeps its directions (it is moved, not
    // turned over) and the buttons swap places about the window's middle, so the
    // main button stays nearest the thumb.
    // `stickBehaviour` makes a widget the stick's knob; without a knob shown nothing is arranged.
    void arrangeControls(const World& world, const std::string& stickBehaviour,
                         const ControlArrangement& arrangement);
    // The arranged control `object` is, or null.
    const Control* controlFor(const GameObject& object) const;
    // The alpha factor `object` is drawn with (its controls' opacity, or 1).
    float opacityOf(const GameObject& object) const;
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

inline constexpr float kSmallestControl = 96.0f;
// The smallest gap between the two corners' controls, in overlay pixels.
inline constexpr float kControlGap = 12.0f;

// Where a widget is drawn from its reference place. A canvas stretches over
// its parent (the screen for a root canvas), and so does a widget marked to
// stretch; any other widget keeps its size and moves with its anchor point in
// its parent (an arranged control where the arrangement puts it); its children
// move with it.
OverlayPlacement placementOf(const GameObject& widgetObject, const OverlayLayout& layout);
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
    OverlayPlacement placementFor(int pointerId, const OverlayLayout& layout) const;
    World& world_;
    struct Held {
        ObjectRef target; // the widget it went down on (may be none)
        Vec2 last;        // where the engine last saw it
    };
    std::map<int, Held> held_;
};

} // namespace platform::desktop
