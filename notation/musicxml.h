// musicxml.h -- the score of the band as MusicXML 4.0 (score-partwise): a
// part for each instrument that plays, each with a standard staff and a TAB
// staff, every note as the file sounds it on the string and fret it was
// played, the chord symbols over the first part.
#pragma once

#include <sys/types.h>

#include <cstdio>
#include <string>
#include <vector>

#include "notation/measure.h"
#include "notation/part_walk.h"

namespace notation {

class musicXmlListener : public partWalk {
public:
    // Writes the score into out as the walk goes on: a file open for reading
    // and writing, which finishScore() seeks back in. The chart's repeated
    // sections are written once, with repeat bar lines and endings, or with
    // unroll every time through as the file plays it.
    explicit musicXmlListener(FILE* out, bool unroll = false);

    // After the walk: the score's head, titled title, and its end. False,
    // with why(), when out failed.
    bool finishScore(const std::string& title);

protected:
    void beginPart(const partInfo& part) override;
    void bar(const partInfo& part, const partBar& b) override;
    void endPart(const partInfo& part) override;

private:
    void writeStaff(const partBar& b, const std::vector<heldNote>& notes, int staff, int voices);

    FILE*                 out_;
    bool                  unroll_;
    bool                  begun_ = false;
    int                   measure_ = 0; // measures of the part written
    int                   beats_ = 0, beatType_ = 0, fifths_ = 0; // the metre and key last written
    bool                  minor_ = false;
    off_t                 partAt_ = 0;  // where the part being written starts
    off_t                 dropAt_ = -1; // where a part that played nothing starts, to be written over
    partInfo              silent_;      // that part
    std::vector<partInfo> kept_;        // the parts that played, in order
    bool                  notes_ = false;
    std::vector<heldNote> carried_; // notes going on into the next bar
    std::string           shown_;   // the chord symbol shown last in the part
    std::string           buf_;     // the bar being written
    // A part played before: the chord symbols stand over the first that plays.
    bool                  anyNotes_ = false;
};

// out as MusicXML's compressed form (.mxl): a zip holding the score, its
// container file and its media type. False when reading xml or writing failed.
bool writeCompressed(FILE* xml, FILE* out);

// Whether path names a compressed MusicXML file.
bool isCompressedName(const std::string& path);

} // namespace notation
