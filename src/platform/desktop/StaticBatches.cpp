/*
 * Merges the pieces that keep their placement into one vertex and one index buffer per shading and
 * sidedness, so that many go out in few draw calls. update() compares a frame's pieces with what
 * was merged, hands the changed ones back through `moving`, and rebuilds a batch when its list of
 * pieces differs. draw() then takes the batches in shading order and draws the runs of chunks in
 * view, so it shows what the last update() merged. Both call OpenGL, as does destroying a filled
 * batch, so the context must be current.
 */
#include "platform/desktop/StaticBatches.h"

// Has to stand before the include: without it the header declares function pointer types but no
// callable prototypes.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include <glm/gtc/matrix_inverse.hpp>

#include "platform/desktop/FaceCulling.h"
#include "platform/desktop/GlBinds.h"
#include "platform/desktop/InstancedShapes.h"
#include "platform/desktop/ViewBounds.h"

namespace platform::desktop {

namespace {

// Long enough that a view along the lane takes a few chunks, short enough that
// what lies behind the camera or far ahead stays undrawn.
constexpr float kChunkLength = 16.0f;
// A piece that left the batches and has not been seen for this many frames is forgotten.
constexpr std::uint64_t kForgetMovingAfter = 600;
// 3 + 3 + 4 floats, 40 bytes. The insert in merge() and the attribute offsets in upload() must
// keep this same layout.
constexpr int kFloatsPerVertex = 10; // position, normal, colour

// Tells a piece from frame to frame. `owner` is compared as an address and not followed here, so a
// new owner at an old address counts as the same piece.
struct PieceId {
    const void* owner;
    int part;
    bool operator==(const PieceId& other) const { return owner == other.owner && part == other.part; }
};

struct PieceIdHash {
    std::size_t operator()(const PieceId& id) const {
        return std::hash<const void*>()(id.owner) ^
               (static_cast<std::size_t>(id.part) * 0x9E3779B97F4A7C15ull);
    }
};

PieceId idOf(const StaticPiece& piece) {
    return PieceId{piece.owner, piece.part};
}

// Compares exactly, with no tolerance: the smallest shift of the matrix or colour counts as a
// change. Shape and shading are included because they choose the batch.
bool samePlacement(const StaticPiece& a, const StaticPiece& b) {
    return a.shape == b.shape && a.shading == b.shading && a.model == b.model && a.colour == b.colour;
}

constexpr int kBatchCount = kShadingCount * 2;

// The constructor undoes this numbering, so the two must agree: shading value 1, two-sided, gives
// 1 * 2 + 1 = 3, and 3 / 2 = 1, 3 % 2 = 1 lead back.
int batchOf(const StaticPiece& piece) {
    return static_cast<int>(piece.shading) * 2 + (isTwoSided(piece.shape) ? 1 : 0);
}

} // namespace

struct StaticBatches::Batch {
    SurfaceShading shading = SurfaceShading::Plain;
    bool twoSided = false;
    std::vector<PieceId> merged; // in the order of the frame that merged them
    // A slice along x with its own box and index range. Ranges follow one another without gaps,
    // which lets draw() join neighbours into one call.
    struct Chunk {
        Bounds bounds;
        std::uint32_t firstIndex = 0;
        std::uint32_t indexCount = 0;
    };
    std::vector<Chunk> chunks;
    unsigned vertexArray = 0;
    unsigned vertices = 0;
    unsigned indices = 0;

    // The three names are made together in upload(), so one test covers them; a batch that never
    // held a piece has nothing to delete.
    ~Batch() {
        if (vertexArray != 0) {
            glDeleteBuffers(1, &vertices);
            glDeleteBuffers(1, &indices);
            glDeleteVertexArrays(1, &vertexArray);
        }
    }

    // Comparing identities is enough, since update() has already taken out the pieces whose
    // placement changed. Order counts too: the same pieces listed in another order cause a new
    // merge.
    bool holds(const std::vector<const StaticPiece*>& pieces) const {
        if (pieces.size() != merged.size()) {
            return false;
        }
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            if (!(idOf(*pieces[i]) == merged[i])) {
                return false;
            }
        }
        return true;
    }

