// options.cpp -- every setting of the main window as an option, read with
// CLI11 into the same settings record the window fills.

#include "cli/options.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <charconv>
#include <ostream>
#include <sstream>
#include <utility>

#include "cli/names.h"
#include "cli/settings_file.h"
#include "conversion/lead_sheet.h"
#include "conversion/shown_text.h"
#include "sound/render.h"

#ifndef TRV_VERSION
// The build may define the version; without it --version still prints a line.
#define TRV_VERSION "unknown"
#endif

namespace cli {

namespace {

// A MIDI data byte has seven bits, so 127 is the largest value it can carry.
constexpr int kMaxData = 127;

std::string inQuotes(std::string_view s) { return "\"" + std::string(s) + "\""; }

std::string joined(const std::vector<std::string>& items) {
    std::string out;
    for (const std::string& s : items) {
        if (!out.empty()) out += ", ";
        out += s;
    }
    return out;
}

std::vector<std::string> labelsOf(const bandMember& m) {
    std::vector<std::string> out;
    // The labels keep the order of the styles, so a label's position here is the number styleNamed
    // returns for it.
    for (const styleEntry& s : m.styles) out.emplace_back(s.label);
    return out;
}

std::optional<int> dataByte(std::string_view text) {
    int v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // The end check refuses trailing characters, as in "90x", and the range check refuses "-1" and
    // "128", both of which from_chars reads without complaint. The caller gets nothing and words
    // the message itself.
    if (ec != std::errc() || end != text.data() + text.size() || text.empty() || v < 0 || v > kMaxData)
        return std::nullopt;
    return v;
}

// A whole number as typed in decimal, lo to hi: an optional sign and digits
// alone, as every number of the command line is read (the library's own
// reading would take 0x10 for 16 and 1e2 for 100).
CLI::Validator decimalIn(long lo, long hi) {
    return CLI::Validator(
        [lo, hi](std::string& value) -> std::string {
            // This is the length of the sign, 0 or 1, and so the position where the digits start.
            // A lone "+" has no characters beyond it and is refused as not decimal.
            const size_t digits = !value.empty() && (value[0] == '-' || value[0] == '+') ? 1 : 0;
            // At most 18 digits are let through, which keeps std::stol below from throwing where
            // long has 64 bits: eighteen nines are still under its limit. A longer number is
            // reported as not decimal instead of out of range.
            const bool decimal = value.size() > digits && value.size() - digits <= 18 &&
                                 std::all_of(value.begin() + long(digits), value.end(),
                                             [](char c) { return c >= '0' && c <= '9'; });
            const std::string range = std::to_string(lo) + " to " + std::to_string(hi);
            if (!decimal) return inQuotes(value) + " is not a decimal number from " + range;
            // The value has only a sign and digits by now, so std::stol reads the whole of it. The
            // text itself is left as typed; the option's own conversion to its variable follows
            // later.
            const long v = std::stol(value);
            if (v < lo || v > hi) return inQuotes(value) + " is out of range, " + range;
            return {};
        },
        "");
}

// Accepts a style label of member m and hands the option its number.
CLI::Validator styleChoice(const bandMember& m) {
    // The list of labels is built once and captured by value, but the member is captured by
    // reference: m must outlive the validator. The callers pass entries of band() and
    // uprightBass(), not temporaries.
    const std::string labels = joined(labelsOf(m));
    return CLI::Validator(
        [&m, labels](std::string& value) -> std::string {
            std::optional<int> number = styleNamed(m, value);
            if (!number) return inQuotes(value) + " is not a " + m.name + " style; choose one of: " + labels;
            // The typed label is replaced by its number, which the option can then convert to its
            // integer variable. For this to reach the option, the validator has to be installed
            // with transform, not check.
            value = std::to_string(*number);
            return {};
        },
        "");
}

// "20 to 240": a range as the help and the messages give it.
std::string spanOf(valueRange r) { return std::to_string(r.least) + " to " + std::to_string(r.most); }

CLI::Validator decimalIn(valueRange r) { return decimalIn(r.least, r.most); }

// A tempo as typed: decimal digits alone, within kTempoRange, or a percent
// of the chart's tempos, within kTempoPercentRange. Not the library's
// reading, which takes 0x50 for 80 and a leading blank but not a trailing one.
CLI::Validator tempoChoice() {
    return CLI::Validator(
        [](std::string& value) -> std::string {
            // The percent sign is cut off for the check alone; value keeps it, and applyGiven
            // tells the two kinds of tempo apart by it. "75%" gives number "75" and v 75, then is
            // held against kTempoPercentRange.
            const bool percent = !value.empty() && value.back() == '%';
            const std::string number = percent ? value.substr(0, value.size() - 1) : value;
            int v = 0;
            // The digits are checked one by one because from_chars would accept a minus sign and
            // would stop quietly at a stray character. Three digits at most means v never exceeds
            // 999 before the range is looked at.
            const bool digits = !number.empty() && number.size() <= 3 &&
                                std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; }) &&
                                std::from_chars(number.data(), number.data() + number.size(), v).ec == std::errc();
            if (percent && (!digits || !kTempoPercentRange.holds(v)))
                return inQuotes(value) + " is not a tempo percent: give " + std::to_string(kTempoPercentRange.least) +
                       "% to " + std::to_string(kTempoPercentRange.most) + "% of the chart's tempos";
            if (!percent && (!digits || !kTempoRange.holds(v)))
                return inQuotes(value) + " is not a tempo: give " + spanOf(kTempoRange) +
                       " quarter notes a minute, or a percent such as 75%";
            return {};
        },
        "");
}

CLI::Validator moduleChoice() {
    return CLI::Validator(
        [](std::string& value) -> std::string {
            std::optional<int> module = moduleNamed(value);
            if (!module) return inQuotes(value) + " is not a module type; choose one of: " + moduleChoices();
            // A name, label or number becomes the plain module number, since given::module is an
            // int: "la" turns into "2", its place in the module tables.
            value = std::to_string(*module);
            return {};
        },
        "");
}

// A file option's name: an empty one names no file and is never ignored.
CLI::Validator fileName(bool dashIsStdout) {
    return CLI::Validator(
        [dashIsStdout](std::string& value) -> std::string {
            // An empty string returned means the value is accepted; a text returned is the error
            // message. This holds for the other validators here too.
            if (!value.empty()) return {};
            return std::string("an empty file name names no file; give a file name") +
                   (dashIsStdout ? ", or - for standard output" : "");
        },
        "");
}

// A sound file's name ends in the format it is written in.
CLI::Validator soundFileName() {
    return CLI::Validator(
        [](std::string& value) -> std::string {
            if (sound::soundFormatFor(value)) return {};
            return inQuotes(value) + " names no sound format; end it in .wav, .flac, .ogg or .mp3";
        },
        "");
}

// One INSTRUMENT=VALUE item; a bare VALUE is for all four instruments.
struct assignment {
    // This is never empty: splitAssignment fills in either the whole band or the one instrument
    // named.
    std::vector<const bandMember*> members;
    std::string                    value;
};

// A member of the string band, or the upright bass, by name.
const bandMember* instrumentNamed(const std::string& name) {
    if (const bandMember* m = memberNamed(name)) return m;
    // The bass is looked for apart from band(). Its name is compared as it stands, so it has to be
    // in looseName's form already.
    return looseName(name) == uprightBass().name ? &uprightBass() : nullptr;
}

std::string instrumentChoices() { return memberChoices() + " (or bass)"; }

