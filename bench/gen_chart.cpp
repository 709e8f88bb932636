// gen_chart.cpp -- writes the benchmark chart to standard output.
//
//   gen_chart rag|mma|abc BARS

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bench/chart.h"

// Usage errors return 2 and a failed write returns 1; messages go to stderr so that standard
// output carries nothing but the chart.
int main(int argc, char** argv) {
    if (argc != 3) {
        fputs("usage: gen_chart rag|mma|abc BARS\n", stderr);
        return 2;
    }
    Form form;
    if (strcmp(argv[1], "rag") == 0) form = Form::rag;
    else if (strcmp(argv[1], "mma") == 0) form = Form::mma;
    else if (strcmp(argv[1], "abc") == 0) form = Form::abc;
    else {
        fprintf(stderr, "gen_chart: unknown form %s\n", argv[1]);
        return 2;
    }
    char* end = nullptr;
    const long bars = strtol(argv[2], &end, 10);
    // strtol stops at the first character it cannot use, so "32x" leaves end on the x and is
    // refused; an empty argument gives 0 and fails the second test.
    if (*end != 0 || bars < 1) {
        fprintf(stderr, "gen_chart: BARS must be a positive number, not %s\n", argv[2]);
        return 2;
    }
    if (!writeChart(stdout, form, bars)) {
        perror("gen_chart");
        return 1;
    }
    return 0;
}
