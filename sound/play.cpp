// play.cpp -- one synthesizer behind its audio driver, fed the file's events
// as the sound goes.
//
// The file is streamed, never held, so memory stays flat at any length. A
// sequencer running on the synthesizer's samples calls the feeder at every
// block the driver renders, and the feeder plays what is due; a jump or a
// loop goes on from another tick with time running on, so that a loop has
// no gap.

#include "sound/play.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <mutex>
#include <utility>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "sound/fluid_api.h"
#include "sound/render.h"
#include "sound/smf_facts.h"
#include "sound/smf_stream.h"
#include "sound/soundfont_view.h"

namespace sound {

namespace {

bool exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

// The driver asked for; else the desktop's sound server where one runs
// (PipeWire, then PulseAudio or PipeWire's stand-in for it), then
// FluidSynth's default for the machine (ALSA on Debian).
std::vector<std::string> driversToTry(const std::string& asked, fluid_settings_t* settings) {
    if (!asked.empty()) return {asked};
    std::vector<std::string> names;
    const char* runtime = getenv("XDG_RUNTIME_DIR");
    const std::string dir = runtime && *runtime ? runtime : "";
    if (!dir.empty() && exists(dir + "/pipewire-0")) names.push_back("pipewire");
    if (getenv("PULSE_SERVER") || (!dir.empty() && exists(dir + "/pulse/native"))) names.push_back("pulseaudio");
    char fallback[64] = "";
    if (fl->fluid_settings_copystr(settings, "audio.driver", fallback, sizeof fallback) == FLUID_OK && *fallback)
        names.push_back(fallback);
    return names;
}

// The audio drivers this FluidSynth was built with, as it names them.
std::vector<std::string> driversOffered(fluid_settings_t* settings) {
    std::vector<std::string> names;
    fl->fluid_settings_foreach_option(settings, "audio.driver", &names, [](void* to, const char*, const char* option) {
        static_cast<std::vector<std::string>*>(to)->push_back(option);
    });
    return names;
}

// The tick bar (from 1) starts at, counted as barAt counts bars (a metre
// change within a bar starts a new one), the last metre going on past the
// end; -1 for no bar.
int64_t tickOfBar(const roll& r, int64_t bar) {
    if (bar < 1) return -1;
    int64_t first = 1;
    for (size_t i = 0; i < r.metres.size(); ++i) {
        const int64_t from = r.metres[i].tick, measure = std::max(r.metres[i].measure, 1);
        if (i + 1 == r.metres.size()) return from + (bar - first) * measure;
        const int64_t bars = (r.metres[i + 1].tick - from + measure - 1) / measure;
        if (bar < first + bars) return from + (bar - first) * measure;
        first += bars;
    }
    return -1;
}

double msPerTickAt(const roll& r, int64_t tick) {
    uint32_t us = 500000;
    for (const tempoChange& t : r.tempos)
        if (t.tick <= tick) us = t.usPerQuarter;
    return double(us) / r.division / 1000.0;
}

// What a file's events set on every channel but its notes, so that a jump
// goes on with the settings in force where it lands.
class channelSettings {
public:
    channelSettings() {
        for (auto& c : controllers_) c.fill(-1);
        programs_.fill(-1);
        pressures_.fill(-1);
        bends_.fill(-1);
    }
    void note(const smfEvent& e) {
        const size_t c = size_t(e.channel());
        switch (e.kind()) {
        // The channel-mode messages act once; played again they would undo
        // what came after them.
        case 0xB0: if (e.first < kModes) controllers_[c][e.first] = e.second; break;
        case 0xC0: programs_[c] = e.first; break;
        case 0xD0: pressures_[c] = e.first; break;
        case 0xE0: bends_[c] = e.first | e.second << 7; break;
        }
    }
    // The bank before the program it selects from.
    void playTo(fluid_synth_t* synth) const {
        for (int c = 0; c < 16; ++c) {
            for (int n = 0; n < kModes; ++n)
                if (controllers_[c][n] >= 0) fl->fluid_synth_cc(synth, c, n, controllers_[c][n]);
            if (programs_[c] >= 0) fl->fluid_synth_program_change(synth, c, programs_[c]);
            if (pressures_[c] >= 0) fl->fluid_synth_channel_pressure(synth, c, pressures_[c]);
            if (bends_[c] >= 0) fl->fluid_synth_pitch_bend(synth, c, bends_[c]);
        }
    }

private:
    static constexpr int kModes = 120; // the first channel-mode controller
    std::array<std::array<int16_t, kModes>, 16> controllers_; // -1: not set
    std::array<int16_t, 16> programs_, pressures_;
    std::array<int32_t, 16> bends_;
};

// Plays a file's events on a synthesizer as the sound goes, timed as
// FluidSynth's player times them: at every block, the tick reached from the
// milliseconds rendered since the last tempo change, rounded to the
// nearest tick; every event up to it is played. A jump goes on from another
// tick with time running on: the notes sounding are released, and the
// events start again, passed over up to the tick but for the settings they
// make (at the loop's start, the settings kept there the first time). Only
// the source's buffers and those settings are held.
class feeder {
public:
    feeder(fluid_synth_t* synth, const roll& timing, std::unique_ptr<eventSource> in)
        : synth_(synth), timing_(timing), in_(std::move(in)) {
        msPerTick_ = msPerTickAt(timing, 0);
        more_ = in_->next(pending_);
    }

