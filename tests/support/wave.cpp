// wave.cpp -- a small WAV reader for the tests, independent of the writer.

#include "support/wave.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace wavetest {

namespace {

// Loads WAV files as 16-bit samples, measures them in decibels, and finds how much another process
// has written to a file that has no name yet. readWave walks the chunks after the 12-byte RIFF
// header and reports failure in the wave's error field, which a caller must look at before using
// the samples. The level functions work on the samples it returns.
uint64_t le(const std::string& s, size_t at, int n) {
    uint64_t v = 0;
    for (int i = n - 1; i >= 0; --i) v = v << 8 | uint8_t(s[at + i]);
    return v;
}

} // namespace

wave readWave(const std::string& path) {
    wave w;
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string s = ss.str();
    w.fileSize = s.size();
    if (s.size() < 12 || s.compare(0, 4, "RIFF") != 0 || s.compare(8, 4, "WAVE") != 0)
        return w.error = "not a WAV file", w;
    w.riffSize = le(s, 4, 4);
    bool isFloat = false;
    for (size_t at = 12; at + 8 <= s.size();) {
        const std::string id = s.substr(at, 4);
        const uint64_t len = le(s, at + 4, 4);
        if (id == "fmt ") {
            const uint64_t format = le(s, at + 8, 2);
            w.channels = int(le(s, at + 10, 2));
            w.rate = int(le(s, at + 12, 4));
            w.bits = int(le(s, at + 22, 2));
            // An extensible format chunk (0xFFFE) keeps its real format code 24 bytes into its
            // body, which is at + 32 here.
            isFloat = format == 3 || (format == 0xFFFE && len >= 40 && le(s, at + 32, 2) == 3);
            if (format != 1 && !isFloat) return w.error = "neither PCM nor floating point", w;
        } else if (id == "data") {
            w.dataSize = len;
            // A file cut short gives the samples that are there, while dataSize keeps the length
            // the header claims.
            const size_t bytes = std::min<size_t>(len, s.size() - at - 8);
            if (isFloat && w.bits == 32) {
                w.samples.resize(bytes / 4);
                for (size_t i = 0; i < w.samples.size(); ++i) {
                    float f;
                    memcpy(&f, s.data() + at + 8 + 4 * i, 4);
                    w.samples[i] = int16_t(std::clamp(std::nearbyint(f * 32767.0f), -32768.0f, 32767.0f));
                }
                // The samples are 16-bit from here on, and the check at the end accepts no other
                // depth.
                w.bits = 16;
            } else {
                w.samples.resize(bytes / 2);
                memcpy(w.samples.data(), s.data() + at + 8, w.samples.size() * 2);
            }
        }
        // Chunks are padded to an even length that len does not count: a len of 5 moves on 8 + 5 +
        // 1 = 14 bytes.
        at += 8 + len + (len & 1);
    }
    if (w.rate <= 0 || w.channels <= 0 || w.bits != 16) w.error = "no 16-bit format chunk";
    return w;
}

double differenceDb(const wave& a, const wave& b) {
    const size_t n = std::min(a.samples.size(), b.samples.size());
    double music = 0, diff = 0;
    for (size_t i = 0; i < n; ++i) {
        const double d = double(b.samples[i]) - a.samples[i];
        music += double(a.samples[i]) * a.samples[i];
        diff += d * d;
    }
    // Silence in a would divide by zero. Otherwise a difference a tenth as large as the music
    // gives 10 * log10(0.01) = -20, and equal sounds give -INFINITY.
    if (music == 0) return diff == 0 ? -INFINITY : INFINITY;
    return 10 * std::log10(diff / music);
}

double levelDb(const wave& w, size_t from, size_t to) {
    // Frames become sample indexes here, cut to the samples present, so a range wholly past the
    // end is empty and gives -INFINITY.
    const size_t a = std::min(from * w.channels, w.samples.size());
    const size_t b = std::min(to * w.channels, w.samples.size());
    double sum = 0;
    for (size_t i = a; i < b; ++i) sum += double(w.samples[i]) * w.samples[i];
    return b > a ? 10 * std::log10(sum / double(b - a) / (32768.0 * 32768.0)) : -INFINITY;
}

uintmax_t unnamedFileBytes(long pid, const std::string& folder) {
    namespace fs = std::filesystem;
    std::error_code ec;
    // Links under /proc show resolved paths, so folder is resolved too before comparing. Linux
    // shows an O_TMPFILE file as its folder, a slash, # and a number.
    const std::string prefix = fs::weakly_canonical(folder, ec).string() + "/#";
    uintmax_t most = 0;
    for (const auto& e : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec)) {
        std::error_code one;
        const std::string target = fs::read_symlink(e.path(), one).string();
        if (one || target.rfind(prefix, 0) != 0) continue;
        // Asked through the descriptor's link, because the target's name does not exist in the
        // folder. A descriptor closed meanwhile only sets one and is skipped.
        const uintmax_t n = fs::file_size(e.path(), one);
        if (!one) most = std::max(most, n);
    }
    return most;
}

} // namespace wavetest
