#pragma once
// The binds the renderer makes (program, vertex array, buffers, texture), each
// skipped when what it names is bound already and counted when it changes
// something: the render stats' state changes. Whoever binds behind its back
// (another pass, a framebuffer blit) calls forget(), so the next bind goes through.
namespace platform::desktop {

struct StateChanges {
    int programs = 0;
    int textures = 0;
    int buffers = 0; // vertex arrays and buffers bound
    int total() const { return programs + textures + buffers; }
};

class GlBinds {
  public:
    void useProgram(unsigned program);
    void bindVertexArray(unsigned vertexArray);
    void bindArrayBuffer(unsigned buffer);
    // A 2D texture on texture unit 0 (the one left active) or 1.
    void bindTexture(unsigned texture, int unit = 0);
    void forget();
    const StateChanges& changes() const { return changes_; }
    void resetCounts() { changes_ = {}; }

  private:
    static constexpr unsigned kUnknown = ~0u;
    unsigned program_ = kUnknown;
    unsigned vertexArray_ = kUnknown;
    unsigned arrayBuffer_ = kUnknown;
    unsigned textures_[2] = {kUnknown, kUnknown};
    StateChanges changes_;
};

} // namespace platform::desktop
