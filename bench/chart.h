// chart.h -- the benchmark chart: a tune of any length as a chord text, and
// the same tune for each peer.
#pragma once

#include <cstdio>

enum class Form {
    rag, // chord text
    mma, // MMA song, a country groove
    abc, // ABC tune with gchord accompaniment
};

// Writes the chart of `bars` bars in `form`; false when a write fails.
bool writeChart(FILE* to, Form form, long bars);
