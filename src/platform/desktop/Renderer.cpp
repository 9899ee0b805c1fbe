/*
 * Draws a frame in two stages: the 3D scene, at a reduced size if asked, then the overlay of
 * widgets, bars and text over it. For the scene, the object tree is walked and its looks sorted
 * into still pieces, models and opaque, transparent or glowing items; the instances are uploaded
 * once and drawn as runs. The overlay queues quads that are flushed at the end, or sooner when the
 * text atlas fills up. Both stages work on Impl, whose per-frame pointers draw() sets first, and
 * both need the OpenGL context current.
 */
#include "platform/desktop/Renderer.h"

#include <SDL.h>
#include <SDL_ttf.h>

// Has to stand before the include: without it the header declares the function pointer types but
// not the functions called here.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <map>
#include <stdexcept>
#include <unordered_map>
#include <unordered_set>

#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "platform/World.h"
#include "platform/desktop/AnimationCues.h"
#include "platform/desktop/Backdrop.h"
#include "platform/desktop/CameraFraming.h"
#include "platform/desktop/ElidedText.h"
#include "platform/desktop/FaceCulling.h"
#include "platform/desktop/GlBinds.h"
#include "platform/desktop/InstancedShapes.h"
#include "platform/desktop/Materials.h"
#include "platform/desktop/OverlayLayout.h"
#include "platform/desktop/OverlayQuads.h"
#include "platform/desktop/PanelWayIn.h"
#include "platform/desktop/Particles.h"
#include "platform/desktop/ScaledScene.h"
#include "platform/desktop/ShaderPrefix.h"
#include "platform/desktop/Shadows.h"
#include "platform/desktop/SkinnedRenderer.h"
#include "platform/desktop/StaticBatches.h"
#include "platform/desktop/TextAtlas.h"
#include "platform/desktop/UnitShapes.h"
#include "platform/desktop/WorldBars.h"

namespace platform::desktop {

namespace {

// Every shader stays inside what OpenGL ES 3.0 offers; compile() puts the version in front.
// The scene's vertex shader is the instanced shapes' (InstancedShapes.cpp), its fragment
// shader the surface shading's (Materials.cpp).

GLuint compile(GLenum kind, const char* body) {
    // The joined string is local. glShaderSource copies the text, so nothing has to stay alive
    // after the call.
    const std::string source = shaderPrefix() + body;
    const char* text = source.c_str();
    GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        glDeleteShader(shader);
        throw std::runtime_error(std::string("shader does not compile: ") + log);
    }
    return shader;
}

// Returns a program the caller owns and must delete. It is also handed to OverlayQuads and
// SkinnedRenderer as a plain function pointer, so it can't depend on any renderer state.
GLuint link(const char* vertex, const char* fragment) {
    GLuint vs = compile(GL_VERTEX_SHADER, vertex);
    GLuint fs = compile(GL_FRAGMENT_SHADER, fragment);
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // A shader that is still attached is merely marked for deletion; it goes when the program
    // does, so from here on deleting the program is enough.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetProgramInfoLog(program, sizeof log, nullptr, log);
        glDeleteProgram(program);
        throw std::runtime_error(std::string("shaders do not link: ") + log);
    }
    return program;
}

// One shape to draw, with colour.w as its opacity. `depth` is the distance along the view
// direction and matters for the transparent list, which is sorted by it; glows and moved still
// pieces carry 0 because their order comes from other fields.
struct DrawItem {
    glm::mat4 model;
    glm::vec4 colour;
    UnitShape mesh;
    float depth;
    SurfaceShading shading = SurfaceShading::Plain;
};

// A rendered string in the cache, white, with the colour applied as it is drawn. When `own` is
// false the texture belongs to the atlas and must not be deleted through this entry, and the
// region is good until the atlas is cleared.
struct TextTexture {
    GLuint texture = 0; // the atlas's, or its own when too big for the atlas
    bool own = false;
    glm::vec4 uv{0.0f, 0.0f, 1.0f, 1.0f}; // its region: left, top, right, bottom
    int width = 0;
    int height = 0;
    std::uint64_t lastUsed = 0;
};

// A point is scaled first, then rotated, then moved. With a scale of 1 this is a camera's
// placement, which drawScene inverts to get its view matrix.
glm::mat4 trs(Vec3 position, const Quat& rotation, Vec3 scale) {
    return glm::scale(glm::translate(glm::mat4(1.0f), position) * glm::mat4_cast(rotation), scale);
}

// The tint's w is the strength of the mix, not an opacity: (1, 0, 0, 0.5) over white gives (1,
// 0.5, 0.5). The alpha stays the colour's own, so a tint can't move an item between the opaque and
// transparent lists.
glm::vec4 applyTint(glm::vec4 colour, glm::vec4 tint) {
    return glm::vec4(glm::mix(Vec3(colour), Vec3(tint), tint.w), colour.w);
}

glm::vec4 greyed(glm::vec4 colour) {
    // The weights approximate how bright each channel looks. White has grey 1, which becomes 0.8,
    // and three parts of that to one of the original give 0.85; full opacity drops to 0.6.
    const float grey = 0.3f * colour.x + 0.59f * colour.y + 0.11f * colour.z;
    return glm::vec4(glm::mix(Vec3(colour), Vec3(grey * 0.6f + 0.2f), 0.75f), colour.w * 0.6f);
}

// The first active camera in the world's object order wins when there are several. With none the
// result is null, and drawScene stops after clearing the target.
const GameObject* cameraObject(const World& world) {
    for (const GameObject* o : world.allObjects()) {
        if (o->camera() && o->activeInHierarchy()) {
            return o;
        }
    }
    return nullptr;
}

} // namespace

// Tells whether the renderer must draw an advert screen itself: an advert is showing and no active
// object carries the game's panel behaviour. An empty name matches no object, so the answer is
// then true for as long as an advert shows.
bool needsOwnInterstitial(World& world, const std::string& panelBehaviour) {
    if (!world.adverts().isShowing()) {
        return false;
    }
    for (const GameObject* o : world.allObjects()) {
        if (o->activeInHierarchy() && !panelBehaviour.empty() && o->behaviour(panelBehaviour)) {
            return false;
        }
    }
    return true;
}

// Everything kept between frames, plus this frame's working lists. `stats`, `cues`, `tells`,
// `burstTell`, `turning` and `world` point at the renderer's own counters or at draw()'s
// arguments. They are set anew on every call and must not be read outside one.
struct Renderer::Impl {
    std::string fontPath;
    RenderEffects effects;
    // One scene program per surface shading, and the one in use.
    struct ScenePass {
        GLuint program = 0;
        GLint uViewProjection = -1, uToLight = -1, uLightColour = -1, uAmbient = -1, uTwoSided = -1,
              uEye = -1, uTime = -1, uFogColour = -1, uFogRange = -1, uDeepColour = -1, uGlow = -1;
        bool twoSided = false; // the values last given to uTwoSided and uGlow
        bool glow = false;
    };
    ScenePass passes[kShadingCount];
    GLuint backdropProgram = 0;
    GlBinds binds;
    InstancedShapes shapes; // what is drawn as it is this frame
    StaticBatches statics;  // the still world, merged
    OverlayQuads overlay{&link};
    TextAtlas atlas;
    GLuint quadVao = 0; // the backdrop's full-screen quad
    GLuint quadVbo = 0;
    // One open face per pixel size, shared by every text of that size and closed in the renderer's
    // destructor.
    std::map<int, TTF_Font*> fonts;
    std::unordered_map<std::string, TextTexture> texts;
    std::uint64_t frame = 0;
    BurstClock bursts;
    glm::mat4 viewProjection{1.0f}; // this frame's, for what the overlay pins to the world
    bool hasEye = false;
    ClearViewLean lean;
    double leanClock = -1.0; // the game time the lean last moved at
    std::vector<DrawItem> opaque;
    std::vector<DrawItem> glows; // hit effects: unlit, added on top of everything
    std::vector<DrawItem> transparent;
    std::vector<StaticPiece> stillPieces;   // this frame's candidates for the static batches
    std::vector<StaticPiece> movingPieces;  // those of them that turned out to move
    // visit sets this around one emitLook call and clears it right after. While it is set, opaque
    // shapes go to the static batches instead of the frame's own list.
    const GameObject* stillOwner = nullptr; // the object whose look is being emitted, when it stands still
    int stillPart = 0;
    // What came with the scene: only that is merged (what the game makes later moves, mostly).
    ObjectRef sceneMarker;
    const World* markerWorld = nullptr;
    std::unordered_set<const GameObject*> loadedWithScene;
    std::vector<ShadowCaster> casters;   // this frame's animated figures
    std::vector<ShadowSurface> surfaces; // and what they may stand on
    int figureDepth = 0;                 // > 0 while visiting a figure's parts
    DrawStats* stats = nullptr;
    const CueTable* cues = nullptr; // this frame's, from the draw options
    const FigureTellProbe* tells = nullptr;
    const BurstTellProbe* burstTell = nullptr;
    const std::vector<std::string>* turning = nullptr;
    std::string seenThrough;
    SkinnedRenderer skinned{&link}; // looks that name a model

    // Backdrop uniforms
    GLint bForward = -1, bRight = -1, bUp = -1, bShift = -1, bZenith = -1, bHorizon = -1, bDeep = -1;

    Vec2 screen{1.0f};
    float minTextPixels = 0.0f;
    const World* world = nullptr;
    ScaledScene scaledScene;
    FaceCulling culling;

