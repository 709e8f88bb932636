// conversion_test.cpp -- whole conversions: the file's framing, track 1,
// alignment of the tracks, settings lines, and failures that must not cost a
// file.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stop_token>

#include "conversion/trv_conv.h"
#include "support/convert.h"
#include "support/smf_reader.h"

namespace {

using Bytes = std::vector<uint8_t>;
using convtest::convert;
using convtest::convertParsed;
using convtest::restingBand;
namespace fs = std::filesystem;

// Four bars follow a lead-in measure. The second bar has no closing '|' of its own, so the '|'
// that opens the next line ends it. The bars use '/', '.', ',' and '!', so one chart covers half
// bars, beats, brushes and a rest.
const char kWorkedExample[] = "$4/4\n$*GUITAR:Carter\n|G/C |G.C,D!\n|R   |D   |\n";

// Returns one whole chunk, its 8-byte head included, by hopping from chunk to chunk on the stored
// lengths. `track` counts from 0 and must exist in `file`: finding it is the loop's one way out.
Bytes trackBytes(const Bytes& file, int track) {
    size_t pos = 14;
    for (int i = 0;; ++i) {
        // The length is stored high byte first. The top byte is widened to unsigned before the
        // shift, because a byte promoted to int could overflow when moved up 24 bits; the lower
        // three fit.
        uint32_t len = uint32_t(file[pos + 4]) << 24 | file[pos + 5] << 16 | file[pos + 6] << 8 | file[pos + 7];
        if (i == track) return Bytes(file.begin() + pos, file.begin() + pos + 8 + len);
        pos += 8 + len;
    }
}

// Gathers the end ticks in file order, so a test can compare the alignment of the whole band in
// one expectation.
std::vector<uint32_t> endTicks(const smftest::File& f) {
    std::vector<uint32_t> ends;
    for (const smftest::Track& t : f.tracks) ends.push_back(t.endTick);
    return ends;
}

// (tick, meta type and data) of a track's meta events other than end of track.
std::vector<std::pair<uint32_t, Bytes>> metaEvents(const smftest::Track& t) {
    std::vector<std::pair<uint32_t, Bytes>> out;
    // The leading 0xFF is dropped, so in a returned entry byte 0 is the meta type and the data
    // starts at byte 1. The tests below index entries on that basis.
    for (const smftest::Event& e : t.events)
        if (e.bytes[0] == 0xFF && e.bytes[1] != 0x2F) out.push_back({e.tick, Bytes(e.bytes.begin() + 1, e.bytes.end())});
    return out;
}

// With no chords each track still holds the lead-in measure, so this pins the smallest file a
// conversion writes, byte for byte.
TEST(Conversion, EmptyChordText) {
    // Starts at a value that is not convOk, so the check below passes only if convert() really
    // stores a result.
    int result = -1;
    Bytes b = convert("", initialScript(), &result);
    ASSERT_EQ(result, convOk);
    const Bytes header = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 5, 0, 0x78};
    ASSERT_GE(b.size(), 14u);
    EXPECT_EQ(Bytes(b.begin(), b.begin() + 14), header);
    const Bytes track1Head = {'M', 'T', 'r', 'k', 0x00, 0x00, 0x02, 0x18, 0x00, 0xFF, 0x58, 0x04, 0x04, 0x02,
                              0x18, 0x08, 0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20, 0x00, 0xFF, 0x59, 0x02, 0x00,
                              0x00, 0x00, 0xF0, 0x0B};
    Bytes t1 = trackBytes(b, 0);
    // The chunk length 0x00000218 in the expected head is 536; the other 8 bytes are the chunk's
    // name and length field.
    EXPECT_EQ(t1.size(), 8u + 536);
    EXPECT_EQ(Bytes(t1.begin(), t1.begin() + track1Head.size()), track1Head);
    // A delta time carries 7 bits a byte, high part first: 0x83 0x60 is 3 * 128 + 96 = 480 ticks,
    // the 4/4 lead-in, and then comes end of track.
    EXPECT_EQ(Bytes(t1.end() - 5, t1.end()), (Bytes{0x83, 0x60, 0xFF, 0x2F, 0x00}));
    const Bytes emptyTrack = {'M', 'T', 'r', 'k', 0, 0, 0, 5, 0x83, 0x60, 0xFF, 0x2F, 0x00};
    for (int t = 1; t < 5; ++t) EXPECT_EQ(trackBytes(b, t), emptyTrack) << "track " << t + 1;
    // The sum leaves no room for stray bytes: 14 + 544 + 4 * 13 = 610.
    EXPECT_EQ(b.size(), 14 + 8 + 536 + 4 * emptyTrack.size());
}