assignment splitAssignment(const std::string& option, const std::string& item) {
    // The first equals sign splits the item, so the value may hold more of them. "fiddle=Violin"
    // gives the fiddle and "Violin"; "banjo=" gives an empty value, which is left for the caller
    // to refuse.
    const size_t eq = item.find('=');
    if (eq == std::string::npos) {
        // A bare value goes to the members of band() and does not touch the upright bass, which
        // must be named: --volume 90 leaves its volume alone, --volume bass=90 sets it.
        assignment a{{}, item};
        for (const bandMember& m : band()) a.members.push_back(&m);
        return a;
    }
    const std::string who = item.substr(0, eq);
    const bandMember* m = instrumentNamed(who);
    // The error thrown here is caught in parseOptions along with the parser's own, so a wrong name
    // ends in the same message form and exit status as a wrong option.
    if (!m) throw CLI::ValidationError(option, inQuotes(who) + " is not an instrument; choose " + instrumentChoices());
    return {{m}, item.substr(eq + 1)};
}

// Tone names that hold what was typed, to suggest when it matches none.
std::vector<std::string> tonesLike(int module, const std::string& typed) {
    std::vector<std::string> out;
    const std::string n = looseName(typed);
    // An empty text is found in every string, so without this return an empty or blank tone name
    // would bring up the first six tones of the table as suggestions.
    if (n.empty()) return out;
    // The names are compared in their loose form but returned as the table spells them. Once six
    // are found the loop runs on without adding more, so the message stays short.
    for (const std::string& name : toneNames(module))
        if (looseName(name).find(n) != std::string::npos && out.size() < 6) out.push_back(name);
    return out;
}

struct mixerOption {
    const char* flag;
    const char* what;
    // This points to one of the record's per-channel arrays. Its 16 entries are indexed by channel
    // number minus one, as a member's channel counts from 1.
    uint8_t (trvScript::*array)[16];
    channelValue value; // the chart's channel line it wins over
};

// The position in this table is also the index into given::mixer: addSettings fills list k from
// the flag of entry k, and applyGiven writes list k to the array of entry k.
const mixerOption kMixer[] = {
    {"--volume", "Volume (controller 7), 0 to 127", &trvScript::Vol, valueVolume},
    {"--pan", "Pan (controller 10): 0 left, 64 centre, 127 right", &trvScript::Pan, valuePan},
    {"--expression", "Expression (controller 11), 0 to 127", &trvScript::Exp, valueExpression},
    {"--reverb", "Reverb send (controller 91), 0 to 127", &trvScript::Rev, valueReverb},
    {"--chorus", "Chorus send (controller 93), 0 to 127", &trvScript::Chr, valueChorus},
};

// Everything the options said, before it goes into the record in a fixed
// order: module first, since choosing one resets the four tones.
struct given {
    // The value -1 means that --module was not given; the module and tones already in the record
    // then stay, and practice.wins.module is false.
    int                                   module = -1;
    std::vector<std::string>              tones;
    // One list of items for each entry of kMixer, sized here so that addSettings can bind an
    // option to each list. The outer vector must not be resized after that, as the options hold
    // references to its elements.
    std::vector<std::vector<std::string>> mixer = std::vector<std::vector<std::string>>(std::size(kMixer));
    std::vector<std::string>              banks;
    std::vector<std::string>              capos, mutes, solos, tabs;
    std::string                           pdfPart;
    std::string                           voicing;
    std::string                           tempo; // BPM or PERCENT%
    std::vector<std::string>              clicks; // the beats --click names, or "every"
};

// A beat --click names: 1 to the most beats of a bar.
bool clickBeat(const std::string& item) {
    // A beat is one character, so kMostClickBeats must not exceed 9 for this test to work. "10" is
    // refused by its length and "0" by its value.
    return item.size() == 1 && item[0] >= '1' && item[0] < '1' + kMostClickBeats;
}

// The beats of --click as bits, every beat when it names none.
uint32_t clickBeats(const std::vector<std::string>& items) {
    // The word "every" counts only when it stands alone; in "every,2" it reaches the loop below
    // and is refused as not being a beat.
    if (items.empty() || (items.size() == 1 && items[0] == "every")) return kEveryBeat;
    uint32_t beats = 0;
    for (const std::string& item : items) {
        if (!clickBeat(item))
            throw CLI::ValidationError("--click", inQuotes(item) + " is not a beat: give beats from 1 to " +
                                                      std::to_string(kMostClickBeats) + " (2,4), or none for every beat");
        // Beat 1 is bit 0. "2,4" sets bits 1 and 3, which makes 2 + 8 = 10. A beat named twice
        // sets the same bit again and changes nothing.
        beats |= 1u << (item[0] - '1');
    }
    return beats;
}

// The part index of an instrument named in a practice option.
int partNamed(const std::string& option, const std::string& name) {
    const bandMember* m = instrumentNamed(name);
    if (!m) throw CLI::ValidationError(option, inQuotes(name) + " is not an instrument; choose " + instrumentChoices());
    // The index is the one that the practice settings' capo, mute and solo arrays and the
    // request's tabParts and pdfPart use.
    return partOf(*m);
}

void applyPractice(const given& g, request& req) {
    practiceSettings& p = req.practice;
    for (const std::string& item : g.capos) {
        assignment a = splitAssignment("--capo", item);
        // An empty value, as in "banjo=", makes from_chars fail, and "2x" leaves end short of the
        // text's end; both are refused along with frets outside kCapoRange.
        int fret = -1;
        auto [end, ec] = std::from_chars(a.value.data(), a.value.data() + a.value.size(), fret);
        if (ec != std::errc() || end != a.value.data() + a.value.size() || !kCapoRange.holds(fret))
            throw CLI::ValidationError("--capo", inQuotes(a.value) + " is not a fret from " + spanOf(kCapoRange));
        // A capo without an instrument goes on every one that has frets.
        const bool named = item.find('=') != std::string::npos;
        // Whether the instrument was named decides what happens to one without frets. "--capo 2"
        // passes over such members of the band in silence, while "--capo fiddle=2" is an error,
        // since it could not do what was asked.
        for (const bandMember* m : a.members) {
            if (!takesCapo(*m)) {
                if (!named) continue;
                throw CLI::ValidationError("--capo", std::string("the ") + m->name +
                                                         " has no frets and takes no capo; choose the " +
                                                         memberChoices(takesCapo));
            }
            // Items are applied in the order given, so a later one replaces an earlier one for the
            // same instrument: "2,banjo=4" puts the banjo's capo on fret 4 and leaves the others
            // on 2.
            p.capo[static_cast<size_t>(partOf(*m))] = fret;
        }
    }
    // The parser has already refused words other than the two, so whatever is not "player" is
    // classic. Without the option p.voicing keeps the value of the base request; parseCommandLine
    // reads a negative one as not given.
    if (!g.voicing.empty()) p.voicing = looseName(g.voicing) == "player" ? kVoicingPlayer : kVoicingClassic;
    // Mutes and solos are only switched on here. A name given twice does no harm, and one in the
    // settings file cannot be taken back by the command line.
    for (const std::string& name : g.mutes) p.mute[static_cast<size_t>(partNamed("--mute", name))] = true;
    for (const std::string& name : g.solos) p.solo[static_cast<size_t>(partNamed("--solo", name))] = true;
}

