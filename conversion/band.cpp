// band.cpp -- the band table and the style tables. The index of a style
// entry is its style number.

#include "conversion/band.h"

#include <array>

#include "conversion/trv_conv.h"

namespace {

using R = trevantRole;

// Row 0 has to stay the rest: the banjo's brushing is unlessResting, and strumsBrushed() takes
// style number 0 to mean the part is silent before a '!' bar line. Rows are numbered by position,
// and the banjo's first style in kBand is 2, which is "Trv Role" here, so a row inserted above it
// would change both what the settings start with and what style numbers already stored in a record
// select.
constexpr styleEntry kBanjo[] = {
    {"Rest", &R::easyRest,
     "silent: the banjo sits out"},
    {"Back Up", &R::easyBackUp,
     "a bass note on the fourth string answered by pinched high strings; quiet back-up behind a singer or a fiddle tune"},
    {"Trv Role", &R::easyRole,
     "a three-finger roll in eighth notes; the driving bluegrass sound for reels and breakdowns in 2/4 or 4/4, "
     "and in 6/8, 9/8 and 12/8 the jig roll, a forward roll in triplets with the thumb on the beat"},
    {"Trv Role 4", &R::easyRole4,
     "the roll in sixteenths, twice as busy; fast breakdowns, or slow tunes that want motion"},
    {"Old Time", &R::easyOldTime,
     "a note, a brush down the long strings and the short fifth string (bum-ditty); old-time and clawhammer tunes"},
    {"Old Time 4", &R::easyOldTime4,
     "the old-time bum-ditty at double speed; quick fiddle tunes"},
    {"Slow Back", &R::easySlowBack,
     "short chops of the long strings on the beats; waltzes and slow songs in 3/4 or 4/4"},
    {"Jig", &R::easyBanjoJig,
     "short chops in the jig's lilt: in 6/8, 9/8 and 12/8 on the first and third eighths of every beat, long-short; "
     "jigs and slip jigs, also written in 2/4 or 3/4 (a chop on every beat)"},
};

// The guitar has no rest style.
constexpr styleEntry kGuitar[] = {
    {"Arpeggio", &R::easyArpeggio,
     "the chord picked string by string in eighths; ballads and folk songs at moderate tempo"},
    {"SoftArpeggio", &R::easySoftArpeggio,
     "a gentle arpeggio climbing from the bass; slow ballads, hymns and waltzes"},
    {"Tripple", &R::easyTriplet,
     "bass and two treble strings in triplets; slow blues, 12/8 feels and gospel ballads", true},
    {"Ballade", &R::easyBallade,
     "bass and high strings on each beat, the third string between; slow songs and ballads"},
    {"Carter", &R::easyCarter,
     "a bass note then a strum of the treble strings (boom-chuck); country, bluegrass and old-time songs in 2/4 and 4/4"},
    {"Carter 4", &R::easyCarter4,
     "bass, strum, alternate bass, strum in eighths; faster boom-chuck for reels and breakdowns"},
    {"3 Finger", &R::easy3Finger,
     "alternating bass with treble notes pinched over it; folk fingerpicking, moderate tempo"},
    {"3 Finger 4", &R::easy3Finger4,
     "the three-finger pattern with treble runs in sixteenths; busier fingerpicking rags"},
    {"Bossa Nova", &R::easyBossaNova,
     "a syncopated bass-and-chord figure; bossa nova and Latin-tinged songs in 4/4"},
    {"Stroke", &R::easyStroke,
     "full strums down and up on the beat; folk and pop songs"},
    {"Slow Stroke", &R::easySlowStroke,
     "treble strings first, then the bass strings, rolled slowly; slow songs and endings"},
    {"Happy", &R::easyHappyPop,
     "bright six-string strums with a skip; upbeat pop and sing-along songs"},
    {"Jig", &R::easyJig,
     "an accented down stroke and a light one on each beat; in 6/8, 9/8 and 12/8 the jig strum, down, up, down on "
     "the eighths of every beat with the beat accented; jigs and waltzes with a lilt"},
    {"Beat Stroke", &R::easyBeatStroke,
     "the bass and the three highest strings struck together on each beat; a steady march-like pulse"},
    {"Full Stroke", &R::easyFullStroke,
     "one bass-and-treble stroke held for the whole chord; long chords, slow tempos, final bars"},
};

// The two beat patterns and the rest are the same trevantRole methods the fiddle's table points
// to, so a change to easyBeat or easyBeat4 is heard in both parts. The mandolin starts with style
// 1, "Beat"; a row put before it would move that start.
constexpr styleEntry kMandolin[] = {
    {"Rest", &R::easyRest,
     "silent: the mandolin sits out"},
    {"Beat", &R::easyBeat,
     "a short chop on the off-beats (2 and 4); the bluegrass mandolin backbeat for 2/4 and 4/4"},
    {"Beat 4", &R::easyBeat4,
     "a chop on the second eighth of every beat; fast tunes that want a busier offbeat"},
    {"Cross", &R::easyCross,
     "single notes on the eighths crossing the strings; slow songs and waltzes where the mandolin fills in"},
};

// Numbers 0 to 2 carry the same labels as the mandolin's, but 3 is "Cajun" here and "Cross" there,
// so a style number has a meaning only together with its member.
constexpr styleEntry kFiddle[] = {
    {"Rest", &R::easyRest,
     "silent: the fiddle sits out"},
    {"Beat", &R::easyBeat,
     "a short double stop on the off-beats; back-up fiddle chops for 2/4 and 4/4"},
    {"Beat 4", &R::easyBeat4,
     "a double stop on the second eighth of every beat; busy back-up for fast tunes"},
    {"Cajun", &R::easyCajun,
     "a long soft double stop on the beat and short loud ones on the eighths; Cajun waltzes and two-steps"},
    {"Long Tone", &R::easyLongTone,
     "the top two strings held through each chord; a smooth pad for slow songs, hymns and waltzes"},
    {"Pizzicato", &R::easyPizzicato,
     "plucked short notes on the eighths; light, playful passages at moderate tempo"},
};

// The upright bass, which plays only when asked for.
constexpr styleEntry kBass[] = {
    {"Two Beat", &R::easyBassTwoBeat,
     "root and fifth on the strong beats; bluegrass, country and old-time in 2/4 and 4/4"},
    {"Walking", &R::easyBassWalking,
     "a note on every beat leading into the next chord's root; swing, blues and walking country songs"},
    {"Waltz", &R::easyBassWaltz,
     "the root on the first beat, the fifth there in the next bar of the same chord; waltzes in 3/4"},
};

// The window's help topic on each instrument, named by its key.
// clang-format off
constexpr char kBanjoHelp[] =
    "Popular instrument of country or \r\n"
    "Bluegrass music.\r\n"
    "Used in Dixie Land Jazz too.\r\n"
    "In this software, Bluegrass and Old time\r\n"
    "style was emulated.\r\n"
    "My favourite players:\r\n"
    "Three-finger pickers with a driving roll,\r\n"
    "and frailers with a steady thumb.\r\n"
    "MIDI channel 2 is used for this track";
// The pieces are joined into one string by the compiler, so each inner line needs its own CR LF;
// without it two lines of the topic would run together. The last line has none. The channel in the
// text is typed by hand and must be kept equal to the channel in the guitar's row of kBand.
constexpr char kGuitarHelp[] =
    "In this software, Folk guitar's popular\r\n"
    "picking styles are emulated.\r\n"
    "Carter family picking, Tripplet,\r\n"
    "Three finger, Arpeggio etc...\r\n"
    "MIDI channel 3 is used for this track.";
// As with the guitar, the channel named here is plain text: 4 has to agree with the mandolin's
// row, and nothing checks that it does.
constexpr char kMandolinHelp[] =
    "In this software the Flat mandlin's popular\r\n"
    "picking styles are emulated.\r\n"
    "My favourite players:\r\n"
    "Choppers who lock the off-beat in place.\r\n"
    "MIDI channel 4 is used for this track.";
// The last of the topics: the bass's row holds nullptr instead, so code that shows help has to
// test the pointer first.
constexpr char kFiddleHelp[] =
    "This is a same instrument as the Violin.\r\n"
    "Cajun fiddle, back-up pattern are emulated.\r\n"
    "My favourite players:\r\n"
    "Long-bow players of the old dance tunes,\r\n"
    "and Cajun fiddlers with ringing double stops.\r\n"
    "MIDI channel 5 is used for this track.";
// clang-format on

using C = TrevantConvApp;

// Constant-initialised, so the table is complete before any other
// program-start code runs. The colours are hues told apart also by readers
// with red-green colour blindness: orange, teal, violet, magenta, dark grey.
constexpr bandMember kBand[] = {
    {BANJO5G, "banjo", "BANJO", 2, &C::banjoPicker, kBanjo, 2, brushing::unlessResting, &trvScript::Barr,
     &C::getBarr, &C::setBarr, {105, 105, 16, 0, 0}, kMixerStart, "#d95f02", kBanjoHelp},
    {GUITAR6, "guitar", "GUITAR", 3, &C::guitarPicker, kGuitar, 6, brushing::strums, &trvScript::Garr,
     &C::getGarr, &C::setGarr, {24, 24, 60, 0, 0}, kMixerStart, "#1b9e77", kGuitarHelp},
    {MANDLIN, "mandolin", "MANDLIN", 4, &C::mandolinPicker, kMandolin, 1, brushing::rests, &trvScript::Marr,
     &C::getMarr, &C::setMarr, {25, 25, 58, 0, 0}, kMixerStart, "#7570b3", kMandolinHelp},
    {FIDDLE, "fiddle", "FIDDLE", 5, &C::fiddlePicker, kFiddle, 1, brushing::rests, &trvScript::Farr,
     &C::getFarr, &C::setFarr, {110, 110, 53, 0, 0}, kMixerStart, "#e7298a", kFiddleHelp},
    // Not in the record: its style is a practice setting.
    {BASS, "bass", "BASS", 6, &C::bassPicker, kBass, 0, brushing::strums, nullptr, &C::getBassArr, &C::setBassArr,
     {32, 32, 32, 32, 32}, kMixerStart, "#666666", nullptr},
};

// Catches a row added without raising kParts, and a bass moved away from row 4, where
// uprightBass() looks for it and where band() stops. The order of the four rows before it is not
// checked: swapping two of them still compiles but changes the part numbers that partOf() gives.
static_assert(std::size(kBand) == kParts && kBand[kBassPart].inst == BASS, "the string band's rows, then the bass's");

} // namespace