TEST(Conversion, TwoSilentMeasuresEndTrackOneAt1440) {
    // Lead-in and two bars make 3 * 480 = 1440 ticks, written as one delta of 0x8B 0x20 (11 * 128
    // + 32), since nothing happens on track one in between.
    Bytes t1 = trackBytes(convert("|C|C|\n"), 0);
    EXPECT_EQ(Bytes(t1.end() - 5, t1.end()), (Bytes{0x8B, 0x20, 0xFF, 0x2F, 0x00}));
}

TEST(Conversion, WorkedExampleChordsStartWhereTheirBarsSay) {
    smftest::File f = convertParsed(kWorkedExample, restingBand());
    // Lead-in plus four bars: 5 * 480 = 2400 on each of the five tracks.
    EXPECT_EQ(endTicks(f), (std::vector<uint32_t>(5, 2400)));
    // The guitar plays Carter from the head line: the first note of each
    // chord (bass, stroke or brush) marks its start; the rest bar is silent.
    const std::string guitar = "\n" + smftest::listing(f.tracks[2]);
    // The newline put before the listing and before each start ties the match to the beginning of
    // a line, so "480:" cannot match inside "1480:". The ticks follow the marks: '/' gives G 240
    // ticks (480 to 720), '.' gives 120 (960 to 1080) and ',' gives 240 (1080 to 1320).
    for (const char* start : {"480:on:3:47:", "720:on:3:48:", "960:on:3:55:", "1080:on:3:48:", "1320:on:3:66:",
                              "1920:on:3:50:"})
        EXPECT_NE(guitar.find(std::string("\n") + start), std::string::npos) << start;
    // Both bounds are strict, because notes may still end at 1440 and the last D starts at 1920.
    for (const smftest::Event& e : f.tracks[2].events) EXPECT_FALSE(e.tick > 1440 && e.tick < 1920);
}

TEST(Conversion, WorkedExampleWithARestingBand) {
    std::string text = kWorkedExample;
    // Two characters replace two, and without its '*' the line no longer sets the guitar's style.
    text.replace(text.find("$*GUITAR:Carter"), 2, "$ "); // the record's guitar style stays in force
    smftest::File f = convertParsed(text, restingBand());
    ASSERT_EQ(f.tracks.size(), 5u);
    // The guitar's style has no pattern: its ordinary chords take no time, so
    // the brush of D comes right after the lead-in, then the rest bar.
    EXPECT_EQ(endTicks(f), (std::vector<uint32_t>{2400, 2400, 1080, 2400, 2400}));
    // The brush fills what is left of its bar: G. and C, count for 120 + 240 of the 480 ticks, so
    // D lasts 120, from 480 to 600. The rest bar then brings the guitar's end to 1080.
    EXPECT_EQ(smftest::listing(f.tracks[2]),
              "480:on:3:66:64\n480:on:3:62:64\n480:on:3:57:64\n480:on:3:50:64\n480:on:3:45:64\n480:on:3:42:64\n"
              "600:off:3:66:0\n600:off:3:62:0\n600:off:3:57:0\n600:off:3:50:0\n600:off:3:45:0\n600:off:3:42:0\n");
    // The single event left is the end of track, which the reader lists among the events.
    for (int t : {1, 3, 4}) EXPECT_EQ(f.tracks[t].events.size(), 1u) << "track " << t + 1;
}

