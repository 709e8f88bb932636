// walk_events.h -- the events of a conversion's walk, heard as the walk
// writes them, for playing: no file is written or read back.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "conversion/listener.h"
#include "conversion/practice.h"
#include "conversion/settings_record.h"
#include "conversion/text_snapshot.h"
#include "sound/play.h"
#include "sound/smf_facts.h"
#include "sound/smf_stream.h"

namespace sound {

// A conversion to walk as often as asked: the record, the practice settings
// and where the chart is read.
struct chartWalk {
    trvScript        scr;         // its textName is read unless textFd is given; its smfName never
    practiceSettings practice{};
    // A descriptor of the chart (an imported tune's, standard input's copy),
    // the caller's, open while the walk's events are taken: every walk reads
    // it from its start, through a description of its own.
    int              textFd = -1;
    uint64_t         textLimit = textSnapshot::kStreamLimit;
};

// An event as written, as smfStream reads it from the file.
smfEvent eventOf(const eventWritten& w);

// The facts of the file a walk writes, heard from the walk: a listener of
// events alone.
class factsHeard final : public conversionListener {
public:
    bool   wantsEvents() const override { return true; }
    bool   wantsChords() const override { return false; }
    size_t warningsWanted() const override { return 0; }
    void   event(const eventWritten& w) override;
    // Once the walk is over.
    fileFacts facts() { return gathered_.finish(endTick_); }

private:
    factsGatherer gathered_{kTicksPerQuarter};
    int64_t       endTick_ = 0;
};

// The facts of chart's walk, walked for them alone: convOk, or the
// conversion's result with its detail.
int walkFacts(const chartWalk& chart, fileFacts& facts, std::string* detail = nullptr);

// A walk's events in time order as they are made. Every track has a walk of
// its own, on a thread of its own, that hands that track's events through a
// small queue and stops once the track ends; the tracks are merged as a
// file's are read, so memory does not grow with the chart. A restart takes
// a set of walks started at the previous one, already waiting at the start;
// with restarts expected (a loop, a window that jumps), the first has one
// too, started once the first events are taken.
class walkedEvents final : public eventSource {
public:
    walkedEvents(chartWalk chart, int tracks, bool restarts = false);
    ~walkedEvents() override;
    bool next(smfEvent& e) override;
    void restart() override;

private:
    class walks;
    chartWalk              chart_;
    int                    tracks_;
    bool                   restarts_;
    FILE*                  copy_ = nullptr; // the chart named, as it was when playing started
    std::unique_ptr<walks> now_, waiting_;
};

} // namespace sound
