// options.h -- the command line read into one request: the settings record
// the conversion takes, the files to convert, and what to make of them.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "conversion/practice.h"
#include "conversion/text_snapshot.h"
#include "conversion/settings_record.h"

namespace cli {

struct request {
    trvScript                scr;           // the window's record, as the options changed it
    std::vector<std::string> inputs;        // chord texts
    std::string              output;        // -o; "-" is standard output; empty: beside each input
    std::string              wav;           // --wav; empty: no rendering; "-" is standard output
    std::string              audio;         // --audio, any sound format; as wav
    int                      renderThreads = 0; // threads rendering; 0: one a core
    int                      jobs = 0;      // -j: chord texts converted at once; 0: one a core the program may use
    bool                     play = false;  // --play through the sound card
    bool                     loop = false;
    std::string              audioDriver;   // FluidSynth's driver for --play; empty: its default
    std::string              audioFile = "fluidsynth.wav"; // where --play's file driver writes
    std::string              soundfont;     // the SoundFont --wav, --audio and --play use
    std::string              svg;           // --svg; empty: no picture
    bool                     fingerings = false;
    bool                     tab = false;   // --tab or --tab-file
    std::vector<int>         tabParts;      // the parts --tab names; empty: those that play
    std::string              tabFile;       // --tab-file; empty: standard output
    std::string              musicxml;      // --musicxml; .mxl compressed
    bool                     unroll = false; // --unroll: the score writes every time through a repeat out
    std::string              pdf;           // --pdf, engraved by LilyPond
    int                      pdfPart = 0;   // --pdf-part, as the listener numbers parts
    bool                     force = false;  // --force: replace write-protected outputs
    bool                     quiet = false;  // --quiet: print no warnings about the chart
    bool                     strict = false; // --strict: a warning fails the conversion, and no file is written
    long                     inputLimit = long(textSnapshot::kStreamLimit >> 20); // MiB read from standard input at most
    bool                     listStyles = false;
    int                      listTones = -1; // module whose tones to list; -1: none
    practiceSettings         practice;      // what the practice options and the options given ask beyond the record
    // A file of another format (iReal, ChordPro, ABC, MusicXML) with several tunes:
    bool                     listTunes = false; // --list-tunes: print their numbers and titles
    std::string              tune;              // --tune N|TITLE; empty: the first
    bool                     allTunes = false;  // --all-tunes: each to a file named from its title
    std::string              toChart;           // --to-chart FILE: the imported tune written as a chord chart

    // Only fingerings or tablature were asked for: no MIDI file is written.
    bool fingeringsOnly() const {
        return (fingerings || tab) && output.empty() && wav.empty() && audio.empty() && svg.empty() &&
               musicxml.empty() && pdf.empty() && !play;
    }
};

// What the caller does after parsing.
constexpr int kProceed = -1;
constexpr int kUsageError = 2;

// Reads args (the arguments after the program's name) into req. Returns
// kProceed, 0 after printing --help or --version to out, or kUsageError after
// telling err what was wrong. env_soundfont is TRV_SOUNDFONT's value, if set.
int parseCommandLine(const std::vector<std::string>& args, request& req, std::ostream& out, std::ostream& err,
                     const char* envSoundfont = nullptr);

} // namespace cli
