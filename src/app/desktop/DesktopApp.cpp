/*
 * Runs the game with graphics in one of two ways: in a hidden window whose picture goes to a PNG,
 * or in a visible window until the run ends. Both prepare a world, load the start scene, then
 * repeat the same path: input goes in, the world steps, the blow feel adjusts the draw options,
 * and the renderer draws. The screenshot run takes at most one step per picture, while the window
 * turns measured time into fixed steps and also drives sound, music and rumble. The window run
 * records its steps unless it is itself a replay.
 */
#include "app/desktop/DesktopApp.h"

#include <SDL.h>

// Must come before the GL header, which declares function prototypes such as glEnable only when
// this is defined.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>

#include "app/Campaign.h"
#include "app/Controls.h"
#include "app/HeldPresses.h"
#include "app/Replay.h"
#include "app/desktop/AnimationStateTable.h"
#include "app/desktop/BlowFeel.h"
#include "app/desktop/CueTable.h"
#include "app/desktop/FightPoints.h"
#include "app/desktop/FigureTells.h"
#include "app/desktop/HealthBars.h"
#include "app/desktop/PlayerSettings.h"
#include "app/desktop/SceneMusic.h"
#include "core/Vocabulary.h"
#include "platform/InputDriver.h"
#include "platform/SceneLoader.h"
#include "platform/StateDump.h"
#include "platform/World.h"
#include "platform/desktop/AudioMixer.h"
#include "platform/desktop/FrameMeter.h"
#include "platform/desktop/GlWindow.h"
#include "platform/desktop/InputMapping.h"
#include "platform/desktop/MainLoop.h"
#include "platform/desktop/OverlayLayout.h"
#include "platform/desktop/PngWriter.h"
#include "platform/desktop/Renderer.h"
#include "platform/desktop/ShaderPrefix.h"
#include "platform/desktop/StepClock.h"
#include "player/PlayerStatus.h"
#ifdef __EMSCRIPTEN__
#include "app/web/WebPage.h"
#endif

namespace fistfall {

namespace {

using namespace platform::desktop;
using platform::Vec2;

// The mouse has an id of its own and fingers count up from the next one, so a click and a touch
// held together are never taken for the same pointer.
constexpr int kMousePointer = 1;
constexpr int kFirstFingerPointer = 2;
// The behaviour of a scene's own advert panel; without one the window draws its own.
const char* const kAdvertPanelBehaviour = "InterstitialPanel";
// No text smaller than this many points (CSS pixels in a browser), however small the screen.
constexpr float kMinTextPoints = 12.0f;
constexpr Uint64 kNoticeSeconds = 4;

// A variable that is set but empty counts as not set, so the default font is used.
std::string fontPath() {
    const char* chosen = std::getenv("FISTFALL_FONT");
    return chosen && *chosen ? chosen : Renderer::defaultFontPath();
}

// A trigger shows for about a quarter of a second whatever the frame rate.
int triggerFramesFor(double frameTime) {
    // Rounds a quarter second to whole frames: at 60 frames a second 0.25 / 0.0167 + 0.5 gives 15,
    // at 20 a second 5. The floor of 1e-4 keeps a zero frame time from dividing by zero, and the
    // clamp holds very slow frames to 2 and very fast ones to 60.
    return std::clamp(static_cast<int>(0.25 / std::max(frameTime, 1e-4) + 0.5), 2, 60);
}

// The one line shown when no window can be opened.
std::string noDisplayMessage(const std::string& reason, bool screenshot) {
    std::string line = "fistfall: no display to open a window on (" + reason + "); ";
    if (screenshot) {
        line +=
            "run under a virtual display (xvfb-run -a fistfall --screenshot ...) or use the headless runner: "
            "fistfall --headless --scene N --frames K";
    } else {
        line +=
            "use the headless runner instead: fistfall --headless --scene N --frames K (see fistfall --help)";
    }
    return line;
}

// Settings shared by the screenshot and the window. What changes from frame to frame (scale,
// meter, controls, notice, holds and shake) is filled in later by the caller.
DrawOptions drawOptionsFor(double frameTime, const FigureTells& tells) {
    DrawOptions draw;
    draw.triggerFrames = triggerFramesFor(frameTime);
    draw.cues = &cueTable();
    draw.animationStates = &animationStates(FISTFALL_ASSETS_DIR);
    draw.stickBehaviour = controls().stickBehaviour;
    draw.advertPanelBehaviour = kAdvertPanelBehaviour;
    draw.healthBar = hurtEnemyHealth;
    draw.minTextPixels = kMinTextPoints; // a screenshot's pixel is a point
    draw.figureTell = tells.probe();
    draw.turningTags = {fistfall::tags::Health, fistfall::tags::Ammo};
    draw.seenThroughTag = fistfall::tags::Player;
    draw.watched = fightPoint;
    return draw;
}

// The counters are unsigned, so `end` must not be earlier than `start`: the difference would wrap
// round to a huge time.
double secondsBetween(Uint64 start, Uint64 end) {
    return static_cast<double>(end - start) / static_cast<double>(SDL_GetPerformanceFrequency());
}

// A window's world times its physics steps for the frame meter.
platform::WorldOptions windowWorldOptions(const RunOptions& options) {
    platform::WorldOptions worldOptions = worldOptionsFor(options);
    worldOptions.timePhysics = true;
    return worldOptions;
}

// The driver takes a plain number, so a key or button bound to nothing is passed on as -1.
int actionOf(std::optional<int> action) {
    return action ? *action : -1;
}

// Detects a scene replacement: the first root of the old scene reads absent.
class SceneWatch {
  public:
    // Each call moves the marker to the present first root, so a change is reported once only.
    // Call it once per frame and share the answer; a second call in the same frame would say
    // false.
    bool changed(const platform::World& world) {
        const platform::GameObject* first = world.roots().empty() ? nullptr : world.roots().front();
        const bool changed = marker_.get() != first;
        marker_ = platform::ObjectRef(first);
        return changed;
    }

