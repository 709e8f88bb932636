// walk_events_test.cpp -- the events played from a conversion's walk are the
// file's, in the order a reader of the file takes them, and so are the facts
// heard from it.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "cli/options.h"
#include "conversion/trv_conv.h"
#include "sound/smf_facts.h"
#include "sound/smf_stream.h"
#include "sound/walk_events.h"
#include "support/convert.h"

namespace {

// Puts every field the test compares into one line of text, so equal strings mean equal events and
// a mismatch prints readably. The casts to int matter: a uint8_t streamed as it is would print as
// a character. A note-on for key 60 at velocity 100 reads "status 144 60 100 data", with nothing
// after "data" when the event carries no further bytes.
std::string shown(const sound::smfEvent& e) {
    std::ostringstream s;
    s << "track " << e.track << " tick " << e.tick << " status " << int(e.status) << " " << int(e.first) << " "
      << int(e.second) << " data";
    for (uint8_t b : e.data) s << " " << int(b);
    return s.str();
}

// The reference list: the events as smfStream reads them back from the written file. The open is
// checked with EXPECT because a function that returns a value cannot use ASSERT.
std::vector<std::string> fileEvents(const std::string& path) {
    sound::smfStream in;
    std::string why;
    EXPECT_TRUE(in.open(path, why)) << why;
    std::vector<std::string> events;
    for (sound::smfEvent e; in.next(e);) events.push_back(shown(e));
    return events;
}

// The count is tested before next() is called, so a limit of 40 takes exactly 40 events and leaves
// the source standing before the 41st.
std::vector<std::string> taken(sound::eventSource& source, size_t most = SIZE_MAX) {
    std::vector<std::string> events;
    for (sound::smfEvent e; events.size() < most && source.next(e);) events.push_back(shown(e));
    return events;
}

} // namespace

// Every track of its own walk, merged: the same events as the file holds, of
// charts and options that add tracks, move notes and repeat the tune; again
// after a restart, whether the walks before it were done or midway.
TEST(PlayedWalk, HasTheFilesEventsInItsOrder) {
    // The chart changes metre and tempo midway, so the tempo and metre lists compared below have
    // changes to get wrong, and it names a section B for the last option set to pick.
    const std::string dir = convtest::tempDir();
    convtest::writeText(dir + "/tune.rag", "$4/4\n$*TRV:Tempo=160\n|G |D7 |C |G |\n$3/4\n$*TRV:Tempo=90\n|Am |D7 |G |\n"
                                           "$*TRV:Section=B\n|C |G |D7 |G |\n");
    const std::vector<std::vector<std::string>> optionSets = {
        {},
        {"--bass", "Two Beat", "--count-in", "2", "--click", "--swing", "60", "--humanize", "--seed", "3"},
        {"--times", "3", "--tempo-step", "10", "--mute", "guitar", "--transpose", "2"},
        {"--section", "B", "--module", "GM"},
    };
    for (const std::vector<std::string>& options : optionSets) {
        std::string given;
        for (const std::string& o : options) given += o + " ";
        SCOPED_TRACE(given);
        std::vector<std::string> args{dir + "/tune.rag", "--no-settings"};
        args.insert(args.end(), options.begin(), options.end());
        cli::request req;
        std::ostringstream out, err;
        ASSERT_EQ(cli::parseCommandLine(args, req, out, err), cli::kProceed) << err.str();
        // The file and the walk are both made from this one scr and the same practice options; if
        // either differed between them, the two event lists would no longer be comparable.
        trvScript scr = req.scr;
        scr.textName = dir + "/tune.rag";
        scr.smfName = dir + "/tune.mid";
        conversionExtras extras;
        extras.practice = req.practice;
        ASSERT_EQ(convertByScript(&scr, extras), convOk);
        const std::vector<std::string> written = fileEvents(dir + "/tune.mid");

        const sound::chartWalk chart{scr, req.practice};
        sound::fileFacts heard, read;
        ASSERT_EQ(sound::walkFacts(chart, heard), convOk);
        std::string why;
        ASSERT_TRUE(sound::readFacts(dir + "/tune.mid", read, why)) << why;
        EXPECT_EQ(heard.tracks, read.tracks);
        EXPECT_EQ(heard.lastNoteEnd, read.lastNoteEnd);
        EXPECT_EQ(heard.channelsWithNotes, read.channelsWithNotes);
        EXPECT_EQ(heard.timing.endTick, read.timing.endTick);
        EXPECT_EQ(heard.timing.programs, read.timing.programs);
        // The sizes must match before the loop, which indexes both lists by the length of the one
        // read from the file.
        ASSERT_EQ(heard.timing.tempos.size(), read.timing.tempos.size());
        for (size_t i = 0; i < read.timing.tempos.size(); ++i) {
            EXPECT_EQ(heard.timing.tempos[i].tick, read.timing.tempos[i].tick);
            EXPECT_EQ(heard.timing.tempos[i].usPerQuarter, read.timing.tempos[i].usPerQuarter);
        }
        ASSERT_EQ(heard.timing.metres.size(), read.timing.metres.size());
        for (size_t i = 0; i < read.timing.metres.size(); ++i) {
            EXPECT_EQ(heard.timing.metres[i].tick, read.timing.metres[i].tick);
            EXPECT_EQ(heard.timing.metres[i].measure, read.timing.metres[i].measure);
        }

        // The track count comes from the facts heard above, so walkFacts has to run first.
        sound::walkedEvents events(chart, heard.tracks);
        EXPECT_EQ(taken(events), written);
        events.restart();
        // Stops partway on purpose, to set up the restart below. Each option set must yield at
        // least 40 events for this slice to exist.
        EXPECT_EQ(taken(events, 40), std::vector<std::string>(written.begin(), written.begin() + 40));
        events.restart();
        // The full list again, from the first event: nothing of the 40 already taken may be
        // skipped or carried over.
        EXPECT_EQ(taken(events), written) << "a restart midway";
    }
}
