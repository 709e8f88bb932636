// tones.cpp -- the module labels and the tone names of every module.
#include "conversion/tones.h"

#include <cstring>

// A record's index is the module number.
constexpr char sModuleStr[kModules][17] = {"GM module", "GS module", "LA module", "Num 1-128", "Bank 8-16"};

// Tone tables: a record's index is the MIDI program number.
constexpr char GMtone[128][17] = {
    /*   0 */ "Grand Piano",    "Bright Piano",   "Elect Piano",    "Honky Tonk",
    /*   4 */ "Rhodes",         "Chorus Piano",   "Harpsichord",    "Clavinet",
    /*   8 */ "Celeste",        "Glockenspiel",   "Music Box",      "Vibraphone",
    /*  12 */ "Marimba",        "Xylophone",      "Tubular Bells",  "Dulcimer",
    /*  16 */ "Hamnd Organ",    "Perc Organ",     "Rock Organ",     "ChurchOrgan",
    /*  20 */ "Reed Organ",     "Accordion",      "Harmonica",      "Tango Accord",
    /*  24 */ "AcNylonGuit",    "AcSteelGuit",    "ElecJazzGuit",   "ElecCleanGuit",
    /*  28 */ "ElecMuteGuit",   "OverdriveGuit",  "DistorteGuter",  "GuitHarmoni",
    /*  32 */ "AcousticBas",    "ElecBassFing",   "ElecBassPick",   "FretlessBass",
    /*  36 */ "Slap Bass",      "Slap Bass 2",    "Synth Bass 1",   "Synth Bass 2",
    /*  40 */ "Violin",         "Viola",          "Cello",          "Contrabass",
    /*  44 */ "TremoloStrin",   "PizzStrings",    "Orchest Harp",   "Timpani",
    /*  48 */ "StrEnsmbl 1",    "StrEnsmbl 2",    "SynthString 1",  "SynthString 2",
    /*  52 */ "Choir Ahhs",     "Voice Oohs",     "SynthVoice",     "Orch Hit",
    /*  56 */ "Trumpet",        "Trombone",       "Tuba",           "MuteTrumpt",
    /*  60 */ "French Horn",    "BrassSection",   "SynthBrass 1",   "SynthBrass 2",
    /*  64 */ "Soprano Sax",    "Alto Sax",       "Tenor Sax",      "Baritone Sax",
    /*  68 */ "Oboe",           "English Horn",   "Bassoon",        "Clarinet",
    /*  72 */ "Piccolo",        "Flute",          "Recorder",       "Pan Flute",
    /*  76 */ "Bottle Blow",    "Shakuhachi",     "Whistle",        "Ocarina",
    /*  80 */ "Square Wave",    "Sawtooth",       "Caliope",        "Chiff Lead",
    /*  84 */ "Charang",        "SoloSynthVox",   "BrightWave",     "Bass&Lead",
    /*  88 */ "FantasiaPad",    "Warm Pad",       "PolySnthPad",    "SpaceVoxPad",
    /*  92 */ "BowdGlasPad",    "Metal Pad",      "Halo Pad",       "Sweep Pad",
    /*  96 */ "Ice Rain",       "Soundtrack",     "Crystal",        "Atomosphere",
    /* 100 */ "Brightness",     "Goblin",         "Echo Drops",     "Star Theme",
    /* 104 */ "Sitar",          "Banjo",          "Shamisen",       "Koto",
    /* 108 */ "Kalimba",        "Bag Pipe",       "Fiddle",         "Shanai",
    /* 112 */ "Tinkle Bell",    "Agogo",          "Steel Drums",    "Woodblock",
    /* 116 */ "Taiko Drum",     "Melodic Tom",    "Synth Drum",     "Reverse Cymbl",
    /* 120 */ "GuitFretNoise",  "Breath Noise",   "Seashore",       "Bird Tweet",
    /* 124 */ "Phone Ring",     "Helicopter",     "Applause",       "Gun Shot",
};

