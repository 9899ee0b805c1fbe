#include "platform/Trigonometry.h"

#include <cmath>
#include <limits>

namespace platform {

namespace {

// pi/2 in three parts; the first two end in zero bits, so k * part is exact for any
// |k| < 2^20 and x - k * first part loses nothing.
constexpr double kHalfPiFirst = 0x1.921fb544p+0;
constexpr double kHalfPiSecond = 0x1.0b4611a6p-34;
constexpr double kHalfPiThird = 0x1.3198a2e037073p-69;
constexpr double kTwoOverPi = 0x1.45f306dc9c883p-1;
constexpr double kHalfPi = 0x1.921fb54442d18p+0;
constexpr double kPi = 0x1.921fb54442d18p+1;
constexpr double kTwoPi = 0x1.921fb54442d18p+2;
// 2 pi less its nearest double.
constexpr double kTwoPiRest = 0x1.1a62633145c07p-52;
// Adding and taking away 1.5 * 2^52 rounds a double below 2^51 to the nearest integer.
constexpr double kRoundingShift = 0x1.8p52;
constexpr double kExactReductionBound = 0x1p20;

constexpr double inverseFactorial(int n) {
    double f = 1.0;
    for (int i = 2; i <= n; ++i) {
        f *= i;
    }
    return 1.0 / f;
}

// Taylor series on [-pi/4, pi/4]: the first term left out is below 2^-60 of the result.
double sineNear(double r) {
    const double z = r * r;
    const double tail = -inverseFactorial(3) +
                        z * (inverseFactorial(5) +
                             z * (-inverseFactorial(7) +
                                  z * (inverseFactorial(9) +
                                       z * (-inverseFactorial(11) +
                                            z * (inverseFactorial(13) +
                                                 z * (-inverseFactorial(15) + z * inverseFactorial(17)))))));
    return r + r * z * tail;
}

double cosineNear(double r) {
    const double z = r * r;
    const double tail = inverseFactorial(4) +
                        z * (-inverseFactorial(6) +
                             z * (inverseFactorial(8) +
                                  z * (-inverseFactorial(10) +
                                       z * (inverseFactorial(12) +
                                            z * (-inverseFactorial(14) +
                                                 z * (inverseFactorial(16) - z * inverseFactorial(18)))))));
    return 1.0 - (0.5 * z - z * z * tail);
}

// x - n * c for the n that leaves [0, c), exactly (each step takes away c * 2^j with
// c * 2^j <= x < c * 2^(j+1), which rounding cannot touch); n comes back too.
double foldExactly(double x, double c, double& n) {
    n = 0.0;
    while (x >= c) {
        double step = c;
        double count = 1.0;
        while (step * 2.0 <= x) {
            step *= 2.0;
            count *= 2.0;
        }
        x -= step;
        n += count;
    }
    return x;
}

// Finite x = k * pi/2 + r with |r| <= pi/4 (a little more past 2^20); the quadrant is k mod 4.
double reduce(double x, int& quadrant) {
    const double magnitude = std::fabs(x);
    if (magnitude <= 0.25 * kPi) {
        quadrant = 0;
        return x;
    }
    double folded = x;
    if (magnitude >= kExactReductionBound) {
        double turns = 0.0;
        folded = foldExactly(magnitude, kTwoPi, turns);
        // What the turns owe for 2 pi's lower bits, itself within a turn.
        double ignored = 0.0;
        folded -= foldExactly(turns * kTwoPiRest, kTwoPi, ignored);
        if (x < 0.0) {
            folded = -folded;
        }
    }
    const double k = (folded * kTwoOverPi + kRoundingShift) - kRoundingShift;
    quadrant = static_cast<int>(k) & 3;
    return ((folded - k * kHalfPiFirst) - k * kHalfPiSecond) - k * kHalfPiThird;
}

// The sine of r plus `quadrant` quarter turns.
double turnedSine(double r, int quadrant) {
    switch (quadrant & 3) {
    case 0:
        return sineNear(r);
    case 1:
        return cosineNear(r);
    case 2:
        return -sineNear(r);
    default:
        return -cosineNear(r);
    }
}

double sineOf(double x) {
    if (!std::isfinite(x)) {
        return x - x;
    }
    int quadrant = 0;
    const double r = reduce(x, quadrant);
    return turnedSine(r, quadrant);
}

// cos x = sin(x + a quarter turn).
double cosineOf(double x) {
    if (!std::isfinite(x)) {
        return x - x;
    }
    int quadrant = 0;
    const double r = reduce(x, quadrant);
    return turnedSine(r, quadrant + 1);
}

// atan on [0, 1]: three halvings of the angle (atan t = 2 atan(t / (1 + sqrt(1 + t^2))))
// bring t below tan(pi/32), where the series' first term left out is below 2^-60.
double arcTangentNear(double t) {
    for (int i = 0; i < 3; ++i) {
        t = t / (1.0 + std::sqrt(1.0 + t * t));
    }
    const double z = t * t;
    const double tail =
        -1.0 / 3.0 +
        z * (1.0 / 5.0 +
             z * (-1.0 / 7.0 +
                  z * (1.0 / 9.0 +
                       z * (-1.0 / 11.0 + z * (1.0 / 13.0 + z * (-1.0 / 15.0 + z * (1.0 / 17.0)))))));
    return 8.0 * (t + t * z * tail);
}

double arcTangentOf(double y, double x) {
    if (std::isnan(x) || std::isnan(y)) {
        return x + y;
    }
    const double across = std::fabs(x);
    const double up = std::fabs(y);
    double angle;
    if (up == 0.0 && across == 0.0) {
        angle = 0.0;
    } else if (std::isinf(up) && std::isinf(across)) {
        angle = 0.25 * kPi;
    } else if (up <= across) {
        angle = arcTangentNear(up / across);
    } else {
        angle = kHalfPi - arcTangentNear(across / up);
    }
    if (std::signbit(x)) {
        angle = kPi - angle;
    }
    return std::copysign(angle, y);
}

} // namespace

float sin(float radians) {
    // Below 2^-12 the correctly rounded sine is the angle itself (and -0 stays -0).
    if (std::fabs(radians) < 0x1p-12f) {
        return radians;
    }
    return static_cast<float>(sineOf(radians));
}

float cos(float radians) {
    return static_cast<float>(cosineOf(radians));
}

float atan2(float y, float x) {
    return static_cast<float>(arcTangentOf(y, x));
}

float asin(float x) {
    if (!(std::fabs(x) <= 1.0f)) {
        return std::numeric_limits<float>::quiet_NaN();
    }
    const double s = x;
    return static_cast<float>(arcTangentOf(s, std::sqrt((1.0 - s) * (1.0 + s))));
}

} // namespace platform
