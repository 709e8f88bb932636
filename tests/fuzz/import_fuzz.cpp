// import_fuzz.cpp -- libFuzzer target: the readers of other formats on
// arbitrary input, the first byte choosing the reader (iReal, ChordPro, ABC,
// MusicXML, compressed MusicXML), and every tune read written as a chart.
// A reader must end with tunes or an error with a place, never crash; the
// chart must give a place for each of its lines and a chord for each bar,
// and convert as the command line converts it, from a descriptor.

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "conversion/chord_text.h"
#include "conversion/practice.h"
#include "conversion/trv_conv.h"
#include "import/abc.h"
#include "import/chart_writer.h"
#include "import/chordpro.h"
#include "import/ireal.h"
#include "import/musicxml.h"

using namespace trvimport;

namespace {

[[noreturn]] void fault(const std::string& what) {
    fprintf(stderr, "import_fuzz: %s\n", what.c_str());
    abort();
}

std::string workDir;

void removeWorkDir() { std::filesystem::remove_all(workDir); }

// The most bars of a chart converted: a few hundred milliseconds under the
// sanitizers.
constexpr uint64_t kMostConvertedBars = 2000;

// The chart converted from a descriptor holding it, as the command line
// converts an imported tune: a file, or a refusal of a chart too long.
void convertChart(const std::string& chart) {
    const int fd = memfd_create("imported-chart", MFD_CLOEXEC);
    if (fd < 0 || write(fd, chart.data(), chart.size()) != ssize_t(chart.size())) fault("cannot keep the chart");
    FILE* counted = fmemopen(const_cast<char*>(chart.data()), chart.size(), "r");
    if (!counted) fault("cannot read the chart back");
    chordLines lines(counted);
    const uint64_t bars = playedBars(lines, 1);
    fclose(counted);
    if (bars <= kMostConvertedBars) {
        lseek(fd, 0, SEEK_SET);
        trvScript scr = initialScript();
        scr.textName = workDir + "/tune.rag";
        scr.smfName = workDir + "/tune.mid";
        conversionExtras extras;
        extras.textFd = fd;
        const int result = convertByScript(&scr, extras);
        if (result != convOk) fault(std::string("the chart does not convert: ") + convResultText(result));
        std::filesystem::remove(scr.smfName);
    }
    close(fd);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::string dir = std::filesystem::temp_directory_path().string() + "/trv-import-fuzz-XXXXXX";
    if (!mkdtemp(dir.data())) fault("no working folder");
    workDir = dir;
    atexit(removeWorkDir);
    return 0;
}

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
        convertChart(chart.text);
    }
    return 0;
}
