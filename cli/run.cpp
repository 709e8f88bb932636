// run.cpp -- one request carried out, input by input.

#include "cli/run.h"

#include <cstring>
#include <iomanip>
#include <optional>
#include <ostream>
#include <sstream>

#include "cli/chord_walk.h"
#include "cli/names.h"
#include "cli/render.h"
#include "cli/smf_notes.h"
#include "cli/svg.h"
#include "conversion/file_replace.h"
#include "conversion/trv_conv.h"
#include "conversion/warning_list.h"

namespace cli {

namespace {

// The record holds paths of up to this many bytes.
constexpr size_t kMaxPath = sizeof(trvScript::textName) - 1;

void listStyles(std::ostream& out) {
    const trvScript initial = initialScript();
    for (const bandMember& m : band()) {
        out << m.name << " (--" << m.name << ")\n";
        for (size_t i = 0; i < m.styles.size(); ++i) {
            out << "  " << m.styles[i].label;
            if (static_cast<int>(i) == initial.*m.style) out << "  (default)";
            out << "\n";
        }
    }
}

void listTones(std::ostream& out, int module) {
    out << moduleLabel(module) << " tones (--module " << moduleShortName(module)
        << "); --tone takes the name or the number\n";
    const std::vector<std::string> names = toneNames(module);
    for (size_t p = 0; p < names.size(); ++p) {
        std::string line = names[p];
        std::string owners;
        for (const bandMember& m : band())
            if (m.tones[module] == p) owners += std::string(owners.empty() ? "" : ", ") + m.name;
        out << std::setw(5) << p << "  " << line;
        if (!owners.empty()) out << std::string(line.size() < 18 ? 18 - line.size() : 1, ' ') << "(" << owners << ")";
        out << "\n";
    }
}

std::string baseName(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Text written whole to path through the core's one replace.
bool writeWhole(const std::string& path, const std::string& text, bool force, std::string& why) {
    fileReplace file;
    if (!file.open(path, {force})) {
        why = file.why();
        return false;
    }
    FILE* f = file.stream();
    if (!f || fwrite(text.data(), 1, text.size(), f) != text.size() || !file.commit()) {
        why = file.why().empty() ? "cannot write the file" : file.why();
        return false;
    }
    return true;
}

// The sink a stream output is copied into at commit: the program's out.
streamSink sinkOf(std::ostream& out) {
    return [&out](const char* bytes, size_t count) {
        out.write(bytes, static_cast<std::streamsize>(count));
        return static_cast<bool>(out);
    };
}

// One chord text: converted, then printed, drawn and rendered as asked.
int runOne(const request& req, const std::string& input, std::ostream& out, std::ostream& err, bool progressBar) {
    auto fail = [&err](const std::string& file, const std::string& what) {
        err << "trv_conv: " << file << ": " << what << "\n";
        return 1;
    };
    trvScript scr = req.scr;
    if (input.size() > kMaxPath) return fail(input, "the path is longer than 127 bytes; use a shorter one");

    // Standard output cannot be replaced whole: the file is made in an
    // unnamed temporary one and copied out when complete.
    fileReplace toStream;
    std::string midi;
    if (!req.fingeringsOnly()) {
        conversionExtras files;
        files.force = req.force;
        if (req.output == "-") {
            if (!toStream.openStream(sinkOf(out))) return fail("standard output", toStream.why());
            files.output = &toStream;
            midi = "-";
        } else {
            midi = req.output.empty() ? besideInput(input, ".mid") : req.output;
        }
        if (midi.size() > kMaxPath) return fail(midi, "the path is longer than 127 bytes; use a shorter one");
        strcpy(scr.textName, input.c_str());
        strcpy(scr.smfName, midi.c_str());
        // Nobody listens under --quiet alone: the walk then does no checking at all.
        warningList warnings;
        warnings.refuseOnWarning = req.strict;
        if (!req.quiet || req.strict) files.listener = &warnings;
        const int result = convertByScript(&scr, files);
        if (!req.quiet) {
            for (const warningList::entry& w : warnings.kept) err << warningLine(input, w) << "\n";
            if (warnings.count > warnings.kept.size())
                err << "trv_conv: " << input << ": " << warnings.count - warnings.kept.size()
                    << " more warnings not shown\n";
        }
        if (result == convWithheld)
            return fail(input, std::to_string(warnings.count) + (warnings.count == 1 ? " warning" : " warnings") +
                                   " and --strict: no file written");
        if (result != convOk) {
            const bool aboutInput = result == convNoText || result == convPatternFailed;
            std::string what = convResultText(result);
            if (result == convOutputProtected) what += "; --force replaces it";
            else if (*convResultDetail()) what += std::string(": ") + convResultDetail();
            return fail(aboutInput ? input : req.output == "-" ? "standard output" : midi, what);
        }
        if (req.output == "-") {
            out.flush();
            if (!out) return fail("standard output", "cannot write the MIDI file");
            midi = toStream.path();
        }
    }

    std::vector<walkedChord> chords;
    if ((req.fingerings || !req.svg.empty()) && !walkChords(input, scr, chords))
        return fail(input, convResultText(convNoText));
    if (req.fingerings) {
        if (req.inputs.size() > 1) out << (&input == &req.inputs.front() ? "" : "\n") << input << ":\n";
        out << fingeringText(chords);
    }
    if (!req.svg.empty()) {
        roll r;
        std::string why;
        if (!readRoll(midi, r, why)) return fail(midi, why);
        std::string title = baseName(input);
        if (!writeWhole(req.svg, pianoRollSvg(r, chords, title), req.force, why))
            return fail(req.svg, "cannot write the picture: " + why);
    }
    if (!req.wav.empty()) {
        renderJob job;
        job.midi = midi;
        job.wav = req.wav;
        job.soundfont = req.soundfont;
        job.progress = progressBar;
        job.force = req.force;
        std::string why;
        if (!renderWav(job, why)) return fail(req.wav, why);
    }
    return 0;
}

} // namespace

std::string besideInput(const std::string& text, const std::string& ext) {
    const size_t slash = text.find_last_of('/');
    const size_t dot = text.find_last_of('.');
    const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    if (dot == std::string::npos || dot <= nameStart) return text + ext;
    return text.substr(0, dot) + ext;
}

int runRequest(const request& req, std::ostream& out, std::ostream& err, bool progressBar) {
    if (req.listStyles || req.listTones >= 0) {
        if (req.listStyles) listStyles(out);
        if (req.listStyles && req.listTones >= 0) out << "\n";
        if (req.listTones >= 0) listTones(out, req.listTones);
        return 0;
    }
    int status = 0;
    for (const std::string& input : req.inputs)
        if (runOne(req, input, out, err, progressBar) != 0) status = 1;
    return status;
}

} // namespace cli
