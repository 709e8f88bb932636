// scratch_writer.h -- the writer pointed at a scratch file with its own
// hooks in place, for tests of the bytes it writes.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <vector>

#include "conversion/trv_conv.h"
#include "smf/smf_conv.h"

namespace convtest {

// Runs body(file) with TrevantConv writing into a scratch file; the file's bytes.
template <typename Body>
std::vector<uint8_t> writtenBy(Body body) {
    FILE* f = tmpfile();
    TrevantConv.smfFilePtr = f;
    tapeEventRec = tapeEventRecSC;
    tapeTickUp = tapeTickUpSC;
    stepSigma = 0;
    body(f);
    fflush(f);
    std::vector<uint8_t> out(static_cast<size_t>(ftell(f)));
    rewind(f);
    EXPECT_EQ(fread(out.data(), 1, out.size(), f), out.size());
    fclose(f);
    TrevantConv.smfFilePtr = nullptr;
    return out;
}

} // namespace convtest