// Hands out a view of the static table, not a copy, so references taken from it stay valid for the
// whole run. partOf() relies on this: it subtracts the table's start from a row's address, which
// works for a row in this table and not for a copied bandMember.
std::span<const bandMember> parts() { return kBand; }

// Compares with the channel as people count it, so a caller holding the zero-based channel of a
// MIDI status byte must add 1 first. Forgetting that finds a neighbour instead of failing: 2 is
// the banjo, 3 the guitar.
const bandMember* memberOnChannel(int channel) {
    // The loop variable must stay a reference, since its address is returned; with a copy the
    // pointer would dangle as soon as the function ended.
    for (const bandMember& m : kBand)
        if (m.channel == channel) return &m;
    // Reached for every channel outside 2 to 6, channel 1 included, so callers have to expect
    // nullptr.
    return nullptr;
}

// Looks up by the driver's instrument number, which is neither the part number nor the channel;
// partOf() turns the row found into a part number.
const bandMember* memberOf(int inst) {
    // A scan of five rows is enough here, and the first match wins, so two rows with the same inst
    // would hide the second.
    for (const bandMember& m : kBand)
        if (m.inst == inst) return &m;
    // A number that belongs to no row ends here rather than at a default instrument.
    return nullptr;
}

// Compares whole labels, with case and spaces counting: for the banjo "Trv Role" gives 2 and "Trv
// Role 4" gives 3, while "trv role" gives -1. The same label can have another number in another
// member's table: "Jig" is 7 for the banjo and 12 for the guitar.
int styleNumber(const bandMember& member, std::string_view label) {
    // The position is the result, so if a label stood twice in one table the later entry could not
    // be reached by name.
    for (size_t i = 0; i < member.styles.size(); ++i)
        if (label == member.styles[i].label) return static_cast<int>(i);
    // Zero is a real style, such as "Rest" or "Arpeggio", so a caller must test for a negative
    // result and not for zero.
    return -1;
}
