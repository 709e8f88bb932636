// warning_list.h -- a conversion's warnings as the front ends show them: the
// first ones in full, the count of all, and the line compilers and editors
// read ("tune.rag:12:7: warning: ...").
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "conversion/listener.h"

class warningList : public conversionListener {
public:
    // More than keep are counted, not kept; a front end that lists them all
    // keeps every one.
    static constexpr size_t kKept = kWarningsTold;
    size_t                  keep = kKept;

    struct entry {
        chartPlace  at;
        std::string text;
    };

    bool wantsChords() const override { return false; }
    void warning(const chartWarning& w) override {
        ++count;
        if (kept.size() < keep) kept.push_back({w.at, w.text});
    }
    size_t warningsWanted() const override { return keep; }
    void moreWarnings(size_t n) override { count += n; }
    // With refuseOnWarning, a chart with any warning gives no file.
    bool keepOutput() override { return !refuseOnWarning || count == 0; }

    bool               refuseOnWarning = false;
    std::vector<entry> kept;
    size_t             count = 0;
};

// "file:line:column: warning: text", file as the user named it, its
// controls and malformed bytes as \xNN.
std::string warningLine(const std::string& file, const warningList::entry& e);