    TTF_Font* font(int pixels) {
        // Sizes outside 6 to 256 are pulled in, so a request for 300 shares the face for 256. A
        // face is opened on first use and kept; a font that can't be opened throws.
        pixels = std::clamp(pixels, 6, 256);
        auto it = fonts.find(pixels);
        if (it != fonts.end()) {
            return it->second;
        }
        TTF_Font* f = TTF_OpenFont(fontPath.c_str(), pixels);
        if (!f) {
            throw std::runtime_error("cannot open the font " + fontPath + ": " + TTF_GetError());
        }
        TTF_SetFontWrappedAlign(f, TTF_WRAPPED_ALIGN_CENTER);
        fonts[pixels] = f;
        return f;
    }

    const TextTexture* text(const std::string& content, int pixels, int wrapWidth, bool leftAligned = false) {
        // Gives the cached picture of a string, rendering it on first use, or null for empty text
        // or a failed rendering. Use the pointer before the next call: when the atlas is full, a
        // later call drops every atlas entry, including the one pointed at.
        if (content.empty()) {
            return nullptr;
        }
        // The content comes last, so colons inside it can't blur the fields before it. "Hi" at 24
        // pixels, wrapped at 300 and left aligned, has the key "24:300L:Hi".
        const std::string key =
            std::to_string(pixels) + ":" + std::to_string(wrapWidth) + (leftAligned ? "L:" : ":") + content;
        auto it = texts.find(key);
        if (it != texts.end()) {
            it->second.lastUsed = frame;
            return &it->second;
        }
        TTF_Font* face = font(pixels);
        // The face is shared and keeps its last alignment, so it is set for each rendering rather
        // than trusted from the one before.
        TTF_SetFontWrappedAlign(face, leftAligned ? TTF_WRAPPED_ALIGN_LEFT : TTF_WRAPPED_ALIGN_CENTER);
        // A wrap width of 0 breaks lines at newlines alone, which is how the unwrapped labels and
        // the plate's lines are rendered.
        SDL_Surface* rendered =
            TTF_RenderUTF8_Blended_Wrapped(face, content.c_str(), SDL_Color{255, 255, 255, 255},
                                           static_cast<Uint32>(std::max(0, wrapWidth)));
        if (!rendered) {
            return nullptr;
        }
        // In this format, on a little-endian machine, the fourth byte of a pixel is its alpha.
        // That is the byte the loop below picks with 4 * x + 3.
        SDL_Surface* rgba = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_ABGR8888, 0);
        SDL_FreeSurface(rendered);
        if (!rgba) {
            return nullptr;
        }
        TextTexture t;
        t.width = rgba->w;
        t.height = rgba->h;
        t.lastUsed = frame;
        // The glyphs' coverage is all the overlay reads (the text is white, tinted as drawn).
        std::vector<std::uint8_t> coverage(static_cast<std::size_t>(t.width) *
                                           static_cast<std::size_t>(t.height));
        // Source rows are `pitch` bytes apart, which may be more than 4 * width, while the
        // coverage is packed with no gaps. That is why the two sides compute their rows
        // differently.
        for (int y = 0; y < t.height; ++y) {
            const auto* row =
                static_cast<const std::uint8_t*>(rgba->pixels) + static_cast<std::ptrdiff_t>(y) * rgba->pitch;
            for (int x = 0; x < t.width; ++x) {
                coverage[static_cast<std::size_t>(y) * static_cast<std::size_t>(t.width) +
                         static_cast<std::size_t>(x)] = row[4 * x + 3];
            }
        }
        SDL_FreeSurface(rgba);
        std::optional<glm::vec4> region = atlas.add(t.width, t.height, coverage.data(), binds);
        if (!region) {
            // Full: what is queued is drawn from the atlas as it stands, then it starts afresh.
            stats->drawCalls += overlay.flush(binds);
            // The order matters here. Queued quads still refer to the old regions, so they are
            // flushed before the atlas is cleared, and cached entries would point at other glyphs
            // afterwards, so they go too. Textures of their own are untouched by the clearing and
            // stay.
            for (auto e = texts.begin(); e != texts.end();) {
                e = e->second.own ? std::next(e) : texts.erase(e);
            }
            atlas.clear();
            region = atlas.add(t.width, t.height, coverage.data(), binds);
        }
        // If the second attempt failed as well, the text doesn't fit even an empty atlas, and it
        // gets a texture to itself below.
        if (region) {
            t.texture = atlas.texture();
            t.uv = *region;
            return &(texts[key] = t);
        }
        t.own = true;
        glGenTextures(1, &t.texture);
        binds.bindTexture(t.texture);
        // Rows hold one byte per pixel with no padding. Under the default alignment of 4, a
        // picture 5 wide would be read as if its rows were 8 bytes apart and come out slanted. The
        // default is put back after the upload for other code.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, t.width, t.height, 0, GL_RED, GL_UNSIGNED_BYTE,
                     coverage.data());
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        // The default minifying filter wants mipmaps. None are made here, so without this line the
        // texture would count as incomplete.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        return &(texts[key] = t);
    }

    // Counters and dialogue change their text often: forget what has not been drawn for a while.
    void trimTexts() {
        // Nothing is dropped below 256 entries. From there on, texts unused for more than 120
        // frames go, about two seconds at 60 frames a second. Dropping an atlas entry frees no
        // atlas space; that comes back when text() clears the whole atlas. It runs after the
        // overlay's flush, when no queued quad needs these textures any more.
        if (texts.size() < 256) {
            return;
        }
        for (auto it = texts.begin(); it != texts.end();) {
            if (frame - it->second.lastUsed > 120) {
                if (it->second.own) {
                    glDeleteTextures(1, &it->second.texture);
                }
                it = texts.erase(it);
            } else {
                ++it;
            }
        }
    }

    // --- the scene ----------------------------------------------------------

    void emit(const glm::mat4& model, glm::vec4 colour, UnitShape mesh, const glm::mat4& view,
              SurfaceShading shading = SurfaceShading::Plain) {
        // Sends one shape to the list it will be drawn from. An alpha just under 1 from rounding
        // still counts as opaque, so such a shape keeps writing depth and can be merged.
        const bool opaqueColour = colour.w >= 0.999f;
        if (stillOwner && opaqueColour) {
            // The owner and a running number identify the piece from frame to frame: an upright
            // capsule's cylinder and two ends are 0, 1 and 2. The count restarts for each object.
            stillPieces.push_back(StaticPiece{stillOwner, stillPart++, mesh, model, colour, shading});
        } else {
            // Here the view looks along +z, so a larger z is farther away. It is measured at the
            // shape's origin, so large transparent shapes that overlap are ordered by their
            // centres.
            const float depth = (view * model * glm::vec4(0, 0, 0, 1)).z;
            (opaqueColour ? opaque : transparent).push_back(DrawItem{model, colour, mesh, depth, shading});
        }
        // Opaque boxes and planes outside a figure may receive blob shadows. Parts below a figure
        // are left out, or its shadow could land on what it carries.
        if (figureDepth == 0 && colour.w >= 0.999f && (mesh == UnitShape::Box || mesh == UnitShape::Plane) &&
            shading != SurfaceShading::Void) {
            surfaces.push_back(worldBoxOf(model, mesh));
        }
    }

    // The world box around a unit box or plane placed by `model`.
    static ShadowSurface worldBoxOf(const glm::mat4& model, UnitShape mesh) {
        // A plane has no thickness, so its corners coincide in pairs and the box is flat. For a
        // turned shape the result is the upright box around it: a unit box turned 45 degrees about
        // y measures about 1.41 along x and z.
        const float height = mesh == UnitShape::Plane ? 0.0f : 0.5f;
        // Starts inside out, with the minimum at the largest float and the maximum at the lowest,
        // so the first corner replaces both.
        ShadowSurface box{Vec3(std::numeric_limits<float>::max()),
                          Vec3(std::numeric_limits<float>::lowest())};
        for (const float x : {-0.5f, 0.5f}) {
            for (const float y : {-height, height}) {
                for (const float z : {-0.5f, 0.5f}) {
                    const Vec3 corner{model * glm::vec4(x, y, z, 1.0f)};
                    box.min = glm::min(box.min, corner);
                    box.max = glm::max(box.max, corner);
                }
            }
        }
        return box;
    }

    void emitLook(const Look& look, const glm::mat4& m, glm::vec4 colour, const glm::mat4& view) {
        // The centre is applied before the size: it is an offset in the object's own units, scaled
        // by the object but not by the look's size.
        const glm::mat4 at = glm::translate(m, look.center);
        const Vec3 size = look.size;
        const SurfaceShading shading = shadingOf(look.material);
        switch (look.shape) {
        case Look::Shape::Box:
            emit(glm::scale(at, size), colour, UnitShape::Box, view, shading);
            break;
        case Look::Shape::Sphere:
            emit(glm::scale(at, size), colour, UnitShape::Sphere, view, shading);
            break;
        case Look::Shape::Cylinder:
            emit(glm::scale(at, size), colour, UnitShape::Cylinder, view, shading);
            break;
        case Look::Shape::Plane:
            // The plane's size.y is ignored. Scaling y by 1 keeps the matrix invertible when a
            // flat look gives a height of 0.
            emit(glm::scale(at, Vec3(size.x, 1.0f, size.z)), colour, UnitShape::Plane, view, shading);
            break;
        case Look::Shape::Burst:
            break; // drawn by emitBurst, which knows its age
        case Look::Shape::Capsule: {
            // Round ends of the smaller width; the straight part takes what height is left.
            const float radius = 0.5f * std::min(size.x, size.z);
            // A size of (1, 2, 1) gives radius 0.5 and a straight part of 1, with the end spheres
            // centred 0.5 above and below. A capsule lower than its width is raised to it: (1,
            // 0.5, 1) becomes height 1, has no straight part, and both spheres sit at the centre.
            const float height = std::max(size.y, 2.0f * radius);
            const float straight = height - 2.0f * radius;
            if (straight > 0.0f) {
                emit(glm::scale(at, Vec3(size.x, straight, size.z)), colour, UnitShape::Cylinder, view);
            }
            for (const float end : {-1.0f, 1.0f}) {
                emit(glm::scale(glm::translate(at, Vec3(0, end * 0.5f * straight, 0)),
                                Vec3(size.x, 2.0f * radius, size.z)),
                     colour, UnitShape::Sphere, view);
            }
            break;
        }
        }
    }

    // Arms held out to aim: one for the pistol, both for the shotgun. The guns themselves
    // are the game's own models, shown and hidden by the game.
    void emitAimPose(Weapon weapon, const glm::mat4& frame, const GameObject& object, const glm::mat4& view) {
        if (weapon == Weapon::None) {
            return;
        }
        // These stand in for a figure without a look of its own, such as one whose visible parts
        // are its children.
        float chest = 0.3f;
        float width = 0.6f;
        glm::vec4 sleeve{0.6f, 0.6f, 0.6f, 1.0f};
        if (const Look* look = object.look()) {
            const Vec3 scale = object.transform().localScale();
            // The frame passed in leaves out the object's local scale, so it is multiplied in
            // here. A look 2 high, centred on the origin at scale 1, puts the arms 0.44 up.
            chest = (look->center.y + 0.22f * look->size.y) * scale.y;
            width = look->size.x * scale.x;
            sleeve = glm::vec4(Vec3(look->color) * 0.75f, look->color.w);
        }
        const Vec3 arm{0.13f, 0.13f, 0.55f};
        if (weapon == Weapon::Pistol) {
            emit(glm::scale(glm::translate(frame, Vec3(0.45f * width, chest, 0.3f)), arm), sleeve,
                 UnitShape::Box, view);
            return;
        }
        for (const float side : {-1.0f, 1.0f}) {
            const glm::mat4 shoulder = glm::translate(frame, Vec3(side * 0.45f * width, chest, 0.25f));
            // A positive turn about y swings +z towards +x. The arm on the negative side therefore
            // turns by +18 degrees and the other by -18, and the two meet in front of the figure.
            const glm::mat4 inward = glm::rotate(shoulder, side * glm::radians(-18.0f), Vec3(0, 1, 0));
            emit(glm::scale(inward, arm), sleeve, UnitShape::Box, view);
        }
    }

    // A hit effect: its flash and sparks at their age, upright whatever the object's turn.
    void emitBurst(const GameObject& object, const Look& look, const glm::mat4& model, double now) {
        // Comes before the seedOf calls below: the first ageOf for an object is what registers it
        // and gives it a seed.
        const float age = bursts.ageOf(object, now);
        const Vec3 centre{model * glm::vec4(look.center, 1.0f)};
        // The length of the matrix's first column is the object's scale along x in the world.
        // Sparks are placed in world axes, so the scale has to be carried over by hand.
        const float spread = look.size.x * glm::length(Vec3(model[0]));
        // Both the probe's pointer and the function it holds may be empty. A tell replaces the
        // look's colour and the default kind together; the seed and age stay the object's.
        const std::optional<BurstTell> tell = burstTell && *burstTell ? (*burstTell)(object) : std::nullopt;
        for (const Spark& spark : tell ? burstAt(age, spread, tell->colour, bursts.seedOf(object), tell->kind)
                                       : burstAt(age, spread, look.color, bursts.seedOf(object))) {
            const glm::mat4 at =
                glm::scale(glm::translate(glm::mat4(1.0f), centre + spark.position), Vec3(spark.size));
            glows.push_back(DrawItem{at, spark.colour, spark.isFlash ? UnitShape::Sphere : UnitShape::Box,
                                     0.0f, SurfaceShading::Plain});
        }
    }

    // `moves`: an object above this one moves by physics, a mover or an animator.
    void visit(const GameObject& object, const glm::mat4& parent, glm::vec4 tint, const CueClock& clock,
               const CueTable* cues, const glm::mat4& view, bool moves = false) {
        // Returning here skips the children too, so nothing below an inactive, destroyed or widget
        // object reaches the scene.
        if (!object.activeSelf() || object.isDestroyed() || object.widget()) {
            return; // widgets live in the overlay
        }
        const Transform& t = object.transform();
        // Position and rotation without the local scale: cue poses and held-out arms are applied
        // in this frame, and the scale joins later, in `model`.
        glm::mat4 frame = glm::translate(parent, t.localPosition()) * glm::mat4_cast(t.localRotation());
        const bool turns =
            turning && std::find(turning->begin(), turning->end(), object.tag()) != turning->end();
        // Once an object moves, everything below it counts as moving, and none of it is offered to
        // the static batches.
        moves = moves || turns || object.rigidBody() || object.characterMover() || object.animator();
        if (turns) {
            // A full turn takes 8 seconds: at time 10 the remainder is 2, a quarter turn. The
            // remainder is taken in double precision before the cast, so a long session doesn't
            // make the turning jerky.
            frame = glm::rotate(frame,
                                static_cast<float>(std::fmod(clock.time, 8.0) / 8.0) * glm::two_pi<float>(),
                                Vec3(0, 1, 0));
        }
        const bool figure = object.animator() && object.look();
        float lying = 0.0f; // how far a figure lies down, for the shape of its shadow
        const std::optional<FigureTell> tell =
            object.animator() && tells && *tells ? (*tells)(object) : std::optional<FigureTell>();
        // Declared out here because `shownAnimator` may point at it, and that pointer is used down
        // to the skinned renderer's call. The object's own animator is not altered.
        Animator drawnAnimator;
        const Animator* shownAnimator = object.animator();
        if (tell && !tell->drawnOff.empty()) {
            drawnAnimator = drawnWithBoolsOff(*shownAnimator, tell->drawnOff);
            shownAnimator = &drawnAnimator;
        }
        if (const Animator* animator = shownAnimator; animator && cues) {
            // Without a look or a character mover the pose is worked out for a figure 2 high. A
            // look is preferred, and its sizes are taken with the sign of the scale removed, so a
            // mirrored figure keeps a positive height.
            float height = 2.0f;
            float lyingLift = 0.25f;
            if (const Look* look = object.look()) {
                const Vec3 scale = glm::abs(t.localScale());
                height = look->size.y * scale.y;
                lyingLift = lyingLiftFor(look->center * scale, look->size * scale);
            } else if (const CharacterMover* mover = object.characterMover()) {
                height = mover->height;
                lyingLift = lyingLiftFor(mover->center,
                                         Vec3(2.0f * mover->radius, mover->height, 2.0f * mover->radius));
            }
            const CuePose pose = evaluateCues(*animator, *cues, clock, height, lyingLift);
            for (const ActiveCue& active : pose.active) {
                lying = active.cue == Cue::LieDown ? active.strength : lying;
            }
            if (const Look* look = object.look(); look && !look->model.empty()) {
                // A model shows its animator through its clips; of the cues only the hurt flash stays.
                if (const float hurt = cueStrength(*animator, *cues, Cue::HurtFlash, clock); hurt > tint.w) {
                    tint = glm::vec4(1.0f, 0.1f, 0.05f, 0.55f * hurt);
                }
            } else if (!pose.isRest()) {
                // The cue's scale acts first, then its rotation, then its offset, all about the
                // object's own origin. Children are placed from the resulting frame and follow the
                // pose.
                frame = glm::scale(glm::translate(frame, pose.offset) *
                                       glm::mat4_cast(quatFromEuler(pose.rotation)),
                                   pose.scale);
                // Tints are not blended: the stronger one replaces the one inherited from above.
                // The same test is used for the hurt flash and the figure tell, so the order of
                // the three matters just for ties.
                if (pose.tint.w > tint.w) {
                    tint = pose.tint;
                }
                emitAimPose(pose.weapon, frame, object, view);
            }
        }
        if (tell && tell->flash.w > tint.w) {
            tint = tell->flash;
        }
        if (figure) {
            addShadowCaster(object, lying);
        }
        // Raised before the look and the children are emitted, and lowered by the same condition
        // at the end. Between the two there must be no early return, or later objects would be
        // taken for parts of a figure, with no merging and no shadows on them.
        figureDepth += figure ? 1 : 0;
        const glm::mat4 model = glm::scale(frame, t.localScale());
        if (const Look* look = object.look()) {
            ++stats->objects;
            if (look->shape == Look::Shape::Burst) {
                emitBurst(object, *look, model, clock.time);
            } else if (look->model.empty() ||
                       !skinned.add(object, *look, model, tint, shownAnimator,
                                    !seenThrough.empty() && object.tag() == seenThrough)) {
                // To be merged, an object must have come with the scene, have nothing moving at or
                // above it, and not belong to a figure. This branch is also the fallback for a
                // named model the skinned renderer didn't take: its plain shape is drawn.
                const bool still = !moves && figureDepth == 0 && loadedWithScene.count(&object) > 0;
                stillOwner = still ? &object : nullptr;
                stillPart = 0;
                emitLook(*look, model, applyTint(look->color, tint), view);
                stillOwner = nullptr;
            }
        }
        for (const GameObject* child : object.children()) {
            // Children inherit the scaled matrix and the tint, so a flash on a parent colours the
            // whole figure.
            visit(*child, model, tint, clock, cues, view, moves);
        }
        figureDepth -= figure ? 1 : 0;
    }

    // A figure lying on its back covers its height of floor behind its feet.
    void addShadowCaster(const GameObject& object, float lying) {
        // `lying` blends between two footprints. At size (0.6, 1.8, 0.4), standing gives a patch
        // of 0.6 by 0.4 at the feet; lying flat gives 0.6 by 1.8, centred 0.9 behind them.
        const Transform& t = object.transform();
        const Vec3 size = object.look()->size * glm::abs(t.lossyScale());
        Vec3 feet = t.position();
        Vec3 back = -t.forward();
        back.y = 0.0f;
        // A figure facing straight up or down has no level direction behind it, and normalizing a
        // zero vector would give NaN. Its patch stays at the feet.
        if (glm::length(back) > 1e-4f) {
            feet += glm::normalize(back) * (0.5f * size.y * lying);
        }
        casters.push_back(
            ShadowCaster{feet, Vec2(size.x, glm::mix(size.z, size.y, lying)), t.eulerAngles().y});
    }

    // Neighbours of one shading and shape share a run: one instanced call. A closed shape
    // placed mirrored shows its faces wound the other way, so it keeps to runs of its own.
    struct Run {
        SurfaceShading shading;
        UnitShape shape;
        bool mirrored;
        // The position of the run's first instance in the shared buffer. Instances of a run are
        // added one after another, so this and the count describe it fully.
        std::size_t first;
        std::size_t count;
    };

    static bool mirroredClosed(const DrawItem& item) { return !isTwoSided(item.mesh) && mirrors(item.model); }

    bool outsideView(const DrawItem& item) const {
        // A plane lies at y = 0 and is tested as a flat box. The test uses `viewProjection`, so
        // the frame's final matrix, lean included, must be set before anything is queued.
        const float low = item.mesh == UnitShape::Plane ? 0.0f : -0.5f;
        return boxOutsideView(viewProjection * item.model, Vec3(-0.5f, low, -0.5f), Vec3(0.5f, -low, 0.5f));
    }

    // Queues what is in view of `items`, in their order.
    std::vector<Run> queueRuns(const std::vector<DrawItem>& items) {
        // An item joins the last run or starts a new one and never reaches further back, which
        // keeps the order of the list: box, box, sphere, box gives three runs. Items out of view
        // are skipped before they are added, so they leave no gap in a run's instances.
        std::vector<Run> runs;
        for (const DrawItem& item : items) {
            if (outsideView(item)) {
                continue;
            }
            const std::size_t at = shapes.add(item.model, item.colour);
            const bool mirrored = mirroredClosed(item);
            if (!runs.empty() && runs.back().shading == item.shading && runs.back().shape == item.mesh &&
                runs.back().mirrored == mirrored) {
                ++runs.back().count;
            } else {
                runs.push_back(Run{item.shading, item.mesh, mirrored, at, 1});
            }
        }
        return runs;
    }

    // With `cull`, runs of closed shapes skip their far faces (opaque runs only).
    void drawRuns(const std::vector<Run>& runs, bool glow, bool cull = false) {
        for (const Run& run : runs) {
            // Facing is set per run because a mirrored run shows its outer faces with the opposite
            // winding. Shapes seen from both sides are drawn without culling.
            if (cull) {
                culling.before(!isTwoSided(run.shape), run.mirrored);
            }
            usePass(run.shading, isTwoSided(run.shape), glow);
            shapes.draw(run.shape, run.first, run.count, binds);
            ++stats->drawCalls;
        }
    }

    // One soft patch under each figure, all in one call.
    std::vector<Run> queueShadows(const glm::mat4& view) {
        // Needs the finished lists of casters and surfaces, so it runs after the whole tree has
        // been visited.
        const std::vector<BlobShadow> shadows = placeBlobShadows(casters, surfaces);
        stats->shadows = static_cast<int>(shadows.size());
        std::vector<DrawItem> items;
        for (const BlobShadow& s : shadows) {
            // The unit plane is stretched to the patch's size, turned with the figure and lifted
            // by 0.01, so that it doesn't lie exactly in the floor's surface. At full strength it
            // darkens by half.
            const glm::mat4 model =
                glm::scale(glm::rotate(glm::translate(glm::mat4(1.0f), s.centre + Vec3(0.0f, 0.01f, 0.0f)),
                                       glm::radians(s.yaw), Vec3(0, 1, 0)),
                           Vec3(s.size.x, 1.0f, s.size.y));
            items.push_back(DrawItem{model, glm::vec4(0, 0, 0, 0.5f * s.strength), UnitShape::Plane,
                                     (view * glm::vec4(s.centre, 1.0f)).z, SurfaceShading::BlobShadow});
        }
        return queueRuns(items);
    }

    void drawShadows(const std::vector<Run>& runs) {
        if (runs.empty()) {
            return;
        }
        // Each patch darkens what is under it by its share: the order does not matter.
        glEnable(GL_BLEND);
        // The alpha factors are zero and one, so the target's own alpha is left as it was and just
        // the colour is darkened.
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
        // Patches are tested against the scene but write no depth, so overlapping ones don't cut
        // each other off.
        glDepthMask(GL_FALSE);
        glEnable(GL_POLYGON_OFFSET_FILL);
        // The negative offset pulls the patches towards the eye in depth. Without it the patch and
        // the floor, almost at the same depth, would flicker at a distance.
        glPolygonOffset(-2.0f, -2.0f);
        drawRuns(runs, false);
        glDisable(GL_POLYGON_OFFSET_FILL);
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
    }

    void drawBackdrop(const DrawnView& eye, float aspect, const BackdropLook& look) {
        // Right and up are scaled to half the view's width and height at distance 1, so with no
        // shift forward plus or minus both points at the corners. With a field of view of 60
        // degrees and an aspect of 2, up has length 0.577 and right 1.155.
        const float tanHalf = std::tan(glm::radians(eye.fieldOfView) * 0.5f);
        // LEQUAL lets a quad at the far plane pass where the depth is still at its cleared value
        // of 1; LESS would reject it there.
        glDepthFunc(GL_LEQUAL);
        glDepthMask(GL_FALSE);
        binds.useProgram(backdropProgram);
        glUniform3fv(bForward, 1, glm::value_ptr(eye.rotation * Vec3(0, 0, 1)));
        glUniform3fv(bRight, 1, glm::value_ptr(eye.rotation * Vec3(tanHalf * aspect, 0, 0)));
        glUniform3fv(bUp, 1, glm::value_ptr(eye.rotation * Vec3(0, tanHalf, 0)));
        glUniform2fv(bShift, 1, glm::value_ptr(eye.shift));
        glUniform3fv(bZenith, 1, glm::value_ptr(look.zenith));
        glUniform3fv(bHorizon, 1, glm::value_ptr(look.horizon));
        glUniform3fv(bDeep, 1, glm::value_ptr(look.deep));
        binds.bindVertexArray(quadVao);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        ++stats->drawCalls;
        // Has to be switched back on: the depth mask also governs glClear, so leaving it off would
        // keep the next frame's depth from being cleared.
        glDepthMask(GL_TRUE);
        glDepthFunc(GL_LESS);
    }

    void usePass(SurfaceShading shading, bool twoSided, bool glow) {
        // A uniform's value stays with its program, so the last ones are remembered per pass and
        // sent just on a change. The flags start false, matching the 0 a freshly linked program
        // holds. Setting either uniform anywhere else would leave them out of step.
        ScenePass& p = passes[static_cast<int>(shading)];
        binds.useProgram(p.program);
        if (p.twoSided != twoSided) {
            p.twoSided = twoSided;
            glUniform1f(p.uTwoSided, twoSided ? 1.0f : 0.0f);
        }
        if (p.glow != glow) {
            p.glow = glow;
            glUniform1f(p.uGlow, glow ? 1.0f : 0.0f);
        }
    }

    // A new scene: note what came with it, the pieces the static batches may hold.
    void noteScene(const World& world) {
        // Two frames belong to one scene while the world's address is the same and its first root
        // is still the same living object. Objects made later are not added to the set, so they
        // stay out of the static batches.
        const GameObject* first = world.roots().empty() ? nullptr : world.roots().front();
        // The marker is only read in the world it was taken in: another world may stand
        // where the last one was freed.
        if (markerWorld == &world && first != nullptr && sceneMarker.get() == first) {
            return;
        }
        markerWorld = &world;
        sceneMarker = ObjectRef(first);
        // The set holds bare addresses that are compared and not followed, so an entry for an
        // object that has since gone does no harm by itself.
        loadedWithScene.clear();
        for (const GameObject* o : world.allObjects()) {
            if (o->look()) {
                loadedWithScene.insert(o);
            }
        }
    }

    // A follow camera's image leans clear of the thumbs (ClearViewLean), at the game's pace.
    glm::mat4 leanedClear(const World& world, const Camera& camera, const DrawOptions& options) {
        const double now = world.time().time();
        const float seconds = static_cast<float>(now - leanClock);
        // Updated even when the lean is off, so that switching it on again doesn't begin with one
        // huge step covering all the time in between.
        leanClock = now;
        if (camera.keepWidth <= 0.0f || !options.watched) {
            lean.reset();
            return viewProjection;
        }
        // The controls where the player arranged them (a left hand, a size), not where
        // the scene puts them.
        OverlayLayout layout = OverlayLayout::forWindow(screen);
        layout.arrangeControls(world, options.stickBehaviour, options.controls);
        // The lean is worked out from the plain matrix and then applied to it, so each frame
        // starts from the unleaned view and the result doesn't build up in `viewProjection`.
        lean.update(viewProjection, watchedPoints(world, options.watched), thumbAreas(world, layout),
                    seconds);
        return lean.applied(viewProjection);
    }

    void drawScene(World& world, const DrawOptions& options) {
        const GameObject* eye = cameraObject(world);
        const Camera camera = eye ? *eye->camera() : Camera{};
        // The target is cleared before the camera is checked, so a world without one still gets an
        // empty picture and the overlay on top. `hasEye` then stays false, which keeps drawOverlay
        // from placing bars with an old matrix.
        glClearColor(camera.background.x, camera.background.y, camera.background.z, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        hasEye = false;
        bursts.prune();
        if (!eye) {
            return;
        }
        noteScene(world);
        // The eye is drawn from where its framing puts it for this screen (CameraFraming).
        const float aspect = screen.x / std::max(screen.y, 1.0f);
        const EyePose shaken =
            shakenEye(eye->transform().position(), eye->transform().rotation(), options.shake);
        const DrawnView drawn = drawnViewFor(camera, shaken.position, shaken.rotation, aspect);
        // The view matrix undoes the camera's placement. It is used for depths; what goes to the
        // shaders is `viewProjection`.
        const glm::mat4 view = glm::inverse(trs(drawn.eye, drawn.rotation, Vec3(1)));
        viewProjection = viewProjectionFor(camera, shaken.position, shaken.rotation, aspect);
        // leanedClear reads the member assigned on the line before, so these two steps can't be
        // swapped or joined into one.
        viewProjection = leanedClear(world, camera, options);
        hasEye = true;

        const BackdropLook backdrop = backdropFor(camera);

        opaque.clear();
        transparent.clear();
        glows.clear();
        casters.clear();
        surfaces.clear();
        stillPieces.clear();
        movingPieces.clear();
        // Cues read the same game time and frame count for the whole walk, so a paused game holds
        // every pose.
        const CueClock clock{world.time().frameCount(), world.time().time(), options.triggerFrames};
        skinned.begin(world.time().time(), world.assetsDir() + "/models", options.animationStates,
                      viewProjection);
        // Holds go in after skinned.begin has opened the frame and before visit adds the figures
        // they concern. A hold whose figure no longer exists is skipped.
        for (const PoseHold& hold : options.poseHolds) {
            if (const GameObject* figure = hold.figure.get()) {
                skinned.holdPose(*figure, hold.seconds, hold.after);
            }
        }
        for (const GameObject* root : world.roots()) {
            visit(*root, glm::mat4(1.0f), glm::vec4(0.0f), clock, options.cues, view);
        }
        stats->figures = skinned.queued();
        // The batches keep a running total of merges, so this frame's share is the difference. A
        // steady stream of merges in the statistics means supposedly still things keep changing.
        const int mergesBefore = statics.merges();
        statics.update(stillPieces, movingPieces);
        stats->merges = statics.merges() - mergesBefore;
        // Pieces that turned out to move are drawn as ordinary instances, and have to join the
        // list before it is sorted and queued. Their depth can be 0 since opaque items aren't
        // sorted by distance.
        for (const StaticPiece& piece : movingPieces) {
            opaque.push_back(DrawItem{piece.model, piece.colour, piece.shape, 0.0f, piece.shading});
        }

        // Everything drawn as it is this frame goes to the GPU at once, in runs.
        binds.forget();
        shapes.clear();
        // Grouped by shading, so each program is switched to once, in the order that hides most,
        // and by shape and facing, so each is one call.
        std::stable_sort(opaque.begin(), opaque.end(), [](const DrawItem& a, const DrawItem& b) {
            // Shading decides first, then shape, then facing, the same three fields queueRuns
            // compares, so equal items end up side by side and share a run. A new field in one
            // place is needed in the other.
            if (a.shading != b.shading) {
                return drawOrderOf(a.shading) < drawOrderOf(b.shading);
            }
            if (a.mesh != b.mesh) {
                return a.mesh < b.mesh;
            }
            return mirroredClosed(a) < mirroredClosed(b);
        });
        const std::vector<Run> opaqueRuns = queueRuns(opaque);
        const std::vector<Run> shadowRuns = queueShadows(view);
        // Far to near; neighbours alike still share a call.
        std::sort(transparent.begin(), transparent.end(),
                  [](const DrawItem& a, const DrawItem& b) { return a.depth > b.depth; });
        // The sorted order is kept exactly: a sphere between two boxes in depth splits them into
        // separate runs, at the price of another call.
        const std::vector<Run> transparentRuns = queueRuns(transparent);
        // Glows add up, so their order does not matter.
        std::stable_sort(glows.begin(), glows.end(),
                         [](const DrawItem& a, const DrawItem& b) { return a.mesh < b.mesh; });
        const std::vector<Run> glowRuns = queueRuns(glows);
        // The runs index one shared buffer. All four lists therefore have to be queued after
        // shapes.clear and before this upload; an item added later would not be in what the GPU
        // draws from.
        shapes.upload(binds);

        // The depth, culling and blending states are set outright, because the last frame's
        // overlay switched depth testing off and other code may have drawn in between.
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
        glDisable(GL_CULL_FACE);
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
        const Vec3 toLight = glm::normalize(Vec3(-0.35f, 1.0f, -0.45f));
        // Uniforms belong to a program, so each scene program needs its own copy of the frame's
        // camera, light and fog. A location of -1, for one a shading doesn't use, is ignored by
        // OpenGL.
        for (ScenePass& p : passes) {
            binds.useProgram(p.program);
            glUniformMatrix4fv(p.uViewProjection, 1, GL_FALSE, glm::value_ptr(viewProjection));
            glUniform3fv(p.uToLight, 1, glm::value_ptr(toLight));
            glUniform3fv(p.uLightColour, 1, glm::value_ptr(backdrop.sun));
            glUniform3fv(p.uAmbient, 1, glm::value_ptr(backdrop.ambient));
            glUniform3fv(p.uEye, 1, glm::value_ptr(drawn.eye));
            // Wrapped at an hour so that the float keeps fine steps: after many hours the raw time
            // would lose the fractions the moving patterns need.
            glUniform1f(p.uTime, static_cast<float>(std::fmod(world.time().time(), 3600.0)));
            glUniform3fv(p.uFogColour, 1, glm::value_ptr(backdrop.horizon));
            glUniform2f(p.uFogRange, backdrop.fogStart, backdrop.fogEnd);
            glUniform3fv(p.uDeepColour, 1, glm::value_ptr(backdrop.deep));
        }
        // The batches choose what to draw and call back before a draw to have the matching program
        // and culling set. Merged pieces go first and fill the depth buffer, which saves shading
        // on what they hide.
        const int worldCalls = statics.draw(
            viewProjection,
            [this](SurfaceShading shading, bool twoSided) {
                culling.before(!twoSided);
                usePass(shading, twoSided, false);
            },
            binds);
        stats->drawCalls += worldCalls;
        stats->worldCalls = worldCalls;
        drawRuns(opaqueRuns, false, true);
        // The draws after this one set no culling of their own through `culling`, and would
        // inherit the last opaque run's setting.
        culling.off();
        const int figureCalls = skinned.draw(
            viewProjection, SceneLight{toLight, backdrop.sun, backdrop.ambient, drawn.eye}, binds);
        stats->drawCalls += figureCalls;
        stats->figureCalls = figureCalls;
        // Drawn after the solid things, so the depth test spares it the pixels they cover, and
        // before anything blended, which needs the sky already behind it.
        if (effects.backdrop) {
            drawBackdrop(drawn, aspect, backdrop);
        }
        if (effects.shadows) {
            drawShadows(shadowRuns);
        }
        if (!transparentRuns.empty()) {
            glEnable(GL_BLEND);
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            // Transparent shapes are hidden by solid ones but don't hide each other; their
            // far-to-near order gives the right mix. The mask is restored for later clears.
            glDepthMask(GL_FALSE);
            drawRuns(transparentRuns, false);
            glDepthMask(GL_TRUE);
        }
        if (!glowRuns.empty()) {
            // A blow lands inside a body or behind an arm: its flash shows through.
            glDisable(GL_DEPTH_TEST);
            glEnable(GL_BLEND);
            // With a destination factor of one the light is added, each glow weighted by its
            // alpha. Switching the depth test off also stops depth writes, so no mask is needed
            // here.
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
            drawRuns(glowRuns, true);
            glEnable(GL_DEPTH_TEST);
        }
        binds.bindVertexArray(0);
    }

    // --- the overlay ----------------------------------------------------------

    void panel(Vec2 min, Vec2 size, glm::vec4 colour, float radius) {
        // Drops what would not be seen, so callers needn't check: a gauge at zero asks for a fill
        // of no width, and a bar thinner than its borders for a negative one.
        if (colour.w <= 0.0f || size.x <= 0.0f || size.y <= 0.0f) {
            return;
        }
        overlay.panel(min, size, colour, radius);
    }

    enum class Align { Centre, Left, TopLeft };

    // Centred and top-left text wraps at the rectangle's width; `fit` shrinks the
    // font until the wrapped lines fit its height too, so text never spills out.
    void label(const std::string& content, float fontPixels, glm::vec4 colour, Vec2 min, Vec2 size,
               Align align, bool fit = false, bool outlined = false) {
        const int floor = static_cast<int>(std::ceil(minTextPixels));
        // The size is raised to the smallest readable one first. Text that would still be under 4
        // pixels is left out rather than drawn as a smudge.
        auto pixels = std::max(static_cast<int>(std::lround(fontPixels)), floor);
        if (content.empty() || pixels < 4 || colour.w <= 0.0f) {
            return;
        }
        const bool wraps = align != Align::Left;
        const int wrap = wraps ? std::max(0, static_cast<int>(size.x)) : 0;
        const TextTexture* t = text(content, pixels, wrap, align == Align::TopLeft);
        // Fitting stops at two fifths of the size, at 4 pixels or at the readable floor, whichever
        // is largest. From 40 the tries go 36, 32, 28, 25, 22, 19, 17 and then 16, the limit; text
        // still too tall there is drawn as it is. Every size tried becomes a cache entry.
        const int smallest = std::max({4, pixels * 2 / 5, floor});
        while (fit && t && static_cast<float>(t->height) > size.y && pixels > smallest) {
            pixels = std::max(smallest, pixels * 9 / 10);
            t = text(content, pixels, wrap, align == Align::TopLeft);
        }
        if (!t) {
            return;
        }
        const Vec2 textSize{static_cast<float>(t->width), static_cast<float>(t->height)};
        // Rounded to whole pixels so that the glyphs' texels fall on screen pixels; at a half
        // pixel the linear filter would blur them.
        Vec2 at{std::round(min.x + (size.x - textSize.x) * 0.5f),
                std::round(min.y + (size.y - textSize.y) * 0.5f)};
        if (align != Align::Centre) {
            at.x = std::round(min.x);
        }
        if (align == Align::TopLeft) {
            // The y axis points up, so the top of the rectangle is min.y + size.y and the text's
            // lower edge is its height below that.
            at.y = std::round(min.y + size.y - textSize.y);
        }
        // Zero stands for no text yet this frame, so the first label sets the value and later ones
        // can lower it.
        stats->smallestText = stats->smallestText == 0 ? pixels : std::min(stats->smallestText, pixels);
        if (outlined) {
            // The glyphs drawn dark around themselves first: light text then stands at least
            // 4.5:1 against its outline, whatever the sky behind it.
            const float reach = std::max(1.0f, std::round(static_cast<float>(pixels) / 14.0f));
            const glm::vec4 dark{0.02f, 0.02f, 0.04f, 0.9f * colour.w};
            // The eight copies are queued before the light one because quads are drawn in order;
            // the other way round they would cover the text.
            for (const Vec2 step : {Vec2(-1, 0), Vec2(1, 0), Vec2(0, -1), Vec2(0, 1), Vec2(-1, -1),
                                    Vec2(1, 1), Vec2(-1, 1), Vec2(1, -1)}) {
                overlay.text(at + step * reach, textSize, dark, t->texture, t->uv);
            }
        }
        overlay.text(at, textSize, colour, t->texture, t->uv);
    }

    // A panel whose animator has the cue that opens it comes in its way (PanelWayIn),
    // and goes again; its children ride along.
    struct Opening {
        Vec2 offset{0.0f};
        float opacity = 1.0f;
    };
    Opening opening(const GameObject& object, const OverlayLayout& layout, const CueClock& clock) {
        Opening out;
        // Walks from the widget up through its parents, so a label inside an opening panel gets
        // the panel's offset. Where several are opening at once, the offsets add up and the
        // opacities multiply.
        for (const GameObject* o = &object; o != nullptr; o = o->parent()) {
            const Animator* animator = o->animator();
            if (!animator || !o->widget()) {
                continue;
            }
            // With no cue table a panel counts as fully open. Values outside 0 up to 1 change
            // nothing, so just a panel partly open or fully closed is moved.
            const float open = cues ? cueStrength(*animator, *cues, Cue::Open, clock) : 1.0f;
            if (open < 0.0f || open >= 1.0f) {
                continue;
            }
            const PanelWayIn way = panelWayIn(displayedRect(*o, layout), o->widget()->anchor, layout);
            // Fully closed is the whole way out. At 0.25 open, a way of (0, -100) leaves an offset
            // of (0, -75).
            out.offset += way.away * (1.0f - open);
            if (way.fades) {
                out.opacity *= open;
            }
        }
        return out;
    }

    // Text on a panel of its own (an image or button it sits in) reads already; free-standing
    // text sits over the scene.
    static bool onPlate(const GameObject& object) {
        // The search starts at the parent, so the text's own colour doesn't count. Canvases and
        // other texts are passed over, and a plate must be at least 0.6 opaque to make the outline
        // unnecessary.
        for (const GameObject* up = object.parent(); up; up = up->parent()) {
            const Widget* w = up->widget();
            if (w && w->kind != Widget::Kind::Canvas && w->kind != Widget::Kind::Text && w->color.w >= 0.6f) {
                return true;
            }
        }
        return false;
    }

    void drawWidget(const GameObject& object, const OverlayLayout& layout, const GameObject* knob,
                    const CueClock& clock) {
        // The player's arrangement of the on-screen controls: their opacity, and text
        // that grows and shrinks with them.
        const Opening way = opening(object, layout, clock);
        const float fade = layout.opacityOf(object) * way.opacity;
        Widget faded;
        // The widget is copied just when it has to be faded; otherwise `w` refers to the original.
        // The copy is declared outside the block since `w` refers to it until the end of the
        // method.
        if (fade < 1.0f) {
            faded = *object.widget();
            faded.color.w *= fade;
            faded.textColor.w *= fade;
        }
        const Widget& w = fade < 1.0f ? faded : *object.widget();
        const OverlayLayout::Control* control = layout.controlFor(object);
        OverlayRect rect = displayedRect(object, layout);
        // Added while the rectangle is still in overlay units, the units `away` is in. Everything
        // after the multiplication by `s` is in window pixels.
        rect.centre += way.offset;
        const float s = layout.scale;
        const Vec2 min = rect.min() * s;
        const Vec2 size = rect.half * 2.0f * s;
        const float font = w.fontSize * s *
                           (control ? std::min(control->placement.size.x, control->placement.size.y) : 1.0f);
        ++stats->widgets;
        switch (w.kind) {
        case Widget::Kind::Canvas:
            return;
        case Widget::Kind::Text:
            // The text's alpha is multiplied by the widget's, so fading the widget through either
            // colour fades the text. Shrinking to fit is on for this kind alone.
            label(w.text, font, glm::vec4(Vec3(w.textColor), w.textColor.w * w.color.w), min, size,
                  w.textAlign == Widget::TextAlign::TopLeft ? Align::TopLeft : Align::Centre, true,
                  !onPlate(object));
            return;
        case Widget::Kind::Image: {
            bool round = &object == knob;
            if (knob && !round && !w.raycastTarget && object.parent() == knob->parent()) {
                // The stick's base: the image under the knob's resting place.
                round = rect.contains(displayedRect(*knob, layout).centre);
            }
            // A radius far beyond any widget's size asks for fully rounded ends. Stretched images
            // keep square corners, so no gaps show where they meet the screen's edge.
            panel(min, size, w.color, round ? 1e6f : (w.stretch ? 0.0f : 6.0f * s));
            label(w.text, font, w.textColor, min, size, Align::Centre);
            return;
        }
        case Widget::Kind::Button: {
            const glm::vec4 colour = w.interactable ? w.color : greyed(w.color);
            if (w.interactable && world->isPressed(object)) {
                // Held: pressed in, where its shadow was, and darker.
                const Vec2 in = min + Vec2(0.0f, -3.0f * s);
                panel(in, size, glm::vec4(Vec3(colour) * 0.72f, colour.w), 10.0f * s);
                label(w.text, font, w.textColor, in, size, Align::Centre);
                return;
            }
            // The shadow is queued first, lying 3 units lower and under the button. Its darkness
            // follows the button's alpha, so a faded control doesn't leave a hard shadow behind.
            panel(min + Vec2(0.0f, -3.0f * s), size, glm::vec4(0, 0, 0, 0.25f * colour.w), 10.0f * s);
            panel(min, size, colour, 10.0f * s);
            glm::vec4 textColour = w.textColor;
            if (!w.interactable) {
                textColour.w *= 0.5f;
            }
            label(w.text, font, textColour, min, size, Align::Centre);
            return;
        }
        case Widget::Kind::Toggle: {
            // A switch as tall as the widget, twice as wide, at its left; the text beside it.
            const float h = size.y;
            // A widget of 200 by 40 gets a track of 80 by 40 with a knob of 32. The knob starts 4
            // from the left when off and 44 when on, which leaves the same gap of 4 at either end.
            const Vec2 track{std::min(size.x, 2.0f * h), h};
            const glm::vec4 on = w.interactable ? w.color : greyed(w.color);
            const glm::vec4 off{0.35f, 0.35f, 0.38f, 0.9f};
            panel(min, track, w.isOn() ? on : off, h * 0.5f);
            const float knobSize = h * 0.8f;
            const float x = w.isOn() ? min.x + track.x - h * 0.1f - knobSize : min.x + h * 0.1f;
            panel(Vec2(x, min.y + h * 0.1f), Vec2(knobSize), glm::vec4(0.97f, 0.97f, 0.97f, 1.0f), knobSize);
            // Left-aligned text isn't wrapped or cut, so the width passed here has no effect; the
            // height is what centres the line on the switch.
            label(w.text, font, w.textColor, Vec2(min.x + track.x + 10.0f * s, min.y), Vec2(size.x, size.y),
                  Align::Left);
            return;
        }
        case Widget::Kind::Slider: {
            const float range = w.maxValue - w.minValue;
            // An empty range counts as empty rather than dividing by zero. A reversed one works:
            // from 10 to 0, a value of 2.5 gives -7.5 / -10 = 0.75.
            const float t = range != 0.0f ? std::clamp((w.value() - w.minValue) / range, 0.0f, 1.0f) : 0.0f;
            if (!w.interactable) {
                // Nobody drags it: a gauge (health), a framed bar filled up to its value, no handle.
                const float border = std::max(1.0f, 2.0f * s);
                panel(min, size, glm::vec4(0.05f, 0.05f, 0.06f, 0.85f), 3.0f * s);
                // The layers are queued from the back: frame, dark trough, fill, light band. A
                // gauge no thicker than its two borders gives an inner size of zero or less, and
                // panel() then leaves just the frame.
                const Vec2 inner = size - Vec2(2.0f * border);
                panel(min + Vec2(border), inner, glm::vec4(0.25f, 0.08f, 0.08f, 0.9f), 2.0f * s);
                panel(min + Vec2(border), Vec2(inner.x * t, inner.y), w.color, 2.0f * s);
                // A lighter upper band reads as a filled tube rather than a track.
                panel(min + Vec2(border, border + inner.y * 0.55f), Vec2(inner.x * t, inner.y * 0.3f),
                      glm::vec4(glm::mix(Vec3(w.color), Vec3(1.0f), 0.35f), 0.5f * w.color.w), 1.0f * s);
                return;
            }
            const float barHeight = std::min(size.y, 14.0f * s);
            const Vec2 barMin{min.x, min.y + (size.y - barHeight) * 0.5f};
            const glm::vec4 fill = w.interactable ? w.color : greyed(w.color);
            panel(barMin, Vec2(size.x, barHeight), glm::vec4(0.15f, 0.15f, 0.18f, 0.8f), barHeight * 0.5f);
            panel(barMin, Vec2(size.x * t, barHeight), fill, barHeight * 0.5f);
            const float handle = std::min(size.y, 28.0f * s);
            // The handle is centred on the end of the fill, so at 0 and 1 half of it hangs over
            // the bar's end. On a bar 300 wide at half value, a handle of 28 starts at 136.
            panel(Vec2(min.x + size.x * t - handle * 0.5f, min.y + (size.y - handle) * 0.5f), Vec2(handle),
                  glm::vec4(0.97f, 0.97f, 0.97f, 1.0f), handle);
            return;
        }
        }
    }

    // Under the HUD: a framed bar over each hurt character, green when full to red when low.
    void drawWorldBars(World& world, const OverlayLayout& layout, const DrawOptions& options) {
        for (const WorldBar& bar :
             worldBars(world, viewProjection, screen, layout.scale, options.healthBar)) {
            const float border = std::max(1.0f, 1.5f * layout.scale);
            // Both blends meet at yellow when the share is 0.5, so the colour doesn't jump. A
            // share of 0.75 is halfway from yellow to green, 0.25 halfway from red to yellow.
            const glm::vec4 fill =
                bar.share > 0.5f ? glm::mix(glm::vec4(0.95f, 0.8f, 0.15f, 1.0f),
                                            glm::vec4(0.3f, 0.85f, 0.3f, 1.0f), (bar.share - 0.5f) * 2.0f)
                                 : glm::mix(glm::vec4(0.9f, 0.2f, 0.15f, 1.0f),
                                            glm::vec4(0.95f, 0.8f, 0.15f, 1.0f), bar.share * 2.0f);
            panel(bar.min, bar.size, glm::vec4(0.05f, 0.05f, 0.06f, 0.85f), 2.0f * layout.scale);
            const Vec2 inner = bar.size - Vec2(2.0f * border);
            panel(bar.min + Vec2(border), Vec2(inner.x * bar.share, inner.y), fill, 1.0f * layout.scale);
        }
    }

    void drawOverlay(World& world, const DrawOptions& options) {
        // Arranged from the same options as in leanedClear, so the view leans clear of the
        // controls where they are drawn. Here `screen` is the full size again, even when the scene
        // was drawn smaller.
        OverlayLayout layout = OverlayLayout::forWindow(screen);
        layout.arrangeControls(world, options.stickBehaviour, options.controls);
        const CueClock clock{world.time().frameCount(), world.time().time(), options.triggerFrames};
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        binds.forget(); // the scaled scene's blit bound its own
        glActiveTexture(GL_TEXTURE0);
        overlay.begin(screen, binds);

        const std::vector<GameObject*> objects = world.allObjects();
        const GameObject* knob = nullptr;
        // The stick's knob has to be known before any widget is drawn: the round base under it is
        // recognised by comparing with the knob, and may come earlier in the list.
        for (const GameObject* o : objects) {
            if (o->widget() && o->activeInHierarchy() && !options.stickBehaviour.empty() &&
                o->behaviour(options.stickBehaviour)) {
                knob = o;
                break;
            }
        }
        if (hasEye) {
            drawWorldBars(world, layout, options);
        }
        // The world's object order is the drawing order, so later widgets cover earlier ones and
        // all of them cover the bars.
        for (const GameObject* o : objects) {
            if (o->widget() && o->activeInHierarchy() && canvasShown(*o)) {
                drawWidget(*o, layout, knob, clock);
            }
        }
        // Queued after the game's widgets so that it covers them, but before the meter and the
        // notice, which stay readable on top.
        if (needsOwnInterstitial(world, options.advertPanelBehaviour)) {
            stats->ownInterstitial = true;
            panel(Vec2(0.0f), screen, glm::vec4(0.06f, 0.07f, 0.1f, 0.97f), 0.0f);
            const float s = layout.scale;
            label("Advertisement", 56.0f * s, glm::vec4(0.95f, 0.95f, 0.95f, 1.0f),
                  Vec2(0.0f, screen.y * 0.5f), Vec2(screen.x, 80.0f * s), Align::Centre);
            label("Tap or click to close", 28.0f * s, glm::vec4(0.7f, 0.7f, 0.75f, 1.0f),
                  Vec2(0.0f, screen.y * 0.5f - 90.0f * s), Vec2(screen.x, 60.0f * s), Align::Centre);
        }
        drawMeter(layout, options.meter);
        // The notice takes the top when there is no meter and moves to the bottom when there is,
        // so the two plates don't overlap there.
        drawPlate(layout, options.notice, options.meter.empty(), glm::vec4(1.0f)); // clear of the meter
        // Blending must still be on here, since the quads are drawn at this point. Calls made by
        // an early flush in text() were added to the same count.
        stats->drawCalls += overlay.flush(binds);
        binds.bindVertexArray(0);
        glDisable(GL_BLEND);
    }

    // Top centre, clear of the HUD's corners and the pause button, on a dark plate.
    void drawMeter(const OverlayLayout& layout, const std::vector<std::string>& lines) {
        drawPlate(layout, lines, true, glm::vec4(0.85f, 1.0f, 0.85f, 1.0f));
    }

    // Lines on a dark plate at the top or the bottom centre, narrowed to the screen.
    void drawPlate(const OverlayLayout& layout, std::vector<std::string> lines, bool atTop,
                   glm::vec4 colour) {
        if (lines.empty()) {
            return;
        }
        // The plate fits the widest line at the size it is drawn, which a small screen's
        // text floor may raise above the layout's; a line wider than the screen takes a
        // smaller font, and at the floor loses its middle.
        const float s = layout.scale;
        float fontPixels = std::max(22.0f * s, std::ceil(minTextPixels));
        for (const std::string& line : lines) {
            // Width is measured at the current size. For a screen 400 wide and a font of 22, a
            // line of 800 shrinks it to 22 * 378 / 800, rounded down to 10, unless the readable
            // floor is higher. Later lines are measured at the reduced size and may shrink it
            // again.
            const TextTexture* t = text(line, static_cast<int>(std::lround(fontPixels)), 0);
            if (t && t->width > 0 && static_cast<float>(t->width) + fontPixels > screen.x) {
                fontPixels =
                    std::max(std::ceil(minTextPixels),
                             std::floor(fontPixels * (screen.x - fontPixels) / static_cast<float>(t->width)));
            }
        }
        TTF_Font* face = font(static_cast<int>(std::lround(fontPixels)));
        for (std::string& line : lines) {
            // `lines` is the method's own copy, so the caller's text isn't changed. Trial strings
            // are measured with the face directly rather than through text(), which would fill the
            // atlas with every shortening tried.
            line = elideMiddle(line, screen.x - 2.0f * fontPixels, [face](const std::string& shown) {
                int width = 0;
                return face && TTF_SizeUTF8(face, shown.c_str(), &width, nullptr) == 0
                           ? static_cast<float>(width)
                           : 0.0f;
            });
        }
        const float lineHeight = fontPixels * 1.36f;
        const float margin = 0.5f * fontPixels;
        float widest = 0.0f;
        for (const std::string& line : lines) {
            // Measured afresh: the font may have shrunk and lines may have lost their middle since
            // the first loop.
            if (const TextTexture* t = text(line, static_cast<int>(std::lround(fontPixels)), 0)) {
                widest = std::max(widest, static_cast<float>(t->width));
            }
        }
        const Vec2 size(widest + 2.0f * margin, lineHeight * static_cast<float>(lines.size()) + margin);
        const Vec2 min((screen.x - size.x) * 0.5f, atTop ? screen.y - size.y - 8.0f * s : 24.0f * s);
        panel(min, size, glm::vec4(0.0f, 0.0f, 0.0f, 0.72f), 6.0f * s);
        for (std::size_t i = 0; i < lines.size(); ++i) {
            // The y axis points up, so the first line gets the highest place. With a font of 20 a
            // line takes 27.2 and the margin is 10; two lines make a plate 64.4 high, and they
            // start 32.2 and 5 above its bottom.
            const float top = min.y + size.y - 0.5f * margin - lineHeight * static_cast<float>(i + 1);
            label(lines[i], fontPixels, colour, Vec2(min.x + margin, top), Vec2(widest, lineHeight),
                  Align::Left);
        }
    }
};

