// rounding.h -- rounding to whole numbers without the maths library: the
// command-line program then loads no libm at start-up, a few hundred KiB of
// every conversion's memory. Exact, as the library's functions are.
#pragma once

// x >= 0 to the nearest whole number, halves away from zero (as lround);
// x below 2^63.
inline long roundedUp(double x) {
    const long whole = static_cast<long>(x);
    return x - static_cast<double>(whole) >= 0.5 ? whole + 1 : whole; // the difference is exact
}

// x to the nearest whole number, halves to even (as nearbyint in the default
// rounding mode), for |x| below 2^22: adding and taking away 1.5 * 2^23
// leaves a float with no fraction bits.
inline float roundedToEven(float x) {
    constexpr float kShift = 12582912.0f;
    return x + kShift - kShift;
}
