// module_setup.cpp -- the set-up table's stored contents and the writer of the
// set-up block.

#include "smf/module_setup.h"

#include <initializer_list>

#include "smf/track_writer.h"

namespace {

// Stored program per channel index: 69, 18, 19 and 1E on the band's channels.
constexpr uint8_t kStoredProgram[16] = {0x00, 0x69, 0x18, 0x19, 0x1E, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};

// c must stay below 16, since it is added into the low four bits of the status bytes and indexes
// kStoredProgram. For c = 1 the control changes open with B1 and the program change is C1 69.
constexpr ChannelSetUpData storedChannel(uint8_t c) {
    const uint8_t cc = static_cast<uint8_t>(0xB0 + c);
    return {
        {cc, 0x00, 0x00},
        {cc, 0x20, 0x00},
        {static_cast<uint8_t>(0xC0 + c), kStoredProgram[c]},
        {cc, 0x07, 0x60},
        {cc, 0x0A, 0x40},
        {cc, 0x0B, 0x7F},
        {cc, 0x5B, 0x64},
        {cc, 0x5D, 0x00},
    };
}

constexpr NormalSetUpData madeSetUp() {
    NormalSetUpData d{{0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7}, {}};
    for (uint8_t c = 0; c < 16; ++c) d.Setter[c] = storedChannel(c);
    return d;
}

constexpr NormalSetUpData kStoredSetUp = madeSetUp();

// A GS data set: reverb level and time (40 01 33, 40 01 34) to 64.
constexpr uint8_t kReverbDataSet[] = {0x00, 0xF0, 0x0B, 0x41, 0x10, 0x42, 0x12, 0x40,
                                      0x01, 0x33, 0x40, 0x40, 0x0C, 0xF7};

} // namespace

// Returned by value, so a caller may edit its copy and the next call still yields the stored
// contents.
NormalSetUpData storedSetUp() { return kStoredSetUp; }

// n leaves out the zero delta written first; the listener gets that delta as a separate argument.
void trackWriter::putSetUpEvent(const uint8_t* bytes, size_t n) {
    put(0x00);
    putBytes(bytes, n);
    heard(0, bytes, n);
}

// Returns the bytes written, deltas included: 14 for the data set and 31 for each of 16 channels
// make 510.
uint32_t trackWriter::putSetUp(const NormalSetUpData& setUp) {
    putBytes(kReverbDataSet, sizeof kReverbDataSet);
    heard(0, kReverbDataSet + 1, sizeof kReverbDataSet - 1);
    uint32_t count = sizeof kReverbDataSet;
    for (const ChannelSetUpData& ch : setUp.Setter)
        for (const uint8_t* message : {ch.BankSelM, ch.BankSelL, ch.PChange, ch.Volume, ch.Pan, ch.Exp, ch.Rev,
                                       ch.Chorus}) {
            // The list holds bare pointers, so the address tells which message has two bytes;
            // reading three would run past PChange.
            const size_t n = message == ch.PChange ? 2 : 3;
            putSetUpEvent(message, n);
            count += static_cast<uint32_t>(n + 1);
        }
    return count;
}
