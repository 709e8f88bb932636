// settings_record.h -- the settings record of one conversion, shared by the
// conversion core and the user interface.
#pragma once

#include <cstdint>
#include <string>

// One conversion's settings. The per-channel arrays are indexed by MIDI
// channel minus one (index 0 is channel 1); their values are data bytes.
struct trvScript {
    int16_t module;        // sound-module type (index into the module labels)
    int16_t tempo;         // quarter notes per minute, 20..240
    std::string textName;  // chord text path
    std::string smfName;   // output path
    int16_t Barr;          // banjo style number
    int16_t Garr;          // guitar style number
    int16_t Marr;          // mandolin style number
    int16_t Farr;          // fiddle style number
    uint8_t Bank_M[16];    // bank-select MSB per channel
    uint8_t Bank_L[16];    // bank-select LSB per channel
    uint8_t PChg[16];      // program number per channel
    uint8_t Vol[16];       // volume (controller 7)
    uint8_t Pan[16];       // pan (controller 10)
    uint8_t Exp[16];       // expression (controller 11)
    uint8_t Rev[16];       // reverb send (controller 91)
    uint8_t Chr[16];       // chorus send (controller 93)
    // The chart is read as a lead sheet: what headByScript found the chart's
    // head (or the caller's practice settings) to ask for. A conversion
    // reads it from practiceSettings::notation, not from here.
    bool leadSheet = false;
};

// The record the main window starts with: module GS, tempo 120, styles
// "Trv Role", "3 Finger", "Beat", "Beat", tones 105/24/25/110 on channels
// 2 to 5, volume 100, pan 64, expression 100, reverb and chorus 20
// everywhere. The command line uses it as its defaults too.
trvScript initialScript();