void applyGiven(const given& g, request& req) {
    trvScript& scr = req.scr;
    // std::stoi stops at the percent sign, so "75%" gives 75. A percent goes into the practice
    // settings and leaves the record's tempo as it was; a plain number goes into the record.
    // tempoChoice has checked both, so stoi cannot throw.
    if (!g.tempo.empty() && g.tempo.back() == '%') req.practice.tempoPercent = std::stoi(g.tempo);
    else if (!g.tempo.empty()) scr.tempo = static_cast<int16_t>(std::stoi(g.tempo));
    // This has to come before the tones: it writes each member's program for the new module, and
    // would overwrite a --tone applied earlier. The lookup of tone names below also depends on
    // scr.module being final.
    if (g.module >= 0) {
        scr.module = static_cast<int16_t>(g.module);
        for (const bandMember& m : band()) scr.PChg[m.channel - 1] = m.tones[g.module];
    }
    for (const std::string& item : g.tones) {
        assignment a = splitAssignment("--tone", item);
        // The name is looked up in the table of the module now in force, so the same --tone may
        // succeed under one --module and fail under another. A number from 0 to 127 is taken under
        // each of them.
        std::optional<int> program = toneNamed(scr.module, a.value);
        if (!program) {
            const char* module = moduleShortName(scr.module);
            std::string msg = inQuotes(a.value) + " is not a tone of the " + moduleLabel(scr.module) +
                              "; give a program number 0 to 127 or a name that 'trv_conv --list-tones " + module +
                              "' lists";
            // Suggestions are the names that contain what was typed; when there are none the
            // message ends with the pointer to --list-tones.
            std::vector<std::string> like = tonesLike(scr.module, a.value);
            if (!like.empty()) msg += " (perhaps: " + joined(like) + ")";
            throw CLI::ValidationError("--tone", msg);
        }
        for (const bandMember* m : a.members) {
            // The bass's tone is a practice setting; the record holds the band's.
            if (m == &uprightBass()) req.practice.bassProgram = *program;
            else scr.PChg[m->channel - 1] = static_cast<uint8_t>(*program);
            // The bit marks the program of this channel as set by an option, so that the option
            // wins over the chart's line for it. It is added with OR because the mixer loop below
            // sets other bits for the same channel.
            req.practice.wins.channel[static_cast<size_t>(m->channel - 1)] |= valueProgram;
        }
    }
    // Entry k of kMixer belongs to list k of g.mixer. Within a list the items are applied in
    // order, so in "90,fiddle=110" the fiddle ends at 110 and the other three at 90.
    for (size_t k = 0; k < std::size(kMixer); ++k)
        for (const std::string& item : g.mixer[k]) {
            assignment a = splitAssignment(kMixer[k].flag, item);
            std::optional<int> v = dataByte(a.value);
            if (!v) throw CLI::ValidationError(kMixer[k].flag, inQuotes(a.value) + " is not a value from 0 to 127");
            for (const bandMember* m : a.members) {
                (scr.*kMixer[k].array)[m->channel - 1] = static_cast<uint8_t>(*v);
                // The table's value says which of the channel's settings the option holds; the
                // chart's lines for the channel's other settings still apply.
                req.practice.wins.channel[static_cast<size_t>(m->channel - 1)] |= kMixer[k].value;
            }
        }
    for (const std::string& item : g.banks) {
        assignment a = splitAssignment("--bank", item);
        // Without a colon both halves stay empty and the item is refused, so a lone number is not
        // taken as the MSB. "0:1" gives MSB 0 and LSB 1; in "1:2:3" the second half is "2:3",
        // which dataByte refuses.
        const size_t colon = a.value.find(':');
        std::optional<int> msb, lsb;
        if (colon != std::string::npos) {
            msb = dataByte(std::string_view(a.value).substr(0, colon));
            lsb = dataByte(std::string_view(a.value).substr(colon + 1));
        }
        if (!msb || !lsb)
            throw CLI::ValidationError("--bank", inQuotes(a.value) + " is not MSB:LSB, two numbers from 0 to 127");
        for (const bandMember* m : a.members) {
            scr.Bank_M[m->channel - 1] = static_cast<uint8_t>(*msb);
            scr.Bank_L[m->channel - 1] = static_cast<uint8_t>(*lsb);
        }
    }
}

// An option as messages name it: its short name if it has one ("-o").
std::string nameOf(const CLI::Option* o) {
    // An option without a short name must have a long one, as front() needs an element. That holds
    // for the callers: they pass options declared with a dashed name, not the positional chord
    // texts.
    return o->get_snames().empty() ? "--" + o->get_lnames().front() : "-" + o->get_snames().front();
}

// Joins the words of a name so help text is never wrapped inside it.
constexpr char kGlue = '\x1f';

std::string glued(std::string s) {
    // The glue character is a control character, one column wide like the blank it stands for, so
    // the line widths counted in make_option_desc stay right.
    std::replace(s.begin(), s.end(), ' ', kGlue);
    return s;
}

// Help text wrapped to the terminal's customary 80 columns.
class wrappingFormatter : public CLI::Formatter {
public:
    static constexpr size_t kWidth = 80;

    // The help text tells the rules between options in words: the
    // library's lists of them are left out.
    std::string make_option_opts(const CLI::Option* opt) const override {
        std::string text = CLI::Formatter::make_option_opts(opt);
        // Each list is cut from its heading to the end of the text, which relies on the library
        // writing these lists after the option's type and other marks.
        for (const char* rule : {" Needs:", " Excludes:"})
            if (const size_t at = text.find(rule); at != std::string::npos) text.erase(at);
        return text;
    }

    std::string make_option_desc(const CLI::Option* opt) const override {
        const std::string text = CLI::Formatter::make_option_desc(opt);
        // The description gets what the column of option names leaves over: with the width of 34
        // set in parseOptions that is 46 characters. The subtraction is unsigned, so the column
        // width must stay below kWidth.
        const size_t room = kWidth - get_column_width();
        std::string out, line;
        size_t at = 0;
        while (at < text.size()) {
            size_t next = text.find(' ', at);
            if (next == std::string::npos) next = text.size();
            const std::string word = text.substr(at, next - at);
            // The 1 counts the blank that would join the word to the line. A word longer than the
            // room is not split: it gets a line of its own and runs over, and an empty line is
            // never put out before it.
            if (!line.empty() && line.size() + 1 + word.size() > room) {
                out += line + "\n";
                line.clear();
            }
            line += (line.empty() ? "" : " ") + word;
            at = next + 1;
        }
        out += line;
        // The glue may turn back into blanks only now that the line breaks are chosen; earlier, a
        // label such as "3 Finger" could have been broken in the middle.
        std::replace(out.begin(), out.end(), kGlue, ' ');
        return out;
    }
};

const char* kFooter = R"(Without options a chord text is converted with the main window's initial
settings: GS module, tempo 120, banjo "Trv Role", guitar "3 Finger",
mandolin and fiddle "Beat", the GS tones Banjo, Nylon-str.Gtr, Steel-str.Gtr
and Fiddle, volume 100, pan 64, expression 100, reverb and chorus 20.
Settings lines at the head of the chord text ($*TRV:Tempo=100,
$*GUITAR:Carter, ...) apply where no option sets the same thing: an option
given wins over the chart's line.

INSTRUMENT is banjo, guitar, mandolin or fiddle; a value without
INSTRUMENT= sets all four. Repeat an option or separate items by commas:
  --volume banjo=90,fiddle=110 --pan guitar=40 --tone fiddle=Violin
Names of styles, modules and tones are matched without regard to case and
blanks: --guitar "carter 4" and --guitar Carter4 are the same.

