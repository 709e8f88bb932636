// convert_bench.cpp -- one whole conversion in-process, for the chart sizes
// where process start-up would hide it. The chart and the output live in a
// temporary folder; the output file is replaced on every iteration, as a user
// saving again would.

#include <benchmark/benchmark.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bench/chart.h"
#include "conversion/trv_conv.h"

namespace {

// The static local runs its initialiser once, so every caller gets the same folder. mkdtemp
// replaces the X's in place, which is why the pattern is a mutable string. An empty TMPDIR counts
// as unset.
std::string scratchDir() {
    static std::string dir = [] {
        const char* base = getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/trv_bench.XXXXXX";
        if (!mkdtemp(pattern.data())) {
            perror("convert_bench: mkdtemp");
            exit(1);
        }
        return pattern;
    }();
    return dir;
}

std::string chartOf(long bars) {
    std::string path = scratchDir() + "/chart" + std::to_string(bars) + ".rag";
    FILE* f = fopen(path.c_str(), "wb");
    if (!f || !writeChart(f, Form::rag, bars) || fclose(f) != 0) {
        perror("convert_bench: chart");
        exit(1);
    }
    return path;
}

// The chart is written before the timed loop, so only convertByScript is measured. The library may
// call this function several times while settling on an iteration count; each call rebuilds the
// same chart and deletes both files afterwards.
void BM_Convert(benchmark::State& state) {
    const long bars = state.range(0);
    const std::string text = chartOf(bars);
    const std::string out = scratchDir() + "/out" + std::to_string(bars) + ".mid";
    trvScript scr = initialScript();
    scr.textName = text;
    scr.smfName = out;

    for (auto _ : state) {
        if (convertByScript(&scr) != convOk) {
            state.SkipWithError("conversion failed");
            break;
        }
    }
    struct stat written{};
    stat(out.c_str(), &written);
    // Takes the last output's size as that of every iteration: 10 iterations of a 2000-byte file
    // count as 20000 bytes. Items are bars, so the item rate reads as bars per second.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * written.st_size);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * bars);
    state.counters["out_bytes"] = static_cast<double>(written.st_size);
    unlink(text.c_str());
    unlink(out.c_str());
}

} // namespace

BENCHMARK(BM_Convert)->Arg(32)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // rmdir removes only an empty folder, so this relies on each run having unlinked its chart and
    // output.
    rmdir(scratchDir().c_str());
    return 0;
}
