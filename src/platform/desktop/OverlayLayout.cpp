#include "platform/desktop/OverlayLayout.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "platform/InputDriver.h"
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

struct Frame {
    OverlayPlacement placement;
    Vec2 growth{0.0f}; // how much wider and taller than authored the widget is drawn
};

// The screen is a canvas centred on the reference that grows by the layout's spare room.
Frame frameOf(const GameObject& object, const OverlayLayout& layout) {
    const GameObject* parent = widgetParent(object);
    Frame outer;
    if (parent) {
        outer = frameOf(*parent, layout);
    } else {
        outer.placement.from = layout.growth() * 0.5f;
        outer.growth = layout.growth();
    }
    const Widget& w = *object.widget();
    if (w.kind == Widget::Kind::Canvas || w.stretch) {
        return outer;
    }
    if (const OverlayLayout::Control* control = layout.controlFor(object)) {
        return {control->placement, Vec2(0.0f)};
    }
    const Vec2 anchor = glm::clamp(w.anchor, Vec2(0.0f), Vec2(1.0f));
    Frame frame{outer.placement, Vec2(0.0f)};
    frame.placement.from += (anchor - Vec2(0.5f)) * outer.growth;
    return frame;
}

// Anchored to a side and in the lower half of the anchor's range: a control of that
// bottom corner. One anchored a little up the side stays at the bottom on a wide
// screen and rises upright, above the corner's other controls (the upright screen's
// width holds the two corners' bottom rows only side by side).
bool isBottomCornerWidget(const GameObject& object) {
    const Widget* w = object.widget();
    return w && w->kind != Widget::Kind::Canvas && !w->stretch && w->anchor.y >= 0.0f && w->anchor.y < 0.5f &&
           (w->anchor.x == 0.0f || w->anchor.x == 1.0f);
}

// A side of a control drawn `factor` times its authored length, but never below the floor.
float sizeScale(float authored, float factor) {
    if (authored <= 0.0f) {
        return factor;
    }
    return std::max(authored * factor, std::min(authored, kSmallestControl)) / authored;
}

} // namespace

OverlayPlacement placementOf(const GameObject& widgetObject, const OverlayLayout& layout) {
    if (!widgetObject.widget()) {
        OverlayPlacement screen;
        screen.from = layout.growth() * 0.5f;
        return screen;
    }
    return frameOf(widgetObject, layout).placement;
}

const OverlayLayout::Control* OverlayLayout::controlFor(const GameObject& object) const {
    for (const Control& control : controls) {
        if (control.object.get() == &object) {
            return &control;
        }
    }
    return nullptr;
}

float OverlayLayout::opacityOf(const GameObject& object) const {
    for (const GameObject* o = &object; o != nullptr; o = o->parent()) {
        if (controlFor(*o)) {
            return controlOpacity;
        }
    }
    return 1.0f;
}