Exit status: 0 success, 1 a conversion, rendering or playing failed (the
message names the file), 2 bad usage, 128 + N ended by signal N (130 for
Ctrl-C, also when playing).

Every output replaces its file whole or not at all, and never the chord
text, the SoundFont or another output: it is written to a temporary file
(without a name where the system allows) and put in place only when whole.
Stopped by SIGINT, SIGTERM, SIGHUP or SIGPIPE, the program leaves the older
files as they were and no temporary file. What holds after SIGKILL or a
power loss: see HOW FILES ARE WRITTEN in trv_conv(1).

Environment: TRV_SOUNDFONT, the SoundFont --wav, --audio and --play use
without --soundfont.
Warnings name the place in the chart, as compilers do:
  tune.rag:12:7: warning: unknown chord type 'xq' in 'Cxq'; played as C major
The chord text's format, and every warning, is described in trv_chart(5).
See trv_conv(1) for more.)";

// The options the chart's head lines may also set, whose count tells the
// conversion which of the two wins.
struct settingOptions {
    // The option objects belong to the CLI::App, so these pointers are good only as long as the
    // app in parseOptions lives.
    CLI::Option*              tempo = nullptr;
    std::vector<CLI::Option*> styles; // in the band's order
};

// The main window's settings, each an option.
settingOptions addSettings(CLI::App& app, request& req, given& g) {
    // The defaults quoted in the help texts come from a fresh initial record, while the options
    // themselves write into req and g. Both are bound by reference and must outlive the parse.
    const trvScript initial = initialScript();
    settingOptions opts;
    const std::string settings = "Settings (as in the main window)";
    // The module goes into g and not straight into the record, because choosing it also resets the
    // tones; applyGiven does both in the right order.
    app.add_option("--module", g.module,
                   "Sound-module type: GM, GS, LA, Num or Bank (or the window's label, e.g. \"LA module\"); "
                   "sets the four tones to the module's own (default GS)")
        ->transform(moduleChoice())
        ->type_name("MODULE")
        ->group(settings);
    // The option is kept so that parseOptions can ask after the parse whether it was given: a
    // tempo of 120 typed by the user must win over the chart's line, while the same value as the
    // default must not.
    opts.tempo = app.add_option("--tempo", g.tempo,
                                "Beats per minute, " + spanOf(kTempoRange) +
                                    " (default 120): quarter notes; dotted quarters in 6/8, 9/8, 12/8; half notes in "
                                    "2/2. The first tempo, and later tempo lines keep their ratio to the chart's "
                                    "first; or PERCENT% of every tempo of the chart, " +
                                    std::to_string(kTempoPercentRange.least) + "% to " +
                                    std::to_string(kTempoPercentRange.most) + "%")
        ->transform(tempoChoice())
        ->type_name("BPM|PERCENT%")
        ->group(settings);
    for (const bandMember& m : band()) {
        std::vector<std::string> labels;
        // Labels may hold blanks, so they are glued to keep each one whole when the help is
        // wrapped.
        for (const std::string& l : labelsOf(m)) labels.push_back(glued(l));
        std::string help = std::string("Picking style of the ") + m.name + ": " + joined(labels) + " (default " +
                           glued(m.styles[initial.*m.style].label) + ")";
        // The style needs no place in g: styleChoice turns the label into its number during the
        // parse, and the option writes that directly into the member's field of the record.
        opts.styles.push_back(app.add_option(std::string("--") + m.name, req.scr.*m.style, help)
                                  ->transform(styleChoice(m))
                                  ->type_name("STYLE")
                                  ->group(settings));
    }
    // The delimiter splits "banjo=Banjo,fiddle=Violin" into two items. Extra arguments are refused
    // because a list option would otherwise go on taking the words that follow, and in "--tone
    // fiddle=Violin tune.rag" swallow the chord text.
    app.add_option("--tone", g.tones,
                   "Tone (program) of an instrument: a name of the module's tone table (see --list-tones) or a "
                   "program number 0 to 127")
        ->delimiter(',')
        ->allow_extra_args(false)
        ->type_name("INSTRUMENT=NAME|NUMBER")
        ->group(settings);
    // One default is quoted for the whole band, read from the channel of its first member; the
    // help is right only while the initial record gives the members equal values.
    for (size_t k = 0; k < std::size(kMixer); ++k)
        app.add_option(kMixer[k].flag, g.mixer[k], std::string(kMixer[k].what) + " (default " +
                           std::to_string((initial.*kMixer[k].array)[band()[0].channel - 1]) + ")")
            ->delimiter(',')
            ->allow_extra_args(false)
            ->type_name("INSTRUMENT=0..127")
            ->group(settings);
    // The items stay as text until applyGiven splits them, so a wrong bank is reported there and
    // not by a validator here.
    app.add_option("--bank", g.banks, "Bank select sent before the program change, MSB and LSB 0 to 127 (default 0:0)")
        ->delimiter(',')
        ->allow_extra_args(false)
        ->type_name("INSTRUMENT=MSB:LSB")
        ->group(settings);
    return opts;
}

