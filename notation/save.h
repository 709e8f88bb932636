// save.h -- a chart's notation written to a file: its MusicXML score, its
// text tablature or one part engraved as a PDF, each from the walk of one
// conversion that writes no MIDI file. The window's File menu saves through
// saveNotation with its record and practice settings; the command line, which
// may write several outputs from one walk, shares the score's and the PDF's
// outputs below.
#pragma once

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "conversion/file_replace.h"
#include "conversion/listener.h"
#include "conversion/practice.h"
#include "conversion/settings_record.h"
#include "notation/lilypond.h"
#include "notation/musicxml.h"

namespace notation {

enum class notationKind { musicxml, tab, pdf };

// What saveNotation writes.
struct notationSave {
    notationKind     kind = notationKind::musicxml;
    std::string      path;          // the file, replaced whole once complete; a MusicXML name ending .mxl is compressed
    std::string      title;         // of the score or part; empty: chartTitle of the chord text
    std::vector<int> parts;         // tab: the parts written (0 banjo .. 4 bass); empty: every part that plays
    int              width = 80;    // tab: characters a line
    int              part = 0;      // pdf: the part engraved (0 banjo .. 4 bass)
    bool             force = false; // path may replace a file the user may not write
    bool             unroll = false; // every time through a repeated section written out, no repeat signs
    conversionListener* also = nullptr; // told of the same walk (the window's warnings); may be nullptr
};

// The chord text scr.textName converted as scr and practice describe (as a
// MIDI file of the same settings would be, no MIDI file written) and its
// notation written to save.path. Returns convOk or a convResult:
// convNoText and convTooLong for the chord text; convSameFile when the path
// is the chord text; convOutputProtected when only save.force would replace
// the file; convNoOutput when it cannot be created (for a PDF also when
// LilyPond is not installed); convWriteFailed when writing it failed (for a
// PDF also when the part plays nothing or LilyPond failed). detail says why in words where known (LilyPond's
// own messages when it failed). Nothing is written unless all of it is.
int saveNotation(const trvScript& scr, const practiceSettings& practice, const notationSave& save,
                 std::string& detail);

// A chord text's name as a title: the file's name without its folder and
// without ".rag".
std::string chartTitle(const std::string& path);

// The score, written as the walk goes on into its file, or for a .mxl into a
// scratch file compressed into it once the walk is done.
class scoreOutput {
public:
    scoreOutput() = default;
    ~scoreOutput();
    scoreOutput(const scoreOutput&) = delete;
    scoreOutput& operator=(const scoreOutput&) = delete;
    // False, with why, when path may not be replaced or cannot be created.
    // unroll: as musicXmlListener's.
    bool open(const std::string& path, bool force, bool unroll, std::string& why);
    // The walk's listener, once opened.
    conversionListener* listener() { return score_ ? &*score_ : nullptr; }
    // After the walk: the score titled title, put in place.
    bool commit(const std::string& title, std::string& why);
    const fileReplace& file() const { return file_; }

private:
    fileReplace file_;
    FILE*       xml_ = nullptr;
    bool        scratch_ = false; // xml_ is a scratch file of its own, not the output's stream
    std::optional<musicXmlListener> score_;
};

// One part's LilyPond input, written into a scratch file as the walk goes on
// and engraved into a PDF once it is done.
class pdfOutput {
public:
    // False, with why, when the scratch file cannot be made. unroll: as
    // lilypondListener's.
    bool open(int part, const std::string& title, bool unroll, std::string& why);
    conversionListener* listener() { return part_ ? &*part_ : nullptr; }
    // After the walk: LilyPond engraves the part into path, replaced whole.
    bool commit(const std::string& path, bool force, std::string& why);

private:
    std::unique_ptr<FILE, int (*)(FILE*)> ly_{nullptr, fclose};
    std::optional<lilypondListener>       part_;
};

} // namespace notation
