/*
 * Mixes a list of voices into the float stereo buffer SDL's audio thread asks for, and loads the
 * WAV clips those voices play. The game's calls add, re-aim or remove voices, and the callback
 * advances and drops them, so the voices, volumes and heard counts are touched only under the
 * mutex. The clip cache and the paused flag are used outside it, so the calls that reach them
 * belong on one thread. Without a device, play requests return early and nothing is queued.
 */
#include "platform/desktop/AudioMixer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include "platform/FileReading.h"
#include "platform/JsonValues.h"
#include "platform/Log.h"

namespace platform::desktop {

namespace {

// Frame by frame, as the level moves within the buffer; only the music takes this path.
void mixGliding(Voice& v, float* out, std::size_t frames, float gain) {
    const ClipSamples& s = *v.samples;
    if (s.empty()) {
        return;
    }
    // The end is tested once per frame and then one sample per channel is read, so a clip must
    // hold whole stereo frames.
    for (std::size_t frame = 0; frame < frames; ++frame) {
        if (v.position >= s.size()) {
            if (!v.loop) {
                return;
            }
            v.position = 0;
        }
        // The min and max stop the last step at the target exactly; mixVoices relies on that when
        // it compares a faded voice's volume with 0.
        if (v.volume < v.glideTo) {
            v.volume = std::min(v.glideTo, v.volume + v.glidePerFrame);
        } else if (v.volume > v.glideTo) {
            v.volume = std::max(v.glideTo, v.volume - v.glidePerFrame);
        }
        for (int channel = 0; channel < kMixChannels; ++channel) {
            out[frame * kMixChannels + static_cast<std::size_t>(channel)] +=
                s[v.position++] * v.volume * gain;
        }
    }
}

} // namespace

void mixVoices(std::vector<Voice>& voices, float* out, std::size_t frames, MixVolumes volumes) {
    const std::size_t count = frames * kMixChannels;
    std::fill(out, out + count, 0.0f);
    for (Voice& v : voices) {
        const ClipSamples& s = *v.samples;
        const float gain = std::clamp(volumes.of(v), 0.0f, 1.0f);
        // A voice stays on this path after reaching its level, since glideTo keeps its value.
        if (v.glideTo >= 0.0f) {
            mixGliding(v, out, frames, gain);
            continue;
        }
        const float level = v.volume * gain;
        std::size_t i = 0;
        // Copies in runs up to the nearer end, buffer or clip: with 2048 samples to fill and 500
        // left of a loop, it adds 500, wraps, and goes on at i = 500. An empty clip fails the test
        // at once, so it cannot spin.
        while (i < count && v.position < s.size()) {
            const std::size_t n = std::min(count - i, s.size() - v.position);
            for (std::size_t k = 0; k < n; ++k) {
                out[i + k] += s[v.position + k] * level;
            }
            i += n;
            v.position += n;
            // Wrapped straight away, because a voice left standing at its end is erased below.
            if (v.position >= s.size() && v.loop) {
                v.position = 0;
            }
        }
    }
    std::erase_if(voices, [](const Voice& v) {
        return v.samples->empty() || v.position >= v.samples->size() ||
               (v.glideTo == 0.0f && v.volume == 0.0f);
    });
    // Clamped only after all voices are summed, so loud ones can still cancel each other out.
    for (std::size_t i = 0; i < count; ++i) {
        out[i] = std::clamp(out[i], -1.0f, 1.0f);
    }
}

ClipSamples loadWavForMix(const std::string& path) {
    SDL_AudioSpec spec;
    Uint8* buffer = nullptr;
    Uint32 length = 0;
    std::string file;
    try {
        // Read errors are rethrown as std::runtime_error, the type clip() catches.
        file = readRegularFileOrThrow(path, kMaxClipFileSize);
    } catch (const FileReadError& e) {
        throw std::runtime_error(e.what());
    }
    if (SDL_LoadWAV_RW(SDL_RWFromConstMem(file.data(), static_cast<int>(file.size())), 1, &spec, &buffer,
                       &length) == nullptr) {
        throw std::runtime_error(path + ": " + SDL_GetError());
    }
    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, spec.format, spec.channels, spec.freq, AUDIO_F32SYS, kMixChannels, kMixRate) <
        0) {
        SDL_FreeWAV(buffer);
        throw std::runtime_error(path + ": " + SDL_GetError());
    }
    // SDL converts in place, so the buffer needs room for the largest stage. 1000 bytes of mono
    // 16-bit at 48000 Hz grow fourfold, to 4000 bytes: 1000 floats, or 500 stereo frames.
    std::vector<Uint8> work(static_cast<std::size_t>(length) *
                            static_cast<std::size_t>(std::max(1, cvt.len_mult)));
    std::memcpy(work.data(), buffer, length);
    SDL_FreeWAV(buffer);
    cvt.buf = work.data();
    cvt.len = static_cast<int>(length);
    if (cvt.needed && SDL_ConvertAudio(&cvt) < 0) {
        throw std::runtime_error(path + ": " + SDL_GetError());
    }
    // SDL_ConvertAudio is what sets len_cvt; when no conversion was needed the length is still the
    // loaded one.
    const int bytes = cvt.needed ? cvt.len_cvt : cvt.len;
    ClipSamples samples(static_cast<std::size_t>(bytes) / sizeof(float));
    std::memcpy(samples.data(), work.data(), samples.size() * sizeof(float));
    return samples;
}