void OverlayLayout::arrangeControls(const World& world, const std::string& stickBehaviour,
                                    const ControlArrangement& arrangement) {
    controls.clear();
    controlOpacity = std::clamp(arrangement.opacity, 0.0f, 1.0f);
    const GameObject* knob = findStick(world, stickBehaviour);
    const GameObject* canvas = nullptr;
    for (const GameObject* p = knob ? knob->parent() : nullptr; p != nullptr; p = p->parent()) {
        if (p->widget() && p->widget()->kind == Widget::Kind::Canvas) {
            canvas = p;
        }
    }
    if (!canvas || knob->parent() != canvas || !isBottomCornerWidget(*knob)) {
        return;
    }
    struct Piece {
        const GameObject* object;
        OverlayRect drawn; // as the scene alone places it
        bool right;        // its corner
        Vec2 pivotReference;
        Vec2 size{1.0f};
    };
    std::vector<Piece> pieces;
    // A plain object (no widget of its own) only groups controls that the game shows
    // and hides together, such as the weapon buttons: its controls are the corner's too.
    const std::function<void(const GameObject&)> collect = [&](const GameObject& parent) {
        for (const GameObject* child : parent.children()) {
            if (!child->widget()) {
                collect(*child);
            } else if (isBottomCornerWidget(*child)) {
                pieces.push_back({child, displayedRect(*child, *this), child->widget()->anchor.x == 1.0f,
                                  referenceRect(*child).centre});
            }
        }
    };
    collect(*canvas);
    // The knob travels over its base, so it moves with the base's centre: a drag keeps
    // its direction and its reach however the corner is arranged.
    const OverlayRect knobDrawn = displayedRect(*knob, *this);
    std::size_t base = pieces.size();
    std::size_t knobIndex = pieces.size();
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const Widget& w = *pieces[i].object->widget();
        if (pieces[i].object == knob) {
            knobIndex = i;
        } else if (base == pieces.size() && w.kind == Widget::Kind::Image && !w.raycastTarget &&
                   pieces[i].right == (knob->widget()->anchor.x == 1.0f) &&
                   pieces[i].drawn.contains(knobDrawn.centre)) {
            base = i;
        }
    }
    const float factor = std::clamp(arrangement.size, 0.5f, 2.0f);
    const auto sizesFor = [&](float sizeFactor) {
        for (Piece& piece : pieces) {
            const Vec2 authored = piece.object->widget()->size;
            piece.size = {sizeScale(authored.x, sizeFactor), sizeScale(authored.y, sizeFactor)};
        }
    };
    // Where a piece's pivot is drawn when its corner's controls spread `spread` times as far.
    const auto pivotAt = [&](const Piece& piece, float spread) {
        const float corner = piece.right ? logical.x : 0.0f;
        Vec2 at{corner + (piece.drawn.centre.x - corner) * spread, piece.drawn.centre.y * spread};
        if (arrangement.mirrored) {
            at.x = logical.x - at.x;
        }
        return at;
    };
    // What shares the screen's edge with the controls: the widgets along the top (the
    // counters, the health bar, the pause button), shown now or later.
    std::vector<OverlayRect> along;
    for (const GameObject* o : world.allObjects()) {
        const Widget* w = o->widget();
        if (w && w->kind != Widget::Kind::Canvas && !w->stretch && w->anchor.y == 1.0f) {
            along.push_back(displayedRect(*o, *this));
        }
    }
    const auto near = [](const OverlayRect& a, const OverlayRect& b) {
        return a.min().x < b.max().x + kControlGap && b.min().x < a.max().x + kControlGap &&
               a.min().y < b.max().y + kControlGap && b.min().y < a.max().y + kControlGap;
    };
    const auto rectsAt = [&](float spread) {
        sizesFor(spread);
        std::vector<OverlayRect> rects;
        for (const Piece& piece : pieces) {
            rects.push_back({pivotAt(piece, spread), piece.drawn.half * piece.size});
        }
        return rects;
    };
    // Larger controls spread out from their corner as they grow, so none comes to cover
    // another in its corner; the growth stops where a control would come near the other
    // corner's or a widget along the top that it was clear of as designed.
    const std::vector<OverlayRect> designed = rectsAt(1.0f);
    const auto fits = [&](float spread) {
        const std::vector<OverlayRect> rects = rectsAt(spread);
        for (std::size_t i = 0; i < rects.size(); ++i) {
            for (std::size_t j = 0; j < rects.size(); ++j) {
                if (pieces[i].right != pieces[j].right && near(rects[i], rects[j]) &&
                    !near(designed[i], designed[j])) {
                    return false;
                }
            }
            for (const OverlayRect& top : along) {
                if (near(rects[i], top) && !near(designed[i], top)) {
                    return false;
                }
            }
        }
        return true;
    };
    float spread = std::max(1.0f, factor);
    while (spread > 1.0f && !fits(spread)) {
        spread = std::max(1.0f, spread - 0.01f);
    }
    sizesFor(factor > 1.0f ? spread : factor);
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const bool onBase = i == knobIndex && base < pieces.size();
        const Piece& pivot = onBase ? pieces[base] : pieces[i];
        OverlayPlacement placement;
        placement.to = pivot.pivotReference;
        placement.from = pivotAt(pivot, spread);
        placement.size = pieces[i].size;
        placement.offset = pivot.size;
        controls.push_back({ObjectRef(pieces[i].object), placement});
    }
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
    rect.centre = frame.placement.toOverlay(rect.centre);
    rect.half = rect.half * frame.placement.size + frame.growth * 0.5f;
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

Vec2 PointerRouter::referencePointFor(Vec2 windowPoint, const OverlayLayout& layout) const {
    const Vec2 overlay = layout.windowToOverlay(windowPoint);
    const GameObject* target = displayedWidgetAt(world_, overlay, layout);
    const Vec2 at =
        target ? placementOf(*target, layout).toReference(overlay) : overlay - layout.growth() * 0.5f;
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

OverlayPlacement PointerRouter::placementFor(int pointerId, const OverlayLayout& layout) const {
    auto it = held_.find(pointerId);
    const GameObject* target = it == held_.end() ? nullptr : it->second.target.get();
    if (target) {
        return placementOf(*target, layout);
    }
    OverlayPlacement screen;
    screen.from = layout.growth() * 0.5f;
    return screen;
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
    const Vec2 at = placementFor(pointerId, layout).toReference(layout.windowToOverlay(windowPoint));
    held_[pointerId].last = at;
    world_.pointerDrag(pointerId, at);
}

void PointerRouter::up(int pointerId, Vec2 windowPoint, const OverlayLayout& layout) {
    if (!isHeld(pointerId)) {
        return;
    }
    const Vec2 at = placementFor(pointerId, layout).toReference(layout.windowToOverlay(windowPoint));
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
