// threads_test.cpp -- conversions at the same time in one process: each
// gives the bytes, and tells its listener what, it gives alone.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "conversion/trv_conv.h"
#include "sound/smf_stream.h"
#include "sound/walk_events.h"
#include "support/convert.h"

namespace {

// What a listener hears of one conversion, in one string.
class heardAll final : public conversionListener {
public:
    bool wantsEvents() const override { return true; }
    void chord(const chordPlayed& c) override {
        said += "chord " + std::to_string(c.part) + ' ' + std::to_string(c.start) + ' ' + c.name + ' ' +
                std::to_string(c.fret[0]) + '\n';
    }
    void event(const eventWritten& e) override {
        said += "event " + std::to_string(e.track) + ' ' + std::to_string(e.tick) + ' ' +
                std::to_string(e.bytes[0]) + '\n';
    }
    void warning(const chartWarning& w) override { said += std::string("warning ") + w.text + '\n'; }
    std::string said;
};

// One conversion to run: a chart with a record and practice settings; heard
// ones go through a listener that wants every event (off the note runs).
struct job {
    std::string text;
    practiceSettings practice;
    bool heard = false;
};

struct outcome {
    int result = -1;
    std::vector<uint8_t> bytes;
    std::string heard;
    bool operator==(const outcome&) const = default;
};

outcome run(const job& j) {
    const trvScript scr = convtest::scriptFor(j.text, initialScript());
    trvScript copy = scr;
    heardAll listener;
    conversionExtras extras;
    extras.practice = j.practice;
    if (j.heard) extras.listener = &listener;
    outcome o;
    o.result = convertByScript(&copy, extras);
    std::ifstream in(scr.smfName, std::ios::binary);
    o.bytes.assign(std::istreambuf_iterator<char>(in), {});
    o.heard = listener.said;
    std::filesystem::remove_all(std::filesystem::path(scr.smfName).parent_path());
    return o;
}

std::string example(const char* name) {
    return convtest::readText(std::string(TRV_SOURCE_DIR) + "/examples/" + name);
}

std::vector<job> jobs() {
    practiceSettings swung;
    swung.swing = 66;
    swung.humanize = true;
    swung.seed = 7;
    practiceSettings band;
    band.bass = 1;
    band.countIn = 2;
    band.times = 2;
    band.tempoStep = 10;
    band.transpose = 3;
    band.capo[1] = 2;
    std::vector<job> all = {
        {example("soldiers_joy.rag"), {}, false},
        {example("amazing_grace.rag"), {}, true},
        {example("irish_washerwoman.rag"), swung, false},
        {example("jolie_blonde.rag"), band, true},
        {example("oh_susanna.rag"), band, false},
        {example("down_in_the_valley.rag"), swung, true},
        {example("short.rag"), {}, false},
        {"$3/4\n$*TRV:Tempo=90\n$*TRV:Key=-1:1\n|Dm  |A7 / Dm|Gm,C,F.Bb|Xq  !\n$*TRV:Beat=4\n|R   |C   |\n", {}, true},
    };
    return all;
}

// Eight threads convert the charts at once, each starting at another chart
// and going through all of them several times: every conversion's file,
// result and what its listener heard are those of the chart converted alone.
TEST(Threads, ConversionsAtOnceGiveWhatEachGivesAlone) {
    const std::vector<job> all = jobs();
    std::vector<outcome> alone;
    for (const job& j : all) {
        alone.push_back(run(j));
        ASSERT_EQ(alone.back().result, convOk);
        ASSERT_GT(alone.back().bytes.size(), 100u);
    }
    constexpr int kThreads = 8, kRounds = 10;
    std::vector<std::vector<outcome>> got(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (size_t i = 0; i < all.size() * kRounds; ++i) got[size_t(t)].push_back(run(all[(t + i) % all.size()]));
        });
    for (std::thread& t : threads) t.join();
    for (int t = 0; t < kThreads; ++t)
        for (size_t i = 0; i < got[size_t(t)].size(); ++i) {
            const size_t chart = (t + i) % all.size();
            EXPECT_TRUE(got[size_t(t)][i] == alone[chart]) << "thread " << t << ", chart " << chart;
        }
}

} // namespace

// A chart played from its walk: a walk a track, each on its thread, handing
// its events through a queue while the player takes them, restarted midway
// and at the end, as a loop and a jump restart it. Every time the events are
// the file's, in the order a reader of the file takes them.
TEST(Threads, APlayedWalkHandsOverTheFilesEvents) {
    practiceSettings practice;
    practice.times = 2;
    practice.countIn = 2;
    practice.bass = 0;
    practice.swing = 60;
    const trvScript scr = convtest::scriptFor("$4/4\n|G |D7 |C |G |\n$3/4\n|Am |D7 |G |\n", initialScript());
    trvScript copy = scr;
    conversionExtras extras;
    extras.practice = practice;
    ASSERT_EQ(convertByScript(&copy, extras), convOk);
    auto line = [](const sound::smfEvent& e) {
        std::string s = std::to_string(e.track) + ' ' + std::to_string(e.tick) + ' ' + std::to_string(e.status) + ' ' +
                        std::to_string(e.first) + ' ' + std::to_string(e.second);
        for (uint8_t b : e.data) s += ' ' + std::to_string(b);
        return s;
    };
    std::vector<std::string> written;
    sound::smfStream file;
    std::string why;
    ASSERT_TRUE(file.open(scr.smfName, why)) << why;
    for (sound::smfEvent e; file.next(e);) written.push_back(line(e));

    sound::walkedEvents walked({scr, practice}, 7);
    for (size_t most : {written.size(), size_t(25), written.size(), size_t(0), written.size()}) {
        std::vector<std::string> taken;
        for (sound::smfEvent e; taken.size() < most && walked.next(e);) taken.push_back(line(e));
        EXPECT_EQ(taken, std::vector<std::string>(written.begin(), written.begin() + long(most)));
        walked.restart();
    }
}