TEST(Conversion, BanjoBrushesUnlessResting) {
    trvScript scr = restingBand();
    scr.Barr = 15; // a style with no pattern: only the brush sounds
    smftest::File f = convertParsed("|G!\n", scr);
    // The first 15 characters are exactly the first listed event; the other strings of the brush
    // are left unchecked.
    EXPECT_EQ(smftest::listing(f.tracks[1]).substr(0, 15), "480:on:2:67:64\n");
    // The brush is alone in its bar and takes all of it: 480 of lead-in + 480.
    EXPECT_EQ(f.tracks[1].endTick, 960u);
}

// Track one carries tempo, metre and the other settings for the whole band, so it must come from
// the chart alone. The text changes both tempo and metre midway and leaves a bar unclosed, where a
// dependence on a player's style would show.
TEST(Conversion, TrackOneIsTheSameWhateverTheStyles) {
    const std::string text = "$*TRV:Tempo=90\n|G|C/D|\n$*TRV:Beat=3/4\n|G|D!\n$*TRV:Tempo=140\n|G|\n";
    const Bytes resting = trackBytes(convert(text, restingBand()), 0);
    trvScript other = initialScript();
    other.Barr = 5;
    other.Garr = 9;
    other.Marr = 3;
    other.Farr = 4;
    EXPECT_EQ(trackBytes(convert(text, other), 0), resting);
    EXPECT_EQ(trackBytes(convert(text), 0), resting);
}

// Tempo is stored as microseconds per quarter note, 60000000 / Tempo with the fraction cut off: 90
// gives 666666. Values outside the range are clamped first, so 300 becomes 240 (250000), while 10
// and -60 become 20 (3000000).
TEST(Conversion, HeadTempoLines) {
    const struct {
        const char* text;
        uint32_t atZero, atLeadIn;
    } cases[] = {
        {"$*TRV:Tempo=300\n|G|\n", 250000, 250000},  // the head's tempo too is held to 20..240
        {"$*TRV:Tempo=10\n|G|\n", 3000000, 3000000},
        {"$*TRV:Tempo=-60\n|G|\n", 3000000, 3000000},
        {"$*TRV:Tempo=90\n|G|\n", 666666, 666666},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        smftest::File f = convertParsed(c.text, initialScript());
        auto meta = metaEvents(f.tracks[0]);
        // Metre, tempo and key stand at tick 0 in that order; the fourth event is the settings
        // line itself, played again where the lead-in ends.
        ASSERT_EQ(meta.size(), 4u);
        // Byte 0 is the meta type, so the 24-bit tempo sits in bytes 1 to 3, high byte first.
        auto tempo = [](const Bytes& d) { return uint32_t(d[1]) << 16 | d[2] << 8 | d[3]; };
        EXPECT_EQ(meta[1].first, 0u);
        EXPECT_EQ(tempo(meta[1].second), c.atZero);
        EXPECT_EQ(meta[3].first, 480u);
        EXPECT_EQ(tempo(meta[3].second), c.atLeadIn);
    }
}

