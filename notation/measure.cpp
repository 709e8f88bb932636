// measure.cpp -- voices and note values of a bar.

#include "notation/measure.h"

#include <algorithm>
#include <array>

namespace notation {

namespace {

// Lays one bar out for both kinds of score. layVoices spreads the bar's notes over the voices and
// passes notes that outlast the bar to the next call through carried. For each voice, tripletBeats
// then marks the beats on the triplet grid, chordsOf groups notes with equal start and end, and
// piecesOf splits every note or gap into written values using those marks. Positions are ticks
// from the start of the bar, and a beat is one quarter.
constexpr int kBeat = kDivision;

// A note value: its length in ticks, its type, its dots.
struct noteValue {
    int         ticks;
    const char* type;
    int         dots;
};
// Longest first, here and in the triplet table: piecesOf takes the first value that fits, which
// makes it the longest.
constexpr noteValue kPlain[] = {
    {480, "whole", 0}, {360, "half", 1}, {240, "half", 0}, {180, "quarter", 1}, {120, "quarter", 0},
    {90, "eighth", 1}, {60, "eighth", 0}, {45, "16th", 1},  {30, "16th", 0},    {15, "32nd", 0},
};
// In a beat of triplets: three in the time of two.
constexpr noteValue kTriplet[] = {{80, "quarter", 0}, {40, "eighth", 0}, {20, "16th", 0}};

} // namespace

int layVoices(const partBar& b, std::vector<heldNote>& carried, std::vector<heldNote>& notes) {
    const uint32_t end = b.start + static_cast<uint32_t>(b.ticks);
    notes.clear();
    for (heldNote h : carried) {
        // A carried note still has the previous bar's positions; only its voice and its absolute
        // end hold on. Its share here starts at 0 and stops at the bar's end at the latest.
        h.from = 0;
        h.to = std::min(h.note.until, end) - b.start;
        h.tiedIn = true;
        notes.push_back(h);
    }
    carried.clear();
    for (const partNote& n : b.notes) notes.push_back({n, n.at - b.start, std::min(n.until, end) - b.start, false, 0});
    // Among notes starting together the longer come first and take the lower voices. Notes of one
    // chord end up side by side, as chordsOf needs.
    std::stable_sort(notes.begin(), notes.end(), [](const heldNote& x, const heldNote& y) {
        return x.from != y.from ? x.from < y.from : x.to > y.to;
    });
    // Voices count from 1, so slot 0 stays unused.
    std::array<uint32_t, kStaffVoices + 1> busyUntil{};
    std::array<int, kStaffVoices + 1> lastOf{};
    lastOf.fill(-1);
    int voices = 1;
    for (size_t i = 0; i < notes.size(); ++i) {
        heldNote& h = notes[i];
        int v = 0;
        for (int u = 1; u <= kStaffVoices && !v; ++u)
            if (lastOf[u] >= 0 && notes[lastOf[u]].from == h.from && notes[lastOf[u]].to == h.to) v = u;
        if (!v && h.tiedIn && h.voice >= 1 && h.voice <= kStaffVoices && busyUntil[h.voice] <= h.from) v = h.voice;
        for (int u = 1; u <= kStaffVoices && !v; ++u)
            if (busyUntil[u] <= h.from) v = u;
        if (!v) {
            v = 1;
            // The voice that ends soonest gives way, the lowest number on a tie. With voices
            // ending at 480, 240, 360 and 480, a note at 120 takes voice 2.
            for (int u = 2; u <= kStaffVoices; ++u)
                if (busyUntil[u] < busyUntil[v]) v = u;
            for (heldNote& o : notes)
                if (o.voice == v && o.to > h.from) {
                    // The cut note keeps at least one tick. Moving its until back as well stops it
                    // from being carried or tied into the next bar.
                    o.to = std::max(o.from + 1, h.from);
                    o.note.until = b.start + o.to;
                }
        }
        h.voice = v;
        busyUntil[v] = std::max(busyUntil[v], h.to);
        lastOf[v] = static_cast<int>(i);
        voices = std::max(voices, v);
    }
    // A note ending exactly at the bar line is finished and not carried.
    for (const heldNote& h : notes)
        if (h.note.until > end) carried.push_back(h);
    // Within a voice, by start.
    std::stable_sort(notes.begin(), notes.end(), [](const heldNote& x, const heldNote& y) { return x.from < y.from; });
    return voices;
}

std::vector<bool> tripletBeats(const std::vector<const heldNote*>& voice, int barTicks) {
    // One slot more than there are beats, so that an end on the bar line has a place: 480 ticks
    // give 5.
    std::vector<bool> out(static_cast<size_t>(barTicks / kBeat + 1), false);
    for (const heldNote* h : voice)
        for (uint32_t t : {h->from, h->to})
            if (t % kBeat == 40 || t % kBeat == 80) out[std::min<size_t>(t / kBeat, out.size() - 1)] = true;
    return out;
}

std::vector<voiceChord> chordsOf(const std::vector<const heldNote*>& voice) {
    std::vector<voiceChord> out;
    for (size_t i = 0; i < voice.size();) {
        size_t j = i;
        while (j < voice.size() && voice[j]->from == voice[i]->from && voice[j]->to == voice[i]->to) ++j;
        // The range is half open, and all of its notes share the start and end of the first.
        out.push_back({i, j, static_cast<int>(voice[i]->from), static_cast<int>(voice[i]->to)});
        i = j;
    }
    return out;
}

std::vector<piece> piecesOf(int at, int ticks, const std::vector<bool>& tripletBeat) {
    std::vector<piece> out;
    auto triplets = [&](int beat) {
        return beat >= 0 && static_cast<size_t>(beat) < tripletBeat.size() && tripletBeat[static_cast<size_t>(beat)];
    };
    while (ticks > 0) {
        const int beat = at / kBeat, beatStart = beat * kBeat;
        piece p;
        p.at = at;
        if (triplets(beat)) {
            // A triplet value stays inside its beat; what is left over goes to the next pass.
            const int room = std::min(ticks, beatStart + kBeat - at);
            // A note that fills the whole beat is a plain quarter and needs no triplet.
            if (at == beatStart && room == kBeat) {
                p.ticks = kBeat;
                p.type = "quarter";
            } else {
                p.triplet = true;
                for (const noteValue& v : kTriplet)
                    if (v.ticks <= room) {
                        p.ticks = v.ticks;
                        p.type = v.type;
                        break;
                    }
                // Under 20 ticks no value fits, so the rest is taken as it is and type stays null.
                // Every pass must take something, or the loop would not end.
                if (p.ticks == 0) p.ticks = room;
                p.tupletStart = at == beatStart;
                p.tupletStop = at + p.ticks == beatStart + kBeat;
            }
        } else {
            int room = ticks;
            // A plain value must not run into a triplet beat. From 0 for 280 ticks, with beat 2 in
            // triplets, room is 240: a half, then 40 ticks as a triplet eighth.
            for (int b = beat + 1; b * kBeat < at + ticks; ++b)
                if (triplets(b)) {
                    room = b * kBeat - at;
                    break;
                }
            for (const noteValue& v : kPlain)
                if (v.ticks <= room) {
                    p.ticks = v.ticks;
                    p.type = v.type;
                    p.dots = v.dots;
                    break;
                }
            if (p.ticks == 0) p.ticks = room;
        }
        out.push_back(p);
        at += p.ticks;
        ticks -= p.ticks;
    }
    return out;
}

} // namespace notation
