// line.h -- one string of a fretted instrument: its tuning, capo, the fret
// held and the note that sounds. All fields are bytes and wrap modulo 256.
#pragma once

#include <cstdint>

typedef uint8_t uchar;

class line {
public:
    void Tuning(uchar NoteNum);     // tune the open string, remove the capo
    void CapoSet(uchar fret);       // clamp a capo at fret
    void View();                    // print the string's state to stdout
    void SetNote(uchar note);       // lowest note of note's pitch class from the capo up
    // Inline: every voicing and every note of a figure goes through these.
    void GetNote(uchar* note) { *note = PlayNote; } // the note that sounds
    void FingerdFret(uchar position)                // hold position frets above the capo
    {
        PlayNote = static_cast<uchar>(CapoedNote + position);
        PlayFret = static_cast<uchar>(Capo + position);
    }

    uchar TuningNote; // key number of the open string
    uchar Capo;       // capo fret; 0 = no capo
    uchar PlayFret;   // fret held, from the nut
    uchar CapoedNote; // open note with the capo
    uchar PlayNote;   // note that sounds when struck
};