TEST(Conversion, MetreChangesKeepTheTracksAligned) {
    // The lead-in of every track is the head's measure; a beat line further
    // down changes the measure from its place on, in every pass.
    smftest::File f = convertParsed("$4/4\n|G|\n$*TRV:Beat=3/4\n|G|G|\n$*TRV:Beat=7/4\n|G|\n", restingBand());
    // 480 lead-in + 480 + 2 * 360 + 360 = 2040: the 7/4 line is not taken, and the last bar keeps
    // the 3/4 measure. The guitar's style has no pattern, so its chords take no time and it ends
    // with the lead-in.
    EXPECT_EQ(endTicks(f), (std::vector<uint32_t>{2040, 2040, 480, 2040, 2040}));
    auto meta = metaEvents(f.tracks[0]);
    // Three events of the head and one metre change; the refused 7/4 leaves no event behind.
    ASSERT_EQ(meta.size(), 4u);
    // The change falls after the lead-in and the first 4/4 bar, 480 + 480 = 960.
    EXPECT_EQ(meta[3], (std::pair<uint32_t, Bytes>{960, {0x58, 0x03, 0x02, 0x18, 0x08}}));

    // A beat line before the first chord line counts as the head's, so the lead-in is itself a 3/4
    // measure of 360 ticks and the single bar ends at 720.
    smftest::File waltz = convertParsed("$*TRV:Beat=3/4\n|G|\n", restingBand());
    auto m = metaEvents(waltz.tracks[0]);
    ASSERT_EQ(m.size(), 4u);
    EXPECT_EQ(m[0].second[1], 3);
    EXPECT_EQ(m[3].first, 360u);
    EXPECT_EQ(endTicks(waltz)[1], 720u);
}

// The text stops halfway through a bar, giving 480 + 480 + 240 = 1200. Each track walks the same
// text anew, so a half bar carried over from one pass would move the ends of the tracks after it.
TEST(Conversion, UnclosedBarAtTheEndDoesNotShiftTheNextTrack) {
    smftest::File f = convertParsed("|G|\n|C/", restingBand());
    EXPECT_EQ(endTicks(f), (std::vector<uint32_t>{1200, 1200, 480, 1200, 1200}));
}

TEST(Conversion, OverfilledBarsPlayAsChordsOfNoLength) {
    smftest::File f = convertParsed("|G . . . . . .|C/D/E/F|\n|R . . . . . . !\n", restingBand());
    const uint32_t end = f.tracks[0].endTick;
    for (int t : {1, 3, 4}) EXPECT_EQ(f.tracks[t].endTick, end);
    // A bar with too many beats keeps the time its marks take, 6 * 120 = 720, while the bar of
    // four half-bar chords stays at 480. In all 480 + 720 + 480 + 720 = 2400.
    EXPECT_EQ(end, 480u + 6 * 120 + 240 + 0 + 0 + 240 + 6 * 120);
}

// Lines before the first chord set what the head of the file states; the later Key and Vol lines
// must not reach back and replace those values.
TEST(Conversion, HeadKeyAndChannelLinesTakeEffect) {
    const std::string text = "$*TRV:Key=-2:1\n$*CH3:Vol=77\n|G|\n$*TRV:Key=3:0\n$*CH3:Vol=5\n|G|\n";
    smftest::File f = convertParsed(text, initialScript());
    const smftest::Track& t1 = f.tracks[0];
    // Entry 2 is the key event. Its count of sharps is a signed byte, so -2 (two flats) is stored
    // as 0xFE.
    EXPECT_EQ(metaEvents(t1)[2].second, (Bytes{0x59, 0xFE, 0x01}));
    // Looks for a volume change on channel 3, which MIDI numbers from 0 as 2: status 0xB2,
    // controller 7, value 77.
    bool volume = false;
    for (const smftest::Event& e : t1.events)
        if (e.bytes == Bytes{0xB2, 0x07, 77}) volume = true;
    EXPECT_TRUE(volume);
    // Nothing carries into the next conversion.
    EXPECT_EQ(metaEvents(convertParsed("|G|\n", initialScript()).tracks[0])[2].second,
              (Bytes{0x59, 0x00, 0x00}));
}

// The conversion in between ends in 3/4 with an unclosed bar, so metre or bar position kept from
// one run to the next would alter the third file.
TEST(Conversion, RepeatedConversionsGiveTheSameFile) {
    const std::string text = "$*TRV:Key=1:0\n|G/Am7-5 |Cmaj9.D,E!\n|Bb |F#m7 |R|\n";
    const Bytes first = convert(text);
    convert("|C7|G . . .|\n$*TRV:Beat=3/4\n|D/");
    EXPECT_EQ(convert(text), first);
}