// A record is 17 bytes, 16 characters and the terminator, which "Pizzicato String" fills exactly;
// a longer name does not compile. The position of a name is what counts: the tones 105, 24, 25 and
// 110 of the starting record read here as "Banjo", "Nylon-str.Gtr", "Steel-str.Gtr" and "Fiddle",
// while 105 in LAtone is "Koto". Moving a row therefore changes which name is shown for a stored
// program number.
constexpr char GStone[128][17] = {
    /*   0 */ "Piano1",         "Piano2",         "Piano3",         "HonkyTonk",
    /*   4 */ "E.Piano 1",      "E.Piano 2",      "Harpsichord",    "Clav.",
    /*   8 */ "Celesta",        "Glockenspiel",   "Music Box",      "Vibraphone",
    /*  12 */ "Marimba",        "Xylophone",      "Tubular-bell",   "Santur",
    /*  16 */ "Organ 1",        "Organ 2",        "Organ 3",        "Church Org 1",
    /*  20 */ "Reed Organ",     "Accordion Fr",   "Harmonica",      "Bandneon",
    /*  24 */ "Nylon-str.Gtr",  "Steel-str.Gtr",  "Jazz Gtr",       "Clean Gtr",
    /*  28 */ "Muted Gtr",      "Overdrive Gtr",  "Dist Guter",     "Gtr.Harmonics",
    /*  32 */ "Acoustic Bs",    "Fingerd Bass",   "Picked Bass",    "Fretless Bass",
    /*  36 */ "Slap Bass 1",    "Slap Bass 2",    "Synth Bass 1",   "Synth Bass 2",
    /*  40 */ "Violin",         "Viola",          "Cello",          "Contrabass",
    /*  44 */ "Tremolo Sting",  "Pizzicato String","Harp",           "Timpani",
    /*  48 */ "Strings",        "Slow Strings",   "Syn.Strings 1",  "SynStrings 2",
    /*  52 */ "Choir Aahs",     "Voice Oohs",     "SynVox",         "Orchestra Hit",
    /*  56 */ "Trumpet",        "Trombone",       "Tuba",           "Mut.Trumpet",
    /*  60 */ "French Horn",    "Brass 1",        "Synth Brass 1",  "Synth Brass 2",
    /*  64 */ "Soprano Sax",    "Alto Sax",       "Tenner Sax",     "Bariton Sax",
    /*  68 */ "Oboe",           "English Horn",   "Bassoon",        "Clarinet",
    /*  72 */ "Piccolo",        "Flute",          "Recorder",       "Pan Flute",
    /*  76 */ "Bottle Blow",    "Shakuhachi",     "Whistle",        "Ocarina",
    /*  80 */ "Square Wave",    "Saw Wave",       "Syn.Calliope",   "ChifferLead",
    /*  84 */ "Charang",        "Solo Vox",       "5th Saw Wave",   "Bass&Lead",
    /*  88 */ "Fantasia",       "Warm Pad",       "Polysynth",      "Space Voice",
    /*  92 */ "Bowed Glass",    "Metal Pad",      "Halo Pad",       "Sweep Pad",
    /*  96 */ "Ice Rain",       "Soundtrack",     "Crystal",        "Atomosphere",
    /* 100 */ "Brightness",     "Goblin",         "Echo Drops",     "Star theme",
    /* 104 */ "Sitar",          "Banjo",          "Shamisen",       "Koto",
    /* 108 */ "Kalimba",        "Bag Pipe",       "Fiddle",         "Shannai",
    /* 112 */ "Tinkle Bell",    "Agogo",          "Steel Drums",    "Woodblock",
    /* 116 */ "Taiko",          "Melo Tom 1",     "Synth Drum",     "Reverse Cym",
    /* 120 */ "Gt.FretNoise",   "Breath Noise",   "Seashore",       "Bird",
    /* 124 */ "Telephone 1",    "Helicopter",     "Applause",       "Gun Shot",
};

