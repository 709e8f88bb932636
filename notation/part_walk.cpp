// part_walk.cpp -- notes gathered from the walk's events, given the strings
// their chord fretted, and cut into bars by the conductor's metres.

#include "notation/part_walk.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "conversion/band.h"
#include "conversion/practice.h"
#include "conversion/rounding.h"

namespace notation {

namespace {

constexpr uint32_t kSounding = UINT32_MAX; // the end of a note not yet ended
constexpr int kMostFretsUp = 12;            // a passing note's highest fret above the capo
// The most ticks between two strings of one strum (a slow stroke's), or two
// notes of a chord humanised; two notes apart on the grid are 20 or more.
constexpr uint32_t kStrumTicks = 8;

// The part playing on channel (from 1), or -1 for one of none (the clicks).
int partOnChannel(int channel) {
    const bandMember* m = memberOnChannel(channel);
    return m ? partOf(*m) : -1;
}

} // namespace

uint32_t onGrid(uint32_t tick, uint32_t barStart, int grid) {
    const int64_t o = int64_t(tick) - barStart;
    const int64_t beat = o >= 0 ? o / kDivision * kDivision : -kDivision;
    const int64_t in = o - beat;
    // The places of a beat on either grid; humanised and swung notes are off
    // them by a few ticks and go to the nearest.
    static constexpr int kPlaces[] = {0, 30, 40, 60, 80, 90, 120};
    int best = 0;
    for (int p : kPlaces)
        if ((grid == 0 || p % grid == 0) && std::abs(in - p) < std::abs(in - best)) best = p;
    const int64_t at = int64_t(barStart) + beat + best;
    return at < 0 ? 0 : static_cast<uint32_t>(at);
}

void partWalk::startTrack(int track) {
    track_ = track;
    if (track == 0) return;
    if (!conductorRead_) {
        conductorRead_ = true;
        if (!changes_.why().empty()) why_ = changes_.why();
        if (why_.empty() && !sections_.why().empty()) why_ = sections_.why();
    }
    ignored_ = false;
    begun_ = false;
    info_ = partInfo{};
    info_.part = -1;
    program_ = 0;
    std::fill(std::begin(sounding_), std::end(sounding_), -1);
    pending_.clear();
    pendingBase_ = 0;
    unassigned_ = 0;
    chords_.clear();
    heardUntil_ = 0;
    std::fill(std::begin(lastStruck_), std::end(lastStruck_), 0);
    barOpen_ = false;
    struck_ = false;
    barAt_ = 0;
    barNumber_ = 0;
    beats_ = beatType_ = 4;
    lastBeats_ = lastType_ = 0;
    key_ = minor_ = 0;
    keyNew_ = true;
    tempos_.clear();
    tempo_ = 0;
    haveChange_ = false;
    if (changes_.rewind()) haveChange_ = changes_.next(next_);
    sectionsAhead_.clear();
    section_ = sectionPlayed{};
    moreSections_ = sections_.rewind();
    // The band's tracks come in its order; the bass's and the clicks' after
    // them are told apart by their channels or chords.
    if (track <= static_cast<int>(band().size())) identify(track - 1);
}

void partWalk::identify(int part) {
    if (part < 0) {
        ignored_ = true;
        return;
    }
    const bandMember& m = partMember(part);
    info_.part = part;
    info_.member = &m;
    info_.channel = m.channel;
    info_.program = programs_[(m.channel - 1) & 0x0F];
    for (const openTuning& t : kOpenTunings)
        if (t.kind == m.inst) {
            info_.strings = t.strings;
            std::copy(t.note, t.note + t.strings, info_.open);
        }
}

void partWalk::section(const sectionPlayed& s) {
    if (!conductorRead_) sections_.push(s);
}

void partWalk::event(const eventWritten& e) {
    if (e.track != track_) {
        if (track_ > 0) endTrack();
        startTrack(e.track);
    }
    if (e.size == 0) return;
    const uint8_t* b = e.bytes;
    if (track_ == 0) {
        if ((b[0] & 0xF0) == 0xC0 && e.size >= 2) programs_[b[0] & 0x0F] = b[1] & 0x7F;
        if (b[0] != 0xFF || e.size < 3) return;
        if (b[1] == 0x58 && e.size >= 5) changes_.push({e.tick, 0, b[3], 1 << std::min<int>(b[4], 6)});
        if (b[1] == 0x51 && e.size >= 6) {
            const int usec = (b[3] << 16) | (b[4] << 8) | b[5];
            if (usec > 0) changes_.push({e.tick, 1, static_cast<int32_t>(roundedUp(60e6 / usec)), 0});
        }
        if (b[1] == 0x59 && e.size >= 5) changes_.push({e.tick, 2, static_cast<int8_t>(b[3]), b[4]});
        if (b[1] == 0x2F) conductorEnd_ = e.tick;
        return;
    }
    if (ignored_) return;
    if (b[0] == 0xFF) {
        // The track's end ends every note still sounding.
        if (e.size >= 2 && b[1] == 0x2F)
            for (int64_t& i : sounding_)
                if (i >= 0) pending_[static_cast<size_t>(i - static_cast<int64_t>(pendingBase_))].end = e.tick, i = -1;
        return;
    }
    if (b[0] < 0x80 || b[0] >= 0xF0) return;
    if (info_.part < 0) {
        identify(partOnChannel((b[0] & 0x0F) + 1));
        if (ignored_) return;
    }
    const int kind = b[0] & 0xF0;
    if (kind == 0xC0 && e.size >= 2) info_.program = b[1] & 0x7F;
    if ((kind != 0x80 && kind != 0x90) || e.size < 3) return;
    const int key = b[1] & 0x7F;
    int64_t& i = sounding_[key];
    if (i >= 0) {
        pending_[static_cast<size_t>(i - static_cast<int64_t>(pendingBase_))].end = e.tick;
        i = -1;
    }
    if (kind == 0x90 && b[2] > 0) {
        partNote n;
        n.start = e.tick;
        n.end = kSounding;
        n.key = static_cast<uint8_t>(key);
        i = static_cast<int64_t>(pendingBase_ + pending_.size());
        pending_.push_back(n);
    }
}

// The notes written for a chord come before it is told: each is given the
// string the chord fretted for its pitch, the one struck longest ago where
// two sound the same (a roll goes round the strings), or for a note of no
// string (a bass run's passing note) the lowest fret that reaches it. The
// bass's chord holds its root, fifth, third and leading note in that order,
// not string by string: each of its notes goes to the lowest fret that
// reaches it, as a bass line is fingered.
void partWalk::assignStrings(const chordPlayed& c) {
    const bool fifthString = info_.member && info_.member->inst == BANJO5G;
    const bool byString = c.sounds && info_.part != kBassPart;
    for (size_t k = unassigned_; k < pending_.size(); ++k) {
        partNote& n = pending_[k];
        int best = -1;
        if (byString)
            for (int s = 0; s < c.strings && s < info_.strings; ++s)
                if (c.note[s] == n.key && (best < 0 || lastStruck_[s] < lastStruck_[best])) best = s;
        int fret = best >= 0 ? c.fret[best] - info_.capo : 0;
        if (best < 0)
            for (int s = 0; s < info_.strings; ++s) {
                const int f = n.key - info_.open[s] - info_.capo;
                // The banjo's short fifth string is left ringing open.
                if (f < 0 || f > kMostFretsUp || (fifthString && s == 4 && f != 0)) continue;
                if (best < 0 || f < fret) best = s, fret = f;
            }
        n.string = static_cast<int8_t>(best);
        n.fret = static_cast<int8_t>(best >= 0 ? fret : 0);
        if (best >= 0) lastStruck_[best] = n.start + 1;
    }
    unassigned_ = pending_.size();
}

void partWalk::chord(const chordPlayed& c) {
    // A part that rests throughout writes no event to tell its track has
    // begun: its chords tell it.
    const int track = c.part == kBassPart ? static_cast<int>(band().size()) + 1 : c.part + 1;
    if (track != track_) {
        if (track_ > 0) endTrack();
        startTrack(track);
    }
    if (info_.part < 0) identify(c.part);
    if (c.part != info_.part) return;
    if (c.sounds) info_.capo = c.capo;
    assignStrings(c);
    chordMark m;
    m.start = c.start;
    m.ticks = c.ticks;
    m.kind = static_cast<int8_t>(c.kind);
    m.root = static_cast<int16_t>(c.sounds ? c.root : -1);
    m.type = static_cast<int16_t>(c.sounds ? c.type : -1);
    for (size_t i = 0; i + 1 < sizeof m.name && c.name[i]; ++i) m.name[i] = c.name[i];
    chords_.push_back(m);
    heardUntil_ = std::max(heardUntil_, c.start + static_cast<uint32_t>(std::max(c.ticks, 0)));
    emitBars(false);
}

// A tempo is told where it changes, not again where a line sets it again.
void partWalk::addTempo(int32_t offset, int bpm) {
    if (bpm == tempo_) return;
    tempo_ = bpm;
    tempos_.push_back({offset, bpm});
}

// The section the bar starts in, the one before it and the one at its end
// mark it: a section starts where its first time through does, a time
// through ends where a later one starts, an ending where its lines do.
void partWalk::markSections(uint32_t end) {
    const sectionPlayed before = section_;
    auto fill = [this](uint32_t until) {
        while (moreSections_ && (sectionsAhead_.empty() || sectionsAhead_.back().start <= until)) {
            sectionPlayed s;
            if (!(moreSections_ = sections_.next(s))) break;
            sectionsAhead_.push_back(s);
        }
    };
    fill(end);
    while (!sectionsAhead_.empty() && sectionsAhead_.front().start <= barAt_) {
        section_ = sectionsAhead_.front();
        sectionsAhead_.pop_front();
    }
    const sectionPlayed& now = section_;
    sectionPlayed after = now;
    for (const sectionPlayed& s : sectionsAhead_)
        if (s.start <= end) after = s;
    auto replayed = [](const sectionPlayed& s) { return s.time >= 2 && !s.firstHeard; };
    bar_.replayed = replayed(now);
    if (bar_.replayed) return;
    bar_.repeatStart = now.time == 1 && before.time != 1;
    bar_.repeatEnd = after.time > now.time && after.time >= 2 ? after.times : 0;
    bar_.ending = now.ending;
    bar_.endingStart = now.ending != 0 && (before.ending != now.ending || before.time != now.time || replayed(before));
    bar_.endingEnd = now.ending != 0 && (after.ending != now.ending || after.time != now.time);
    bar_.beforeReplay = replayed(after);
}

const partBar* withRepeatSigns(const partBar& played, partBar& cut) {
    if (played.replayed) return nullptr;
    if (!played.beforeReplay) return &played;
    cut = played;
    const uint32_t end = cut.start + static_cast<uint32_t>(cut.ticks);
    for (partNote& n : cut.notes) n.until = std::min(n.until, end), n.end = std::min(n.end, end);
    return &cut;
}

bool partWalk::nextChange(change& c) {
    if (!haveChange_) return false;
    c = next_;
    haveChange_ = changes_.next(next_);
    return true;
}

void partWalk::emitBars(bool all) {
    for (;;) {
        if (!barOpen_) {
            if (barAt_ >= conductorEnd_) return;
            // The changes up to the bar's start set it; a new metre later on
            // cuts it short, and tempos within it are kept at their places.
            change c;
            while (haveChange_ && next_.tick <= barAt_) {
                nextChange(c);
                if (c.what == 0) beats_ = c.a, beatType_ = c.b;
                else if (c.what == 1) addTempo(0, c.a);
                else if (c.a != key_ || c.b != minor_ || barNumber_ == 0) key_ = c.a, minor_ = c.b, keyNew_ = true;
            }
            bar_ = partBar{};
            bar_.number = barNumber_;
            bar_.start = barAt_;
            bar_.beats = beats_;
            bar_.beatType = beatType_;
            bar_.newMetre = beats_ != lastBeats_ || beatType_ != lastType_;
            bar_.fifths = key_;
            bar_.newKey = keyNew_;
            bar_.minor = minor_ != 0;
            uint32_t end = barAt_ + static_cast<uint32_t>(beats_ * kDivision * 4 / beatType_);
            if (haveChange_ && next_.what == 0 && next_.tick > barAt_ && next_.tick < end) end = next_.tick;
            while (haveChange_ && next_.what == 1 && next_.tick < end) {
                nextChange(c);
                addTempo(static_cast<int32_t>(c.tick - barAt_), c.a);
            }
            bar_.ticks = static_cast<int32_t>(end - barAt_);
            markSections(end);
            bar_.last = end >= conductorEnd_;
            bar_.tempos.swap(tempos_);
            tempos_.clear();
            barOpen_ = true;
        }
        const uint32_t end = bar_.start + static_cast<uint32_t>(bar_.ticks);
        if (!all) {
            // Ready once the chords up to its end are told and every note
            // that starts in it has ended.
            if (heardUntil_ < end) return;
            for (size_t k = 0; k < pending_.size() && onGrid(pending_[k].start, bar_.start) < end; ++k)
                if (k >= unassigned_ || pending_[k].end == kSounding) return;
        }
        while (!pending_.empty() && onGrid(pending_.front().start, bar_.start) < end) {
            partNote n = pending_.front();
            pending_.pop_front();
            ++pendingBase_;
            if (unassigned_ > 0) --unassigned_;
            if (n.end == kSounding) n.end = end;
            // The strings of a strum, struck a few ticks apart, start together.
            const bool strummed = struck_ && n.start - lastStart_ <= kStrumTicks;
            n.at = std::max(strummed ? lastAt_ : onGrid(n.start, bar_.start), bar_.start);
            struck_ = true;
            lastStart_ = n.start;
            lastAt_ = n.at;
            bar_.notes.push_back(n);
        }
        // A note ends on the grid its beat's notes start on: sixteenths,
        // triplets, or where they tell neither, the nearest of both.
        std::vector<int> grid(static_cast<size_t>(bar_.ticks / kDivision + 1), 0);
        for (const partNote& n : bar_.notes) {
            const uint32_t in = (n.at - bar_.start) % kDivision;
            int& g = grid[std::min<size_t>((n.at - bar_.start) / kDivision, grid.size() - 1)];
            const int kind = in == 0 ? 0 : in % 40 == 0 ? 40 : 30;
            if (kind) g = g == 0 || g == kind ? kind : -1; // -1: both
        }
        for (partNote& n : bar_.notes) {
            const size_t beat = n.end >= bar_.start ? (n.end - bar_.start) / kDivision : 0;
            const int g = beat < grid.size() ? std::max(grid[beat], 0) : 0;
            n.until = onGrid(n.end, bar_.start, g);
            if (n.until <= n.at) n.until = n.at + ((n.at - bar_.start) % 30 == 0 ? 30 : 40);
        }
        while (!chords_.empty() && chords_.front().start < end) {
            bar_.chords.push_back(chords_.front());
            chords_.pop_front();
        }
        if (!begun_) {
            begun_ = true;
            beginPart(info_);
        }
        bar(info_, bar_);
        lastBeats_ = bar_.beats;
        lastType_ = bar_.beatType;
        keyNew_ = false;
        barOpen_ = false;
        barAt_ = end;
        ++barNumber_;
    }
}

void partWalk::endTrack() {
    if (ignored_ || info_.part < 0) return;
    // Notes told of no chord after them still need strings.
    if (unassigned_ < pending_.size()) {
        chordPlayed none;
        none.part = info_.part;
        assignStrings(none);
    }
    emitBars(true);
    if (!begun_) {
        begun_ = true;
        beginPart(info_);
    }
    endPart(info_);
}

bool partWalk::finish() {
    if (track_ > 0) endTrack();
    track_ = -1;
    if (why_.empty() && !changes_.why().empty()) why_ = changes_.why();
    return why_.empty();
}

} // namespace notation
