// module_setup.h -- the sound-module set-up that track 1 carries at tick 0: a GS
// reverb data set, then bank, program and mixer messages for all sixteen
// channels.
#pragma once

#include <cstdint>

struct ChannelSetUpData {
    uint8_t BankSelM[3]; // control change 0, bank select MSB
    uint8_t BankSelL[3]; // control change 32, bank select LSB
    uint8_t PChange[2];  // program change
    uint8_t Volume[3];   // control change 7
    uint8_t Pan[3];      // control change 10
    uint8_t Exp[3];      // control change 11
    uint8_t Rev[3];      // control change 91
    uint8_t Chorus[3];   // control change 93
};

struct NormalSetUpData {
    uint8_t GSReset[11];
    ChannelSetUpData Setter[16]; // index = MIDI channel - 1
};

// The table's stored contents, which every conversion starts from.
NormalSetUpData storedSetUp();
