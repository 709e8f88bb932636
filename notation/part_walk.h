// part_walk.h -- every note each part of the band plays, on the string and
// fret it was fretted on, handed on a bar at a time: what the tablature and
// the score are written from. It listens to the one walk that writes the MIDI
// file, so every note it hands on is a note of that file.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "conversion/listener.h"
#include "notation/spill.h"

struct bandMember;

namespace notation {

constexpr int kDivision = 120; // ticks per quarter note, in the file and here

// A note as a part played it.
struct partNote {
    uint32_t start = 0, end = 0; // ticks in the file, as written
    uint32_t at = 0, until = 0;  // the same on the grid of sixteenths and triplet eighths (see onGrid), the end
                                 // on its beat's grid
    uint8_t  key = 0;
    int8_t   string = -1; // 0 the first (highest course); -1 when no string of the part reaches it
    int8_t   fret = 0;    // counted from the capo, as the player reads it
};

// A chord name where a part's chord starts.
struct chordMark {
    uint32_t start = 0;
    int32_t  ticks = 0;
    int8_t   kind = kindChord;
    int16_t  root = -1, type = -1; // as chordPlayed has them; -1 when the part rests
    char     name[16] = {};
};

// What one part is, once its track has begun.
struct partInfo {
    int                part = 0; // as chordPlayed counts them
    const bandMember*  member = nullptr;
    int                channel = 0; // from 1
    int                program = 0; // 0..127, the track's program change
    int                strings = 0;
    uint8_t            open[12] = {}; // open notes, from the first string
    int                capo = 0;
};

// One bar of one part.
struct partBar {
    int                    number = 0; // from 0, the lead-in bar
    uint32_t               start = 0;
    int32_t                ticks = 0;  // may be shorter than the metre, where a new metre cuts it
    int                    beats = 4, beatType = 4;
    bool                   newMetre = false; // the metre differs from the bar before's (always in bar 0)
    int                    fifths = 0;
    bool                   newKey = false;
    bool                   minor = false;
    bool                   last = false; // the piece ends with it
    std::vector<std::pair<int32_t, int>> tempos; // offset in the bar, quarter notes a minute
    std::vector<partNote>  notes;  // by start, those whose grid start is in the bar
    std::vector<chordMark> chords; // those starting in the bar
    // The chart's repeated sections, as repeat bar lines write them; a writer
    // may instead write every time through as the file plays it.
    bool                   repeatStart = false; // a section starts with the bar
    int                    repeatEnd = 0;       // the bar ends a time through played again: the times the section plays
    int                    ending = 0;          // the ending the bar belongs to; 0 none
    bool                   endingStart = false, endingEnd = false;
    bool                   replayed = false;    // played again, heard before: not written with repeat bar lines
    bool                   beforeReplay = false; // the bar after it is one replayed
};

// The bar as written between repeat signs: nullptr for a time through
// written already; in the bar before one, notes ringing on end with the bar,
// as the repeat sign stands between them and what follows (cut then holds
// the bar so shortened).
const partBar* withRepeatSigns(const partBar& played, partBar& cut);

// tick placed on the grid the notation writes: the nearest sixteenth or
// triplet eighth of its beat (ticks counted from a bar's start, beats of a
// quarter note); grid 30 or 40 for sixteenths or triplets alone.
uint32_t onGrid(uint32_t tick, uint32_t barStart, int grid = 0);

// The notes of the conductor's pass kept on disk (metres, tempos, keys), then
// each part's notes gathered and handed on bar by bar as its pass goes on;
// memory holds a few bars at most.
class partWalk : public conversionListener {
public:
    bool wantsEvents() const override { return true; }
    void chord(const chordPlayed& c) override;
    void event(const eventWritten& e) override;
    void section(const sectionPlayed& s) override;
    // After the walk: ends the last part. False, with why(), when the
    // scratch file failed.
    bool finish();
    const std::string& why() const { return why_; }

protected:
    virtual void beginPart(const partInfo& part) = 0;
    virtual void bar(const partInfo& part, const partBar& b) = 0;
    virtual void endPart(const partInfo& part) = 0;
    std::string why_;

private:
    struct change {
        uint32_t tick;
        uint8_t  what; // 0 metre, 1 tempo, 2 key
        int32_t  a, b;
    };
    void startTrack(int track);
    void identify(int part); // -1: the track is no part's
    void endTrack();
    void assignStrings(const chordPlayed& c);
    void emitBars(bool all);
    void markSections(uint32_t end);
    bool nextChange(change& c);
    void addTempo(int32_t offset, int bpm);

    spill<change> changes_;
    spill<sectionPlayed> sections_;       // as the conductor's pass told them
    std::deque<sectionPlayed> sectionsAhead_; // read from sections_, not yet reached
    bool          moreSections_ = false;  // sections_ has more to read
    sectionPlayed section_{};             // where the bar being gathered starts
    bool          conductorRead_ = false;
    uint32_t      conductorEnd_ = 0;
    int           track_ = -1;
    bool          ignored_ = false; // a track of no part: the count-in's clicks
    bool          begun_ = false;
    partInfo      info_;
    int           program_ = 0;
    // The note sounding per key, an index into pending_ (from pendingBase_), or -1.
    int64_t       sounding_[128];
    std::deque<partNote> pending_; // by start
    uint64_t      pendingBase_ = 0;
    size_t        unassigned_ = 0; // pending_ from here on waits for its chord
    std::deque<chordMark> chords_;
    uint32_t      heardUntil_ = 0; // the end of the last chord told
    uint32_t      lastStruck_[12] = {};
    bool          struck_ = false;           // a note was placed in the part
    uint32_t      lastStart_ = 0, lastAt_ = 0; // the last one's start, as played and on the grid
    // The bar being gathered.
    partBar       bar_;
    bool          barOpen_ = false;
    uint32_t      barAt_ = 0; // where the next bar starts
    int           barNumber_ = 0;
    bool          haveChange_ = false;
    change        next_{};
    int           beats_ = 4, beatType_ = 4, lastBeats_ = 0, lastType_ = 0;
    int           key_ = 0, minor_ = 0;
    uint8_t       programs_[16] = {}; // per channel, as the conductor's set-up gives them
    bool          keyNew_ = true;
    std::vector<std::pair<int32_t, int>> tempos_; // at the next bar's start or in it
    int           tempo_ = 0; // the last told
};

} // namespace notation
