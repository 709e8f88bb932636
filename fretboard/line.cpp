// line.cpp -- one string of a fretted instrument.
#include "fretboard/line.h"

#include <cstdio>

void line::Tuning(uchar NoteNum)
{
    TuningNote = NoteNum;
    PlayFret = 0;
    CapoSet(0);
}

void line::CapoSet(uchar fret)
{
    Capo = fret;
    CapoedNote = static_cast<uchar>(TuningNote + fret);
    PlayNote = CapoedNote; // PlayFret keeps the fret held before
}

void line::View()
{
    std::printf("<View for LINE class>\n");
    std::printf("TuningNote = %d\n", static_cast<int>(TuningNote));
    std::printf("Capo       = %d\n", static_cast<int>(Capo));
    std::printf("Fret       = %d\n", static_cast<int>(PlayFret));
    std::printf("CapoedNote = %d\n", static_cast<int>(CapoedNote));
    std::printf("PlayNote   = %d\n", static_cast<int>(PlayNote));
}

void line::SetNote(uchar note)
{
    // Upward from the capo to the first note of note's pitch class. A byte
    // takes all 256 values within 256 steps, so the loop always ends (within
    // twelve steps for every note this system uses).
    PlayNote = CapoedNote;
    for (int step = 0; step < 256 && PlayNote % 12 != note % 12; ++step)
        PlayNote = static_cast<uchar>(PlayNote + 1);
}
