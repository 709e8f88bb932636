// chord_names.cpp -- chord spellings to the chart's table of types.

#include "import/chord_names.h"

#include <cctype>
#include <utility>

namespace trvimport {

namespace {

// Exact spellings of the types the chart plays, as lead sheets, fake books,
// ABC, ChordPro and iReal write them (the chart's own spellings included).
constexpr std::pair<std::string_view, std::string_view> kSpellings[] = {
    {"", ""}, {"M", ""}, {"maj", ""}, {"ma", ""}, {"^", ""}, {"Δ", ""}, {"major", ""},
    {"m", "m"}, {"min", "m"}, {"mi", "m"}, {"-", "m"}, {"minor", "m"},
    {"7", "7"}, {"dom", "7"}, {"dom7", "7"},
    {"6", "6"}, {"M6", "6"}, {"maj6", "6"},
    {"m6", "m6"}, {"min6", "m6"}, {"mi6", "m6"}, {"-6", "m6"},
    {"maj7", "maj7"}, {"M7", "maj7"}, {"Maj7", "maj7"}, {"ma7", "maj7"}, {"^7", "maj7"}, {"Δ7", "maj7"},
    {"j7", "maj7"}, {"major7", "maj7"},
    {"m7", "m7"}, {"min7", "m7"}, {"mi7", "m7"}, {"-7", "m7"},
    {"mmaj7", "mmaj7"}, {"mM7", "mmaj7"}, {"mMaj7", "mmaj7"}, {"m(maj7)", "mmaj7"}, {"m(M7)", "mmaj7"},
    {"mi(ma7)", "mmaj7"}, {"min(maj7)", "mmaj7"}, {"-^7", "mmaj7"}, {"-^", "mmaj7"}, {"m^7", "mmaj7"},
    {"mΔ7", "mmaj7"}, {"-Δ7", "mmaj7"}, {"minmaj7", "mmaj7"}, {"mima7", "mmaj7"},
    {"aug7", "aug7"}, {"+7", "aug7"}, {"7+", "aug7"}, {"7#5", "aug7"}, {"7+5", "aug7"}, {"7(#5)", "aug7"},
    {"dim7", "dim7"}, {"dim", "dim7"}, {"o", "dim7"}, {"o7", "dim7"}, {"°", "dim7"}, {"°7", "dim7"},
    {"9", "9"}, {"7(9)", "9"}, {"m9", "m9"}, {"min9", "m9"}, {"mi9", "m9"}, {"-9", "m9"},
    {"maj9", "maj9"}, {"M9", "maj9"}, {"^9", "maj9"}, {"Δ9", "maj9"}, {"ma9", "maj9"},
    {"m7-5", "m7-5"}, {"m7b5", "m7-5"}, {"-7b5", "m7-5"}, {"mi7b5", "m7-5"}, {"min7b5", "m7-5"},
    {"m7(b5)", "m7-5"}, {"h", "m7-5"}, {"h7", "m7-5"}, {"ø", "m7-5"}, {"ø7", "m7-5"},
    {"sus4", "sus4"}, {"sus", "sus4"}, {"4", "sus4"},
    {"7sus4", "7sus4"}, {"7sus", "7sus4"},
    {"aug", "aug"}, {"+", "aug"}, {"#5", "aug"}, {"+5", "aug"},
    {"sus2", "sus2"}, {"2", "sus2"},
    {"add9", "add9"}, {"add2", "add9"}, {"(add9)", "add9"},
    {"5", "5"}, {"11", "11"}, {"13", "13"},
    {"7b9", "7b9"}, {"7-9", "7b9"}, {"7(b9)", "7b9"},
    {"7#9", "7#9"}, {"7+9", "7#9"}, {"7(#9)", "7#9"},
    {"dim9", "dim7"}, {"7sus2", "7sus4"},
};

// The quality must match a spelling to the last byte, so "mi7" gives "m7" while "mi7#11" matches
// nothing. "?" marks the failure because the empty string is itself an answer, the major type.
std::string_view exactType(std::string_view quality) {
    for (const auto& [spelt, type] : kSpellings)
        if (spelt == quality) return type;
    return "?";
}

// substr cuts its count to what is left, so an s shorter than the prefix compares unequal instead
// of being read past its end.
bool startsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

bool contains(std::string_view s, std::string_view part) { return s.find(part) != std::string_view::npos; }

// The parts of a quality no spelling matched, read loosely.
std::string looseType(std::string_view q) {
    // Major is the default, so a quality that opens with a number, such as "7#11", keeps 'M' and
    // is read as a dominant.
    char third = 'M';
    int seventh = 0;
    int extension = 0;
    std::string_view rest = q;
    // A match removes the prefix from rest and a miss leaves rest alone, so in the || chains below
    // the first spelling that fits is consumed and the later ones are not tried.
    auto take = [&rest](std::string_view prefix) {
        if (!startsWith(rest, prefix)) return false;
        rest.remove_prefix(prefix.size());
        return true;
    };
    bool majorSeventh = false;
    // The order of the branches matters. "mmaj" and "maj" must both be tried before "m", or
    // "maj7#11" would be taken as minor with "aj7#11" left over. Within a branch a longer spelling
    // comes before its own beginning: "min", then "mi", then "m".
    if (take("mmaj") || take("mM") || take("-^") || take("m^") || take("mΔ") || take("-Δ") || take("m(maj") ||
        take("mi(ma") || take("min(maj") || take("minmaj") || take("mima")) {
        third = 'm';
        majorSeventh = true;
    } else if (take("maj") || take("ma") || take("Maj") || take("M") || take("^") || take("Δ") || take("j")) {
        majorSeventh = true;
    } else if (take("min") || take("mi") || take("m") || take("-")) {
        third = 'm';
    } else if (take("dim") || take("o") || take("°")) {
        third = 'd';
    } else if (take("h") || take("ø")) {
        third = 'h';
    } else if (take("aug") || take("+")) {
        third = 'a';
    }
    // The first number after the third is the chord's size; later ones
    // are tensions, which only a dominant's 9ths and sharp fifth change.
    size_t digit = 0;
    while (digit < rest.size() && !std::isdigit(static_cast<unsigned char>(rest[digit]))) ++digit;
    // A number is the chord's size only right after the third or behind an opening parenthesis. In
    // "sus4" or "add11" it follows letters, so it sets no seventh here.
    if (digit < rest.size() && (digit == 0 || rest[0] == '(')) {
        int n = 0;
        size_t end = digit;
        // Stopping once n reaches 100 keeps a long run of digits from overflowing the int.
        while (end < rest.size() && std::isdigit(static_cast<unsigned char>(rest[end])) && n < 100)
            n = n * 10 + (rest[end++] - '0');
        if (n == 6 || n == 69) seventh = 6;
        else if (n == 7) seventh = 7;
        else if (n == 9 || n == 11 || n == 13) { seventh = 7; extension = n; }
        else if (n == 5 && third == 'M' && !majorSeventh) third = '5';
        else if (n == 2 && third == 'M') third = '2';
        else if (n == 4 && third == 'M') third = 's';
    }
    if (contains(rest, "sus2")) third = '2';
    else if (contains(rest, "sus")) third = 's';
    // seventh can also hold the character 'M', whose code cannot be mistaken for 0, 6 or 7.
    // "maj7#11" becomes a major seventh here, while "maj6add9" keeps its 6.
    if (majorSeventh && (seventh == 7 || seventh == 0) && third != 'a') seventh = 'M';
    // Only a plain dominant 7 is altered, and the sharp fifth is tested first: "7#5#9" ends as
    // "aug7", "7alt" as "7#9". "13b9" has an extension, so it stays "13".
    if (third == 'M' && seventh == 7 && extension == 0) {
        if (contains(rest, "#5") || contains(rest, "+5")) third = 'a';
        else if (contains(rest, "alt") || contains(rest, "#9") || contains(rest, "+9")) return "7#9";
        else if (contains(rest, "b9") || contains(rest, "-9")) return "7b9";
    }
    // "m9b5" becomes half diminished and ends as "m7-5", its ninth dropped. "mb5" has no seventh
    // and stays "m".
    if (third == 'm' && contains(rest, "b5") && seventh == 7) third = 'h';
    return nearestType(third, seventh, extension);
}

bool isNoteLetter(char c) { return c >= 'A' && c <= 'G'; }

// An accidental at s: its length (a sign is three bytes), and '#' or 'b'.
size_t accidental(std::string_view s, char& which) {
    // which is written only when an accidental is found, so a caller must look at the length
    // before using it.
    if (s.empty()) return 0;
    if (s[0] == '#' || s[0] == 'b') {
        which = s[0];
        return 1;
    }
    if (startsWith(s, "♯")) {
        which = '#';
        return 3;
    }
    if (startsWith(s, "♭")) {
        which = 'b';
        return 3;
    }
    return 0;
}

} // namespace

// There are fewer answers than combinations of parts, so some parts are dropped: a minor chord
// with an 11th becomes "m9", a suspended one with a 9th "7sus4", and 'd', 'h' and '5' ignore both
// numbers.
std::string nearestType(char third, int seventh, int extension) {
    switch (third) {
    case 'm':
        if (seventh == 'M') return "mmaj7";
        if (seventh == 6) return "m6";
        if (seventh == 7) return extension ? "m9" : "m7";
        return "m";
    case 'd': return "dim7";
    case 'h': return "m7-5";
    case 'a': return seventh ? "aug7" : "aug";
    case 's': return seventh ? "7sus4" : "sus4";
    case '2': return seventh ? "7sus4" : "sus2";
    case '5': return "5";
    default:
        if (seventh == 'M') return extension ? "maj9" : "maj7";
        if (seventh == 6) return "6";
        if (seventh == 7) return extension == 0 ? "7" : extension == 9 ? "9" : extension == 11 ? "11" : "13";
        return "";
    }
}

chartChord chordFromSymbol(std::string_view symbol) {
    // ok starts false, so the early returns report no chord. bass may already be filled in at the
    // last of them, so test ok before reading the other fields.
    chartChord c;
    if (symbol.empty()) return c;
    const char letter = symbol[0];
    const bool lower = letter >= 'a' && letter <= 'g';
    if (!isNoteLetter(letter) && !lower) return c;
    std::string root(1, static_cast<char>(lower ? letter - 'a' + 'A' : letter));
    symbol.remove_prefix(1);
    char which = 0;
    // The sign is stored as plain '#' or 'b' whichever way it was written: "F♯m" gives root "F#"
    // and leaves "m".
    if (const size_t n = accidental(symbol, which)) {
        root += which;
        symbol.remove_prefix(n);
    }
    // A slash followed by a note is the bass; "6/9" is a type.
    std::string_view quality = symbol;
    // The last slash is the one that counts: "C6/9/E" splits into quality "6/9" and bass E. In
    // "C6/9" a digit follows it, so the quality stays whole.
    const size_t slash = symbol.rfind('/');
    if (slash != std::string_view::npos && slash + 1 < symbol.size() &&
        (isNoteLetter(symbol[slash + 1]) || (symbol[slash + 1] >= 'a' && symbol[slash + 1] <= 'g'))) {
        std::string_view bass = symbol.substr(slash + 1);
        c.bass = std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(bass[0]))));
        if (accidental(bass.substr(1), which)) c.bass += which;
        // Some collections write a sharp bass with a plus: "D/f+" is D over F#.
        else if (bass.size() == 2 && bass[1] == '+') c.bass += '#';
        quality = symbol.substr(0, slash);
    }
    std::string q(quality);
    // A slash is not among the characters accepted below, so "6/9" would be refused. As "69" it
    // reaches looseType, which reads it as "6".
    if (q == "6/9") q = "69";
    std::string type(exactType(q));
    const bool exact = type != "?";
    if (!exact) {
        // Letters of no type's word (maj, min, dim, aug, sus, add, alt, h, o) make no chord.
        for (unsigned char ch : q)
            if (!(std::isdigit(ch) || std::string_view("majindugstlohMb#-+^(),").find(static_cast<char>(ch)) !=
                                          std::string_view::npos || ch >= 0x80))
                return c;
        // looseType finds some type for whatever it is given, so the filter above has to keep
        // plain words out: "Gone" is refused at its 'e'.
        type = looseType(q);
    }
    c.ok = true;
    c.name = root + type;
    // A lower-case root is noted even when its type is spelt exactly: "am" is read as Am. A
    // capital root with an exact spelling gets no note, so "Cmi7" becomes "Cm7" silently.
    if (lower) c.note = "lower-case root in '" + std::string(1, letter) + std::string(quality) + "' read as " + c.name;
    else if (!exact) c.note = "'" + root + q + "' played as " + c.name;
    return c;
}

} // namespace trvimport
