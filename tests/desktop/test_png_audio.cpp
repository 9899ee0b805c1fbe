// The screenshot encoder and the sound mixer, without a window.
#if FISTFALL_HAS_DESKTOP
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "PngReader.h"
#include "platform/desktop/AudioMixer.h"
#include "platform/desktop/PngWriter.h"

namespace {

using namespace platform::desktop;

// The PNG writer is checked against known checksums and by decoding its files back to the same
// pixels, and the mixer by adding up tiny hand-made clips whose sums can be worked out by hand.
// The mixer changes the list of voices it is given: it moves each voice's position on and removes
// the voices that have ended, so consecutive calls continue the same sounds. Clips hold left and
// right samples in turn, and positions count samples, not stereo frames.
std::vector<std::uint8_t> bytes(const std::string& s) {
    return {s.begin(), s.end()};
}

TEST(PngWriter, ChecksumsMatchPublishedValues) {
    const auto iend = bytes("IEND");
    EXPECT_EQ(crc32(iend.data(), iend.size()), 0xAE426082u);
    const auto fox = bytes("The quick brown fox jumps over the lazy dog");
    EXPECT_EQ(crc32(fox.data(), fox.size()), 0x414FA339u);
    const auto wiki = bytes("Wikipedia");
    EXPECT_EQ(adler32(wiki.data(), wiki.size()), 0x11E60398u);
    // Adler-32 starts from 1, and with length 0 the null pointer is not read.
    EXPECT_EQ(adler32(nullptr, 0), 1u);
}

TEST(PngWriter, PixelsReadBackExactlyAcrossBlockBoundaries) {
    // 200 x 150 RGB is 90 150 bytes of rows: two stored blocks, the second partial.
    struct Case {
        int width, height;
    };
    // A stored block holds at most 65535 bytes, and each row has one filter byte before its
    // pixels. 21845 pixels are exactly 65535 bytes, so that byte pushes the row one past the limit
    // and into a second block.
    for (const Case c : {Case{1, 1}, Case{3, 2}, Case{200, 150}, Case{21845, 1}}) {
        std::vector<std::uint8_t> rgb(static_cast<std::size_t>(c.width) * c.height * 3);
        for (std::size_t i = 0; i < rgb.size(); ++i) {
            // The values change from byte to byte and drift from pixel to pixel, so a shifted row
            // or swapped channels would show.
            rgb[i] = static_cast<std::uint8_t>((i * 7 + i / 3) & 0xFF);
        }
        const png_test::Image image = png_test::decode(encodePng(c.width, c.height, rgb));
        EXPECT_EQ(image.width, c.width);
        EXPECT_EQ(image.height, c.height);
        EXPECT_EQ(image.rgb, rgb) << c.width << "x" << c.height;
    }
}

TEST(PngWriter, RejectsPixelDataOfTheWrongSize) {
    // 2x2 needs 12 bytes, and this is one short. In the next case the empty data does match a
    // width of 0, so the size itself must be refused.
    EXPECT_THROW(encodePng(2, 2, std::vector<std::uint8_t>(11)), std::invalid_argument);
    EXPECT_THROW(encodePng(0, 2, {}), std::invalid_argument);
    EXPECT_THROW(writePng("/nonexistent-folder/x.png", 1, 1, {0, 0, 0}), std::runtime_error);
}

std::shared_ptr<const ClipSamples> clipOf(std::vector<float> s) {
    return std::make_shared<const ClipSamples>(std::move(s));
}

TEST(AudioMixer, VoicesAddUpWithVolumeAndClampAndEndedOnesGo) {
    std::vector<Voice> voices{
        {clipOf({0.5f, 0.5f, 0.25f, 0.25f}), 0, 1.0f, false, "a"},
        {clipOf({0.4f, -0.4f, 0.8f, 0.8f, 0.1f, 0.1f}), 0, 0.5f, false, "b"},
        {clipOf({0.9f, 0.9f, 0.9f, 0.9f, 0.9f, 0.9f, 0.9f, 0.9f}), 0, 1.0f, false, "c"},
    };
    // The filler of 99 shows that the mixer overwrites the buffer and does not add to what is
    // there.
    std::vector<float> out(6, 99.0f); // three stereo frames
    mixVoices(voices, out.data(), 3);
    EXPECT_FLOAT_EQ(out[0], 1.0f);  // 0.5 + 0.2 + 0.9 clamps
    EXPECT_FLOAT_EQ(out[1], 1.0f);  // 0.5 - 0.2 + 0.9 = 1.2 clamps
    EXPECT_FLOAT_EQ(out[2], 1.0f);  // 0.25 + 0.4 + 0.9
    EXPECT_FLOAT_EQ(out[4], 0.95f); // first voice over: 0.05 + 0.9
    // The second voice ends exactly with the buffer, at sample 6 of 6, and is dropped in this
    // call, not in the next.
    ASSERT_EQ(voices.size(), 1u) << "the two voices that ended are dropped";
    EXPECT_EQ(voices[0].position, 6u);
    // The last voice has 2 of its 8 samples left, which fill one frame. The other two frames must
    // be zeroed.
    mixVoices(voices, out.data(), 3);
    EXPECT_FLOAT_EQ(out[0], 0.9f);
    EXPECT_FLOAT_EQ(out[2], 0.0f) << "silence after the clip";
    EXPECT_TRUE(voices.empty());
}

TEST(AudioMixer, LoopingVoiceWrapsAndStays) {
    std::vector<Voice> voices{{clipOf({0.1f, 0.1f, 0.2f, 0.2f}), 0, 1.0f, true, "loop"}};
    std::vector<float> out(10);
    mixVoices(voices, out.data(), 5);
    const std::vector<float> expected{0.1f, 0.1f, 0.2f, 0.2f, 0.1f, 0.1f, 0.2f, 0.2f, 0.1f, 0.1f};
    for (std::size_t i = 0; i < out.size(); ++i) {
        EXPECT_FLOAT_EQ(out[i], expected[i]) << i;
    }
    ASSERT_EQ(voices.size(), 1u);
    // Five frames are 10 samples, and 10 modulo the clip's 4 leaves the voice at 2.
    EXPECT_EQ(voices[0].position, 2u);
}

TEST(AudioClips, PunchPistolAndShotgunAreShortAudibleClips) {
    for (const std::string name : {"punch", "pistol", "shotgun", "click"}) {
        const ClipSamples s = loadWavForMix(std::string(FISTFALL_ASSETS_DIR) + "/audio/" + name + ".wav");
        const double seconds = static_cast<double>(s.size()) / (kMixRate * kMixChannels);
        EXPECT_GT(seconds, 0.02) << name;
        EXPECT_LT(seconds, 1.0) << name;
        float peak = 0.0f;
        for (float v : s) {
            peak = std::max(peak, std::fabs(v));
        }
        // The lower bound catches a clip that loads but is nearly silent, the upper one samples
        // outside the mixer's range.
        EXPECT_GT(peak, 0.3f) << name;
        EXPECT_LE(peak, 1.0f) << name;
    }
    EXPECT_THROW(loadWavForMix(std::string(FISTFALL_ASSETS_DIR) + "/audio/no-such-clip.wav"),
                 std::runtime_error);
}

} // namespace
#endif