// The practice options, beyond the window's record.
void addPractice(CLI::App& app, request& req, given& g) {
    const std::string practice = "Practice";
    // Options with a single number write into the practice settings during the parse. decimalIn
    // checks the text before the library converts it, so a value out of range never reaches req.
    app.add_option("--transpose", req.practice.transpose,
                   "Play the tune N semitones higher (lower when negative), " + spanOf(kTransposeRange) +
                       "; the instruments fret the new key's shapes")
        ->check(decimalIn(kTransposeRange))
        ->type_name("N")
        ->group(practice);
    // The fret's range is checked in applyPractice, where the item has been split; here the value
    // may still be "banjo=2" and not a number.
    app.add_option("--capo", g.capos,
                   "Put a capo on the banjo, guitar or mandolin (all three without INSTRUMENT=), fret " + spanOf(kCapoRange) + ": it plays the shapes of the chord that much lower, "
                   "sounding the written chord")
        ->delimiter(',')
        ->allow_extra_args(false)
        ->type_name("INSTRUMENT=FRET")
        ->group(practice);
    // Names are checked in applyPractice by partNamed, which also accepts the bass.
    app.add_option("--mute", g.mutes, "Leave an instrument out: its track stays, without notes")
        ->delimiter(',')
        ->allow_extra_args(false)
        ->type_name("INSTRUMENT")
        ->group(practice);
    app.add_option("--solo", g.solos, "Play only the instruments named (and not muted)")
        ->delimiter(',')
        ->allow_extra_args(false)
        ->type_name("INSTRUMENT")
        ->group(practice);
    app.add_option("--times", req.practice.times, "Play the whole chart N times, " + spanOf(kTimesRange) + " (default 1)")
        ->check(decimalIn(kTimesRange))
        ->type_name("N")
        ->group(practice);
    // The step may be negative, so the range goes both ways; 0 is accepted too.
    app.add_option("--tempo-step", req.practice.tempoStep,
                   "With --times or --loop: each time through BPM quarter notes a minute faster (slower when "
                   "negative), -100 to 100, from its first beat")
        ->check(decimalIn(-100, 100))
        ->type_name("BPM")
        ->group(practice);
    app.add_option("--tempo-step-every", req.practice.tempoStepEvery,
                   "With --tempo-step: step once every N times through, " + spanOf(kTimesRange) + " (default 1)")
        ->check(decimalIn(kTimesRange))
        ->type_name("N")
        ->group(practice);
    app.add_option("--tempo-max", req.practice.tempoLimit,
                   "With --tempo-step: step no further than BPM, " + spanOf(kTempoRange) +
                       " (the least tempo when the step is negative)")
        ->check(decimalIn(kTempoRange))
        ->type_name("BPM")
        ->group(practice);
    app.add_option("--count-in", req.practice.countIn,
                   "Click every beat of BARS bars (" + spanOf(kCountInRange) +
                       ") on the percussion channel before the band starts")
        ->check(decimalIn(kCountInRange))
        ->type_name("BARS")
        ->group(practice);
    // The style list is built in place for the help. styleChoice then replaces the label by its
    // number, so practice.bass receives an index into the bass's styles.
    app.add_option("--bass", req.practice.bass,
                   "Add an upright bass on channel 6 in a track of its own, playing STYLE: " +
                       joined([] {
                           std::vector<std::string> labels;
                           for (const std::string& l : labelsOf(uprightBass())) labels.push_back(glued(l));
                           return labels;
                       }()) +
                       "; --tone, --volume and the other mixer options take bass= too")
        ->transform(styleChoice(uprightBass()))
        ->type_name("STYLE")
        ->group(practice);
    app.add_option("--swing", req.practice.swing,
                   "Swing the eighth notes: the off-beat eighth at PERCENT of the quarter note, " +
                       std::to_string(kSwingRange.least) + " (straight) to " + std::to_string(kSwingRange.most))
        ->check(decimalIn(kSwingRange))
        ->type_name("PERCENT")
        ->group(practice);
    // The word is kept as text and becomes a voicing number in applyPractice, so an empty
    // g.voicing can stand for an option that was not given.
    app.add_option("--voicing", g.voicing,
                   "The shapes the band frets: classic (the chord forms, the default) or player (the open chords "
                   "and closed shapes players use, the banjo's fifth string a drone); wins over a $*TRV:Voicing= line")
        ->check(CLI::IsMember({"classic", "player"}, CLI::ignore_case))
        ->type_name("SHAPES")
        ->group(practice);
    app.add_flag("--humanize", req.practice.humanize,
                 "Move every note a few ticks and change its velocity a little, at random")
        ->group(practice);
    // The upper end is 4294967295, the largest 32-bit unsigned value, so long must be wider than
    // 32 bits here. With ten digits it is well under the length decimalIn accepts.
    app.add_option("--seed", req.practice.seed, "Seed of --humanize: the same seed gives the same file (default 0)")
        ->check(decimalIn(0, UINT32_MAX))
        ->type_name("N")
        ->group(practice);
    app.add_option("--count-in-volume", req.practice.countInVolume, "Volume of the count-in's clicks, " + spanOf(kDataRange) + " (default 100)")
        ->check(decimalIn(kDataRange))
        ->type_name("0..127")
        ->group(practice);
    // The pointers to --from and --to are needed by --section below, which excludes both: the
    // section's name settles the first and last bar itself.
    CLI::Option* from = app.add_option("--from", req.practice.bars.from,
                                       "Play only the bars from BAR on (from 1, as the chart plays them, its repeats "
                                       "played out), after a lead-in bar, every track starting with the settings in "
                                       "force there; with --loop, loop them")
                            ->check(decimalIn(1, static_cast<long>(kMostPlayedBars)))
                            ->type_name("BAR")
                            ->group(practice);
    CLI::Option* to = app.add_option("--to", req.practice.bars.to, "Play only the bars up to BAR, as --from counts them")
                          ->check(decimalIn(1, static_cast<long>(kMostPlayedBars)))
                          ->type_name("BAR")
                          ->group(practice);
    // The parser refuses --section together with --from or --to, so the rest of the program need
    // not decide which of them counts.
    app.add_option("--section", req.practice.section,
                   "Play only the bars of the section a $*TRV:Section=NAME line names (any case), as --from and "
                   "--to would")
        ->excludes(from)
        ->excludes(to)
        ->check(CLI::Validator(
            [](std::string& v) { return v.empty() ? std::string("a section has a name") : std::string(); }, ""))
        ->type_name("NAME")
        ->group(practice);
    // With zero or one value expected, a bare --click is allowed, but a word that follows it is
    // taken as its value, even a chord text's name; parseOptions hands such a word back. TakeAll
    // keeps the beats of repeated options together.
    app.add_option("--click", g.clicks,
                   "Click through the whole tune on the percussion channel, in the count-in's track: on every "
                   "beat, or on the beats named (2,4: the backbeats)")
        ->expected(0, 1)
        ->delimiter(',')
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
        ->allow_extra_args(false)
        ->type_name("[BEAT,...]")
        ->group(practice);
    app.add_option("--click-volume", req.practice.clickVolume, "Volume of --click's clicks, " + spanOf(kDataRange) + " (default 100)")
        ->check(decimalIn(kDataRange))
        ->type_name("0..127")
        ->group(practice);
}

// At most one output goes to standard output, and standard input is read
// once.
void checkStandardStreams(const request& req) {
    // The count at the end would refuse this pair as well; testing it first gives a message that
    // names both options.
    if (req.output == "-" && req.fingerings)
        throw CLI::ValidationError("--fingerings", "and -o - both write to standard output; choose one");
    // "-" is standard input, which can be read once; without -o its MIDI
    // file goes to standard output.
    const bool fromStdin = std::find(req.inputs.begin(), req.inputs.end(), "-") != req.inputs.end();
    if (std::count(req.inputs.begin(), req.inputs.end(), "-") > 1)
        throw CLI::ValidationError("-", "standard input can be read once; give - once");
    // The MIDI file goes to standard output when asked for with -o -, or when the chart comes from
    // standard input and no -o, --play or fingerings-only request sends it elsewhere or drops it.
    const bool midiToStdout =
        req.output == "-" || (fromStdin && req.output.empty() && !req.fingeringsOnly() && !req.play);
    // Each condition adds 1 when true. "-o - --wav -" counts 2 and is refused; "-o - --tab
    // --tab-file x" counts 1, as the tablature then goes into its file.
    const int toStdout = midiToStdout + (req.wav == "-") + (req.audio == "-") + req.fingerings +
                         (req.tab && req.tabFile.empty());
    if (toStdout > 1)
        throw CLI::ValidationError("-", "names standard output for more than one output; give one of them a file");
}

} // namespace

