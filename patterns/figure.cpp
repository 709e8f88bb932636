// figure.cpp -- the figure player shared by every picking pattern.

#include "patterns/figure.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

#include "conversion/band.h"
#include "smf/metre.h"
#include "smf/note_run.h"
#include "smf/track_writer.h"

namespace fig {

uint8_t noteStatus(instrument kind) {
    const bandMember* m = memberOf(kind);
    return static_cast<uint8_t>(0x90 | (m ? m->channel - 1 : 0));
}

namespace {

// The note of each voice for the chord the role holds now.
std::array<uint8_t, kVoices> voicedNotes(trevantRole& role) {
    std::array<uint8_t, kVoices> notes{};
    for (int s = S0; s <= S5; ++s) role.mString[s].GetNote(&notes[s]);
    // Bass indices come from the chord forms (0..5); stay inside the strings
    // whatever they hold.
    auto bass = [&role](int16_t index) {
        uchar note;
        role.mString[index >= 0 && index < 12 ? index : 0].GetNote(&note);
        return note;
    };
    notes[B1] = bass(role.bass1st);
    notes[B2] = bass(role.bass2nd);
    return notes;
}

// The strings' notes as the bytes of one word: notes a and a + k are one
// key where the word XOR the word k bytes further down has a zero byte at a.
// A zero byte found by the borrow trick may stand above the first true one
// only, so the test of the bytes in range is exact.
bool unisonIn(uint64_t word, int strings) {
    for (int k = 1; k < strings; ++k) {
        const uint64_t x = word ^ (word >> (8 * k));
        const uint64_t zero = (x - 0x0101010101010101ULL) & ~x & 0x8080808080808080ULL;
        if (zero & ((uint64_t(1) << (8 * (strings - k))) - 1)) return true;
    }
    return false;
}

// Whether two strings in use sound one key: a unison voicing, as the banjo's
// D5 holds D4 on its first and second strings. Every figure of every chord
// asks; a tune's chords are few, so the role remembers the answers by the
// notes.
bool holdsUnison(trevantRole& role, const std::array<uint8_t, kVoices>& notes) {
    static_assert(kVoices == 8 && S0 == 0 && S5 == 5);
    const int strings = std::clamp<int>(role.stringNumber, 0, S5 + 1);
    uint64_t word = 0;
    if constexpr (std::endian::native == std::endian::little) std::memcpy(&word, notes.data(), sizeof word);
    else
        for (int v = 0; v < kVoices; ++v) word |= uint64_t(notes[v]) << (8 * v);
    word &= (uint64_t(1) << (8 * strings)) - 1;
    constexpr uint64_t kFilled = uint64_t(1) << 63, kHolds = uint64_t(1) << 62;
    uint64_t& slot = role.unisons[(word * 0x9E3779B97F4A7C15ULL) >> 59];
    if ((slot & ~kHolds) == (word | kFilled)) return (slot & kHolds) != 0;
    const bool holds = unisonIn(word, strings);
    slot = word | kFilled | (holds ? kHolds : 0);
    return holds;
}

// The rows with a key that several strings sound struck once, when the first
// of them is, and released when the last of them is: one channel sounds one
// note of a key at a time, never two note-ons of it at one tick.
Figure struckOnce(const Row* begin, const Row* end, const std::array<uint8_t, kVoices>& notes) {
    std::array<uint8_t, 128> sounding{}; // strings sounding each key
    Figure out;
    for (const Row* r = begin; r != end; ++r) {
        Row kept = *r;
        kept.what = {};
        for (int i = 0; i < r->what.count; ++i) {
            const Str voice = r->what.list[i];
            uint8_t& n = sounding[notes[voice] & 0x7F];
            const bool write = r->event == On ? n++ == 0 : n == 0 || --n == 0;
            if (write) kept.what.add(voice);
        }
        out.push(kept);
    }
    return out;
}

// Each voice's tag: the string it plays on.
std::array<uint8_t, kVoices> voiceTags(const trevantRole& role) {
    std::array<uint8_t, kVoices> tags{};
    auto stringOf = [](int index) { return index >= 0 && index < 12 ? index : 0; }; // as voicedNotes reads it
    for (int v = 0; v < kVoices; ++v) {
        const int string = v <= S5 ? v : stringOf(v == B1 ? role.bass1st : role.bass2nd);
        tags[v] = static_cast<uint8_t>((string + 1) & kTagString);
    }
    return tags;
}

struct eventsSink {
    eventSink& out;
    std::array<uint8_t, kVoices> tags;
    void tickUp(int16_t step) { out.tickUp(step); }
    void row(uint8_t status, uint8_t velocity, const std::array<uint8_t, kVoices>& notes, const Strings& what) {
        for (int i = 0; i < what.count; ++i) {
            eventRecord rec;
            noteRecord(rec, status, notes[what.list[i]], velocity, tags[what.list[i]]);
            out.event(rec);
        }
    }
};

struct runSink {
    noteRun run;
    void tickUp(int16_t step) { run.tickUp(step); }
    // The first event of a row carries the delta; the rest come at once.
    void row(uint8_t status, uint8_t velocity, const std::array<uint8_t, kVoices>& notes, const Strings& what) {
        if (what.count == 0) return;
        run.note(status, notes[what.list[0]], velocity);
        for (int i = 1; i < what.count; ++i) run.noteNow(status, notes[what.list[i]], velocity);
    }
};

// The rows without the strings the shape leaves silent: a strum skips them,
// while the bass voices still play the strings they name.
std::vector<Row> withoutMuted(const trevantRole& role, const Row* begin, const Row* end) {
    std::vector<Row> kept;
    for (const Row* r = begin; r != end; ++r) {
        Row k = *r;
        k.what = {};
        for (int i = 0; i < r->what.count; ++i) {
            const Str s = r->what.list[i];
            if (s > S5 || !(role.muted >> s & 1)) k.what.add(s);
        }
        kept.push_back(k);
    }
    return kept;
}

void playKept(trevantRole& role, const Row* begin, const Row* end);

// Figure f, laid out as l: its bytes copied into the writer's block with the
// chord's notes put in, or its rows played where that cannot be.
static_assert(noteRun::kStepBytes + LaidOut::kMaxBytes <= trackWriter::kBlockBytes, "a laid-out figure fits a block");

void playLaidOut(trevantRole& role, const detail::packedCase& l) {
    const auto playAsRows = [&] {
        const Row* begin = l.in<Row>(l.rowsAt);
        playRows(role, begin, begin + l.rows);
    };
    const std::array<uint8_t, kVoices> notes = voicedNotes(role);
    // The laid-out bytes strike every string: a shape's muted strings or a
    // unison are played row by row.
    if (role.muted != 0 || holdsUnison(role, notes)) {
        playAsRows();
        return;
    }
    trackWriter* w = l.usable ? role.out->runTarget() : nullptr;
    noteRun run = w ? w->reserveRun(noteRun::kStepBytes + l.size) : noteRun{nullptr, 0};
    // Near the longest delta the rows are played, so the silence is bridged
    // where it would be.
    if (!run.p || run.sigma > noteRun::kMaxDelta - l.span) {
        if (run.p) w->commitRun(run);
        playAsRows();
        return;
    }
    run.sigma += l.lead;
    if (l.noteCount == 0) {
        w->commitRun(run);
        return;
    }
    // Each voice's status and note as the two bytes an event starts with.
    const uint8_t status = noteStatus(role.instrumentName);
    uint8_t heads[kVoices][2];
    for (int v = 0; v < kVoices; ++v) {
        heads[v][0] = status;
        heads[v][1] = notes[v];
    }
    run.delta();
    std::memcpy(run.p, l.in<uint8_t>(l.bytesAt), l.size);
    // Four notes a turn: the loop's own steps cost as much as a note.
    const LaidOut::noteSlot* slot = l.in<LaidOut::noteSlot>(l.notesAt);
    const LaidOut::noteSlot* const last = slot + l.noteCount;
    const auto put = [&run, &heads](const LaidOut::noteSlot& n) { std::memcpy(run.p + n.at, heads[n.voice], 2); };
    for (; last - slot >= 4; slot += 4) {
        put(slot[0]);
        put(slot[1]);
        put(slot[2]);
        put(slot[3]);
    }
    for (; slot != last; ++slot) put(*slot);
    run.p += l.size;
    run.sigma = l.tail;
    w->commitRun(run);
}

} // namespace

void playRows(trevantRole& role, const Row* begin, const Row* end) {
    if (role.muted != 0) {
        const std::vector<Row> kept = withoutMuted(role, begin, end);
        playKept(role, kept.data(), kept.data() + kept.size());
        return;
    }
    playKept(role, begin, end);
}

namespace {

void playNotes(trevantRole& role, const Row* begin, const Row* end, const std::array<uint8_t, kVoices>& notes);

void playKept(trevantRole& role, const Row* begin, const Row* end) {
    const std::array<uint8_t, kVoices> notes = voicedNotes(role);
    // The figure of a unison is made only for one: it is kMaxRows long.
    if (holdsUnison(role, notes) && static_cast<size_t>(end - begin) <= kMaxRows) {
        const Figure once = struckOnce(begin, end, notes);
        playNotes(role, once.begin(), once.end(), notes);
        return;
    }
    playNotes(role, begin, end, notes);
}

void playNotes(trevantRole& role, const Row* begin, const Row* end, const std::array<uint8_t, kVoices>& notes) {
    const uint8_t status = noteStatus(role.instrumentName);
    const size_t most = static_cast<size_t>(end - begin) * (kVoices * noteRun::kEventBytes + noteRun::kStepBytes);
    trackWriter* w = role.out->runTarget();
    if (w && most <= trackWriter::kBlockBytes) {
        runSink fast{w->reserveRun(most)};
        playTo(fast, begin, end, notes, status);
        w->commitRun(fast.run);
        return;
    }
    eventsSink events{*role.out, voiceTags(role)};
    playTo(events, begin, end, notes, status);
}

} // namespace

void playCase(trevantRole& role, StyleInUse style, int c) { playLaidOut(role, style.at(c)); }

int16_t playStyle(trevantRole& role, char* chrdName, int steps, StyleInUse style) {
    role.voiceChord(chrdName);
    const int c = style.caseOf(steps);
    if (role.instrumentName == style.kind() && c >= 0 && !style.silent(c)) playCase(role, style, c);
    else role.out->tickUp(static_cast<int16_t>(steps));
    return 0;
}

bool inCompoundTime(const trevantRole& role) { return role.barMetre && role.barMetre->compound(); }

int16_t playStyle(trevantRole& role, char* chrdName, int steps, StyleInUse simple, StyleInUse compound) {
    return playStyle(role, chrdName, steps, inCompoundTime(role) ? compound : simple);
}

} // namespace fig