  private:
    platform::ObjectRef marker_;
};

// Turns SDL's finger ids into small pointer ids that stay the same while the finger is down.
class FingerIds {
  public:
    int idFor(SDL_FingerID finger) {
        auto it = ids_.find(finger);
        if (it != ids_.end()) {
            return it->second;
        }
        // Takes the lowest id no other finger holds. With fingers on 2 and 3, lifting the first
        // frees 2, and the next finger down gets 2 while the other keeps 3.
        int id = kFirstFingerPointer;
        while (std::any_of(ids_.begin(), ids_.end(), [id](const auto& e) { return e.second == id; })) {
            ++id;
        }
        return ids_[finger] = id;
    }
    void forget(SDL_FingerID finger) { ids_.erase(finger); }
    void clear() { ids_.clear(); }

  private:
    std::map<SDL_FingerID, int> ids_;
};

// Steps the world the asked number of frames, drawing each one offscreen, and writes the last
// picture. Returns 1 when no window can be opened.
int runScreenshot(const RunOptions& options) {
    // Without a script file an empty one is made, so the loop can apply it without asking whether
    // there is one.
    InputScript script = options.inputScript.empty() ? InputScript::fromJson(nlohmann::json::array(), "input")
                                                     : InputScript::fromFile(options.inputScript);
    platform::World world(windowWorldOptions(options));
    prepareWorld(world, options);
    loadStartScene(world, options.scene);
    std::optional<Campaign> autoplay = makeCampaign(options, std::cerr);

    GlWindowOptions windowOptions;
    windowOptions.title = "Fistfall";
    windowOptions.width = options.width;
    windowOptions.height = options.height;
    windowOptions.hidden = true;
    windowOptions.needsScreen = false; // drawing offscreen works without one where the driver allows
    windowOptions.resizable = false;
    windowOptions.multisample = false;
    std::string error;
    auto window = GlWindow::open(windowOptions, error);
    if (!window) {
        std::cerr << noDisplayMessage(error, true) << '\n';
        return 1;
    }
    Renderer renderer(fontPath());
    // Needs the GL context of the window opened above. Being declared after the window, the target
    // and the renderer are also destroyed before it, while the context still exists.
    OffscreenTarget target(options.width, options.height);
    const Vec2 size{static_cast<float>(options.width), static_cast<float>(options.height)};
    const FigureTells tells;
    DrawOptions draw = drawOptionsFor(options.frameTime, tells);
    BlowFeel feel;
    platform::desktop::FrameMeter meter;
    if (options.frameMeter) {
        meter.toggle();
    }
    // Frame 0 still draws the loaded scene.
    int frames = 0;
    // The body runs at least once: with 0 frames asked it draws without stepping, with 3 it steps
    // and draws three times. A quit asked by the game ends it early, after that frame is drawn.
    do {
        platform::desktop::FrameSample sample;
        sample.frame = options.frameTime;
        if (frames < options.frames) {
            // The script is asked for the frame about to run, hence the count plus one; runStep
            // counts the same way, so a script lands on the same frames in both kinds of run.
            script.apply(world, world.time().frameCount() + 1);
            const Uint64 botStart = SDL_GetPerformanceCounter();
            if (autoplay) {
                autoplay->beforeFrame(world);
            }
            const Uint64 gameStart = SDL_GetPerformanceCounter();
            world.runFrame(options.frameTime);
            sample.bot = secondsBetween(botStart, gameStart);
            sample.game = secondsBetween(gameStart, SDL_GetPerformanceCounter());
            sample.physics = world.lastPhysicsSeconds();
            // No mixer exists in this run, so the sounds the frame asked for are taken and
            // dropped.
            world.audio().takePending();
        }
        // The lines are read before this frame's sample is added, so the meter in the picture
        // tells of the frames up to the one before.
        if (meter.shown()) {
            draw.meter = meter.lines();
        }
        draw.controls = controlArrangement(Settings::load());
        feel.look(world, draw);
        target.bind();
        const Uint64 drawStart = SDL_GetPerformanceCounter();
        renderer.draw(world, size, draw);
        sample.draw = secondsBetween(drawStart, SDL_GetPerformanceCounter());
        sample.drawCalls = renderer.stats().drawCalls;
        sample.stateChanges = renderer.stats().stateChanges.total();
        sample.drawWidth = options.width;
        sample.drawHeight = options.height;
        meter.add(sample);
        ++frames;
    } while (frames < options.frames && !world.quitRequested());
    // Waits for GL to finish drawing before the pixels are read back.
    glFinish();
    const std::vector<std::uint8_t> rgb = target.readRgb();
    writePng(options.screenshot, options.width, options.height, rgb);
    // Quitting comes after the picture is written, so nothing done on quit can show in it.
    world.quit();
    std::cout << "fistfall: wrote " << options.screenshot << " (" << options.width << "x" << options.height
              << ", frame " << world.time().frameCount() << ")\n";
    return 0;
}

// One window run: set up once, then one call of frame() per displayed frame, so the
// same loop runs under the browser's frame callback and in a plain loop.
class WindowRun {
  public:
    // The router, sink and driver are built on the world and the held presses on the driver, so
    // these members must stay declared in that order: C++ initialises them as declared, whatever
    // the order written here.
    explicit WindowRun(const RunOptions& options)
        : world(windowWorldOptions(options)), router(world), sink(world), driver(world, sink, controls()),
          held(driver), clock(options.frameTime), step(options.frameTime), dataDir(options.dataDir),
          dumpPaths(options.dumpPaths) {
        prepareWorld(world, options);
        if (!options.inputScript.empty()) {
            script.emplace(InputScript::fromFile(options.inputScript));
        }
        // Without a given count stepsLeft keeps its -1, which never reaches 0 and so never ends
        // the run.
        if (options.framesGiven) {
            stepsLeft = options.frames;
        }
        // The save text is taken before the start scene loads, so the recording begins from the
        // save as it stood before the scene could change it.
        if (options.replay.empty()) {
            recorder.emplace(options, currentSaveText());
        }
        loadStartScene(world, options.scene);
        autoplay = makeCampaign(options, std::cerr);
    }

