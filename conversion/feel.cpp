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

uint32_t swungTick(uint32_t t, int percent) {
    constexpr uint32_t q = kTicksPerQuarter, half = q / 2;
    const uint32_t r = t % q;
    const uint32_t off = (q * static_cast<uint32_t>(percent) * 2 + 100) / 200; // 120 * percent / 100, rounded
    const uint32_t mapped = r <= half ? (r * off * 2 + half) / q : off + ((r - half) * (q - off) * 2 + half) / q;
    return t - r + mapped;
}

void swingSpans::metreAt(uint32_t at, bool compound) {
    const bool now = !spans_.empty() && spans_.back().compound;
    if (compound == now) return;
    if (!spans_.empty() && spans_.back().from == at) spans_.pop_back();
    else spans_.push_back({at, compound});
}

uint32_t swingSpans::swung(uint32_t t, int percent) const {
    const auto after = std::upper_bound(spans_.begin(), spans_.end(), t,
                                        [](uint32_t tick, const span& s) { return tick < s.from; });
    if (after == spans_.begin()) return swungTick(t, percent);
    const span& in = *(after - 1);
    return in.compound ? t : in.from + swungTick(t - in.from, percent);
}

feelFilter::feelFilter(eventSink& u, const practiceSettings& practice, int track, uint32_t leadIn, uint32_t e,
                       const swingSpans* s)
    : under(u), swing(practice.swing), humanize(practice.humanize && track > 0), // the conductor has no notes
      random((uint64_t(practice.seed) << 8) ^ static_cast<uint64_t>(track)), now_(leadIn), lastEvent(leadIn),
      written(leadIn), lastWritten(leadIn), end(e), spans(s) {}

// Moves the time underneath by ticks, in steps the writer takes; back only as
// far as the writer lets it (never before the track's last event).
void feelFilter::moveUnderneath(int64_t ticks) {
    while (ticks != 0) {
        const int64_t step = std::clamp<int64_t>(ticks, -30000, 30000);
        under.tickUp(static_cast<int16_t>(step));
        ticks -= step;
    }
}

uint32_t feelFilter::placed() const {
    return std::min(spans ? spans->swung(now_, swing) : swungTick(now_, swing), end);
}

void feelFilter::tickUp(int16_t step) {
    if (step < 0) now_ = static_cast<uint32_t>(std::max<int64_t>(int64_t(now_) + step, lastEvent));
    else now_ += static_cast<uint32_t>(step);
    // Time underneath keeps up, so that what the writer puts down itself (the
    // conductor's tempo and metre changes) lands at the swung time.
    const uint32_t target = placed();
    if (target > written) {
        moveUnderneath(int64_t(target) - written);
        written = target;
    }
}

void feelFilter::event(const uint8_t* data) {
    int64_t at = placed();
    eventRecord e;
    std::copy(data, data + sizeof e, e);
    const bool noteOn = (e[2] & 0x0F) == 3 && (e[3] & 0xF0) == 0x90 && e[5] != 0;
    if (humanize && noteOn) {
        at += randomIn(random, kJitterTicks);
        e[5] = static_cast<uint8_t>(std::clamp(e[5] + randomIn(random, kJitterVelocity), 1, 127));
    }
    // Never before the event it follows, never past the end.
    const uint32_t t = static_cast<uint32_t>(std::min<int64_t>(std::max<int64_t>(at, lastWritten), end));
    moveUnderneath(int64_t(t) - written);
    written = lastWritten = t;
    lastEvent = now_;
    under.event(e);
}