// The last name keeps its two trailing spaces.
constexpr char LAtone[128][17] = {
    /*   0 */ "A.Piano 1",      "A.Piano 2",      "A.Piano 3",      "E.Piano 1",
    /*   4 */ "E.Piano 2",      "E.Piano 3",      "E.Piano 4",      "HonkyTonk",
    /*   8 */ "Elec Org 1",     "Elec Org 2",     "Elec Org 3",     "Elec Org 4",
    /*  12 */ "Pipe Org 1",     "Pipe Org 2",     "Pipe Org 3",     "Accordion",
    /*  16 */ "Harpsi 1",       "Harpsi 2",       "Harpsi 3",       "Clavi 1",
    /*  20 */ "Clavi 2",        "Clavi 3",        "Celesta 1",      "Celesta 2",
    /*  24 */ "Syn Brass 1",    "Syn Brass 2",    "Syn Brass 3",    "Syn Brass 4",
    /*  28 */ "Syn Bass 1",     "Syn Bass 2",     "Syn Bass 3",     "Syn Bass 4",
    /*  32 */ "Fantasy",        "Harmo Pan",      "Chorale",        "Glasses",
    /*  36 */ "Soundtrack",     "Atmosphere",     "Warm Bell",      "Funny Vox",
    /*  40 */ "Echo Bell",      "Ice Rain",       "Oboe 2001",      "Echo Pan",
    /*  44 */ "DoctorSolo",     "Schooldaze",     "BellSinger",     "Square Wave",
    /*  48 */ "Str Sect 1",     "Str Sect 2",     "Str Sect 3",     "Pizzicato",
    /*  52 */ "Violin 1",       "Violin 2",       "Cello 1",        "Cello 2",
    /*  56 */ "Contrabass",     "Harp 1",         "Harp 2",         "Gtr 1",
    /*  60 */ "Gtr 2",          "Elec Gtr 1",     "Elec Gtr 2",     "Sitar",
    /*  64 */ "Acou Bass 1",    "Acou Bass 2",    "Elec Bass 1",    "Elec Bass 2",
    /*  68 */ "Slap Bass 1",    "Slap Bass 2",    "Fretless 1",     "Fretless 2",
    /*  72 */ "Flute 1",        "Flute 2",        "Piccolo 1",      "Piccolo 2",
    /*  76 */ "Recorder",       "Panpipes",       "Sax 1",          "Sax 2",
    /*  80 */ "Sax 3",          "Sax 4",          "Clarinet 1",     "Clarinet 2",
    /*  84 */ "Oboe",           "Engl Horn",      "Bassoon",        "Harmonica",
    /*  88 */ "Trumpet 1",      "Trumpet 2",      "Trombone 1",     "Trombone 2",
    /*  92 */ "Fr Horn 1",      "Fr Horn 2",      "Tuba",           "Brs Sect 1",
    /*  96 */ "Brs Sect 2",     "Vibe 1",         "Vibe 2",         "Syn Mallet",
    /* 100 */ "Wind Bell",      "Glock",          "Tube Bell",      "Xylophone",
    /* 104 */ "Marimba",        "Koto",           "Sho",            "Shakuhachi",
    /* 108 */ "Whistle 1",      "Whistle 2",      "BottleBlo",      "BreathPipe",
    /* 112 */ "Timpani",        "MelodicTom",     "Deep Snar",      "Elec Perc1",
    /* 116 */ "Elec Perc",      "Taiko",          "Taiko Rim",      "Cymbal",
    /* 120 */ "Castanets",      "Triangle",       "Orche Hit",      "Telephone",
    /* 124 */ "Bird Tweet",     "OneNoteJam",     "WaterBell",      "JungleTune  ",
};