    // Plays what is due by msec. With to beyond from, the ticks from `from`
    // to `to` loop: on reaching to the music goes on from `from` at once,
    // and wrapped is set.
    void play(double msec, int64_t from, int64_t to, bool& wrapped) {
        loopFrom_ = to > from ? from : -1;
        for (int jumps = 0;; ++jumps) {
            const int64_t reached = reachedAt(msec);
            // A loop shorter than a block goes round once a block.
            if (loopFrom_ < 0 || reached < to || jumps > 0) {
                playThrough(reached, msec, reached);
                lastReached_ = std::max(lastReached_, reached);
                return;
            }
            const bool arriving = lastReached_ < to;
            playThrough(to - 1, msec, reached);
            // The loop's end falls within this block: the next round starts
            // when it fell, so that every round lasts as long.
            const double at = arriving ? std::clamp(startMsec_ + double(to - startTicks_) * msPerTick_, startMsec_, msec)
                                       : msec;
            jump(from, at);
            wrapped = true;
        }
    }

    // Goes on from tick at msec.
    void jump(int64_t tick, double msec) {
        for (int c = 0; c < 16; ++c)
            for (int k = 0; k < 128; ++k)
                if (sounding_[size_t(c)][size_t(k)]) fl->fluid_synth_noteoff(synth_, c, k), sounding_[size_t(c)][size_t(k)] = 0;
        if (kept_.tick == tick) {
            // The events before the loop's start made the settings kept.
            in_->restart();
            for (more_ = in_->next(pending_); more_ && pending_.tick < tick;) more_ = in_->next(pending_);
            settings_ = kept_.settings;
            settings_.playTo(synth_);
            at_ = tick;
        } else {
            if (tick < at_) {
                in_->restart();
                more_ = in_->next(pending_);
                settings_ = channelSettings();
                at_ = 0;
            }
            passOver(tick);
        }
        startTicks_ = tick;
        startMsec_ = msec;
        msPerTick_ = msPerTickAt(timing_, tick);
        lastReached_ = tick - 1;
    }

    int64_t reached() const { return std::max<int64_t>(lastReached_, 0); }
    bool    ended() const { return !more_; }

private:
    int64_t reachedAt(double msec) const { return startTicks_ + int64_t((msec - startMsec_) / msPerTick_ + 0.5); }

    // Every event up to tick `through`; a tempo change takes effect from
    // `reached`, as the player's do.
    void playThrough(int64_t through, double msec, int64_t reached) {
        while (more_ && pending_.tick <= through) {
            keepLoopStart();
            send(pending_, msec, reached);
            more_ = in_->next(pending_);
        }
        at_ = std::max(at_, through + 1);
    }

