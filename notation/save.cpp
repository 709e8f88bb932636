// save.cpp -- a chart's notation written to a file from one walk.

#include "notation/save.h"

#include "conversion/listener_set.h"
#include "conversion/trv_conv.h"
#include "notation/spill.h"
#include "notation/tab.h"

namespace notation {

namespace {

// An empty reason from the file becomes a general phrase, so a failure is never reported without
// words.
std::string fileWhy(const fileReplace& file) { return file.why().empty() ? "cannot write the file" : file.why(); }

} // namespace

// Cuts after the last slash, then drops a final ".rag", matched in small letters only:
// "songs/Dill.rag" gives "Dill". A file named just ".rag" keeps its name, as the size must exceed
// 4.
std::string chartTitle(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    std::string title = slash == std::string::npos ? path : path.substr(slash + 1);
    if (title.size() > 4 && title.compare(title.size() - 4, 4, ".rag") == 0) title.resize(title.size() - 4);
    return title;
}

// Only a scratch file is closed here. Otherwise xml_ is the stream of file_, which is destroyed
// after this body runs and must not find it closed.
scoreOutput::~scoreOutput() {
    if (scratch_) fclose(xml_);
}

bool scoreOutput::open(const std::string& path, bool force, bool unroll, std::string& why) {
    if (!file_.open(path, {force}) || !file_.stream()) return why = fileWhy(file_), false;
    scratch_ = isCompressedName(path);
    xml_ = scratch_ ? scratchFile() : file_.stream();
    // scratch_ goes back to false because the destructor would otherwise pass a null xml_ to
    // fclose.
    if (!xml_) return scratch_ = false, why = "cannot open a scratch file", false;
    score_.emplace(xml_, unroll);
    return true;
}

// Needs a successful open(), since score_ is dereferenced unchecked. file_.commit() comes last, so
// a score that could not be finished or compressed is not put in place.
bool scoreOutput::commit(const std::string& title, std::string& why) {
    if (!score_->finishScore(title)) return why = score_->why(), false;
    if (scratch_ && !writeCompressed(xml_, file_.stream())) return why = "cannot compress the score", false;
    if (!file_.commit()) return why = fileWhy(file_), false;
    return true;
}

bool pdfOutput::open(int part, const std::string& title, bool unroll, std::string& why) {
    ly_.reset(scratchFile());
    if (!ly_) return why = "cannot open a scratch file", false;
    part_.emplace(ly_.get(), part, title, unroll);
    return true;
}

// Needs a successful open(). The output is opened only once the part's input is complete, and
// committed only after engraving succeeds; engravePdf fills why itself.
bool pdfOutput::commit(const std::string& path, bool force, std::string& why) {
    if (!part_->finishInput()) return why = "cannot write the part: " + part_->why(), false;
    fileReplace file;
    if (!file.open(path, {force}) || !file.stream()) return why = fileWhy(file), false;
    if (!engravePdf(ly_.get(), file.stream(), why)) return false;
    if (!file.commit()) return why = fileWhy(file), false;
    return true;
}

int saveNotation(const trvScript& record, const practiceSettings& practice, const notationSave& save,
                 std::string& detail) {
    if (sameFile(save.path, record.textName)) return convSameFile;
    // The file is checked before the walk, so a refusal costs no conversion.
    bool writeProtected = false;
    if (!fileReplace::mayReplace(save.path, {save.force}, detail, &writeProtected))
        return writeProtected ? convOutputProtected : convNoOutput;
    if (save.kind == notationKind::pdf && lilypondProgram().empty())
        return detail = "a PDF needs LilyPond, and the program lilypond is not installed (Debian's package lilypond)",
               convNoOutput;

    const std::string title = save.title.empty() ? chartTitle(record.textName) : save.title;
    // Only the chosen kind's output is opened. All three are declared before heard, which is given
    // pointers to their listeners, so they outlive it.
    scoreOutput score;
    pdfOutput pdf;
    std::optional<tabListener> tab;
    listenerSet heard;
    switch (save.kind) {
    case notationKind::musicxml:
        if (!score.open(save.path, save.force, save.unroll, detail))
            return score.file().refusedWriteProtected() ? convOutputProtected : convNoOutput;
        heard.add(score.listener());
        break;
    case notationKind::tab: heard.add(&tab.emplace(save.parts, save.width, save.unroll)); break;
    case notationKind::pdf:
        if (!pdf.open(save.part, title, save.unroll, detail)) return convNoOutput;
        heard.add(pdf.listener());
        break;
    }
    heard.add(save.also);

    // walkByScript takes a non-const pointer, so it gets a copy instead of the caller's record.
    trvScript scr = record;
    conversionExtras extras;
    extras.listener = heard.any();
    extras.practice = practice;
    extras.force = save.force;
    std::string walkDetail;
    extras.detail = &walkDetail;
    // A failed walk returns its own code before any commit is reached, and only then do its words
    // replace detail.
    if (const int result = walkByScript(&scr, extras); result != convOk) return detail = walkDetail, result;

    switch (save.kind) {
    case notationKind::musicxml:
        if (!score.commit(title, detail)) return convWriteFailed;
        break;
    case notationKind::tab: {
        fileReplace file;
        if (!file.open(save.path, {save.force}) || !file.stream())
            return detail = fileWhy(file), file.refusedWriteProtected() ? convOutputProtected : convNoOutput;
        // The commit runs only if write() succeeded. When tab->why() is empty the failure was the
        // file's, so its reason is told instead.
        if (!tab->write(file.stream()) || !file.commit())
            return detail = !tab->why().empty() ? tab->why() : fileWhy(file), convWriteFailed;
        break;
    }
    case notationKind::pdf:
        if (!pdf.commit(save.path, save.force, detail)) return convWriteFailed;
        break;
    }
    return convOk;
}

} // namespace notation