namespace {

// The command line alone, over the request base (the settings file's).
int parseOptions(const std::vector<std::string>& args, const request& base, request& req, std::ostream& out,
                 std::ostream& err, const char* envSoundfont) {
    // The request is overwritten whole, so nothing of an earlier parse remains. parseCommandLine
    // relies on this when it parses a second time into the same req. References into req are taken
    // below, after this assignment.
    req = base;
    given g;

    CLI::App app{"Turns a chord chart in plain text into a Standard MIDI File in which a string\n"
                 "band (five-string banjo, guitar, mandolin, fiddle) plays the accompaniment.",
                 "trv_conv"};
    const std::string version = std::string("trv_conv ") + TRV_VERSION;
    app.set_version_flag("--version", version, "Print the version and exit");
    app.set_help_flag("-h,--help", "Print this help and exit");
    app.footer(kFooter);
    // The column width set here also decides how make_option_desc wraps: it takes the rest of the
    // 80 columns.
    auto formatter = std::make_shared<wrappingFormatter>();
    formatter->column_width(34);
    app.formatter(formatter);

    // Words without a dash land here, as many as are given. The pointer is kept so that the two
    // listings can exclude chord texts.
    CLI::Option* chordTexts = app.add_option("CHORD_TEXT", req.inputs,
                   "Chord texts to convert (.rag); each gives a .mid beside it. - reads one from standard input, "
                   "whole before anything is written (its MIDI file to standard output without -o)")
        ->type_name("");
    // The outputs that name one file, each with what to say when several
    // chord texts are given.
    std::vector<std::pair<const CLI::Option*, const char*>> oneFile;
    const std::string outputs = "Output";
    // The option is stored with a hint that is added to the error message; for -o it tells what
    // happens without it. The options are looked through after the parse, when the number of chord
    // texts is known.
    oneFile.emplace_back(app.add_option("-o,--output", req.output,
                                        "Write the MIDI file to FILE (one chord text only); - writes it to standard output")
                             ->check(fileName(true))
                             ->type_name("FILE")
                             ->group(outputs),
                         " (without -o each gets a .mid beside it)");
    oneFile.emplace_back(app.add_option("--wav", req.wav,
                                        "Also render the music to a WAV file with FluidSynth; - writes it to standard output")
                             ->check(fileName(false))
                             ->type_name("FILE")
                             ->group(outputs),
                         "");
    // Both checks run on the name: first that it is not empty, then that its ending gives a sound
    // format. A failure of either is the parser's error.
    oneFile.emplace_back(app.add_option("--audio", req.audio,
                                        "Also render the music to FILE in the format its extension names: .wav, .flac, "
                                        ".ogg or .mp3; - writes a WAV to standard output")
                             ->check(fileName(false))
                             ->check(soundFileName())
                             ->type_name("FILE")
                             ->group(outputs),
                         "");
    // The number is checked here; without the option req.jobs keeps the value of the base request.
    app.add_option("-j,--jobs", req.jobs,
                   "Chord texts converted at once, 1 to 1024 (default: one a core the program may use); each "
                   "text's files and messages are those it gives alone, told in the order given")
        ->check(decimalIn(1, 1024))
        ->type_name("N")
        ->group(outputs);
    app.add_option("--render-threads", req.renderThreads,
                   "Threads rendering --wav and --audio, 1 to 256 (default: one a core); the sound is the same for any number")
        ->check(decimalIn(1, 256))
        ->type_name("N")
        ->group(outputs);
    // The path is held here and not in req, because what goes into req.soundfont is the file
    // findSoundFont settles on after the parse.
    std::string soundfont;
    app.add_option("--soundfont", soundfont,
                   "General MIDI SoundFont for --wav, --audio and --play; default $TRV_SOUNDFONT, then " +
                       sound::standardSoundFont())
        ->check(fileName(false))
        ->type_name("PATH")
        ->group(outputs);
    const std::string playing = "Playing";
    CLI::Option* play = app.add_flag("--play", req.play,
                                     "Play the music through the sound card, showing the bar and the time; Ctrl-C "
                                     "stops; writes no MIDI file unless -o is given")
                            ->group(playing);
    // Playing names no file, but it is in this list so that --play with several chord texts is
    // refused.
    oneFile.emplace_back(play, "");
    // A need that is not met is a parse error, so --loop without --play stops the program. The
    // same rule would make a settings file's loop line an error, which is why parseCommandLine
    // passes over it when --play is absent.
    app.add_flag("--loop", req.loop, "With --play: play it again and again until stopped")->needs(play)->group(playing);
    app.add_option("--audio-driver", req.audioDriver,
                   "With --play: FluidSynth's audio driver, e.g. pipewire, pulseaudio, alsa or file (default: the "
                   "machine's)")
        ->needs(play)
        ->type_name("NAME")
        ->group(playing);
    app.add_option("--audio-file", req.audioFile,
                   "With --play --audio-driver file: the WAV the driver writes (default: fluidsynth.wav)")
        ->check(fileName(false))
        ->type_name("FILE")
        ->group(playing);
    oneFile.emplace_back(app.add_option("--svg", req.svg, "Also draw the four parts as a piano roll into an SVG picture")
                             ->check(fileName(false))
                             ->type_name("FILE")
                             ->group(outputs),
                         "");
    app.add_flag("--fingerings", req.fingerings,
                 "Print the frets each instrument holds for every chord; alone, writes no MIDI file")
        ->group(outputs);
    // The value is optional, so a word after --tab is taken as an instrument at first, even if it
    // is a chord text; it is sorted out after the parse. The pointer is kept to tell a bare --tab
    // from none at all.
    CLI::Option* tab = app.add_option("--tab", g.tabs,
                                      "Print the tablature of the instruments named (default: each that plays); "
                                      "alone, writes no MIDI file")
                           ->expected(0, 1)
                           ->delimiter(',')
                           ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
                           ->allow_extra_args(false)
                           ->type_name("[INSTRUMENT,...]")
                           ->group(outputs);
    oneFile.emplace_back(app.add_option("--tab-file", req.tabFile, "Write the tablature into FILE instead")
                             ->check(fileName(false))
                             ->type_name("FILE")
                             ->group(outputs),
                         "");
    oneFile.emplace_back(app.add_option("--musicxml", req.musicxml,
                                        "Also write the score of every part, a staff and a TAB staff each, as "
                                        "MusicXML (.mxl: compressed)")
                             ->check(fileName(false))
                             ->type_name("FILE")
                             ->group(outputs),
                         "");
    app.add_flag("--unroll", req.unroll,
                 "Write the repeated sections of the score, the tab and the PDF out every time through, as the "
                 "MIDI file plays them, instead of once between repeat signs with their endings")
        ->group(outputs);
    oneFile.emplace_back(app.add_option("--pdf", req.pdf,
                                        "Also engrave one instrument's part, a staff and a TAB staff, into a PDF "
                                        "with LilyPond")
                             ->check(fileName(false))
                             ->type_name("FILE")
                             ->group(outputs),
                         "");
    // The name is turned into a part index after the parse; until then an empty text means that
    // the option was not given.
    app.add_option("--pdf-part", g.pdfPart, "The instrument --pdf engraves (default banjo)")
        ->type_name("INSTRUMENT")
        ->needs("--pdf")
        ->group(outputs);
    app.add_flag("--force", req.force,
                 "Replace an output file even when it is write-protected (its folder must allow it)")
        ->group(outputs);

    const std::string checking = "Checking the chart";
    app.add_flag("-q,--quiet", req.quiet, "Print no warnings about what the chart drops or guesses at")
        ->group(checking);
    app.add_flag("--strict", req.strict,
                 "Treat every warning as an error: exit 1 and write or replace no file")
        ->group(checking);
    // The default in the help is read from req, which already holds the base request at this
    // point.
    app.add_option("--input-limit", req.inputLimit,
                   "The most of a chord text read from standard input, in MiB, 1 to 65536 (default " +
                       std::to_string(req.inputLimit) + "); more is an error")
        ->check(decimalIn(1, 65536))
        ->type_name("MIB")
        ->group(checking);

    // The returned pointers are used after the parse to fill in practice.wins, which says which
    // settings come from options.
    const settingOptions setting = addSettings(app, req, g);
    // The flag's value alone cannot tell "not given" from --lead-sheet=false, as both leave false
    // here; the option's count, looked at after the parse, separates them.
    bool leadSheet = false;
    CLI::Option* leadSheetOption =
        app.add_flag("--lead-sheet", leadSheet,
                     "Read the chart as a lead sheet: G/F# a chord over its bass, || a double bar, |: :| [1 [2 "
                     "repeats and endings, % the bar before again, N.C. a rest, chord names whole in the fake "
                     "books' spellings; wins over a $*TRV:Notation= line (--lead-sheet=false reads the chart's own "
                     "notation)")
            ->group("Settings (as in the main window)");
    // Declaring the flag makes the parser accept it and puts it in the help. Its variable is not
    // read: parseCommandLine looks for the word in the arguments itself, before it opens the
    // settings file.
    bool noSettings = false;
    app.add_flag("--no-settings", noSettings,
                 "Read no settings file: the defaults are the built-in ones (see FILES in trv_conv(1))")
        ->group("Settings (as in the main window)");
    addPractice(app, req, g);

    const std::string imports = "Other formats (iReal, ChordPro, ABC, MusicXML)";
    app.add_flag("--list-tunes", req.listTunes, "Print the number and title of every tune in the file")->group(imports);
    app.add_option("--tune", req.tune, "Convert the tune of this number (from 1) or title (default the first)")
        ->type_name("N|TITLE")->group(imports);
    app.add_flag("--all-tunes", req.allTunes, "Convert every tune, each to a file named from its title")->group(imports);
    app.add_option("--to-chart", req.toChart, "Also write the imported tune as a chord chart (.rag); - to standard output")
        ->type_name("FILE")->group(imports);

    const std::string listings = "Listings (print and exit)";
    // A listing prints and exits: a chord text given with it would not be
    // converted.
    app.add_flag("--list-styles", req.listStyles, "List every instrument's picking styles")
        ->excludes(chordTexts)
        ->group(listings);
    // After the parse this holds a module number as text, put there by moduleChoice, or nothing
    // when --list-tones came without a module.
    std::string toneModule;
    CLI::Option* listTones =
        app.add_option("--list-tones", toneModule,
                       "List the tone names of MODULE (default: the --module given, else GS) with their numbers")
            ->expected(0, 1)
            ->transform(moduleChoice())
            ->excludes(chordTexts)
            ->type_name("[MODULE]")
            ->group(listings);

    // An option that takes one value, given twice, is an error in our words
    // after the parse, not the library's in it.
    std::vector<CLI::Option*> singleValued;
    // Positional arguments, flags and options that accept several items are passed over. Of the
    // rest, only those still on the library's policy of throwing are changed; one with a policy of
    // its own keeps it.
    for (CLI::Option* o : app.get_options())
        if (o->get_positional() || o->get_type_size_max() == 0 || o->get_items_expected_max() != 1) continue;
        else if (o->get_multi_option_policy() == CLI::MultiOptionPolicy::Throw) {
            // With TakeLast the parse goes through and count() still tells how often the option
            // was given, so the check after the parse can refuse "--tempo 90 --tempo 100" and name
            // the option and the number of times.
            o->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
            singleValued.push_back(o);
        }

    // CLI11's parse of a vector takes its arguments from the back, so they must be handed over in
    // reverse order.
    std::vector<std::string> reversed(args.rbegin(), args.rend());
    try {
        // Help and version arrive as exceptions from here. The steps that follow throw the same
        // kind of errors as the parser, so they have to stay inside this try block.
        app.parse(reversed);
        for (const CLI::Option* o : singleValued)
            if (o->count() > 1)
                throw CLI::ValidationError(nameOf(o) + " is given " + std::to_string(o->count()) + " times; give it once");
        // Both functions work on lists the parser only collected. Items are checked here for the
        // first time, in a fixed order that does not depend on the order of different options on
        // the command line.
        applyGiven(g, req);
        applyPractice(g, req);
        // --tab takes an optional list: a word after it that names no
        // instrument is the chord text it stood before.
        std::vector<std::string> tabs = g.tabs;
        std::erase(tabs, std::string()); // given last, with nothing after it
        // In "--tab tune.rag" the word is no instrument, so it is put at the front of the inputs
        // and tabParts stays empty. This is tried for a single word only: in "--tab
        // banjo,tune.rag" the second name is reported as an unknown instrument.
        if (tabs.size() == 1 && !instrumentNamed(tabs[0])) req.inputs.insert(req.inputs.begin(), tabs[0]);
        else
            for (const std::string& name : tabs) req.tabParts.push_back(partNamed("--tab", name));
        // Naming a tablature file asks for the tablature even without --tab; tabParts is then
        // empty, which stands for the default choice of instruments.
        req.tab = tab->count() > 0 || !req.tabFile.empty();
        // So does --click: a word after it that names no beat.
        if (app.get_option("--click")->count() > 0) {
            std::vector<std::string> beats = g.clicks;
            std::erase(beats, std::string()); // given last, with nothing after it
            // "every" is no beat number but a valid value, so it must not be mistaken for a file
            // name. A single wrong beat such as "9x" does become a chord text here, while in a
            // list it is an error from clickBeats.
            if (beats.size() == 1 && !clickBeat(beats[0]) && beats[0] != "every") {
                req.inputs.insert(req.inputs.begin(), beats[0]);
                // With its one word moved to the inputs the option counts as given bare, and
                // clickBeats returns every beat for the empty list.
                beats.clear();
            }
            req.practice.clickBeats = clickBeats(beats);
        }
        if (!g.pdfPart.empty()) req.pdfPart = partNamed("--pdf-part", g.pdfPart);
        // A value of 0 means that --to was not given: decimalIn starts at 1, so 0 cannot be typed.
        // "--from 9 --to 5" is refused, while equal numbers play a single bar.
        if (req.practice.bars.to > 0 && req.practice.bars.to < req.practice.bars.from)
            throw CLI::ValidationError("--to", "bar " + std::to_string(req.practice.bars.to) + " comes before --from's bar " +
                                                   std::to_string(req.practice.bars.from));
        // What the command line says wins over the chart's head lines.
        req.practice.wins.module = g.module >= 0;
        // A percent scales the chart's tempos rather than setting one.
        req.practice.wins.tempo = setting.tempo->count() > 0 && req.practice.tempoPercent == 0;
        // Without the flag the notation keeps the base's value; parseCommandLine takes a negative
        // one to mean that no option chose it. --lead-sheet=false sets classic, which wins over
        // the chart's line just as true does.
        if (leadSheetOption->count() > 0) req.practice.notation = leadSheet ? kNotationLeadSheet : kNotationClassic;
        // Both lists are in the band's order, so index i means the same member in setting.styles
        // and in wins.style.
        for (size_t i = 0; i < setting.styles.size(); ++i) req.practice.wins.style[i] = setting.styles[i]->count() > 0;
        // The module's number, or none given: the --module in force.
        if (listTones->count() > 0) req.listTones = toneModule.empty() ? req.scr.module : std::stoi(toneModule);
        // A listing needs no chord text, so it has to return before the check for one; the checks
        // on outputs and the SoundFont search do not apply to it either.
        if (req.listStyles || req.listTones >= 0) return kProceed;
        if (req.inputs.empty()) throw CLI::ValidationError("no chord text given");
        // Each of these options picks one tune or names one file, which contradicts writing a file
        // for each tune.
        if (req.allTunes && (!req.tune.empty() || !req.output.empty() || !req.toChart.empty()))
            throw CLI::ValidationError("--all-tunes", "names each file from its tune: give no --tune, -o or --to-chart");
        if (req.inputs.size() > 1)
            for (const auto& [option, hint] : oneFile)
                if (option->count() > 0)
                    throw CLI::ValidationError(nameOf(option),
                                               std::string("names one file, so give one chord text") + hint);
        // This has to wait until --tab and --click have given back the words they took: "--tab -"
        // adds "-" to the inputs, and req.tab counts as a user of standard output.
        checkStandardStreams(req);
        if (app.get_option("--audio-file")->count() > 0 && req.audioDriver != "file")
            throw CLI::ValidationError("--audio-file", "is for --play --audio-driver file; give them too");
        // The SoundFont is looked for only when something is to be rendered or played, so a plain
        // conversion works on a machine that has none.
        if (!req.wav.empty() || !req.audio.empty() || req.play) {
            std::string why;
            // envSoundfont is null when the environment variable is not set, and an empty string
            // is passed on in its place.
            req.soundfont = sound::findSoundFont(soundfont, envSoundfont ? envSoundfont : "", why);
            // An empty result means failure, with the reason in why. The message is put under the
            // first of --wav, --audio and --play that was asked for.
            if (req.soundfont.empty())
                throw CLI::ValidationError(!req.wav.empty() ? "--wav" : !req.audio.empty() ? "--audio" : "--play", why);
        }
    } catch (const CLI::CallForHelp&) {
        // Help and version are derived from ParseError in CLI11, so their handlers must stand
        // before the general one; otherwise --help would end as a usage error.
        out << app.help();
        return 0;
    } catch (const CLI::CallForVersion&) {
        out << version << "\n";
        return 0;
    } catch (const CLI::ParseError& e) {
        // The reason comes first and the pointer to --help on a line of its own: parseCommandLine
        // keeps only the first line when it turns such an error into a warning.
        err << "trv_conv: " << e.what() << "\nRun 'trv_conv --help' for the options.\n";
        return kUsageError;
    }
    return kProceed;
}

// The options that take items and add them up (--volume banjo=90): the
// settings file's and the command line's are both taken, the command line's
// last, so that they win for the same instrument.
bool addsUp(const std::string& name) {
    // The names are without their dashes, as the settings file gives them. An option that collects
    // items but is not in this list is passed over in the file when the command line gives it.
    for (const char* n : {"tone", "volume", "pan", "expression", "reverb", "chorus", "bank", "capo", "mute", "solo"})
        if (name == n) return true;
    return false;
}

// Whether args give the option of the long name: then the settings file's
// line for it is not read.
bool commandLineGives(const std::vector<std::string>& args, const std::string& name) {
    const std::string flag = "--" + name;
    for (const std::string& a : args) {
        // After a lone "--" the words are chord texts, even if they look like options, so the
        // search ends there.
        if (a == "--") break;
        // Both spellings count, "--tempo 90" and "--tempo=90". The equals sign is part of the
        // second test, so that "--tempo-step=5" is not taken for --tempo.
        if (a == flag || a.rfind(flag + "=", 0) == 0) return true;
        // The two short names are covered here: -o may have its file joined to it, as in
        // "-otune.mid", so its beginning is enough, while -q must be the whole word.
        if ((name == "output" && a.rfind("-o", 0) == 0) || (name == "quiet" && a == "-q")) return true;
    }
    return false;
}

} // namespace

