#include "conversion/rounding.h"

#include <gtest/gtest.h>

#include <cmath>

// The program's rounding stands in for the maths library's: it must agree
// with it on halves, on the float just below a half, and at the ends of the
// ranges used.
TEST(Rounding, AgreesWithTheMathsLibrary) {
    for (double x : {0.0, 0.25, 0.49999999999999994, 0.5, 1.5, 2.5, 2.4999999999999996, 119.5, 120.49, 3599.5,
                     4503599627370495.5, 9007199254740993.0, 1e18})
        EXPECT_EQ(roundedUp(x), std::lround(x)) << x;
    for (float x : {0.0f, 0.5f, 1.5f, 2.5f, -0.5f, -1.5f, -2.5f, 0.49999997f, -0.49999997f, 32766.5f, -32767.5f,
                    32767.0f, -32768.0f, 12345.678f, -0.75f})
        EXPECT_EQ(roundedToEven(x), std::nearbyint(x)) << x;
}