    // Opens the window; false (with the message shown) when there is none to open.
    bool open(const RunOptions& options) {
        // Touches arrive as finger events only, the mouse as mouse events only.
        SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
        SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
        GlWindowOptions windowOptions;
        windowOptions.title = "Fistfall";
        windowOptions.width = options.width;
        windowOptions.height = options.height;
        windowOptions.fullscreen = options.fullscreen;
        if (options.frameMeter) {
            meter.toggle();
        }
        std::string error;
        window = GlWindow::open(windowOptions, error);
        if (!window) {
            std::cerr << noDisplayMessage(error, false) << '\n';
            return false;
        }
        // The renderer can only be made once the window has opened, as it needs a GL context.
        renderer.emplace(fontPath());
        if (!currentContextIsEs()) {
            glEnable(GL_MULTISAMPLE); // always on in ES, where the switch does not exist
        }

        // Audio must be started before the mixer is made. Controllers are started here too; the
        // event loop opens each one when SDL reports it.
        SDL_InitSubSystem(SDL_INIT_AUDIO | SDL_INIT_GAMECONTROLLER);
        mixer.emplace(world.assetsDir() + "/audio");
        // Marks the start scene as already seen, so the first frame does not take it for a scene
        // change.
        scene.changed(world);
        ticksPerSecond = static_cast<double>(SDL_GetPerformanceFrequency());
        // Read last, so that the time spent loading and opening does not count as part of the
        // first frame.
        last = SDL_GetPerformanceCounter();
        return true;
    }

