// tab.h -- the classic text tablature of each part: one line a string, bar
// lines and repeat signs, the endings and chord names above and the beat
// grid below, a sixteenth a column, in systems as wide as the screen.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "notation/part_walk.h"

namespace notation {

class tabListener : public partWalk {
public:
    // parts: those to write, as chordPlayed numbers them; empty: every part
    // that plays a note. width: the characters of a line. The chart's
    // repeated sections are written once between repeat signs, or with
    // unroll every time through as the file plays it.
    tabListener(std::vector<int> parts, int width, bool unroll = false);
    ~tabListener() override;
    tabListener(const tabListener&) = delete;
    tabListener& operator=(const tabListener&) = delete;
    // The tablature of the walk, into out. False, with why(), when a scratch
    // file failed; out's error flag tells of its own failures.
    bool write(FILE* out);

protected:
    void beginPart(const partInfo& part) override;
    void bar(const partInfo& part, const partBar& b) override;
    void endPart(const partInfo& part) override;

private:
    void flushSystem();
    struct written {
        int   part;
        FILE* text;
        bool  notes;
    };
    std::vector<int>     wanted_;
    int                  width_;
    bool                 unroll_;
    std::vector<written> done_;
    FILE*                text_ = nullptr; // the part being written
    bool                 notes_ = false;  // it played a note
    bool                 started_ = false; // its first chord or note came
    std::vector<std::string> labels_;     // per string, as the lines start
    std::vector<std::string> lines_;      // the system being laid out: endings, chords, strings, beats
    std::string          shown_;          // the last chord name shown
};

// The columns of the terminal on standard output, or 80.
int terminalWidth();

} // namespace notation
