// lilypond.h -- one part of the band as LilyPond input, a staff and a
// TabStaff, and that input engraved into a PDF by LilyPond.
#pragma once

#include <sys/types.h>

#include <cstdio>
#include <string>
#include <vector>

#include "notation/measure.h"
#include "notation/part_walk.h"

namespace notation {

class lilypondListener : public partWalk {
public:
    // Writes the part numbered part (as chordPlayed numbers them), titled
    // title, into out as the walk goes on; out is seekable, as the times of
    // a repeated section are known only once its first time through ends.
    // The chart's repeated sections are written once, as repeats with their
    // endings as alternatives, or with unroll every time through as the
    // file plays it.
    lilypondListener(FILE* out, int part, std::string title, bool unroll = false);
    // After the walk. False, with why(), when nothing of the part was heard.
    bool finishInput();

protected:
    void beginPart(const partInfo& part) override;
    void bar(const partInfo& part, const partBar& b) override;
    void endPart(const partInfo& part) override;

private:
    // What the input has opened of a repeated section: its body (ended: its
    // first time through is over), its alternatives, one of them.
    enum class opened { nothing, body, bodyEnded, alternatives, ending };
    size_t openRepeat(const partBar& b);
    void   closeRepeat(const partBar& b);
    void   closeAll();

    FILE*                 out_;
    int                   part_;
    std::string           title_;
    bool                  unroll_;
    opened                opened_ = opened::nothing;
    off_t                 timesAt_ = -1; // where the open section's times stand in out_, until known
    bool                  failed_ = false;
    bool                  mine_ = false, written_ = false;
    std::vector<heldNote> carried_;
    std::string           buf_;
};

// The program that engraves LilyPond input, looked for on PATH; empty when
// it is not installed.
std::string lilypondProgram();

// Engraves the LilyPond input in ly into a PDF copied into out. False with
// why (LilyPond's own messages, when it failed).
bool engravePdf(FILE* ly, FILE* out, std::string& why);

} // namespace notation
