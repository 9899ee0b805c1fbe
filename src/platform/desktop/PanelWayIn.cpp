#include "platform/desktop/PanelWayIn.h"

#include <glm/geometric.hpp>

namespace platform::desktop {

PanelWayIn panelWayIn(const OverlayRect& place, Vec2 anchor, const OverlayLayout& layout) {
    PanelWayIn way;
    const bool fromTop = anchor.y > 0.5f;
    if (fromTop && layout.logical.y > layout.logical.x) {
        way.fades = true;
        return way;
    }
    way.away = {0.0f, -place.max().y}; // out past the bottom edge
    if (fromTop) {
        way.away = {0.0f, layout.logical.y - place.min().y};
    } else if (anchor.y == 0.5f && anchor.x < 0.5f) {
        way.away = {-place.max().x, 0.0f};
    } else if (anchor.y == 0.5f && anchor.x > 0.5f) {
        way.away = {layout.logical.x - place.min().x, 0.0f};
    }
    // A little past the edge: drop shadows and children at the rim leave with it.
    const float length = glm::length(way.away);
    if (length > 0.0f) {
        way.away += way.away / length * 12.0f;
    }
    return way;
}

} // namespace platform::desktop
