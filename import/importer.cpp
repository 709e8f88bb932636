// importer.cpp -- a file's format and its reader.

#include "import/importer.h"

#include "import/abc.h"
#include "import/chordpro.h"
#include "import/ireal.h"
#include "import/musicxml.h"
#include "import/source_text.h"

namespace trvimport {

namespace {

// Only the tail of s is lowered, so end must be given in lower case; "Tune.ABC" then matches
// ".abc". The size test comes first because the subtraction would wrap round for a path shorter
// than end.
bool endsWith(std::string_view s, std::string_view end) {
    return s.size() >= end.size() && lowerCase(s.substr(s.size() - end.size())) == end;
}

} // namespace

format formatOf(std::string_view path, std::string_view bytes) {
    for (std::string_view ext : {".cho", ".chopro", ".crd", ".pro", ".chordpro"})
        if (endsWith(path, ext)) return format::chordpro;
    if (endsWith(path, ".abc")) return format::abc;
    if (endsWith(path, ".musicxml") || endsWith(path, ".xml")) return format::musicxml;
    if (endsWith(path, ".mxl")) return format::mxl;
    if (endsWith(path, ".rag")) return format::chart;
    // Searched for before the other content tests and through all the bytes, so a web page holding
    // a link counts as iReal whatever else is in it.
    if (looksLikeIreal(bytes)) return format::ireal;
    if (bytes.substr(0, 4) == std::string_view("PK\3\4", 4)) return format::mxl;
    // The text searches below see the first 4096 bytes at most; substr shortens this for a smaller
    // file.
    const std::string_view head = bytes.substr(0, 4096);
    if (head.find("<score-partwise") != std::string_view::npos || head.find("<score-timewise") != std::string_view::npos)
        return format::musicxml;
    // X: counts at the very start or straight after a newline, so one in the middle of a line does
    // not make a file ABC.
    if (bytes.substr(0, 2) == "X:" || head.find("\nX:") != std::string_view::npos) return format::abc;
    if (head.find("{title") != std::string_view::npos || head.find("{t:") != std::string_view::npos ||
        head.find("{start_of_grid") != std::string_view::npos)
        return format::chordpro;
    return format::chart;
}

const char* formatName(format f) {
    switch (f) {
    case format::ireal: return "iReal";
    case format::chordpro: return "ChordPro";
    case format::abc: return "ABC";
    case format::musicxml: return "MusicXML";
    case format::mxl: return "compressed MusicXML";
    case format::chart: break;
    }
    return "chord chart";
}

importResult importText(std::string_view path, std::string_view bytes) {
    switch (formatOf(path, bytes)) {
    case format::ireal: return readIreal(bytes);
    case format::chordpro: return readChordPro(bytes);
    case format::abc: return readAbc(bytes);
    case format::musicxml: return readMusicXml(bytes);
    case format::mxl: return readCompressedMusicXml(bytes);
    // A chart has no reader here, so both a .rag file and content that matched nothing end in the
    // error below.
    default: break;
    }
    importResult r;
    r.error = "not a format that can be imported";
    r.errorAt = {1, 1};
    return r;
}

} // namespace trvimport
