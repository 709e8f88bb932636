// sm_init.cpp -- the set-up table's stored contents and the writer of the
// set-up block.

#include "smf/sm_init.h"

#include <cstring>

#include "smf/smf_conv.h"

namespace {

// Stored program per channel index: 69, 18, 19 and 1E on the band's channels.
constexpr uint8_t kStoredProgram[16] = {0x00, 0x69, 0x18, 0x19, 0x1E, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};

// c is both the index into kStoredProgram and the low four bits of each status byte, so it must
// lie in 0 to 15: c = 4 gives B4 and C4 1E.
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

constexpr NormalSetUpData storedSetUp() {
    NormalSetUpData d{{0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7}, {}};
    for (uint8_t c = 0; c < 16; ++c) d.Setter[c] = storedChannel(c);
    return d;
}

constexpr NormalSetUpData kStoredSetUp = storedSetUp();

// A GS data set: reverb level and time (40 01 33, 40 01 34) to 64.
constexpr uint8_t kReverbDataSet[] = {0x00, 0xF0, 0x0B, 0x41, 0x10, 0x42, 0x12, 0x40,
                                      0x01, 0x33, 0x40, 0x40, 0x0C, 0xF7};
// GM System On as an SMF event.
constexpr uint8_t kGMOnEvent[] = {0x00, 0xF0, 0x05, 0x7E, 0x7F, 0x09, 0x01, 0xF7};

// Returns n + 1, because the zero delta counts towards the track length though n leaves it out.
int putEvent(FILE* f, const uint8_t* bytes, int n) {
    putc_unlocked(0x00, f);
    for (int i = 0; i < n; ++i) putc_unlocked(bytes[i], f);
    eventHeard(0, bytes, static_cast<size_t>(n));
    return n + 1;
}

} // namespace

// The working copy that SoundModuleSave writes; changes to it last until resetSetUp.
NormalSetUpData SMsetUp = kStoredSetUp;
// The bare message, without the length byte 05 that follows F0 in kGMOnEvent, as a MIDI file
// requires.
const uint8_t GMon[6] = {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7};
uint16_t SysExCondition = 0;

void resetSetUp() { SMsetUp = kStoredSetUp; }

// Writes straight to the stream, so MTrkSetUpSave flushes the block first, then adds the returned
// byte count to the track length. Condition 0 gives 14 + 16 * 31 = 510 bytes, 1 gives 8 + 16 * 15
// = 248, and other values send no system exclusive: 240.
int SoundModuleSave(FILE* smfFilePtr) {
    int count = 0;
    const bool full = SysExCondition == 0;
    if (full) {
        fwrite(kReverbDataSet, 1, sizeof kReverbDataSet, smfFilePtr);
        // The array opens with its own delta, which the listener takes as an argument, hence the +
        // 1 and - 1.
        eventHeard(0, kReverbDataSet + 1, sizeof kReverbDataSet - 1);
        count += sizeof kReverbDataSet;
    } else if (SysExCondition == 1) {
        fwrite(kGMOnEvent, 1, sizeof kGMOnEvent, smfFilePtr);
        eventHeard(0, kGMOnEvent + 1, sizeof kGMOnEvent - 1);
        count += sizeof kGMOnEvent;
    }
    for (const ChannelSetUpData& ch : SMsetUp.Setter) {
        // Bank select must come before the program change, as it takes effect only with the next
        // one.
        if (full) {
            count += putEvent(smfFilePtr, ch.BankSelM, 3);
            count += putEvent(smfFilePtr, ch.BankSelL, 3);
        }
        count += putEvent(smfFilePtr, ch.PChange, 2);
        count += putEvent(smfFilePtr, ch.Volume, 3);
        count += putEvent(smfFilePtr, ch.Pan, 3);
        count += putEvent(smfFilePtr, ch.Exp, 3);
        if (full) {
            count += putEvent(smfFilePtr, ch.Rev, 3);
            count += putEvent(smfFilePtr, ch.Chorus, 3);
        }
    }
    return count;
}
