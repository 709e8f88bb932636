// smf_notes.cpp -- a forgiving reader of the parts of a MIDI file a piano
// roll needs: notes with their lengths and time signatures.

#include "sound/smf_notes.h"

#include "smf/note_pairs.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <set>

namespace sound {

namespace {

// Loads a whole MIDI file into memory and turns its tracks into one roll of notes, metres, tempos
// and programs, then answers questions of time about it. readRoll checks the header, walks the
// chunks and hands each track to readTrack, which reads through a bounds-checked byteReader and
// lets a notePairs match the starts of notes with their ends. Once the last track is read, metres
// and tempos are sorted and given an entry at tick 0. secondsAt and barAt count from that entry,
// so they need a roll that readRoll has finished.
class byteReader {
public:
    byteReader(const std::vector<uint8_t>& b, size_t from, size_t to) : b_(b), at_(from), end_(to) {}
    bool done() const { return at_ >= end_; }
    bool byte(uint8_t& v) {
        if (at_ >= end_) return false;
        v = b_[at_++];
        return true;
    }
    // Seven bits a byte, the high bit set on every byte but the last: 83 60 gives 3 << 7 | 0x60 =
    // 480. A fourth byte that still announces another fails, since the format allows four at most.
    bool number(uint32_t& v) {
        v = 0;
        for (int i = 0; i < 4; ++i) {
            uint8_t c;
            if (!byte(c)) return false;
            v = (v << 7) | (c & 0x7F);
            if (!(c & 0x80)) return true;
        }
        return false;
    }
    bool skip(uint32_t n) {
        // Compared with what is left, not added to at_ first, so a huge length can neither wrap
        // nor carry at_ past end_.
        if (end_ - at_ < n) return false;
        at_ += n;
        return true;
    }
    const uint8_t* here() const { return b_.data() + at_; }

private:
    const std::vector<uint8_t>& b_;
    size_t at_, end_;
};

// Checks no bounds: the caller must know that at + n lies within b.
uint32_t bigEndian(const std::vector<uint8_t>& b, size_t at, int n) {
    uint32_t v = 0;
    for (int i = 0; i < n; ++i) v = (v << 8) | b[at + i];
    return v;
}

bool readTrack(const std::vector<uint8_t>& bytes, size_t from, size_t to, int track, roll& out) {
    byteReader r(bytes, from, to);
    int64_t now = 0;
    uint8_t status = 0;
    notePairs notes;
    auto keep = [&](const pairedNote& n) {
        out.notes.push_back({track, n.channel + 1, n.key, n.velocity, n.start, n.end});
    };
    while (!r.done()) {
        uint32_t delta;
        if (!r.number(delta)) return false;
        now += delta;
        uint8_t b;
        if (!r.byte(b)) return false;
        if (b == 0xFF) {
            uint8_t type;
            uint32_t len;
            if (!r.byte(type) || !r.number(len)) return false;
            // Taken before skip moves on, and read only after skip has shown that len bytes are
            // there.
            const uint8_t* data = r.here();
            if (!r.skip(len)) return false;
            if (type == 0x58 && len >= 2) {
                const int measure = measureTicks(data[0], data[1], out.division);
                if (measure > 0) out.metres.push_back({now, measure});
            }
            // The bytes 07 A1 20 give 500000 microseconds a quarter note, which is 120 beats a
            // minute.
            if (type == 0x51 && len == 3)
                out.tempos.push_back({now, uint32_t(data[0]) << 16 | uint32_t(data[1]) << 8 | data[2]});
            if (type == 0x2F) break;
            continue;
        }
        if (b == 0xF0 || b == 0xF7) {
            uint32_t len;
            if (!r.number(len) || !r.skip(len)) return false;
            continue;
        }
        uint8_t first;
        if (b & 0x80) {
            status = b;
            if (!r.byte(first)) return false;
        } else {
            // A first byte below 0x80 is already data, and the last channel status still holds:
            // after 90 3C 40, a delta and 3E 40 start another note.
            if (!status) return false; // running status without a status
            first = b;
        }
        const int kind = status & 0xF0;
        const int channel = (status & 0x0F) + 1;
        uint8_t second = 0;
        // Program change and channel pressure carry one data byte, the other channel messages two.
        // Reading the wrong number would put the rest of the track out of step.
        if (kind != 0xC0 && kind != 0xD0 && !r.byte(second)) return false;
        if (kind == 0xC0) out.programs.emplace_back(channel, first);
        notes.event(now, status, first, second, keep);
    }
    notes.endTrack(now, keep);
    out.endTick = std::max(out.endTick, now);
    return true;
}

} // namespace

bool readRoll(const std::string& path, roll& out, std::string& why) {
    out = roll{};
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) {
        why = "cannot open " + path;
        return false;
    }
    std::vector<uint8_t> bytes;
    std::array<uint8_t, 65536> buffer;
    for (size_t n; (n = fread(buffer.data(), 1, buffer.size(), f)) > 0;) bytes.insert(bytes.end(), buffer.begin(), buffer.begin() + n);
    fclose(f);

