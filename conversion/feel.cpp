// feel.cpp -- swing and humanising: a track's events moved in time (and
// their velocities changed) on their way to the writer, by a filter between
// the patterns and the writer.

#include <algorithm>

#include "conversion/practice.h"
#include "smf/track_writer.h"

namespace {

// Ticks at most a humanised note moves, velocity steps at most it changes.
constexpr int kJitterTicks = 3;
constexpr int kJitterVelocity = 10;

// splitmix64: the same sequence from the same seed on every system.
uint64_t nextRandom(uint64_t& state) {
    uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

int randomIn(uint64_t& state, int most) {
    return static_cast<int>(nextRandom(state) % static_cast<uint64_t>(2 * most + 1)) - most;
}

} // namespace

uint64_t swungTick(uint64_t t, int percent) {
    constexpr uint64_t q = kTicksPerQuarter, half = q / 2;
    const uint64_t r = t % q;
    const uint64_t off = (q * static_cast<uint64_t>(percent) * 2 + 100) / 200; // 120 * percent / 100, rounded
    const uint64_t mapped = r <= half ? (r * off * 2 + half) / q : off + ((r - half) * (q - off) * 2 + half) / q;
    return t - r + mapped;
}

void swingSpans::metreAt(uint64_t at, bool compound) {
    const bool now = !spans_.empty() && spans_.back().compound;
    if (compound == now) return;
    if (!spans_.empty() && spans_.back().from == at) spans_.pop_back();
    else spans_.push_back({at, compound});
}

uint64_t swingSpans::swung(uint64_t t, int percent) const {
    const auto after = std::upper_bound(spans_.begin(), spans_.end(), t,
                                        [](uint64_t tick, const span& s) { return tick < s.from; });
    if (after == spans_.begin()) return swungTick(t, percent);
    const span& in = *(after - 1);
    return in.compound ? t : in.from + swungTick(t - in.from, percent);
}

feelFilter::feelFilter(eventSink& u, const practiceSettings& practice, int track, uint64_t leadIn, uint64_t e,
                       const swingSpans* s)
    : under(u), swing(practice.swing), humanize(practice.humanize && track > 0), // the conductor has no notes
      random((uint64_t(practice.seed) << 8) ^ static_cast<uint64_t>(track)), now_(leadIn),
      lastEvent(leadIn), written(leadIn), lastWritten(leadIn), end(e), spans(s) {}

// Moves the time underneath by ticks, in steps the writer takes; back only as
// far as the writer lets it (never before the track's last event).
void feelFilter::moveUnderneath(int64_t ticks) {
    while (ticks != 0) {
        const int64_t step = std::clamp<int64_t>(ticks, -30000, 30000);
        under.tickUp(static_cast<int16_t>(step));
        ticks -= step;
    }
}

uint64_t feelFilter::placed() const {
    if (straight_) return std::min(now_, end);
    return std::min(spans ? spans->swung(now_, swing) : swungTick(now_, swing), end);
}

void feelFilter::tickUp(int16_t step) {
    if (step < 0) now_ = now_ - lastEvent < uint64_t(-int64_t(step)) ? lastEvent : now_ + uint64_t(int64_t(step));
    else now_ += static_cast<uint64_t>(step);
    if (humanize) return; // the notes wait, and each moves the time underneath to its own
    // Time underneath keeps up, so that what the writer puts down itself (the
    // conductor's tempo and metre changes) lands at the swung time.
    const uint64_t target = placed();
    if (target > written) {
        moveUnderneath(int64_t(target - written));
        written = target;
    }
}

void feelFilter::write(uint64_t at, const eventRecord& e) {
    moveUnderneath(int64_t(at) - int64_t(written));
    written = lastWritten = at;
    under.event(e);
}

// Writes, in order, the waiting events due no later than upTo.
void feelFilter::release(uint64_t upTo) {
    while (!waiting.empty() && waiting.begin()->first.first <= upTo) {
        const auto first = waiting.begin();
        eventRecord e;
        std::copy(first->second.begin(), first->second.end(), e);
        const uint64_t at = first->first.first;
        waiting.erase(first);
        write(at, e);
    }
}

// The note before, if its note-off still waits later than at, ends at at
// instead, or as soon after its note-on as it may; returns the earliest the
// next note may start.
uint64_t feelFilter::endSooner(note& before, uint64_t at) {
    if (!before.waiting) return at;
    const auto it = waiting.find(before.off);
    if (it == waiting.end()) { // written already, so no later than at
        before.waiting = false;
        return at;
    }
    const uint64_t sooner = std::max(at, before.on + 1);
    if (sooner < before.off.first) {
        auto moved = waiting.extract(it);
        const slot was = moved.key();
        moved.key().first = sooner;
        // The same note-off may be the last of its key and of its string.
        const uint8_t key = moved.mapped()[4] & 0x7F, string = moved.mapped()[0] & kTagString;
        if (keys[key].waiting && keys[key].off == was) keys[key].off = moved.key();
        if (strings[string].waiting && strings[string].off == was) strings[string].off = moved.key();
        before.off = moved.key();
        waiting.insert(std::move(moved));
    }
    return std::max(at, before.off.first);
}

// A humanised note: placed, moved, and kept until nothing can come before it.
void feelFilter::held(eventRecord& e) {
    const uint8_t key = e[4] & 0x7F, string = e[0] & kTagString;
    const uint64_t base = placed();
    // Nothing still to come goes earlier than this, less the most a note moves
    // (the swing map never runs backwards).
    release(base > kJitterTicks ? base - kJitterTicks : 0);

    uint64_t at;
    if ((e[3] & 0xF0) == 0x90 && e[5] != 0) {
        const int64_t moved = int64_t(base) + randomIn(random, kJitterTicks);
        e[5] = static_cast<uint8_t>(std::clamp(e[5] + randomIn(random, kJitterVelocity), 1, 127));
        at = std::max<uint64_t>(std::min<uint64_t>(std::max<int64_t>(moved, 0), end > 0 ? end - 1 : 0), lastWritten);
        if (string != 0) at = endSooner(strings[string], at);
        at = endSooner(keys[key], at);
        // A key struck again before its note-off came (a voicing that puts
        // two strings on one key): the note sounding ends here, and its
        // note-off, when it comes, is left out.
        if (open[key] > 0) {
            at = std::max(at, keys[key].on + 1);
            std::array<uint8_t, sizeof(eventRecord)> off;
            std::copy(e, e + sizeof(eventRecord), off.begin());
            off[5] = 0;
            waiting.emplace(slot{at, order++}, off);
            --open[key];
            ++ended[key];
        }
        ++open[key];
        shift[key] = static_cast<int>(int64_t(at) - int64_t(base));
        keys[key] = {at, {}, false};
        if (string != 0) strings[string] = {at, {}, false};
    } else if (ended[key] > 0) {
        --ended[key];
        return;
    } else {
        if (open[key] > 0) --open[key];
        // The note-off moves with its note-on, and the note lasts a tick at least.
        const int64_t moved = int64_t(base) + shift[key];
        at = std::min(std::max({moved, int64_t(keys[key].on + 1), int64_t(lastWritten)}), int64_t(end));
        const slot s{at, order};
        keys[key].off = s;
        keys[key].waiting = true;
        if (string != 0) strings[string] = {keys[key].on, s, true};
    }
    std::array<uint8_t, sizeof(eventRecord)> bytes;
    std::copy(e, e + sizeof(eventRecord), bytes.begin());
    waiting.emplace(slot{at, order++}, bytes);
}

void feelFilter::event(const uint8_t* data) {
    eventRecord e;
    std::copy(data, data + sizeof e, e);
    const int kind = e[3] & 0xF0;
    if (humanize && (e[2] & 0x0F) == 3 && (kind == 0x90 || kind == 0x80)) {
        held(e);
    } else {
        // Anything else (the track's end) comes after every note before it,
        // never past the end.
        release(UINT64_MAX);
        write(std::min(std::max(placed(), lastWritten), end), e);
    }
    lastEvent = now_;
}