    // Quits the world unless finish() has done so already, then closes the pads before the
    // controller subsystem goes. The subsystems were started only if the window opened, so only
    // then are they shut down.
    ~WindowRun() {
        if (!quitDone) {
            world.quit();
        }
        for (auto& [id, pad] : pads) {
            SDL_GameControllerClose(pad);
        }
        if (window) {
            SDL_QuitSubSystem(SDL_INIT_AUDIO | SDL_INIT_GAMECONTROLLER);
        }
    }

    platform::World& game() { return world; }
    // Null until open() has succeeded.
    AudioMixer* sound() { return mixer ? &*mixer : nullptr; }
    const ResolutionScaler& resolution() const { return scaler; }

    // Runs one frame; false once the game has ended.
    bool frame() {
        bool running = true;
        const Vec2 drawable = window->drawableSize();
        const Vec2 points = window->windowSize();
        // Pixels per window point, at least one point assumed so that a window of no size does not
        // divide by zero. A 1280x720 window with a 2560x1440 drawable has density 2, and a click
        // at (100, 50) lands on pixel (200, 100).
        const Vec2 density = drawable / glm::max(points, Vec2(1.0f));
        settings = Settings::load(); // the settings panel changes them at any moment
        OverlayLayout layout = OverlayLayout::forWindow(drawable);
        layout.arrangeControls(world, controls().stickBehaviour, controlArrangement(settings));
        // Decided once for the whole batch of events, so after one press closes the advert,
        // further presses in the same frame still go to it and do not reach the game underneath.
        const bool ownAdvert = needsOwnInterstitial(world, kAdvertPanelBehaviour);
        // The one way in for mouse and finger presses, with `at` in drawable pixels.
        auto pressAt = [&](int id, Vec2 at) {
            if (ownAdvert) {
                world.adverts().closeShown(); // our stand-in advert: any press closes it
                return;
            }
            // A click for buttons that will take the press; the sound switch mutes it too.
            const platform::GameObject* under = displayedWidgetAt(world, layout.windowToOverlay(at), layout);
            if (under && under->widget()->kind == platform::Widget::Kind::Button &&
                under->widget()->interactable && !world.audio().paused()) {
                mixer->play(platform::AudioPlay{"click", 0.5f, false});
            }
            if (under && under->widget()->kind == platform::Widget::Kind::Button &&
                under->widget()->interactable) {
                held.touched(world, *under);
            }
            router.down(id, at, layout);
        };

        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            // A scripted run takes no play from the player: only closing and the meter.
            if (script && e.type != SDL_QUIT &&
                !(e.type == SDL_KEYDOWN && !e.key.repeat && e.key.keysym.sym == SDLK_F3)) {
                continue;
            }
            switch (e.type) {
            case SDL_QUIT:
                running = false;
                break;
            case SDL_MOUSEBUTTONDOWN:
                // Mouse events that SDL makes from touches are skipped, as the touch already comes
                // as a finger event and would otherwise press twice.
                if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT) {
                    pressAt(kMousePointer, Vec2(e.button.x, e.button.y) * density);
                }
                break;
            case SDL_MOUSEMOTION:
                if (e.motion.which != SDL_TOUCH_MOUSEID) {
                    router.drag(kMousePointer, Vec2(e.motion.x, e.motion.y) * density, layout);
                }
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT) {
                    router.up(kMousePointer, Vec2(e.button.x, e.button.y) * density, layout);
                }
                break;
            case SDL_FINGERDOWN:
                // Tests for exactly three, so a fourth finger does not switch the meter back. The
                // third finger still goes on as an ordinary press.
                if (SDL_GetNumTouchFingers(e.tfinger.touchId) == 3) {
                    meter.toggle(); // a third finger down: the phone's F3
                }
                // Finger positions run from 0 to 1 across the window, so they are scaled by the
                // drawable size, not by the density used for the mouse.
                pressAt(fingers.idFor(e.tfinger.fingerId), Vec2(e.tfinger.x, e.tfinger.y) * drawable);
                break;
            case SDL_FINGERMOTION:
                router.drag(fingers.idFor(e.tfinger.fingerId), Vec2(e.tfinger.x, e.tfinger.y) * drawable,
                            layout);
                break;
            case SDL_FINGERUP:
                // The release must come before forget(): once forgotten, the finger would be given
                // an id afresh, perhaps not the one it pressed with.
                router.up(fingers.idFor(e.tfinger.fingerId), Vec2(e.tfinger.x, e.tfinger.y) * drawable,
                          layout);
                fingers.forget(e.tfinger.fingerId);
                break;
            case SDL_KEYDOWN:
                // A key held down sends repeats; only the first counts as a press.
                if (e.key.repeat) {
                    break;
                }
                if (e.key.keysym.sym == SDLK_F3) {
                    meter.toggle();
                } else if (keyName(e.key.keysym.sym) == kFullScreenKey) {
                    window->setFullscreen(!window->fullscreen());
                } else if (ownAdvert &&
                           (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK)) {
                    world.adverts().closeShown();
                } else {
                    held.press(world, actionForKey(keyName(e.key.keysym.sym)));
                }
                break;
            case SDL_KEYUP:
                // Releases pass even while the advert is up, so a key held when it appeared does
                // not stay down in the game.
                driver.release(actionOf(controls().actionForKey(keyName(e.key.keysym.sym))));
                break;
            case SDL_CONTROLLERDEVICEADDED:
                // On arrival `which` is a device index, but on removal and in axis events it is
                // the instance id. The map is therefore keyed by the instance id read from the
                // opened pad.
                if (SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which)) {
                    pads[SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad))] = pad;
                }
                break;
            case SDL_CONTROLLERDEVICEREMOVED:
                if (auto it = pads.find(e.cdevice.which); it != pads.end()) {
                    SDL_GameControllerClose(it->second);
                    pads.erase(it);
                    // A pad pulled out with its stick tilted sends no more axis events, so the
                    // stick is centred here or the figure would keep walking.
                    driver.setGamepadStick(Vec2(0.0f));
                }
                break;
            case SDL_CONTROLLERBUTTONDOWN:
                held.press(world, actionForGamepadButton(gamepadButtonName(
                                      static_cast<SDL_GameControllerButton>(e.cbutton.button))));
                break;
            case SDL_CONTROLLERBUTTONUP:
                driver.release(actionOf(controls().actionForGamepadButton(
                    gamepadButtonName(static_cast<SDL_GameControllerButton>(e.cbutton.button)))));
                break;
            case SDL_CONTROLLERAXISMOTION:
                // The event tells of one axis only, so both are read again to make a whole stick
                // position.
                if (auto it = pads.find(e.caxis.which);
                    it != pads.end() && (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX ||
                                         e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY)) {
                    driver.setGamepadStick(
                        stickFromAxes(SDL_GameControllerGetAxis(it->second, SDL_CONTROLLER_AXIS_LEFTX),
                                      SDL_GameControllerGetAxis(it->second, SDL_CONTROLLER_AXIS_LEFTY)));
                }
                break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST ||
                    e.window.event == SDL_WINDOWEVENT_HIDDEN) {
                    // As a phone game going to the background: let go of everything, then pause
                    // through the scene's own pause button if it shows one.
                    driver.releaseAll();
                    // Remembered presses, pointers and finger ids are dropped together; clearing
                    // only some would leave a press that no later release matches.
                    held.clear();
                    router.releaseAll();
                    fingers.clear();
                    driver.pauseForBackground();
                }
                break;
            default:
                break;
            }
        }
        // Read after the events, and measured from the same point in the last frame, so it covers
        // drawing, swapping and waiting too.
        const Uint64 now = SDL_GetPerformanceCounter();
        const double frameTime = static_cast<double>(now - last) / ticksPerSecond;
        last = now;
        // A running average that moves a tenth of the way to each new frame time, with one stall
        // counted as at most 0.25 s. After steady 1/60 s frames, a one-second stall gives 0.015 +
        // 0.025 = 0.040, not 0.115.
        smoothedFrame = smoothedFrame * 0.9 + std::min(frameTime, 0.25) * 0.1;
        scaler.frameTook(frameTime);
        platform::desktop::FrameSample sample;
        sample.frame = frameTime;
        // The rules run at the runner's fixed step, input taken between steps, so a
        // recorded run plays back headless exactly; the drawing shows the last step.
        for (int steps = clock.stepsFor(frameTime); steps > 0 && running && stepsLeft != 0; --steps) {
            runStep(sample);
            if (stepsLeft > 0) {
                --stepsLeft;
            }
            if (world.quitRequested()) {
                running = false;
            }
        }
        if (stepsLeft == 0) {
            running = false;
        }
        // Requests are taken in every frame, so one that cannot be met (no recorder in a replay,
        // or no data folder) is dropped and does not wait.
        for (const std::string& request : world.takeHostRequests()) {
            if (request == "saveReplay" && recorder && !dataDir.empty()) {
                saveReplay();
            }
        }

        // Asked once and kept, as asking again would lose the change; the loops, the buzz and the
        // music below all depend on it.
        const bool sceneChanged = scene.changed(world);
        if (sceneChanged) {
            mixer->stopLoops();
        }
        mixer->setPaused(world.audio().paused());
        mixer->setVolumes(mixVolumes(settings));
        // The watch is fed before the vibration setting is tested, so it follows the health even
        // while vibration is off.
        if (const auto buzz = hitBuzz.watch(PlayerStatus::health, sceneChanged); buzz && settings.vibration) {
            vibrate(*buzz);
        }
        const MusicChoice music = sceneMusic.choose(world, sceneChanged);
        mixer->playMusic(music.clip, music.level, music.fadeSeconds);
        for (const platform::AudioPlay& play : world.audio().takePending()) {
            mixer->play(play);
        }
        for (const platform::AudioPlay& play : worldSounds.listen(world, soundTable(), cueTable())) {
            mixer->play(play);
        }
        // Makes the window's own framebuffer the target again before drawing.
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        // Uses the averaged frame time, so the number of frames a trigger shows does not jump with
        // each uneven frame. The options are made anew each time, so no hold, shake or notice
        // carries over from the frame before.
        DrawOptions draw = drawOptionsFor(smoothedFrame, tells);
        draw.sceneScale = scaler.scale();
        // Points become pixels here: at density 2 the least text height is 24 pixels.
        draw.minTextPixels = kMinTextPoints * density.y;
        if (meter.shown()) {
            draw.meter = meter.lines();
        }
        draw.controls = controlArrangement(settings);
        if (SDL_GetPerformanceCounter() < noticeUntil) {
            draw.notice = notice;
        }
        // Must follow the steps, whose result it reads, and precede the draw, which uses what it
        // fills in.
        feel.look(world, draw);
        const Uint64 drawStart = SDL_GetPerformanceCounter();
        renderer->draw(world, window->drawableSize(), draw);
        window->swap();
        sample.draw = secondsBetween(drawStart, SDL_GetPerformanceCounter());
        sample.drawCalls = renderer->stats().drawCalls;
        sample.stateChanges = renderer->stats().stateChanges.total();
        // The meter gets the size the 3D scene is drawn at: 1920 wide at scale 0.75 reads 1440.
        sample.drawWidth = static_cast<int>(std::lround(window->drawableSize().x * draw.sceneScale));
        sample.drawHeight = static_cast<int>(std::lround(window->drawableSize().y * draw.sceneScale));
        meter.add(sample);
        // Without vsync nothing else paces the loop, so it sleeps out the rest of 1/60 s. A frame
        // that took 4 ms waits 12 ms, the fraction being cut off; one over its time does not wait.
        if (!window->vsync()) {
            const double spent = static_cast<double>(SDL_GetPerformanceCounter() - now) / ticksPerSecond;
            if (spent < 1.0 / 60.0) {
                SDL_Delay(static_cast<Uint32>((1.0 / 60.0 - spent) * 1000.0));
            }
        }
        if (!running) {
            finish();
        }
        return running;
    }

  private:
    // One fixed step of the game. The order matters: script, held presses, driver and autoplay all
    // put in their input first, then the recorder looks, then the world runs. Input added after
    // the recorder would be missing from the replay. Times are summed because one displayed frame
    // may hold several steps.
    void runStep(platform::desktop::FrameSample& sample) {
        const Uint64 botStart = SDL_GetPerformanceCounter();
        const std::uint64_t frame = world.time().frameCount() + 1;
        if (script) {
            script->apply(world, frame);
        }
        held.update(world);
        driver.update();
        if (autoplay) {
            autoplay->beforeFrame(world);
            // The fault stays set after the autoplay stops, so the flag keeps the message from
            // being printed at each step.
            if (!autoplay->fault().empty() && !stopShown) {
                std::cerr << "fistfall: autoplay stopped: " << autoplay->fault() << '\n';
                stopShown = true;
            }
        }
        if (recorder) {
            recorder->beforeStep(world);
        }
        const Uint64 gameStart = SDL_GetPerformanceCounter();
        sample.bot += secondsBetween(botStart, gameStart);
        world.runFrame(step);
        sample.game += secondsBetween(gameStart, SDL_GetPerformanceCounter());
        sample.physics += world.lastPhysicsSeconds();
    }

    // Call only while there is a recorder. A failed save is told on screen and on stderr, and the
    // game goes on.
    void saveReplay() {
        try {
            const std::filesystem::path saved = recorder->saveBeside(dataDir, world.sceneIndex());
            std::cerr << "fistfall: replay saved to " << saved.string() << '\n';
#ifdef __EMSCRIPTEN__
            offerDownload(saved.string());
            showNotice({"Replay saved: " + saved.filename().string(), "offered as a download"});
#else
            showNotice({"Replay saved: " + saved.filename().string(), "in " + saved.parent_path().string()});
#endif
        } catch (const std::exception& e) {
            std::cerr << "fistfall: the replay was not saved: " << e.what() << '\n';
            showNotice({"The replay was not saved", e.what()});
        }
    }

    void showNotice(std::vector<std::string> lines) {
        notice = std::move(lines);
        // The deadline is kept in counter ticks, the unit frame() compares with. A new notice
        // replaces the old one and starts the time again.
        noticeUntil = SDL_GetPerformanceCounter() + kNoticeSeconds * SDL_GetPerformanceFrequency();
    }

    // A gamepad's rumble, and the phone's own motor in a browser that has one.
    void vibrate(const HitBuzz::Buzz& buzz) {
        // Strength must lie within 0 to 1, as a larger one would not fit 16 bits. At 0.5 the low
        // motor gets 32768 and the high one 24576.
        const auto low = static_cast<Uint16>(std::lround(buzz.strength * 0xFFFF));
        const auto high = static_cast<Uint16>(std::lround(buzz.strength * 0xC000));
        for (const auto& [id, pad] : pads) {
            SDL_GameControllerRumble(pad, low, high, static_cast<Uint32>(buzz.milliseconds));
        }
#ifdef __EMSCRIPTEN__
        vibrateDevice(buzz.milliseconds);
#endif
    }

    // The run is over: a counted run is kept, and a run of a set length tells where it ended.
    void finish() {
        if (recorder && recorder->playedALevel() && !dataDir.empty()) {
            try {
                recorder->keep(dataDir);
            } catch (const std::exception& e) {
                std::cerr << "fistfall: the run's replay was not kept: " << e.what() << '\n';
            }
        }
        recorder.reset();
        if (stepsLeft == 0) {
            world.quit(); // the state as the headless runner prints it: after the quit
            quitDone = true;
            std::cout << platform::dumpJson(platform::dumpWorld(world, dumpPaths), 2) << '\n';
            stepsLeft = -1;
        }
    }

    // Declared first and so destroyed last, after the router, sink and driver built on it.
    platform::World world;
    std::optional<Campaign> autoplay;
    bool stopShown = false; // the autoplay's stop is told once
    // Stands before the renderer so that it outlives it: the GL context must still exist when the
    // renderer is destroyed.
    std::unique_ptr<GlWindow> window;
    std::optional<Renderer> renderer;
    std::optional<AudioMixer> mixer;
    platform::desktop::SoundCues worldSounds; // what the world sounds like beyond its audio sources
    FigureTells tells;                        // what the fight shows on its figures
    BlowFeel feel;                            // hit-stop, shake and guard sparks of the blows
    SceneMusic sceneMusic;
    Settings settings; // as stored: the settings panel changes them, the front end applies them
    HitBuzz hitBuzz;
    std::vector<std::string> notice; // a short message on screen (a replay saved) until the time
    Uint64 noticeUntil = 0;
    platform::desktop::FrameMeter meter;
    // Open pads by instance id; each is closed on removal or in the destructor.
    std::map<SDL_JoystickID, SDL_GameController*> pads;
    PointerRouter router;
    platform::WorldPointerSink sink;
    platform::InputDriver driver;
    HeldPresses held; // a punch, shot or jump pressed a moment too early
    FingerIds fingers;
    SceneWatch scene;
    double ticksPerSecond = 1.0;
    Uint64 last = 0;
    double smoothedFrame = 1.0 / 60.0;
    ResolutionScaler scaler; // the 3D scene's resolution, from the frame times
    StepClock clock;
    double step;
    std::string dataDir;
    std::vector<std::string> dumpPaths;
    std::optional<InputScript> script;      // --input or --replay: the run's play
    std::optional<ReplayRecorder> recorder; // every run but a replay is recorded
    int stepsLeft = -1;                     // --frames: steps still to run; -1 runs on
    bool quitDone = false;
};

