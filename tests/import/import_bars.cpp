// import_bars.cpp -- prints the tunes of a file as its reader wrote them
// down, a bar a line ("name:units ..." or "name/bass:units ..."), for the scripts that compare them
// with other programs' readings; with --chart, each tune's chart instead.

#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>

#include "import/chart_writer.h"
#include "import/importer.h"

int main(int argc, char** argv) {
    const bool chart = argc > 2 && std::strcmp(argv[1], "--chart") == 0;
    const char* path = argv[argc - 1];
    if (argc < 2) {
        std::cerr << "usage: import_bars [--chart] FILE\n";
        return 2;
    }
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    trvimport::importResult r = trvimport::importText(path, bytes.str());
    if (!r.error.empty()) {
        std::cerr << path << ":" << r.errorAt.line << ":" << r.errorAt.column << ": error: " << r.error << "\n";
        return 1;
    }
    for (trvimport::tune& t : r.tunes) {
        std::cout << "# " << t.title << "\n";
        if (chart) {
            std::cout << trvimport::writeChart(t).text;
            continue;
        }
        for (const trvimport::writtenBar& b : t.bars) {
            for (size_t i = 0; i < b.chords.size(); ++i)
                std::cout << (i ? " " : "") << b.chords[i].name << (b.chords[i].bass.empty() ? "" : "/")
                          << b.chords[i].bass << ":" << b.chords[i].units;
            std::cout << "\n";
        }
    }
    return 0;
}