    void merge(std::vector<const StaticPiece*> pieces) {
        // Recorded before the sort below, because holds() compares with the caller's order; the
        // sort works on this function's own copy of the list.
        merged.clear();
        for (const StaticPiece* p : pieces) {
            merged.push_back(idOf(*p));
        }
        auto chunkOf = [](const StaticPiece* p) {
            // floor, not a plain cast, keeps chunks equal around zero: x = -3 gives -1 and x = 3
            // gives 0, where a cast would put both in 0 and make that chunk twice as long.
            return static_cast<long>(std::floor(p->model[3].x / kChunkLength));
        };
        std::stable_sort(pieces.begin(), pieces.end(),
                         [&](const StaticPiece* a, const StaticPiece* b) { return chunkOf(a) < chunkOf(b); });
        std::vector<float> vertexData;
        std::vector<std::uint32_t> indexData;
        chunks.clear();
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            if (i == 0 || chunkOf(pieces[i]) != chunkOf(pieces[i - 1])) {
                chunks.push_back(Chunk{Bounds{}, static_cast<std::uint32_t>(indexData.size()), 0});
            }
            Chunk& chunk = chunks.back();
            const StaticPiece& piece = *pieces[i];
            const MeshData& shape = unitShape(piece.shape);
            // The inverse transpose keeps normals perpendicular to their surface under uneven
            // scaling. The result is not normalised here.
            const glm::mat3 normal = glm::inverseTranspose(glm::mat3(piece.model));
            // Vertices written so far, to shift this piece's own indices: after 240 floats the
            // next piece starts at vertex 24.
            const auto base = static_cast<std::uint32_t>(vertexData.size() / kFloatsPerVertex);
            for (std::size_t v = 0; v < shape.vertices.size(); v += 6) {
                const Vec3 at{piece.model * glm::vec4(shape.vertices[v], shape.vertices[v + 1],
                                                      shape.vertices[v + 2], 1.0f)};
                const Vec3 n =
                    normal * Vec3(shape.vertices[v + 3], shape.vertices[v + 4], shape.vertices[v + 5]);
                // Pieces are sorted by their origin but may reach past the chunk's 16 units;
                // growing the box by transformed vertices still encloses them.
                chunk.bounds.add(at);
                vertexData.insert(vertexData.end(), {at.x, at.y, at.z, n.x, n.y, n.z, piece.colour.x,
                                                     piece.colour.y, piece.colour.z, piece.colour.w});
            }
            // A closed shape's far faces are skipped by their winding: a mirrored piece's
            // triangles are turned round, so the whole batch winds one way.
            const bool turned = !twoSided && mirrors(piece.model);
            // With base 24, a triangle 0, 1, 2 becomes 24, 25, 26, or 24, 26, 25 when turned.
            for (std::size_t t = 0; t < shape.indices.size(); t += 3) {
                indexData.push_back(base + shape.indices[t]);
                indexData.push_back(base + shape.indices[t + (turned ? 2 : 1)]);
                indexData.push_back(base + shape.indices[t + (turned ? 1 : 2)]);
            }
            chunk.indexCount += static_cast<std::uint32_t>(shape.indices.size());
        }
        upload(vertexData, indexData);
    }

    void upload(const std::vector<float>& vertexData, const std::vector<std::uint32_t>& indexData) {
        if (vertexArray == 0) {
            glGenVertexArrays(1, &vertexArray);
            glGenBuffers(1, &vertices);
            glGenBuffers(1, &indices);
            glBindVertexArray(vertexArray);
            glBindBuffer(GL_ARRAY_BUFFER, vertices);
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices);
            const GLsizei stride = kFloatsPerVertex * sizeof(float);
            glEnableVertexAttribArray(kAttributePosition);
            glVertexAttribPointer(kAttributePosition, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
            glEnableVertexAttribArray(kAttributeNormal);
            glVertexAttribPointer(kAttributeNormal, 3, GL_FLOAT, GL_FALSE, stride,
                                  reinterpret_cast<const void*>(3 * sizeof(float)));
            glEnableVertexAttribArray(kAttributeColour);
            glVertexAttribPointer(kAttributeColour, 4, GL_FLOAT, GL_FALSE, stride,
                                  reinterpret_cast<const void*>(6 * sizeof(float)));
        }
        // The index buffer binding belongs to the vertex array, so this must be bound before the
        // index data is filled in below.
        glBindVertexArray(vertexArray);
        glBindBuffer(GL_ARRAY_BUFFER, vertices);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertexData.size() * sizeof(float)),
                     vertexData.data(), GL_STATIC_DRAW);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(indexData.size() * sizeof(std::uint32_t)), indexData.data(),
                     GL_STATIC_DRAW);
        glBindVertexArray(0);
    }
};

struct StaticBatches::Known {
    std::unordered_map<PieceId, StaticPiece, PieceIdHash> merged;   // each as it was merged
    std::unordered_map<PieceId, std::uint64_t, PieceIdHash> moving; // left the batches; last frame seen
};