// Charts as lead sheets write them play what the table's own names play.
TEST(Conversion, LeadSheetSpellingsPlayAsTheTableNames) {
    const struct {
        const char* written;
        const char* asTable;
    } cases[] = {
        {"|Bb |Eb |Ab |Db |Gb |Cb |Fb |", "|A# |D# |G# |C# |F# |B |E |"},
        {"|E# |B# |Bbm7 |", "|F |C |A#m7 |"},
        {"|D\t/\tE7\t|\t\tG\t|", "|D / E7 |  G |"},
        {"|CM |Cmaj |Cmin |C- |Cmin6 |C-6 |", "|C |C |Cm |Cm |Cm6 |Cm6 |"},
        {"|CM7 |CMaj7 |Cma7 |Cmin7 |C-7 |CmM7 |CmMaj7 |", "|Cmaj7 |Cmaj7 |Cmaj7 |Cm7 |Cm7 |Cmmaj7 |Cmmaj7 |"},
        {"|C+7 |C7+ |C7#5 |C7+5 |Cdim |Co |Co7 |", "|Caug7 |Caug7 |Caug7 |Caug7 |Cdim7 |Cdim7 |Cdim7 |"},
        {"|Cm7b5 |C-7b5 |Csus |C7sus |", "|Cm7-5 |Cm7-5 |Csus4 |C7sus4 |"},
        {"|C+ |Cadd2 |Cmin9 |C-9 |CM9 |C7-9 |C7+9 |", "|Caug |Cadd9 |Cm9 |Cm9 |Cmaj9 |C7b9 |C7#9 |"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.written);
        // Carter gives the guitar a style that plays the ordinary chords, so a name read wrongly
        // changes the notes and not just the text.
        const std::string head = "$*GUITAR:Carter\n";
        EXPECT_EQ(convert(head + c.written + "\n"), convert(head + c.asTable + "\n"));
    }
    // The added types sound their own notes, not the major triad they fell back on.
    EXPECT_NE(convert("|Caug |Csus2 |Cadd9 |C5 |Cm9 |Cmaj9 |C11 |C13 |C7b9 |C7#9 |\n"),
              convert("|C |C |C |C |C |C |C |C |C |C |\n"));
}

TEST(Conversion, LineEndsOfAnySystemReadTheSame) {
    const std::string lf = "$3/4\n$*GUITAR:Carter\n|G|C/D|\n|R|G!\n";
    std::string crlf;
    // Only the line ends differ between the two texts, so the files must match byte for byte.
    for (char c : lf) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    EXPECT_EQ(convert(crlf, restingBand()), convert(lf, restingBand()));
    EXPECT_EQ(convert(crlf), convert(lf));
}

TEST(Conversion, RecordValuesStayDataBytes) {
    // Vol 200 and Bank_L 255 do not fit a 7-bit data byte, and passing them through raw would make
    // the file unreadable. Bank_M 5 does fit and must come through unchanged beside them.
    trvScript scr = initialScript();
    scr.Vol[2] = 200;
    scr.Bank_M[3] = 5;
    scr.Bank_L[3] = 255;
    smftest::File f = convertParsed("|G|\n", scr); // the reader refuses data bytes above 127
    bool bank = false;
    for (const smftest::Event& e : f.tracks[0].events)
        if (e.bytes == Bytes{0xB3, 0x00, 5}) bank = true;
    EXPECT_TRUE(bank);
}

