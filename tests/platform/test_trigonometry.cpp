// The engine's own trigonometry: the correctly rounded float over every range the game
// uses, the C library's answers at zeros, infinities and NaN, and no hang on huge angles.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "platform/Math.h"
#include "platform/Trigonometry.h"

namespace {

constexpr float kInfinity = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Distance in floats between a result and a double reference: 0 is the correctly
// rounded float, 0.5 a result one float away from a reference halfway between two.
double floatsAway(float result, double reference) {
    const float nearest = static_cast<float>(reference);
    if (result == nearest) {
        return 0.0;
    }
    const float next = std::nextafter(nearest, result);
    return std::fabs(static_cast<double>(result) - reference) /
           std::fabs(static_cast<double>(next) - nearest);
}

struct Sweep {
    std::string name;
    std::function<float(float)> ours;
    std::function<double(double)> reference;
    float from;
    float to;
};

TEST(Trigonometry, CorrectlyRoundedOverTheGamesRanges) {
    const auto sine = [](float x) { return platform::sin(x); };
    const auto cosine = [](float x) { return platform::cos(x); };
    const auto arcSine = [](float x) { return platform::asin(x); };
    const auto sineReference = [](double x) { return std::sin(x); };
    const auto cosineReference = [](double x) { return std::cos(x); };
    const auto arcSineReference = [](double x) { return std::asin(x); };
    const std::vector<Sweep> sweeps = {
        {"sin, one turn", sine, sineReference, -6.3f, 6.3f},
        {"cos, one turn", cosine, cosineReference, -6.3f, 6.3f},
        {"sin, small", sine, sineReference, 1e-5f, 0.05f},
        {"cos, small", cosine, cosineReference, 1e-5f, 0.05f},
        {"sin, many turns", sine, sineReference, -4000.0f, 4000.0f},
        {"cos, many turns", cosine, cosineReference, 100000.0f, 1000000.0f},
        {"asin", arcSine, arcSineReference, -1.0f, 1.0f},
        {"asin, near one", arcSine, arcSineReference, 0.999f, 1.0f},
    };
    constexpr int kSamples = 200001;
    for (const Sweep& sweep : sweeps) {
        int rounded = 0;
        double worst = 0.0;
        for (int i = 0; i < kSamples; ++i) {
            const float x = sweep.from + (sweep.to - sweep.from) * (static_cast<float>(i) / (kSamples - 1));
            const double away = floatsAway(sweep.ours(x), sweep.reference(x));
            worst = std::max(worst, away);
            rounded += away == 0.0 ? 1 : 0;
        }
        EXPECT_LT(worst, 0.501) << sweep.name;
        EXPECT_GE(rounded, kSamples - 2) << sweep.name;
    }
}

// Floats nearest to multiples of pi/2 leave almost nothing after the reduction; a
// reduction short of pi/2's lower bits is off there by whole floats. The listed ones are
// the closest of all floats below 2^20 (a search over every one of them).
TEST(Trigonometry, ExactNearMultiplesOfHalfPi) {
    std::vector<float> angles = {0x1.f9cbe2p+7f,  0x1.f9cbe2p+8f, 0x1.2d97c8p+2f,  0x1.9a48dep+15f,
                                 0x1.f9cbe2p+9f,  0x1.2d97c8p+3f, 0x1.9a48dep+16f, 0x1.f9cbe2p+10f,
                                 0x1.04ccbcp+18f, 0x1.c463acp+3f, 0x1.921fb6p+0f,  0x1.2d97c8p+4f};
    for (int k = 1; k < 40000; ++k) {
        const float x = static_cast<float>(k * 1.5707963267948966);
        angles.insert(angles.end(), {std::nextafter(x, 0.0f), x, std::nextafter(x, kInfinity)});
    }
    for (const float x : angles) {
        for (const float sign : {1.0f, -1.0f}) {
            const float near = sign * x;
            EXPECT_LT(floatsAway(platform::sin(near), std::sin(static_cast<double>(near))), 0.501) << near;
            EXPECT_LT(floatsAway(platform::cos(near), std::cos(static_cast<double>(near))), 0.501) << near;
        }
    }
}

TEST(Trigonometry, AtanTwoCorrectlyRoundedInEveryQuadrant) {
    int rounded = 0;
    int samples = 0;
    double worst = 0.0;
    for (int i = -300; i <= 300; ++i) {
        for (int j = -300; j <= 300; ++j) {
            // Magnitudes from 1e-4 to 1e4 on both axes, so ratios reach 1e8 each way.
            const float y =
                std::copysign(std::pow(10.0f, std::fabs(i) / 75.0f - 4.0f), static_cast<float>(i)) * 0.7f;
            const float x =
                std::copysign(std::pow(10.0f, std::fabs(j) / 75.0f - 4.0f), static_cast<float>(j)) * 1.3f;
            const double away = floatsAway(platform::atan2(y, x), std::atan2(static_cast<double>(y), x));
            worst = std::max(worst, away);
            rounded += away == 0.0 ? 1 : 0;
            ++samples;
        }
    }
    EXPECT_LT(worst, 0.501);
    EXPECT_GE(rounded, samples - 2);
}

// Zeros keep their signs and the infinities and NaN come out as the C library gives them.
TEST(Trigonometry, EdgeValuesAsTheCLibrary) {
    struct Case {
        std::string name;
        float ours;
        float library;
    };
    const std::vector<Case> cases = {
        {"sin +0", platform::sin(0.0f), std::sin(0.0f)},
        {"sin -0", platform::sin(-0.0f), std::sin(-0.0f)},
        {"cos -0", platform::cos(-0.0f), std::cos(-0.0f)},
        {"sin inf", platform::sin(kInfinity), std::sin(kInfinity)},
        {"cos -inf", platform::cos(-kInfinity), std::cos(-kInfinity)},
        {"sin nan", platform::sin(kNaN), std::sin(kNaN)},
        {"cos nan", platform::cos(kNaN), std::cos(kNaN)},
        {"atan2 +0 +0", platform::atan2(0.0f, 0.0f), std::atan2(0.0f, 0.0f)},
        {"atan2 -0 +0", platform::atan2(-0.0f, 0.0f), std::atan2(-0.0f, 0.0f)},
        {"atan2 +0 -0", platform::atan2(0.0f, -0.0f), std::atan2(0.0f, -0.0f)},
        {"atan2 -0 -0", platform::atan2(-0.0f, -0.0f), std::atan2(-0.0f, -0.0f)},
        {"atan2 +0 -1", platform::atan2(0.0f, -1.0f), std::atan2(0.0f, -1.0f)},
        {"atan2 -0 -1", platform::atan2(-0.0f, -1.0f), std::atan2(-0.0f, -1.0f)},
        {"atan2 1 0", platform::atan2(1.0f, 0.0f), std::atan2(1.0f, 0.0f)},
        {"atan2 -1 -0", platform::atan2(-1.0f, -0.0f), std::atan2(-1.0f, -0.0f)},
        {"atan2 1 inf", platform::atan2(1.0f, kInfinity), std::atan2(1.0f, kInfinity)},
        {"atan2 -1 -inf", platform::atan2(-1.0f, -kInfinity), std::atan2(-1.0f, -kInfinity)},
        {"atan2 inf 1", platform::atan2(kInfinity, 1.0f), std::atan2(kInfinity, 1.0f)},
        {"atan2 inf inf", platform::atan2(kInfinity, kInfinity), std::atan2(kInfinity, kInfinity)},
        {"atan2 -inf -inf", platform::atan2(-kInfinity, -kInfinity), std::atan2(-kInfinity, -kInfinity)},
        {"atan2 nan 1", platform::atan2(kNaN, 1.0f), std::atan2(kNaN, 1.0f)},
        {"atan2 1 nan", platform::atan2(1.0f, kNaN), std::atan2(1.0f, kNaN)},
        {"asin 1", platform::asin(1.0f), std::asin(1.0f)},
        {"asin -1", platform::asin(-1.0f), std::asin(-1.0f)},
        {"asin -0", platform::asin(-0.0f), std::asin(-0.0f)},
        {"asin past 1", platform::asin(1.0000001f), std::asin(1.0000001f)},
        {"asin nan", platform::asin(kNaN), std::asin(kNaN)},
    };
    for (const Case& c : cases) {
        if (std::isnan(c.library)) {
            EXPECT_TRUE(std::isnan(c.ours)) << c.name;
        } else {
            EXPECT_EQ(std::bit_cast<std::uint32_t>(c.ours), std::bit_cast<std::uint32_t>(c.library))
                << c.name;
        }
    }
}

// Past 2^20 radians digits go, but the answer stays a sine and comes at once.
TEST(Trigonometry, HugeAnglesStayInRange) {
    for (const float x : {3e6f, 1e9f, 7.5e15f, 1e30f, std::numeric_limits<float>::max()}) {
        for (const float sign : {1.0f, -1.0f}) {
            const float s = platform::sin(sign * x);
            const float c = platform::cos(sign * x);
            EXPECT_NEAR(s * s + c * c, 1.0f, 1e-5f) << x;
        }
    }
    EXPECT_NEAR(platform::sin(3e6f), std::sin(3e6), 1e-6);
    EXPECT_NEAR(platform::cos(1e9f), std::cos(1e9), 1e-6);
}

// A turn about an axis as glm builds it, from these functions.
TEST(Trigonometry, AngleAxisTurnsAsGlm) {
    for (float degrees = -720.0f; degrees <= 720.0f; degrees += 7.5f) {
        const glm::vec3 axis = glm::normalize(glm::vec3(0.3f, 1.0f, -0.2f));
        const platform::Quat ours = platform::angleAxis(glm::radians(degrees), axis);
        const platform::Quat theirs = glm::angleAxis(glm::radians(degrees), axis);
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(ours[i], theirs[i], 1e-7f) << degrees;
        }
    }
}

} // namespace