namespace {

// A function cannot return an array, so the two generated tables are returned inside this struct.
// Its member has the same type as the written tables, so all of them can be handed out alike.
struct ToneNames {
    char rec[128][17];
};

// "Num   1" to "Num 128": the number counts from 1, right-aligned in four.
constexpr ToneNames makeNumTone() {
    // Value initialisation fills every record with zeros, and this is what ends each string: the
    // code below writes columns 0 to 6 and leaves column 7 as the terminator.
    ToneNames t{};
    for (int i = 0; i < 128; ++i) {
        char* r = t.rec[i];
        r[0] = 'N', r[1] = 'u', r[2] = 'm';
        int n = i + 1;
        // Digits are written from the right, and n shrinks by a factor of ten after each column.
        // For i = 9, n is 10: column 6 gets '0', column 5 gets '1', then n is 0 and columns 4 and
        // 3 become spaces, giving "Num  10". The largest number, 128, takes three columns, so
        // column 3 is always a space.
        for (int col = 6; col >= 3; --col, n /= 10) r[col] = (col == 6 || n > 0) ? char('0' + n % 10) : ' ';
    }
    return t;
}

// "Bank1- 1" to "Bank8-16": 8 banks of 16, each number right-aligned in two.
constexpr ToneNames makeBankTone() {
    // As in makeNumTone, the zeros set here supply the terminator, in column 8.
    ToneNames t{};
    for (int i = 0; i < 128; ++i) {
        char* r = t.rec[i];
        // The remainder picks the tone within a bank and the quotient picks the bank, both counted
        // from 1. For i = 36, 36 % 16 + 1 is 5 and 36 / 16 is 2, which gives "Bank3- 5". The bank
        // fits one digit because i / 16 is at most 7.
        int   n = i % 16 + 1;
        r[0] = 'B', r[1] = 'a', r[2] = 'n', r[3] = 'k';
        r[4] = char('1' + i / 16);
        r[5] = '-';
        r[6] = n >= 10 ? char('0' + n / 10) : ' ';
        r[7] = char('0' + n % 10);
    }
    return t;
}

// Built at compile time, so the assertions below can check the contents and nothing has to run at
// start-up.
constexpr ToneNames numTone = makeNumTone();
constexpr ToneNames bankTone = makeBankTone();

// Every record holds a name: a missing row in a table breaks the build.
template <int N>
constexpr bool allNamed(const char (&table)[N][17]) {
    // N is taken from the table's type, so the same check serves the module labels and the 128-row
    // tables. Rows left out of an initialiser are filled with zeros, so an empty first character
    // reveals them. A lost comma is caught too: two names then join into one literal, which either
    // is too long to compile or leaves the last row empty.
    for (int i = 0; i < N; ++i)
        if (table[i][0] == '\0') return false;
    return true;
}

// Stands in for strcmp, which the standard does not make usable in constant expressions. When one
// string is shorter, its terminator differs from the other's character and the loop returns before
// stepping past the end.
constexpr bool equal(const char* a, const char* b) {
    for (; *a || *b; ++a, ++b)
        if (*a != *b) return false;
    return true;
}

// Raising kModules without adding a label stops the build here. The new module also needs its own
// case in toneTable, which no assertion checks.
static_assert(allNamed(sModuleStr));
static_assert(allNamed(GMtone) && allNamed(GStone) && allNamed(LAtone));
static_assert(allNamed(numTone.rec) && allNamed(bankTone.rec));
// The samples cover one, two and three digits, the places where the padding changes.
static_assert(equal(numTone.rec[0], "Num   1") && equal(numTone.rec[9], "Num  10") &&
              equal(numTone.rec[127], "Num 128"));
// The samples are the first record, the last one, and one from the middle where both bank and tone
// differ from their starting values.
static_assert(equal(bankTone.rec[0], "Bank1- 1") && equal(bankTone.rec[36], "Bank3- 5") &&
              equal(bankTone.rec[127], "Bank8-16"));
// Guards the trailing spaces, which an editor or a tidy-up could easily strip and which count in
// an exact comparison such as getStrNum's.
static_assert(equal(LAtone[127], "JungleTune  "));

} // namespace

// These names refer to the generated arrays without copying them. The binding is a constant
// expression, so it is in place before any dynamic initialisation in other files.
const char (&NumTone)[128][17] = numTone.rec;
const char (&BankTone)[128][17] = bankTone.rec;

// Returns a pointer to the first 17-byte record, so toneTable(1)[24] is "Nylon-str.Gtr". The row
// count is not part of the type: the caller has to keep the index within 0 to 127. The case
// numbers must follow the order of sModuleStr, since a label's index is the module number.
const char (*toneTable(int module))[17] {
    switch (module) {
    case 0: return GMtone;
    case 1: return GStone;
    case 2: return LAtone;
    case 3: return NumTone;
    case 4: return BankTone;
    // A module number outside 0 to 4 has no table, so a caller with an unchecked number must test
    // for nullptr before indexing.
    default: return nullptr;
    }
}

// Finds a name's index by comparing records in order, so "Banjo" in GStone gives 105. The match is
// exact in case and spaces: "JungleTune" without its two trailing spaces does not match the last
// LA tone. num must not exceed the rows in bar, because the loop has no other bound.
int getStrNum(const char* foo, const char bar[][17], int num) {
    for (int i = 0; i < num; ++i)
        if (std::strcmp(foo, bar[i]) == 0) return i;
    // An unknown name gives 0, which is also the index of the first record, so the result alone
    // does not tell a match on "Piano1" from no match.
    return 0;
}