const char* Renderer::defaultFontPath() {
    return "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
}

// Impl is constructed before the body runs, so the OpenGL context must already be current on
// entry. After that the order is fixed: the font file is checked, SDL_ttf started, and only then
// can a face be opened.
Renderer::Renderer(const std::string& fontPath, RenderEffects effects) : impl_(std::make_unique<Impl>()) {
    if (!std::filesystem::exists(fontPath)) {
        throw std::runtime_error(
            "the font " + fontPath +
            " is missing (install Debian's fonts-dejavu-core, or set FISTFALL_FONT to a .ttf)");
    }
    // SDL_ttf may already have been started elsewhere in the process; starting it again would need
    // another matching quit.
    if (!TTF_WasInit() && TTF_Init() != 0) {
        throw std::runtime_error(std::string("cannot start SDL_ttf: ") + TTF_GetError());
    }
    Impl& d = *impl_;
    d.fontPath = fontPath;
    d.effects = effects;
    d.font(24); // fails now rather than mid-game when the file is no font

    for (int i = 0; i < kShadingCount; ++i) {
        Impl::ScenePass& p = d.passes[i];
        // The effects are built into the shader's source, so they are fixed for this renderer's
        // life. Comparing with an effect off takes another renderer.
        p.program =
            link(sceneVertexShader(), sceneFragmentShader(static_cast<SurfaceShading>(i), effects).c_str());
        p.uViewProjection = glGetUniformLocation(p.program, "uViewProjection");
        p.uToLight = glGetUniformLocation(p.program, "uToLight");
        p.uLightColour = glGetUniformLocation(p.program, "uLightColour");
        p.uAmbient = glGetUniformLocation(p.program, "uAmbient");
        p.uTwoSided = glGetUniformLocation(p.program, "uTwoSided");
        p.uEye = glGetUniformLocation(p.program, "uEye");
        p.uTime = glGetUniformLocation(p.program, "uTime");
        p.uFogColour = glGetUniformLocation(p.program, "uFogColour");
        p.uFogRange = glGetUniformLocation(p.program, "uFogRange");
        p.uDeepColour = glGetUniformLocation(p.program, "uDeepColour");
        p.uGlow = glGetUniformLocation(p.program, "uGlow");
    }

    d.backdropProgram = link(backdropVertexShader(), backdropFragmentShader());
    d.bForward = glGetUniformLocation(d.backdropProgram, "uForward");
    d.bRight = glGetUniformLocation(d.backdropProgram, "uRight");
    d.bUp = glGetUniformLocation(d.backdropProgram, "uUp");
    d.bShift = glGetUniformLocation(d.backdropProgram, "uShift");
    d.bZenith = glGetUniformLocation(d.backdropProgram, "uZenith");
    d.bHorizon = glGetUniformLocation(d.backdropProgram, "uHorizon");
    d.bDeep = glGetUniformLocation(d.backdropProgram, "uDeep");

    // In this order the strip makes two triangles that fill the unit square: the first three
    // corners, then the last three.
    const float corners[] = {0, 0, 1, 0, 0, 1, 1, 1};
    glGenVertexArrays(1, &d.quadVao);
    glBindVertexArray(d.quadVao);
    glGenBuffers(1, &d.quadVbo);
    glBindBuffer(GL_ARRAY_BUFFER, d.quadVbo);
    glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    // The vertex array records this layout together with the buffer bound at the moment, so
    // drawing the backdrop later needs the vertex array alone.
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
    glBindVertexArray(0);
}