// `drawOrder_` points into the batches that `batches_` owns, so that list must not lose any while
// this lives. The stable sort leaves one-sided before two-sided where shadings rank equal.
StaticBatches::StaticBatches() : known_(std::make_unique<Known>()) {
    for (int b = 0; b < kBatchCount; ++b) {
        auto batch = std::make_unique<Batch>();
        batch->shading = static_cast<SurfaceShading>(b / 2);
        batch->twoSided = b % 2 == 1;
        batches_.push_back(std::move(batch));
    }
    for (int b = 0; b < kBatchCount; ++b) {
        drawOrder_.push_back(batches_[static_cast<std::size_t>(b)].get());
    }
    std::stable_sort(drawOrder_.begin(), drawOrder_.end(), [](const Batch* a, const Batch* b) {
        return drawOrderOf(a->shading) < drawOrderOf(b->shading);
    });
}

// Defined here, where Batch and Known are complete types, as the owning pointers need in order to
// delete them.
StaticBatches::~StaticBatches() = default;

void StaticBatches::update(const std::vector<StaticPiece>& pieces, std::vector<StaticPiece>& moving) {
    ++frame_;
    Known& known = *known_;
    // Holds pointers into `pieces`, good for this call; what must last is copied into
    // `known.merged` at the end.
    std::vector<std::vector<const StaticPiece*>> still(kBatchCount);
    for (const StaticPiece& piece : pieces) {
        const PieceId id = idOf(piece);
        if (auto left = known.moving.find(id); left != known.moving.end()) {
            // A piece that has moved once stays out of the batches while it keeps being seen, even
            // at rest, so stopping and starting again causes no further merges.
            left->second = frame_;
            moving.push_back(piece);
            continue;
        }
        if (auto was = known.merged.find(id);
            was != known.merged.end() && !samePlacement(was->second, piece)) {
            // Leaving `still` shortens its batch's list, so holds() fails below and the batch is
            // rebuilt without it in this same update.
            known.moving.emplace(id, frame_);
            moving.push_back(piece);
            continue;
        }
        still[static_cast<std::size_t>(batchOf(piece))].push_back(&piece);
    }
    for (auto it = known.moving.begin(); it != known.moving.end();) {
        // Last seen in frame 100, a piece is kept through frame 700 and dropped in 701; if it
        // shows up later it is merged like a new one.
        it = frame_ - it->second > kForgetMovingAfter ? known.moving.erase(it) : std::next(it);
    }
    bool changed = false;
    for (int b = 0; b < kBatchCount; ++b) {
        Batch& batch = *batches_[static_cast<std::size_t>(b)];
        if (!batch.holds(still[static_cast<std::size_t>(b)])) {
            batch.merge(still[static_cast<std::size_t>(b)]);
            // Counts rebuilt batches, not frames: one update can add several.
            ++merges_;
            changed = true;
        }
    }
    // Without a rebuild the same pieces stand in the same places, so the record still holds. After
    // one it is refilled from all batches, which also drops pieces that left.
    if (changed) {
        known.merged.clear();
        for (const auto& list : still) {
            for (const StaticPiece* piece : list) {
                known.merged.emplace(idOf(*piece), *piece);
            }
        }
    }
}

// Returns the draw calls made. A batch with no chunk in view costs neither a prepare() nor a bind.
int StaticBatches::draw(const glm::mat4& viewProjection, const Prepare& prepare, GlBinds& binds) {
    int calls = 0;
    bool rested = false;
    for (const Batch* batch : drawOrder_) {
        const std::vector<Batch::Chunk>& chunks = batch->chunks;
        bool prepared = false;
        std::size_t i = 0;
        while (i < chunks.size()) {
            auto inView = [&](std::size_t c) {
                return chunks[c].indexCount > 0 &&
                       !boxOutsideView(viewProjection, chunks[c].bounds.min, chunks[c].bounds.max);
            };
            if (!inView(i)) {
                ++i;
                continue;
            }
            std::size_t end = i;
            std::uint32_t count = 0;
            // Extends the run while chunks stay in view: with 36, 72 and 36 indices and the last
            // one outside, a single call draws 108.
            while (end < chunks.size() && inView(end)) {
                count += chunks[end].indexCount;
                ++end;
            }
            if (!prepared) {
                prepare(batch->shading, batch->twoSided);
                binds.bindVertexArray(batch->vertexArray);
                if (!rested) {
                    InstancedShapes::restInstanceAttributes();
                    rested = true;
                }
                prepared = true;
            }
            // The offset is in bytes: a first index of 36 becomes 144.
            glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(count), GL_UNSIGNED_INT,
                           reinterpret_cast<const void*>(static_cast<std::uintptr_t>(chunks[i].firstIndex) *
                                                         sizeof(std::uint32_t)));
            ++calls;
            i = end;
        }
    }
    return calls;
}

// Counts merged pieces whether in view or not; those handed back as moving are not included.
int StaticBatches::pieces() const {
    int count = 0;
    for (const auto& batch : batches_) {
        count += static_cast<int>(batch->merged.size());
    }
    return count;
}

} // namespace platform::desktop