AudioMixer::AudioMixer(std::string clipFolder) : folder_(std::move(clipFolder)) {
    SDL_AudioSpec want{};
    want.freq = kMixRate;
    want.format = AUDIO_F32SYS;
    want.channels = kMixChannels;
    want.samples = 1024;
    want.callback = &AudioMixer::callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    // The 0 for allowed changes makes SDL convert for the hardware, so the callback can count on
    // the format asked for.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device_ == 0) {
        logWarning(std::string("no sound: ") + SDL_GetError());
        return;
    }
    // SDL opens devices paused; this starts the callbacks.
    SDL_PauseAudioDevice(device_, 0);
}

AudioMixer::~AudioMixer() {
    if (device_ != 0) {
        // Closing ends the callbacks before the members they use are destroyed.
        SDL_CloseAudioDevice(device_);
    }
}

void AudioMixer::callback(void* self, Uint8* stream, int length) {
    auto* mixer = static_cast<AudioMixer*>(self);
    std::lock_guard lock(mixer->mutex_);
    // Counted before mixing, which moves the position off 0.
    for (const Voice& voice : mixer->voices_) {
        if (voice.position == 0) {
            ++mixer->heard_[voice.clip];
        }
    }
    mixVoices(mixer->voices_, reinterpret_cast<float*>(stream),
              static_cast<std::size_t>(length) / (sizeof(float) * kMixChannels), mixer->volumes_);
}

std::shared_ptr<const ClipSamples> AudioMixer::clip(const std::string& name) {
    auto it = clips_.find(name);
    if (it != clips_.end()) {
        return it->second;
    }
    std::shared_ptr<const ClipSamples> samples;
    try {
        samples = std::make_shared<const ClipSamples>(loadWavForMix(folder_ + "/" + name + ".wav"));
    } catch (const std::runtime_error& e) {
        logWarning("audio clip " + quotedName(name) + " not played: " + e.what());
    }
    // A failed load is stored as null too, so it is neither retried nor warned about again.
    clips_[name] = samples;
    return samples;
}

void AudioMixer::play(const AudioPlay& play) {
    if (device_ == 0 || play.clip.empty() || (paused_ && !play.loop)) {
        return;
    }
    // Fetched before locking, so reading a file does not hold up the audio thread.
    auto samples = clip(play.clip);
    if (!samples) {
        return;
    }
    std::lock_guard lock(mutex_);
    if (voices_.size() >= kMaxVoices) {
        // The oldest effect is the most likely to be fading out; the music is never the one cut.
        const auto oldest =
            std::find_if(voices_.begin(), voices_.end(), [](const Voice& v) { return !v.music; });
        if (oldest == voices_.end()) {
            return;
        }
        voices_.erase(oldest);
    }
    voices_.push_back(Voice{std::move(samples), 0, play.volume, play.loop, play.clip});
}

