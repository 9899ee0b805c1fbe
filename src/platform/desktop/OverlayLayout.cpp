/*
 * Fits an overlay authored at a reference size to any window, and sends pointer input back to the
 * engine, which still hit-tests in reference coordinates. A layout gives the scale and spare room;
 * each widget is then shifted by its anchor and, if stretched, enlarged. The router undoes that
 * shift: it finds the widget drawn under the pointer, turns the point into a reference point that
 * reaches the same widget, and remembers the widget until release so that drags use its shift.
 */
#include "platform/desktop/OverlayLayout.h"

#include <algorithm>
#include <cmath>

#include "platform/World.h"

namespace platform::desktop {

OverlayLayout OverlayLayout::forWindow(Vec2 windowPixels) {
    OverlayLayout layout;
    // At least one pixel each way, so a window of size zero cannot make the scale zero and the
    // division below fail.
    layout.window = glm::max(windowPixels, Vec2(1.0f));
    // Landscape fits the reference. Upright, fitting its width would shrink every button
    // under a fingertip: the width spans 720 overlay pixels instead.
    const float fit = std::min(layout.window.x / kReferenceSize.x, layout.window.y / kReferenceSize.y);
    const bool upright = layout.window.y > layout.window.x;
    // An upright window of 1080 by 1920 gets 1080 / 720 = 1.5, which makes the overlay 720 by
    // 1280.
    layout.scale = upright ? std::max(fit, layout.window.x / kReferenceSize.y) : fit;
    layout.logical = layout.window / layout.scale;
    return layout;
}

// Window y runs down and overlay y runs up. At scale 2 in a window 800 high, a window y of 100
// becomes (800 - 100) / 2 = 350.
Vec2 OverlayLayout::windowToOverlay(Vec2 windowPoint) const {
    return {windowPoint.x / scale, (window.y - windowPoint.y) / scale};
}

Vec2 OverlayLayout::overlayToWindow(Vec2 overlayPoint) const {
    return {overlayPoint.x * scale, window.y - overlayPoint.y * scale};
}

namespace {

// The nearest ancestor with a widget; plain objects in between are skipped.
const GameObject* widgetParent(const GameObject& object) {
    for (const GameObject* p = object.parent(); p != nullptr; p = p->parent()) {
        if (p->widget()) {
            return p;
        }
    }
    return nullptr;
}

// How a widget's place on screen differs from its reference place, in overlay pixels.
struct Frame {
    Vec2 shift;
    Vec2 growth; // how much wider and taller than authored the widget is drawn
};

// The screen is a canvas centred on the reference that grows by the layout's spare room.
Frame frameOf(const GameObject& object, const OverlayLayout& layout) {
    const GameObject* parent = widgetParent(object);
    // The recursion ends at the topmost widget, whose surroundings are the whole screen: all the
    // spare room, centred by half of it.
    const Frame outer = parent ? frameOf(*parent, layout) : Frame{layout.growth() * 0.5f, layout.growth()};
    const Widget& w = *object.widget();
    if (w.kind == Widget::Kind::Canvas || w.stretch) {
        return outer;
    }
    const Vec2 anchor = glm::clamp(w.anchor, Vec2(0.0f), Vec2(1.0f));
    // With 200 spare across, anchor 1 shifts by 100 + 0.5 * 200 = 200 and keeps to the right edge,
    // while anchor 0 shifts by 0. Zero growth makes the children follow this widget rigidly,
    // whatever their own anchors.
    return {outer.shift + (anchor - Vec2(0.5f)) * outer.growth, Vec2(0.0f)};
}

} // namespace

Vec2 anchorShift(const GameObject& widgetObject, const OverlayLayout& layout) {
    if (!widgetObject.widget()) {
        return layout.growth() * 0.5f;
    }
    return frameOf(widgetObject, layout).shift;
}

// The object must have a widget. Mirrored objects have a negative scale, so its absolute value is
// used to keep the half size positive.
OverlayRect referenceRect(const GameObject& widgetObject) {
    const Widget& w = *widgetObject.widget();
    const Vec3 centre = widgetObject.transform().position();
    const Vec3 scale = widgetObject.transform().lossyScale();
    return {Vec2(centre.x, centre.y), w.size * Vec2(std::fabs(scale.x), std::fabs(scale.y)) * 0.5f};
}

OverlayRect displayedRect(const GameObject& widgetObject, const OverlayLayout& layout) {
    OverlayRect rect = referenceRect(widgetObject);
    const Frame frame = frameOf(widgetObject, layout);
    rect.centre += frame.shift;
    rect.half += frame.growth * 0.5f;
    return rect;
}

// One disabled canvas anywhere up the chain hides the object.
bool canvasShown(const GameObject& object) {
    for (const GameObject* o = &object; o != nullptr; o = o->parent()) {
        if (o->widget() && o->widget()->kind == Widget::Kind::Canvas && !o->widget()->canvasEnabled) {
            return false;
        }
    }
    return true;
}

bool takesPointer(const GameObject& object) {
    const Widget* w = object.widget();
    return w && object.activeInHierarchy() && !object.isDestroyed() && w->raycastTarget &&
           w->kind != Widget::Kind::Canvas && w->kind != Widget::Kind::Text && canvasShown(object);
}

GameObject* displayedWidgetAt(const World& world, Vec2 overlayPoint, const OverlayLayout& layout) {
    GameObject* top = nullptr;
    for (GameObject* o : world.allObjects()) {
        if (takesPointer(*o) && displayedRect(*o, layout).contains(overlayPoint)) {
            top = o; // later in scene order is drawn on top
        }
    }
    return top;
}

namespace {
// Far outside any overlay: a press that lands on nothing on screen lands on nothing in the engine.
constexpr Vec2 kNowhere{-100000.0f, -100000.0f};
} // namespace

// Where the shifted point already reaches the drawn widget, it is used as it is; the search below
// is for the other cases.
Vec2 PointerRouter::referencePointFor(Vec2 windowPoint, const OverlayLayout& layout) const {
    const Vec2 overlay = layout.windowToOverlay(windowPoint);
    const GameObject* target = displayedWidgetAt(world_, overlay, layout);
    const Vec2 at = toReference(overlay, target ? anchorShift(*target, layout) : layout.growth() * 0.5f);
    const GameObject* reached = world_.widgetAt(at);
    if (reached == target) {
        return at;
    }
    if (!target) {
        return kNowhere;
    }
    // Anchors moved apart widgets that overlap in the reference: aim at the part of
    // the one drawn here that nothing covers there, as near the finger as can be.
    const OverlayRect home = referenceRect(*target);
    Vec2 best = at;
    float bestDistance = -1.0f;
    constexpr int kSteps = 8;
    for (int i = 0; i <= kSteps; ++i) {
        for (int j = 0; j <= kSteps; ++j) {
            const Vec2 t{static_cast<float>(i) / kSteps, static_cast<float>(j) / kSteps};
            // Tries a 9 by 9 grid set in 2% from the edges: on a widget 100 wide, x runs 2, 14, 26
            // up to 98.
            const Vec2 candidate = home.min() + home.half * 2.0f * (t * 0.96f + Vec2(0.02f));
            const float distance = glm::length(candidate - at);
            if ((bestDistance < 0.0f || distance < bestDistance) && world_.widgetAt(candidate) == target) {
                best = candidate;
                bestDistance = distance;
            }
        }
    }
    return best;
}

// Uses the widget pressed at the start, not the one now under the pointer, so a drag does not jump
// when it crosses widgets with other anchors.
Vec2 PointerRouter::shiftFor(int pointerId, const OverlayLayout& layout) const {
    auto it = held_.find(pointerId);
    const GameObject* target = it == held_.end() ? nullptr : it->second.target.get();
    return target ? anchorShift(*target, layout) : layout.growth() * 0.5f;
}

void PointerRouter::down(int pointerId, Vec2 windowPoint, const OverlayLayout& layout) {
    const Vec2 overlay = layout.windowToOverlay(windowPoint);
    const Vec2 at = referencePointFor(windowPoint, layout);
    // The drawn widget is looked up and stored before the engine hears of the press, whose
    // handling might change the scene.
    held_[pointerId] = Held{ObjectRef(displayedWidgetAt(world_, overlay, layout)), at};
    world_.pointerDown(pointerId, at);
}

void PointerRouter::drag(int pointerId, Vec2 windowPoint, const OverlayLayout& layout) {
    if (!isHeld(pointerId)) {
        return; // a mouse moving with no button held
    }
    const Vec2 at = toReference(layout.windowToOverlay(windowPoint), shiftFor(pointerId, layout));
    held_[pointerId].last = at;
    world_.pointerDrag(pointerId, at);
}

void PointerRouter::up(int pointerId, Vec2 windowPoint, const OverlayLayout& layout) {
    if (!isHeld(pointerId)) {
        return;
    }
    // Has to come before the erase, since shiftFor reads the held entry.
    const Vec2 at = toReference(layout.windowToOverlay(windowPoint), shiftFor(pointerId, layout));
    held_.erase(pointerId);
    world_.pointerUp(pointerId, at);
}

void PointerRouter::releaseAll() {
    for (const auto& [id, held] : held_) {
        // No window point is at hand, so each pointer is released at its last reference point.
        world_.pointerUp(id, held.last);
    }
    held_.clear();
}

} // namespace platform::desktop