// Needs the midicsv program on the path. It must exit with 0 and also print nothing on its error
// stream, since it can complain of a file and still succeed.
TEST(Conversion, AnIndependentReaderAcceptsTheFiles) {
    const char* texts[] = {kWorkedExample, "", "$3/4\n|G|D7|\n", "garbage \x01\x7f text\n|||!!!/,.\n",
                           "$*TRV:Tempo=240\n$*TRV:Beat=2/4\n|A|B|C|D|E|F|G|\n"};
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        const std::string dir = convtest::tempDir();
        const Bytes b = convert(text);
        // The stream is a temporary, closed at the end of this statement, so the file is complete
        // on disk before midicsv opens it.
        std::ofstream(dir + "/t.mid", std::ios::binary)
            .write(reinterpret_cast<const char*>(b.data()), static_cast<long>(b.size()));
        const std::string cmd = "midicsv " + dir + "/t.mid " + dir + "/t.csv 2>" + dir + "/err";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
        EXPECT_EQ(fs::file_size(dir + "/err"), 0u);
    }
}

// ---------------------------------------------------------------------------
// Failures: a clear result, and no file lost or left behind.

struct Files {
    // Must stay the first member: `text` and `out` are built from it, and members are initialised
    // in the order they are declared.
    std::string dir = convtest::tempDir();
    std::string text = dir + "/tune.rag";
    std::string out = dir + "/tune.mid";

    // Builds a new script for each run, so one test can try several paths without one run
    // affecting the next.
    int run(const std::string& textPath, const std::string& outPath) {
        trvScript scr = initialScript();
        scr.textName = textPath;
        scr.smfName = outPath;
        return convertByScript(&scr);
    }
    // Lists everything in the folder, so a test sees leftover temporaries as well as the files it
    // knows. Sorted because a directory is read in no fixed order.
    std::vector<std::string> names() const {
        std::vector<std::string> n;
        for (const auto& e : fs::directory_iterator(dir)) n.push_back(e.path().filename().string());
        std::sort(n.begin(), n.end());
        return n;
    }
};

TEST(ConversionFailure, MissingChordTextLeavesTheOutputAlone) {
    Files f;
    convtest::writeText(f.out, "keep me");
    EXPECT_EQ(f.run(f.text, f.out), convNoText);
    EXPECT_EQ(smftest::readFile(f.out), (Bytes{'k', 'e', 'e', 'p', ' ', 'm', 'e'}));
    EXPECT_EQ(f.names(), (std::vector<std::string>{"tune.mid"}));
}

// Three kinds of unusable output: a folder that does not exist, a path that is itself a folder,
// and an empty name. After all three the chart must be the folder's sole entry.
TEST(ConversionFailure, OutputThatCannotBeCreated) {
    Files f;
    convtest::writeText(f.text, "|G|\n");
    EXPECT_EQ(f.run(f.text, f.dir + "/no/such/folder/x.mid"), convNoOutput);
    EXPECT_EQ(f.run(f.text, f.dir), convNoOutput);
    EXPECT_EQ(f.run(f.text, ""), convNoOutput);
    EXPECT_EQ(f.names(), (std::vector<std::string>{"tune.rag"}));
}

TEST(ConversionFailure, OutputNamingTheChordTextIsRefused) {
    Files f;
    convtest::writeText(f.text, "|G|\n");
    EXPECT_EQ(f.run(f.text, f.text), convSameFile);
    // The same file under another spelling: comparing the two paths as strings would miss it, and
    // the chart would be overwritten.
    EXPECT_EQ(f.run(f.text, f.dir + "/./tune.rag"), convSameFile);
    EXPECT_EQ(smftest::readFile(f.text), (Bytes{'|', 'G', '|', '\n'}));
}

TEST(ConversionFailure, ChordTextThatIsAFolder) {
    Files f;
    fs::create_directory(f.dir + "/folder.rag");
    EXPECT_EQ(f.run(f.dir + "/folder.rag", f.out), convNoText);
    EXPECT_FALSE(fs::exists(f.out));
}