// A glide takes its time whatever the distance, so a crossfade's two halves end together.
float glidePerFrame(float from, float to, float seconds) {
    // From 0 to 0.5 in 2 seconds is 0.5 / 96000 a frame. The lower bounds keep the step above zero
    // for equal levels and avoid dividing by zero: with 0 seconds the whole distance takes one
    // frame.
    return std::max(std::fabs(to - from), 1e-6f) / std::max(1.0f, seconds * static_cast<float>(kMixRate));
}

bool glideMusic(std::vector<Voice>& voices, const std::string& clip, float level, float fadeSeconds) {
    for (Voice& v : voices) {
        // A voice already fading to silence is passed over, so asking for its clip again starts a
        // new voice.
        if (v.music && v.glideTo != 0.0f && v.clip == clip) {
            v.glidePerFrame = glidePerFrame(v.volume, level, fadeSeconds);
            v.glideTo = level;
            return true;
        }
    }
    return false;
}

void startMusic(std::vector<Voice>& voices, std::shared_ptr<const ClipSamples> samples,
                const std::string& clip, float level, float fadeSeconds) {
    // Runs before the new voice is added, which would otherwise be faded out as well. Each fade
    // starts from the volume reached so far.
    for (Voice& v : voices) {
        if (v.music) {
            v.glidePerFrame = glidePerFrame(v.volume, 0.0f, fadeSeconds);
            v.glideTo = 0.0f;
        }
    }
    if (samples) {
        Voice voice{std::move(samples), 0, 0.0f, true, clip};
        voice.glideTo = level;
        voice.glidePerFrame = glidePerFrame(0.0f, level, fadeSeconds);
        voice.music = true;
        voices.push_back(std::move(voice));
    }
}

void AudioMixer::playMusic(const std::string& clip, float level, float fadeSeconds) {
    if (device_ == 0) {
        return;
    }
    {
        std::lock_guard lock(mutex_);
        if (glideMusic(voices_, clip, level, fadeSeconds)) {
            return;
        }
    }
    // Loaded between the two locks. An empty name or a failed load gives null, and the current
    // music then just fades out.
    std::shared_ptr<const ClipSamples> samples = clip.empty() ? nullptr : this->clip(clip);
    std::lock_guard lock(mutex_);
    startMusic(voices_, std::move(samples), clip, level, fadeSeconds);
}

std::string AudioMixer::music() {
    std::lock_guard lock(mutex_);
    for (const Voice& v : voices_) {
        if (v.music && v.glideTo != 0.0f) {
            return v.clip;
        }
    }
    return {};
}

std::map<std::string, int> AudioMixer::heard() {
    std::lock_guard lock(mutex_);
    return heard_;
}

void AudioMixer::setPaused(bool paused) {
    if (paused == paused_) {
        return;
    }
    paused_ = paused;
    if (device_ != 0) {
        SDL_PauseAudioDevice(device_, paused ? 1 : 0);
    }
}

void AudioMixer::setVolumes(MixVolumes volumes) {
    std::lock_guard lock(mutex_);
    volumes_ = volumes;
}

MixVolumes AudioMixer::volumes() {
    std::lock_guard lock(mutex_);
    return volumes_;
}

void AudioMixer::stopAll() {
    // Cuts everything at once, music included, with no fade.
    std::lock_guard lock(mutex_);
    voices_.clear();
}

void AudioMixer::stopLoops() {
    std::lock_guard lock(mutex_);
    std::erase_if(voices_, [](const Voice& v) { return v.loop && !v.music; });
}

} // namespace platform::desktop
