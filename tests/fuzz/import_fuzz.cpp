// import_fuzz.cpp -- libFuzzer target: the readers of other formats on
// arbitrary input, the first byte choosing the reader (iReal, ChordPro, ABC,
// MusicXML, compressed MusicXML), and every tune read written as a chart.
// A reader must end with tunes or an error with a place, never crash; the
// chart must give a place for each of its lines and a chord for each bar.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "import/abc.h"
#include "import/chart_writer.h"
#include "import/chordpro.h"
#include "import/ireal.h"
#include "import/musicxml.h"

using namespace trvimport;

namespace {

[[noreturn]] void fault(const char* what) {
    fprintf(stderr, "import_fuzz: %s\n", what);
    abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    importResult r;
    switch (data[0] % 5) {
    case 0: r = readIreal(text); break;
    case 1: r = readChordPro(text); break;
    case 2: r = readAbc(text); break;
    case 3: r = readMusicXml(text); break;
    default: r = readCompressedMusicXml(text); break;
    }
    if (r.error.empty() == r.tunes.empty()) fault("neither tunes nor an error, or both");
    if (!r.error.empty() && r.errorAt.line <= 0) fault("an error with no place");
    for (tune& t : r.tunes) {
        const chartText chart = writeChart(t);
        size_t lines = 0;
        for (size_t start = 0, end; (end = chart.text.find('\n', start)) != std::string::npos; start = end + 1) {
            ++lines;
            const std::string_view line(chart.text.data() + start, end - start);
            if (line.empty() || (line[0] != '|' && line[0] != '$')) fault("a line that is neither bars nor settings");
            if (line[0] == '|' && (line.find("||") != std::string_view::npos || line.find("| |") != std::string_view::npos))
                fault("a bar with no chord");
        }
        if (lines != chart.lineSource.size()) fault("a chart line with no place");
    }
    return 0;
}