// Opens the run and hands it to the main loop; returns 1 when there is no window.
int runWindow(const RunOptions& options) {
    auto run = std::make_shared<WindowRun>(options);
    if (!run->open(options)) {
        return 1;
    }
#ifdef __EMSCRIPTEN__
    attachWebPage(run->game(), run->sound(), &run->resolution());
#endif
    // The callback holds its own share of the run, so the run lives as long as the loop may call
    // it. After the last frame the share is let go and the callback answers false, without
    // touching the run again.
    runMainLoop([run]() mutable {
        if (run && !run->frame()) {
            run.reset();
        }
        return run != nullptr;
    });
    return 0;
}

} // namespace

// Gives code outside this file the same options the window starts each frame from.
DrawOptions windowDrawOptions(double frameTime, const FigureTells& tells) {
    return drawOptionsFor(frameTime, tells);
}

int runDesktop(const RunOptions& options) {
    // The types are caught one by one because they share no narrower base: invalid_argument is a
    // logic_error and the JSON exception derives straight from std::exception, so the
    // runtime_error handler would miss both. Each prints one line and ends with 1; other
    // exceptions pass through to the caller.
    try {
        return options.screenshot.empty() ? runWindow(options) : runScreenshot(options);
    } catch (const platform::SceneError& e) {
        std::cerr << "fistfall: " << e.what() << '\n';
    } catch (const std::invalid_argument& e) {
        std::cerr << "fistfall: " << e.what() << '\n';
    } catch (const nlohmann::json::exception& e) {
        std::cerr << "fistfall: " << e.what() << '\n';
    } catch (const std::runtime_error& e) {
        std::cerr << "fistfall: " << e.what() << '\n';
    }
    return 1;
}

} // namespace fistfall