    // A header is at least 14 bytes, so the fixed offsets read below stay inside the file.
    if (bytes.size() < 14 || bigEndian(bytes, 0, 4) != 0x4D546864) {
        why = path + " is not a Standard MIDI File";
        return false;
    }
    const uint32_t headerLength = bigEndian(bytes, 4, 4);
    const int division = static_cast<int>(bigEndian(bytes, 12, 2));
    if (division & 0x8000 || division == 0) {
        why = path + " counts time in frames, not ticks";
        return false;
    }
    out.division = division;
    size_t at = 8 + headerLength;
    int track = 0;
    while (at + 8 <= bytes.size()) {
        const uint32_t id = bigEndian(bytes, at, 4);
        const uint32_t length = bigEndian(bytes, at + 4, 4);
        const size_t end = std::min<size_t>(bytes.size(), at + 8 + size_t(length));
        // track++ runs only for a track chunk, because && stops before it: other chunks are passed
        // over without using up a track number.
        if (id == 0x4D54726B && !readTrack(bytes, at + 8, end, track++, out)) {
            why = path + " has a damaged track";
            return false;
        }
        at = end;
    }
    // Tracks were read one after another, so their changes are not yet in time order. A stable
    // sort leaves changes at the same tick in file order, and the last of them takes effect.
    std::stable_sort(out.metres.begin(), out.metres.end(),
                     [](const metre& a, const metre& b) { return a.tick < b.tick; });
    // Until the first time signature the metre is 4/4: at 480 ticks a quarter note, measures of
    // 1920.
    if (out.metres.empty() || out.metres.front().tick > 0) out.metres.insert(out.metres.begin(), {0, 4 * division});
    std::stable_sort(out.tempos.begin(), out.tempos.end(),
                     [](const tempoChange& a, const tempoChange& b) { return a.tick < b.tick; });
    if (out.tempos.empty() || out.tempos.front().tick > 0) out.tempos.insert(out.tempos.begin(), {0, 500000});
    return true;
}

double secondsAt(const roll& r, int64_t tick) {
    double us = 0;
    // Adds up the stretch under each tempo. At division 480 with 500000 from tick 0 and 250000
    // from 960, tick 1440 is 960 ticks at the first (1 s) and 480 at the second (0.25 s): 1.25 s.
    for (size_t i = 0; i < r.tempos.size() && r.tempos[i].tick < tick; ++i) {
        const int64_t until = i + 1 < r.tempos.size() ? std::min(tick, r.tempos[i + 1].tick) : tick;
        us += double(until - r.tempos[i].tick) * r.tempos[i].usPerQuarter / r.division;
    }
    return us / 1e6;
}

int64_t barAt(const roll& r, int64_t tick) {
    int64_t bar = 1;
    for (size_t i = 0; i < r.metres.size() && r.metres[i].tick <= tick; ++i) {
        const int64_t until = i + 1 < r.metres.size() ? std::min(tick, r.metres[i + 1].tick) : tick;
        // A metre change within a bar starts a new one.
        const int64_t span = until - r.metres[i].tick;
        // With measures of 1920 from tick 0 and 1440 from 2880, tick 3000 is in bar 3: the first
        // metre spans 2880 ticks, one full bar and a cut one that counts too, and the second has
        // not completed a bar. measure is never 0 here, as readTrack keeps only positive ones.
        bar += span / r.metres[i].measure + (i + 1 < r.metres.size() && until == r.metres[i + 1].tick && span % r.metres[i].measure ? 1 : 0);
    }
    return bar;
}

// The programs FluidSynth may choose a preset of for the channels that
// play notes: those given them, and program 0 where none is (and for the
// drum kit it falls back to).
std::set<int> programsSounding(const roll& r) {
    std::set<int> channels, programs;
    for (const rollNote& n : r.notes) channels.insert(n.channel);
    for (int c : channels) {
        bool given = false;
        for (const auto& [channel, program] : r.programs)
            if (channel == c) programs.insert(program), given = true;
        if (!given || c == 10) programs.insert(0);
    }
    return programs;
}

int64_t lastNoteEnd(const roll& r) {
    int64_t end = 0;
    for (const rollNote& n : r.notes) end = std::max(end, n.end);
    return end;
}

} // namespace sound