// Needs the context current, for the calls here and for the members, which are destroyed after
// this body has run.
Renderer::~Renderer() {
    Impl& d = *impl_;
    for (auto& [key, t] : d.texts) {
        // Texts in the atlas share its texture, which is the atlas's to free; deleting it here
        // would do so once per entry.
        if (t.own) {
            glDeleteTextures(1, &t.texture);
        }
    }
    for (auto& [pixels, f] : d.fonts) {
        TTF_CloseFont(f);
    }
    glDeleteBuffers(1, &d.quadVbo);
    glDeleteVertexArrays(1, &d.quadVao);
    for (const Impl::ScenePass& p : d.passes) {
        glDeleteProgram(p.program);
    }
    glDeleteProgram(d.backdropProgram);
}

void Renderer::draw(World& world, Vec2 size, const DrawOptions& options) {
    Impl& d = *impl_;
    // Must come before any drawing: the counters are added to all through the frame, and the scene
    // and the overlay both write through `d.stats`.
    stats_ = DrawStats{};
    d.stats = &stats_;
    d.cues = options.cues;
    d.tells = &options.figureTell;
    d.burstTell = &options.burstTell;
    d.turning = &options.turningTags;
    d.seenThrough = options.seenThroughTag;
    // At least one pixel each way, so a minimized window of size 0 doesn't lead to a division by
    // zero in the aspect or the layout.
    d.screen = glm::max(size, Vec2(1.0f));
    d.minTextPixels = options.minTextPixels;
    d.world = &world;
    ++d.frame;
    d.binds.resetCounts();
    glViewport(0, 0, static_cast<GLsizei>(d.screen.x), static_cast<GLsizei>(d.screen.y));
    if (options.sceneScale < 1.0f) {
        GLint target = 0;
        // The caller may be drawing into an OffscreenTarget, so the framebuffer bound now is
        // remembered and given to ScaledScene::end as the destination, instead of assuming the
        // window's.
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &target);
        const Vec2 full = d.screen;
        // `screen` holds the reduced size while the scene is drawn and has to be the full size
        // again before the overlay, which is laid out and drawn in window pixels.
        d.screen = d.scaledScene.begin(full, options.sceneScale);
        d.drawScene(world, options);
        d.scaledScene.end(static_cast<unsigned>(target), full);
        d.screen = full;
    } else {
        d.drawScene(world, options);
    }
    const int sceneCalls = stats_.drawCalls;
    d.drawOverlay(world, options);
    // The overlay's calls are whatever was added since the scene finished, including flushes
    // forced by a full atlas.
    stats_.overlayCalls = stats_.drawCalls - sceneCalls;
    stats_.stateChanges = d.binds.changes();
    d.trimTexts();
}