// The arguments are parsed alone first, then again behind each line of the settings file to test
// that line, and at last behind all the lines that passed. The first pass finds the user's own
// errors before the file is read and records what the command line itself set; that record is put
// back after the last pass, so the file's values act as defaults.
int parseCommandLine(const std::vector<std::string>& args, request& req, std::ostream& out, std::ostream& err,
                     const char* envSoundfont) {
    request builtIn;
    builtIn.scr = initialScript();
    // Help, version and usage errors end here, and so does --no-settings; the file is then not
    // opened, and its warnings cannot mix with the answer.
    const int status = parseOptions(args, builtIn, req, out, err, envSoundfont);
    if (status != kProceed || std::find(args.begin(), args.end(), "--no-settings") != args.end()) return status;
    settingsFile file = readSettings(settingsPath());
    // With no lines and no warnings the first parse already holds the final request.
    if (file.lines.empty() && file.warnings.empty()) return status;

    // Each line of the file is an option given before the command line's:
    // one that the command line gives itself is passed over, one that reads
    // wrong is a warning, and what is left sets the defaults, which the
    // chart's lines still change (only the command line's options win).
    const bool play = req.play;
    std::vector<std::string> taken;
    for (const settingsLine& l : file.lines) {
        // A line is passed over in silence if the command line sets the same thing, unless the
        // option adds up items. loop and audio-driver need --play, so without it they would be
        // reported as errors although nothing is wrong with them.
        if ((commandLineGives(args, l.name) && !addsUp(l.name)) || (!play && (l.name == "loop" || l.name == "audio-driver")))
            continue;
        // The file's words stand before the command line's, so that for options that add up the
        // later item wins: volume=banjo=90 in the file and --volume banjo=70 typed end at 70.
        std::vector<std::string> trial = taken;
        trial.push_back("--" + l.name + "=" + l.value);
        trial.insert(trial.end(), args.begin(), args.end());
        request tried;
        std::ostringstream said;
        // Both streams go into said, so a failed trial prints nothing, and tried is thrown away.
        // Each line is tested with the lines accepted before it, so a line that clashes with one
        // of them is the one to be dropped.
        if (parseOptions(trial, builtIn, tried, said, said, envSoundfont) == kProceed) {
            // taken fills the first places of trial, so the index taken.size() is the line just
            // added: with two lines accepted it is trial[2].
            taken.push_back(trial[taken.size()]);
            continue;
        }
        // Only the reason is kept: the pointer to --help on the second line goes, and so do the 10
        // characters of "trv_conv: ", which are put back when the warnings are printed.
        std::string why = said.str().substr(0, said.str().find('\n'));
        if (why.rfind("trv_conv: ", 0) == 0) why.erase(0, 10);
        // The parser's wording speaks of an argument, which would puzzle someone who wrote a line
        // in a file, so the message names the option instead.
        if (why.rfind("The following argument was not expected", 0) == 0) why = "there is no option --" + l.name;
        // The parser's message quotes the line's name and value as they are.
        file.warnings.push_back(settingsWarning(file, l.line, shownText(why) + "; the line is ignored"));
    }
    // The warnings are printed before the early return, so a file whose lines were all refused
    // still says why.
    for (const std::string& w : file.warnings) err << "trv_conv: " << w << "\n";
    if (taken.empty()) return status;
    // The next parse resets req and counts the file's options as given, which would make them win
    // over the chart's lines. These three values are saved from the parse of the command line
    // alone to tell the two sources apart.
    const recordWins wins = req.practice.wins;
    const int voicing = req.practice.voicing;
    const int notation = req.practice.notation;
    std::vector<std::string> all = taken;
    all.insert(all.end(), args.begin(), args.end());
    // These are the same words as in the last trial that was accepted, so the parse is expected to
    // succeed; this time the result goes into the caller's req and messages to the real streams.
    const int withFile = parseOptions(all, builtIn, req, out, err, envSoundfont);
    req.practice.wins = wins;
    // The file's voicing and notation are the defaults a chart's head lines
    // change.
    if (voicing < 0 && req.practice.voicing >= 0) req.practice.voicingDefault = std::exchange(req.practice.voicing, -1);
    // The notation is treated the same way: a file's lead-sheet line becomes the default, and
    // --lead-sheet on the command line still wins over the chart.
    if (notation < 0 && req.practice.notation >= 0)
        req.practice.notationDefault = std::exchange(req.practice.notation, -1);
    return withFile;
}

} // namespace cli
