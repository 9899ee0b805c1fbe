// The music: loops that ship small and seamless, crossfades in the mixer, and
// the loop and level each scene and moment calls for.
#if FISTFALL_HAS_DESKTOP
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "../platform/TestSupport.h"
#include "app/Runner.h"
#include "app/desktop/SceneMusic.h"
#include "core/Vocabulary.h"
#include "platform/Components.h"
#include "platform/Registry.h"
#include "platform/World.h"
#include "platform/desktop/AudioMixer.h"

namespace {

using namespace platform::desktop;
using fistfall::SceneMusic;

const std::string kAudio = std::string(FISTFALL_ASSETS_DIR) + "/audio/";

TEST(MusicLoops, EachMoodShipsASmallAudibleLoopWithoutASeam) {
    for (const std::string name : {"music-menu", "music-fight", "music-boss", "music-closing"}) {
        SCOPED_TRACE(name);
        const std::string path = kAudio + name + ".wav";
        EXPECT_LT(std::filesystem::file_size(path), 160u * 1024u) << "a phone downloads it";
        const ClipSamples s = loadWavForMix(path);
        // Samples are interleaved, so the length is divided by the channel count as well as the
        // rate.
        const double seconds = static_cast<double>(s.size()) / (kMixRate * kMixChannels);
        EXPECT_GT(seconds, 6.0);
        EXPECT_LT(seconds, 14.0);
        double energy = 0.0;
        double steps = 0.0; // how far a sample moves from the one before, on average
        // Starts at the second frame so there is one before it to compare with, and steps a whole
        // frame at a time, so only the first channel is measured.
        for (std::size_t i = kMixChannels; i < s.size(); i += kMixChannels) {
            energy += s[i] * s[i];
            steps += std::fabs(s[i] - s[i - kMixChannels]);
        }
        const double frames = static_cast<double>(s.size() / kMixChannels);
        EXPECT_GT(std::sqrt(energy / frames), 0.05) << "audible";
        // The jump from the last frame back to the first, as heard when the loop repeats. It is
        // held against the clip's own average step, so loud and quiet loops are judged alike: with
        // an average step of 0.01, a jump of up to 0.08 passes.
        const double seam = std::fabs(s[0] - s[s.size() - kMixChannels]);
        EXPECT_LT(seam, 8.0 * steps / frames) << "the end runs on into the start";
    }
}

// A clip whose samples all have one value, so the mixed output shows the voice's level directly.
// The round brackets make this a count and a value, not a list of two samples.
std::shared_ptr<const ClipSamples> steady(float value, std::size_t frames) {
    return std::make_shared<const ClipSamples>(frames * kMixChannels, value);
}

TEST(MusicMixing, ANewLoopCrossfadesInWhileTheOldOneFadesOutAndGoes) {
    std::vector<Voice> voices;
    startMusic(voices, steady(1.0f, 48000), "first", 0.5f, 0.0f);
    // Two channels of 4,800 frames. The buffer is reused without being cleared, so mixVoices has
    // to overwrite what the last mix left there.
    std::vector<float> out(2 * 4800);
    mixVoices(voices, out.data(), 4800);
    EXPECT_FLOAT_EQ(out.back(), 0.5f) << "no fade asked: at its level at once";

    // True means this loop is already the one playing and was only given a new level; false tells
    // the caller to start the loop with startMusic().
    EXPECT_TRUE(glideMusic(voices, "first", 0.25f, 0.05f)) << "the same loop only changes level";
    EXPECT_FALSE(glideMusic(voices, "second", 0.25f, 0.05f));
    startMusic(voices, steady(0.5f, 48000), "second", 0.8f, 0.05f); // 2,400 frames of fade
    ASSERT_EQ(voices.size(), 2u);
    // Half of the 2,400 frames. No mixing has happened since the glide was asked for, so the first
    // loop still falls from 0.5 and is at 0.25, while the second has climbed to 0.4 of its 0.8.
    // With samples of 1.0 and 0.5 that makes 0.25 + 0.2 = 0.45.
    mixVoices(voices, out.data(), 1200);
    // Half way: each at about half of where it goes from or to.
    EXPECT_NEAR(out[2 * 1199], 1.0f * 0.25f + 0.5f * 0.4f, 0.01f);
    // More than the 1,200 frames of fade that remain, so the first loop reaches silence within
    // this call and is removed by it.
    mixVoices(voices, out.data(), 4800);
    EXPECT_FLOAT_EQ(out.back(), 0.5f * 0.8f);
    ASSERT_EQ(voices.size(), 1u) << "the loop faded to silence is dropped";
    EXPECT_EQ(voices[0].clip, "second");

    // A null clip adds no voice and only fades out what is playing, here over 480 frames.
    startMusic(voices, nullptr, "", 0.0f, 0.01f);
    mixVoices(voices, out.data(), 4800);
    EXPECT_TRUE(voices.empty()) << "no music asked: it fades out";
}

class SceneMusicTest : public ::testing::Test {
  protected:
    void load(const std::string& scene) {
        // A test may load several scenes into the same world, so static values go back to their
        // start each time, before the world is prepared. The fresh data folder keeps earlier saves
        // from steering the scene.
        platform::StaticRegistry::instance().restoreStartValues();
        fistfall::RunOptions options;
        options.scene = scene;
        options.dataDir = testing_support::freshFolder("scene-music").string();
        fistfall::prepareWorld(world, options);
        fistfall::loadStartScene(world, scene);
        testing_support::runFrames(world, 2);
    }
    // Both live across the loads of one test. The tests pass true to choose() for the first choice
    // after a load and false for later ones in the same scene.
    platform::World world;
    SceneMusic music;
};

TEST_F(SceneMusicTest, TheMenuALevelAndABossArenaEachPlayTheirLoopAndTalkLowersIt) {
    struct Case {
        std::string scene;
        std::string loop;
    };
    // An ordinary level follows the boss arenas, so leaving the boss loop is checked as well as
    // entering it.
    for (const Case& c : {Case{"0", "music-menu"}, Case{"1", "music-fight"}, Case{"4", "music-boss"},
                          Case{"8", "music-boss"}, Case{"6", "music-fight"}}) {
        SCOPED_TRACE(c.scene);
        load(c.scene);
        const fistfall::MusicChoice choice = music.choose(world, true);
        EXPECT_EQ(choice.clip, c.loop);
    }
    // Level 1 opens with a conversation: the box slides in and the music steps back.
    load("1");
    music.choose(world, true);
    bool lowered = false;
    // Stops at the first lowered choice and gives up after 240 frames. The clip must stay the same
    // throughout: talk changes the level, not the loop.
    for (int frame = 0; frame < 240 && !lowered; ++frame) {
        testing_support::runFrames(world, 1);
        const fistfall::MusicChoice choice = music.choose(world, false);
        lowered = choice.level == SceneMusic::kUnderDialogue;
        EXPECT_EQ(choice.clip, "music-fight");
    }
    EXPECT_TRUE(lowered);
}

TEST_F(SceneMusicTest, TheClosingPagesPlayTheClosingLoop) {
    load("10");
    EXPECT_EQ(music.choose(world, true).clip, "music-fight");
    platform::GameObject* ending = world.findPath("WinMenu/Ending");
    ASSERT_NE(ending, nullptr);
    // The ending sits under the win menu, and a child of an inactive object is not shown, so both
    // are switched on.
    world.findPath("WinMenu")->setActive(true);
    ending->setActive(true);
    // Passing false makes this a change of loop within a scene that is already running.
    const fistfall::MusicChoice choice = music.choose(world, false);
    EXPECT_EQ(choice.clip, "music-closing");
    EXPECT_FLOAT_EQ(choice.fadeSeconds, SceneMusic::kSceneFadeSeconds) << "a new loop crossfades slowly";
}

} // namespace
#endif