    // The events before tick passed over, their settings played.
    void passOver(int64_t tick) {
        while (more_ && pending_.tick < tick) {
            const smfEvent& e = pending_;
            if (e.status == 0xF0) sendToSynth(synth_, e.status, e.first, e.second, sysexBytes(e));
            else if (e.status < 0xF0 && e.kind() != 0x80 && e.kind() != 0x90 && e.kind() != 0xA0) {
                settings_.note(e);
                sendToSynth(synth_, e.status, e.first, e.second, {});
            }
            more_ = in_->next(pending_);
        }
        at_ = tick;
        keepLoopStart();
    }

    // The settings at the loop's start are kept once the events are there.
    void keepLoopStart() {
        if (loopFrom_ < 0 || kept_.tick == loopFrom_ || at_ > loopFrom_ || (more_ && pending_.tick < loopFrom_)) return;
        kept_.tick = loopFrom_;
        kept_.settings = settings_;
    }

    static std::vector<uint8_t> sysexBytes(const smfEvent& e) {
        std::vector<uint8_t> bytes = e.data;
        if (!bytes.empty() && bytes.back() == 0xF7) bytes.pop_back();
        return bytes;
    }

    void send(const smfEvent& e, double msec, int64_t reached) {
        if (e.status == 0xFF) {
            if (e.first == 0x51 && e.data.size() == 3) {
                const uint32_t us = uint32_t(e.data[0]) << 16 | uint32_t(e.data[1]) << 8 | e.data[2];
                msPerTick_ = double(us) / timing_.division / 1000.0;
                startMsec_ = msec;
                startTicks_ = reached;
            }
            return;
        }
        if (e.status == 0xF0 || e.status == 0xF7) {
            if (e.status == 0xF0) sendToSynth(synth_, e.status, e.first, e.second, sysexBytes(e));
            return;
        }
        uint8_t& on = sounding_[size_t(e.channel())][e.first & 127];
        if (e.noteOn()) on = 1;
        else if (e.noteOff()) on = 0;
        else settings_.note(e);
        sendToSynth(synth_, e.status, e.first, e.second, {});
    }

    fluid_synth_t*    synth_;
    const roll&       timing_;
    std::unique_ptr<eventSource> in_;
    smfEvent          pending_;
    bool              more_ = false;
    int64_t           at_ = 0; // every event before this tick is played or passed over, none after
    double            msPerTick_ = 1, startMsec_ = 0;
    int64_t           startTicks_ = 0, lastReached_ = -1;
    int64_t           loopFrom_ = -1;
    std::array<std::array<uint8_t, 128>, 16> sounding_{};
    channelSettings   settings_;
    struct {
        int64_t          tick = -1;
        channelSettings  settings;
    } kept_;
};

} // namespace

struct playSession::impl {
    fluidOwned<fluid_settings_t>     settings;
    fluidOwned<fluid_synth_t>        synth;
    fluidOwned<fluid_sequencer_t>    sequencer; // calls the feeder at every block the driver renders
    fluidOwned<fluid_event_t>        timer;
    fluidOwned<fluid_audio_driver_t> driver;
    std::unique_ptr<fileReplace>     heard; // the file driver's output, until playing stops
    std::shared_ptr<const soundFontView> view; // outlives the synthesizer that reads it
    roll                             music; // its timing; no notes
    passLayout                       layout;
    int64_t                          lastEnd = 0;
    bool                             looping = false;
    bool                             ringing = false; // the music is over; its last notes still sound
    std::chrono::steady_clock::time_point doneAt;
    // Read and written by the driver's thread alone while it plays.
    std::unique_ptr<feeder>          feed;
    int64_t                          loopFrom = 0, loopTo = 0; // the whole tune looped; loopTo 0: none

    // Between the driver's thread and the one asking.
    std::mutex m;
    bool       stopping = false;
    int64_t    seekTo = -1;                   // a jump asked for
    int64_t    sectionStart = 0, sectionEnd = 0; // a section looped; sectionEnd 0: none
    int64_t    heardTick = 0, wraps = 0;      // where the music is; how often the whole tune went round
    bool       over = false;                  // the stream is at its end