TEST(ConversionFailure, ReplacedFileKeepsItsPermissions) {
    Files f;
    convtest::writeText(f.text, "|G|\n");
    convtest::writeText(f.out, "old");
    // 0640 differs from the 0644 that a new file gets under the usual mask, so the check shows
    // that the old file's mode was carried over.
    fs::permissions(f.out, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    ASSERT_EQ(f.run(f.text, f.out), convOk);
    EXPECT_EQ(fs::status(f.out).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

    // A new file's mode depends on the process's mask, so the mask is pinned: 0666 without 022
    // gives 0644. The earlier mask is put back once the file is written.
    const mode_t old = umask(022);
    fs::remove(f.out);
    ASSERT_EQ(f.run(f.text, f.out), convOk);
    umask(old);
    struct stat st{};
    stat(f.out.c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
    EXPECT_EQ(f.names(), (std::vector<std::string>{"tune.mid", "tune.rag"}));
}

// A conversion told to stop ends partway, says so, and leaves the file it
// would replace as it was, with no temporary beside it; unstopped, it tells
// its progress rising to the bars every track walks.
TEST(ConversionFailure, AStoppedConversionWritesNothingAndSaysSo) {
    Files f;
    std::string chart;
    // 500 lines of four bars make the 2000 bars that the progress totals below are reckoned from.
    for (int i = 0; i < 500; ++i) chart += "|G   |C   |D7  |G   |\n";
    convtest::writeText(f.text, chart);
    convtest::writeText(f.out, "old");
    trvScript scr = initialScript();
    scr.textName = f.text;
    scr.smfName = f.out;

    conversionExtras whole;
    // Choosing a bass adds a sixth track, so the total is 2000 * 6 = 12000 bars walked.
    whole.practice.bass = 0;
    std::vector<uint64_t> told;
    uint64_t total = 0;
    whole.progress = [&](uint64_t done, uint64_t of) {
        told.push_back(done);
        total = of;
    };
    ASSERT_EQ(convertByScript(&scr, whole), convOk);
    EXPECT_EQ(total, 2000u * 6) << "the conductor's, the band's and the bass's tracks";
    ASSERT_FALSE(told.empty());
    // Sorted allows equal neighbours: progress may repeat a figure but must not go back.
    EXPECT_TRUE(std::is_sorted(told.begin(), told.end()));
    EXPECT_EQ(told.back(), total);
    const Bytes written = smftest::readFile(f.out);
    EXPECT_NE(written, (Bytes{'o', 'l', 'd'}));

    for (const bool atOnce : {false, true}) {
        SCOPED_TRACE(atOnce ? "stopped before it starts" : "stopped halfway");
        convtest::writeText(f.out, "old");
        std::stop_source stop;
        // Copied from `whole` so that the bass track, and with it the total, stays the same; only
        // the token, the callback and the detail differ.
        conversionExtras stopped = whole;
        stopped.stop = stop.get_token();
        uint64_t last = 0;
        stopped.progress = [&](uint64_t done, uint64_t of) {
            last = done;
            // The stop is asked for from inside the callback at 6000 of 12000. `last` can equal
            // that figure afterwards only if no further progress is told once the stop is
            // requested.
            if (done >= of / 2) stop.request_stop();
        };
        // Asked for before the call, so no progress may be told at all and `last` keeps its 0.
        if (atOnce) stop.request_stop();
        std::string detail = "unchanged";
        stopped.detail = &detail;
        EXPECT_EQ(convertByScript(&scr, stopped), convCancelled);
        EXPECT_STREQ(convResultText(convCancelled), "cancelled");
        EXPECT_EQ(last, atOnce ? 0u : total / 2) << "it stops at the next line";
        EXPECT_EQ(smftest::readFile(f.out), (Bytes{'o', 'l', 'd'}));
        EXPECT_EQ(f.names(), (std::vector<std::string>{"tune.mid", "tune.rag"}));
    }
    // Watched and not stopped, the file is the one written unwatched.
    whole.progress = nullptr;
    // The stopped runs left "old" in the output, so matching bytes here come from this conversion
    // and not from the first one.
    ASSERT_EQ(convertByScript(&scr, whole), convOk);
    EXPECT_EQ(smftest::readFile(f.out), written);
}

} // namespace
