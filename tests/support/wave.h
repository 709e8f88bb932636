// wave.h -- reading WAV files and comparing their sound, for the
// rendering and playing tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace wavetest {

struct wave {
    int                  rate = 0, channels = 0, bits = 0;
    std::vector<int16_t> samples;      // interleaved
    uint64_t             riffSize = 0; // as the header says
    uint64_t             dataSize = 0;
    uint64_t             fileSize = 0;
    std::string          error;        // empty when the file could be read
};

// Reads a WAV file: chunks in any order, unknown ones skipped; 32-bit
// floating point samples are rounded to 16 bits as the renderer does.
wave readWave(const std::string& path);

// The level of the difference b - a against a's RMS level, in decibels
// (negative: quieter), over the frames both have.
double differenceDb(const wave& a, const wave& b);

// The RMS level of frames [from, to) in decibels below full scale.
double levelDb(const wave& w, size_t from, size_t to);

// The bytes in the largest unnamed file (made with O_TMPFILE, not yet put in
// place) that process pid holds open in folder: what FluidSynth's file
// driver has written so far, while its file is still the temporary one of
// a replace. 0 when there is none.
uintmax_t unnamedFileBytes(long pid, const std::string& folder);

} // namespace wavetest