    static void called(unsigned int msec, fluid_event_t* e, fluid_sequencer_t*, void* self) {
        if (fl->fluid_event_get_type(e) == FLUID_SEQ_TIMER) static_cast<impl*>(self)->feedAt(msec);
    }

    void feedAt(unsigned int msec) {
        int64_t jumpTo, from = loopFrom, to = loopTo;
        {
            std::lock_guard<std::mutex> lock(m);
            if (stopping) return;
            jumpTo = std::exchange(seekTo, -1);
            if (sectionEnd > 0) from = sectionStart, to = sectionEnd;
        }
        if (jumpTo >= 0) feed->jump(jumpTo, msec);
        bool wrapped = false;
        feed->play(msec, from, to, wrapped);
        {
            std::lock_guard<std::mutex> lock(m);
            if (seekTo < 0) heardTick = feed->reached();
            if (wrapped && to == loopTo) ++wraps;
            over = feed->ended();
        }
        fl->fluid_sequencer_send_at(sequencer.get(), timer.get(), msec + 1, 1);
    }

    // The tune's bars in a pass; 0 when the layout is not known.
    int64_t tuneBars() const {
        const passLayout& l = layout;
        return l.passes > 0 && music.endTick > 0 ? (barAt(music, music.endTick - 1) - l.leadInBars) / l.passes : 0;
    }
};

playSession::playSession() : d_(std::make_unique<impl>()) {}

playSession::~playSession() {
    stop();
    d_->synth.reset();
    d_->settings.reset();
}

bool playSession::load(const std::string& soundfont, std::string& why, const std::set<int>& programs,
                       const std::string& library) {
    if (!loadFluid(library, why)) return false;
    stop();
    d_->synth.reset(); // before the settings and the view it reads
    d_->settings = bandSettings();
    d_->view = programs.empty() ? nullptr : soundFontView::make(soundfont, programs);
    d_->synth = synthWithSoundFont(d_->settings.get(), soundfont, d_->view.get(), why);
    return d_->synth != nullptr;
}

bool playSession::loaded() const { return d_->synth != nullptr; }

bool playSession::play(std::unique_ptr<eventSource> events, const fileFacts& facts, const std::string& driver, bool loop,
                       std::string& why, const passLayout& layout, const playFile& file) {
    stop();
    if (!loaded()) {
        why = "the SoundFont is not loaded";
        return false;
    }
    if (const std::vector<std::string> offered = driversOffered(d_->settings.get());
        !driver.empty() && std::find(offered.begin(), offered.end(), driver) == offered.end()) {
        why = "cannot play: FluidSynth has no audio driver '" + driver + "'; it offers";
        for (size_t i = 0; i < offered.size(); ++i) why += (i ? ", " : " ") + offered[i];
        return false;
    }
    impl& d = *d_;
    d.music = facts.timing;
    d.lastEnd = facts.lastNoteEnd;
    d.layout = layout;
    d.looping = loop;
    d.stopping = false;
    d.seekTo = -1;
    d.sectionEnd = 0;
    d.heardTick = d.wraps = 0;
    d.over = false;
    // A loop goes round the tune's passes, the lead-in played once; a file
    // of no known layout goes round whole.
    d.loopFrom = d.loopTo = 0;
    if (loop) {
        const int64_t bars = d.tuneBars();
        if (bars > 0) {
            d.loopFrom = tickOfBar(d.music, layout.leadInBars + 1);
            d.loopTo = tickOfBar(d.music, layout.leadInBars + layout.passes * bars + 1);
        }
        if (d.loopTo <= d.loopFrom) d.loopFrom = 0, d.loopTo = std::max<int64_t>(d.music.endTick, 1);
    }
    // The first events are taken before the driver opens, so the sound
    // does not wait for them.
    d.feed = std::make_unique<feeder>(d.synth.get(), d.music, std::move(events));
    // The sequencer runs on the synthesizer's samples, so the music is timed
    // by the sound and starts with the driver's first block.
    d.sequencer.reset(fl->new_fluid_sequencer2(0));
    d.timer.reset(fl->new_fluid_event());
    if (!d.sequencer || !d.timer || fl->fluid_sequencer_register_fluidsynth(d.sequencer.get(), d.synth.get()) < 0) {
        stop();
        why = "out of memory";
        return false;
    }
    const fluid_seq_id_t client = fl->fluid_sequencer_register_client(d.sequencer.get(), "feeder", &impl::called, &d);
    fl->fluid_event_set_source(d.timer.get(), -1);
    fl->fluid_event_set_dest(d.timer.get(), client);
    fl->fluid_event_timer(d.timer.get(), nullptr);
    fl->fluid_sequencer_send_at(d.sequencer.get(), d.timer.get(), 0, 1);
    // The file driver stands in for a sound card when sound is captured or
    // tested: floating point keeps the synthesizer's samples as they are,
    // without the dither of its 16-bit output. It writes a WAV into the
    // temporary file of a replace, by the name that opens it.
    if (driver == "file") {
        d.heard = std::make_unique<fileReplace>();
        if (!d.heard->open(file.path, {file.force})) {
            why = "cannot create the audio file " + file.path + ": " + d.heard->why();
            if (d.heard->refusedWriteProtected()) why += "; --force replaces it";
            d.heard.reset();
            stop();
            return false;
        }
        fl->fluid_settings_setstr(d.settings.get(), "audio.file.name", d.heard->path().c_str());
        fl->fluid_settings_setstr(d.settings.get(), "audio.file.type", "wav");
        fl->fluid_settings_setstr(d.settings.get(), "audio.file.format", "float");
    }
    for (const std::string& name : driversToTry(driver, d.settings.get())) {
        fl->fluid_settings_setstr(d.settings.get(), "audio.driver", name.c_str());
        // ALSA's library writes its complaints straight to standard error;
        // FluidSynth's message says what matters in one line.
        fflush(stderr);
        const int saved = dup(STDERR_FILENO);
        const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (saved >= 0 && null >= 0) dup2(null, STDERR_FILENO);
        d.driver.reset(fl->new_fluid_audio_driver(d.settings.get(), d.synth.get()));
        if (saved >= 0 && null >= 0) dup2(saved, STDERR_FILENO);
        if (null >= 0) close(null);
        if (saved >= 0) close(saved);
        if (d.driver) break;
    }
    if (!d.driver) {
        d.heard.reset();
        stop();
        std::string reason = lastFluidError();
        why = "cannot play: no sound card could be opened" +
              (reason.empty() ? std::string() : " (" + reason + ")");
        return false;
    }
    d.ringing = false;
    return true;
}

bool playSession::playing() {
    impl& d = *d_;
    if (!d.driver) return false;
    // The music is over when its last note is, though its voices may ring
    // on long after anything is heard.
    bool over;
    {
        std::lock_guard<std::mutex> lock(d.m);
        over = d.over || d.heardTick >= d.lastEnd;
    }
    if (!over || d.looping) return true;
    const auto now = std::chrono::steady_clock::now();
    if (!d.ringing) {
        d.ringing = true;
        d.doneAt = now;
    }
    return fl->fluid_synth_get_active_voice_count(d.synth.get()) > 0 &&
           now - d.doneAt < std::chrono::duration<double>(kMaxTailSeconds);
}

bool playSession::stop(std::string* why) {
    impl& d = *d_;
    if (!d.driver && !d.sequencer && !d.feed) return true;
    {
        std::lock_guard<std::mutex> lock(d.m);
        d.stopping = true;
    }
    if (d.synth) fl->fluid_synth_all_sounds_off(d.synth.get(), -1);
    // The driver's thread feeds the synthesizer: it goes first. Closing the
    // file driver finishes its file's header.
    d.driver.reset();
    d.sequencer.reset();
    d.timer.reset();
    d.feed.reset();
    const std::unique_ptr<fileReplace> heard = std::move(d.heard);
    if (!heard || heard->commit()) return true;
    if (why) *why = "cannot write the audio file " + heard->target() + ": " + heard->why();
    return false;
}

namespace {

// The pass of the file playing, from 1, when a loop has gone round.
int64_t passInFile(const playSession::position& p) { return p.passes > 0 ? (p.pass - 1) % p.passes + 1 : 0; }

} // namespace

bool playSession::seekBar(int64_t bar) {
    impl& d = *d_;
    if (!d.driver) return false;
    const position p = where();
    int64_t inFile = bar;
    if (p.pass > 0) {
        if (bar < 1 || bar > p.bars) return false;
        inFile = d.layout.leadInBars + (passInFile(p) - 1) * p.bars + bar;
    }
    const int64_t tick = tickOfBar(d.music, inFile);
    if (tick < 0 || tick >= d.lastEnd) return false;
    std::lock_guard<std::mutex> lock(d.m);
    d.seekTo = d.heardTick = tick;
    return true;
}

bool playSession::loopBars(int64_t first, int64_t last) {
    impl& d = *d_;
    if (!d.driver) return false;
    if (first <= 0) {
        std::lock_guard<std::mutex> lock(d.m);
        d.sectionEnd = 0;
        return true;
    }
    const position p = where();
    if (p.pass == 0 || first > last || last > p.bars) return false;
    // In the pass playing, so that the music goes on into the section.
    const int64_t before = d.layout.leadInBars + (passInFile(p) - 1) * p.bars;
    const int64_t start = tickOfBar(d.music, before + first), end = tickOfBar(d.music, before + last + 1);
    if (start < 0 || end <= start) return false;
    std::lock_guard<std::mutex> lock(d.m);
    d.sectionStart = start;
    d.sectionEnd = end;
    return true;
}

playSession::position playSession::where() const {
    const impl& d = *d_;
    position p;
    const roll& r = d.music;
    const int64_t length = std::max(d.lastEnd, int64_t(1));
    int64_t tick = 0, wraps = 0;
    {
        std::lock_guard<std::mutex> lock(d_->m);
        if (d.driver || d.feed) tick = d.heardTick, wraps = d.wraps;
    }
    tick = std::clamp<int64_t>(tick, 0, length - 1);
    p.bar = barAt(r, tick);
    p.bars = barAt(r, length - 1);
    p.seconds = secondsAt(r, tick);
    p.total = secondsAt(r, length);
    p.looping = d.looping;
    const passLayout& l = d.layout;
    if (const int64_t tuneBars = d.tuneBars(); tuneBars > 0) {
        const int64_t inTune = p.bar - 1 - l.leadInBars;
        p.countIn = inTune < 0 && wraps == 0;
        p.passes = l.passes;
        const int64_t pass = inTune < 0 ? 1 : std::min(inTune / tuneBars + 1, p.passes);
        p.bar = p.countIn ? 0 : std::max<int64_t>(inTune - (pass - 1) * tuneBars + 1, 1);
        p.pass = pass + wraps * p.passes;
        p.bars = tuneBars;
        p.firstBar = l.firstBar;
        // A loop goes on: its time is counted from the start, every round.
        if (wraps > 0) p.seconds += double(wraps) * (secondsAt(r, d.loopTo) - secondsAt(r, d.loopFrom));
    }
    p.bpm = static_cast<int>(60e3 / msPerTickAt(r, tick) / r.division + 0.5);
    return p;
}

std::string positionText(const playSession::position& p) {
    std::string where = p.countIn ? "count-in" : "bar " + std::to_string(p.bar) + " of " + std::to_string(p.bars);
    if (!p.countIn && p.firstBar > 0)
        where = "bar " + std::to_string(p.firstBar + p.bar - 1) + " of " + std::to_string(p.firstBar) + "-" +
                std::to_string(p.firstBar + p.bars - 1);
    if (p.pass > 0 && !p.countIn && (p.looping || p.passes > 1)) where += ", pass " + std::to_string(p.pass);
    if (p.pass > 0 && !p.countIn) where += ", " + std::to_string(p.bpm) + " bpm";
    // A loop has no end to count down to.
    return where + "  " + clockText(p.seconds) + (p.looping ? "" : " / " + clockText(p.total));
}

} // namespace sound
