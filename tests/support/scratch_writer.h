// scratch_writer.h -- a writer of its own on a scratch file, for tests of
// the bytes it writes.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "smf/track_writer.h"

namespace convtest {

// Runs body(writer) with a writer on a scratch file; the file's bytes.
// watcher, if any, hears every event.
template <typename Body>
std::vector<uint8_t> writtenBy(Body body, writtenEventsWatcher* watcher = nullptr) {
    FILE* f = tmpfile();
    {
        const auto w = std::make_unique<trackWriter>(f, watcher);
        body(*w);
        EXPECT_FALSE(w->failed());
    }
    fflush(f);
    std::vector<uint8_t> out(static_cast<size_t>(ftell(f)));
    rewind(f);
    EXPECT_EQ(fread(out.data(), 1, out.size(), f), out.size());
    fclose(f);
    return out;
}

} // namespace convtest
