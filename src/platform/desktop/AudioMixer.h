#pragma once
// Sound output: the clips the audio sources play, mixed in SDL's audio thread.
// The engine's global pause switch pauses the device, so looping sounds carry
// on where they were; one-shots played while paused are dropped, so a long
// silent stretch does not come out as one burst when sound comes back.
#include <SDL_audio.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/Audio.h"

namespace platform::desktop {

constexpr int kMixRate = 48000;
constexpr int kMixChannels = 2;

using ClipSamples = std::vector<float>; // interleaved stereo at kMixRate

struct Voice {
    std::shared_ptr<const ClipSamples> samples;
    std::size_t position = 0; // in samples (not frames)
    float volume = 1.0f;
    bool loop = false;
    std::string clip; // its name, for the count of clips heard
    // Music glides to a level instead of jumping to it (crossfades, lowering under
    // talk); one gliding to silence ends there.
    float glideTo = -1.0f; // below 0: no glide
    float glidePerFrame = 0.0f;
    bool music = false;
};

// The player's two volumes, over each voice's own: the music's and every other sound's.
struct MixVolumes {
    float music = 1.0f;
    float effects = 1.0f;
    float of(const Voice& voice) const { return voice.music ? music : effects; }
};

// Adds every voice into `out` (interleaved stereo, `frames` frames, starts at
// silence) at `volumes`, clamps to -1..1 and drops the voices that have ended.
void mixVoices(std::vector<Voice>& voices, float* out, std::size_t frames, MixVolumes volumes = {});

// The music's part of the voices: the loop already playing glides to `level` (true), or
// every music voice fades out while a new loop, when there are `samples`, fades in.
bool glideMusic(std::vector<Voice>& voices, const std::string& clip, float level, float fadeSeconds);
void startMusic(std::vector<Voice>& voices, std::shared_ptr<const ClipSamples> samples,
                const std::string& clip, float level, float fadeSeconds);

class AudioMixer {
  public:
    static constexpr std::size_t kMaxVoices = 24;

    // Opens the default output device; when there is none the mixer stays silent.
    explicit AudioMixer(std::string clipFolder);
    ~AudioMixer();
    AudioMixer(const AudioMixer&) = delete;
    AudioMixer& operator=(const AudioMixer&) = delete;

    bool hasDevice() const { return device_ != 0; }
    void play(const AudioPlay& play);
    void setPaused(bool paused);
    // Takes effect at once, on the voices already playing too.
    void setVolumes(MixVolumes volumes);
    MixVolumes volumes();
    void stopAll();
    // A new scene: its sources are gone, so their loops end; one-shots (the
    // click that loaded it) play out.
    void stopLoops();
    // Loads `<clip folder>/<name>.wav` as mix samples; null (with one warning) when it cannot.
    std::shared_ptr<const ClipSamples> clip(const std::string& name);
    // How many times each clip has begun to come out of the device (not merely been asked
    // for: a device the browser holds suspended mixes nothing).
    std::map<std::string, int> heard();

    // One music loop at a time, surviving scene changes: a different clip fades in over
    // `fadeSeconds` while the one before fades out; the same clip only glides to `level`.
    void playMusic(const std::string& clip, float level, float fadeSeconds);
    std::string music();

  private:
    static void callback(void* self, Uint8* stream, int length);

    std::string folder_;
    SDL_AudioDeviceID device_ = 0;
    bool paused_ = false;
    std::mutex mutex_;
    std::vector<Voice> voices_;
    MixVolumes volumes_;
    std::map<std::string, int> heard_;
    std::map<std::string, std::shared_ptr<const ClipSamples>> clips_;
};

// Reads a WAV file and converts it to mix samples; throws std::runtime_error.
ClipSamples loadWavForMix(const std::string& path);

} // namespace platform::desktop
