#pragma once
// The still part of the world merged into a few vertex buffers: one per surface
// shading (and one more for two-sided planes), placed in world space with each
// vertex carrying its piece's colour, so the level's ground, walls and props
// draw in a handful of calls. Each buffer is laid out in chunks along x, and
// only the chunks in view are drawn (a run of neighbouring chunks is one call).
//
// A piece is known by its owner (an identity only, never read through) and its
// part. The buffers are merged again only when the set of pieces changes (one
// switched on or off, destroyed, made); a piece that moves or changes colour
// after it was merged leaves the batches for good and is drawn as it moves.
// Needs a current OpenGL context for its life.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec4.hpp>

#include "platform/desktop/Materials.h"
#include "platform/desktop/UnitShapes.h"

namespace platform::desktop {

class GlBinds;

struct StaticPiece {
    const void* owner = nullptr;
    int part = 0;
    UnitShape shape = UnitShape::Box;
    glm::mat4 model{1.0f};
    glm::vec4 colour{1.0f};
    SurfaceShading shading = SurfaceShading::Plain;
};

class StaticBatches {
  public:
    StaticBatches();
    ~StaticBatches();
    StaticBatches(const StaticBatches&) = delete;
    StaticBatches& operator=(const StaticBatches&) = delete;

    // This frame's still pieces, in the order they were met. Those that moved or changed
    // since they were merged go to `moving` (this frame and every later one).
    void update(const std::vector<StaticPiece>& pieces, std::vector<StaticPiece>& moving);

    // Draws the chunks in view, shadings in their drawing order (drawOrderOf); `prepare`
    // readies the program of a shading (and its sides). Closed shapes are wound as the unit
    // shapes are, mirrored pieces included, so their far faces may be culled. Returns the
    // draw calls made.
    using Prepare = std::function<void(SurfaceShading shading, bool twoSided)>;
    int draw(const glm::mat4& viewProjection, const Prepare& prepare, GlBinds& binds);

    // How often a buffer was merged, since the start.
    int merges() const { return merges_; }
    // Pieces in the buffers now.
    int pieces() const;

  private:
    struct Batch;
    std::vector<std::unique_ptr<Batch>> batches_;
    std::vector<const Batch*> drawOrder_;
    struct Known;
    std::unique_ptr<Known> known_;
    std::uint64_t frame_ = 0;
    int merges_ = 0;
};

} // namespace platform::desktop