// Colour and depth live in renderbuffers, which can be drawn to and read back but not sampled as
// textures. The constructor leaves the default framebuffer bound, so call bind() before drawing
// into this one.
OffscreenTarget::OffscreenTarget(int width, int height) : width_(width), height_(height) {
    glGenFramebuffers(1, &framebuffer_);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glGenRenderbuffers(1, &colour_);
    glBindRenderbuffer(GL_RENDERBUFFER, colour_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour_);
    glGenRenderbuffers(1, &depth_);
    glBindRenderbuffer(GL_RENDERBUFFER, depth_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth_);
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    // Unbound before the status is acted on, so a failure doesn't leave the incomplete framebuffer
    // as the target of later drawing.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        throw std::runtime_error("cannot make an offscreen framebuffer of " + std::to_string(width) + "x" +
                                 std::to_string(height));
    }
}

OffscreenTarget::~OffscreenTarget() {
    glDeleteRenderbuffers(1, &depth_);
    glDeleteRenderbuffers(1, &colour_);
    glDeleteFramebuffers(1, &framebuffer_);
}

void OffscreenTarget::bind() {
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
}

std::vector<std::uint8_t> OffscreenTarget::readRgb() {
    // Reads from this target whatever was bound before, and leaves it bound afterwards.
    bind();
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // Four channels are read because RGBA bytes are the combination OpenGL ES guarantees for such
    // a buffer; the alpha is dropped while copying.
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 3);
    for (int y = 0; y < height_; ++y) {
        // OpenGL gives the bottom row first, while encodePng expects the top one first, so rows
        // are copied in reverse: with a height of 3, row 0 of the result comes from row 2.
        const std::uint8_t* src = rgba.data() + static_cast<std::size_t>(height_ - 1 - y) * width_ * 4;
        std::uint8_t* dst = rgb.data() + static_cast<std::size_t>(y) * width_ * 3;
        for (int x = 0; x < width_; ++x) {
            dst[x * 3 + 0] = src[x * 4 + 0];
            dst[x * 3 + 1] = src[x * 4 + 1];
            dst[x * 3 + 2] = src[x * 4 + 2];
        }
    }
    return rgb;
}

} // namespace platform::desktop
