// play.cpp -- FluidSynth's player on one synthesizer behind its audio driver.

#include "sound/play.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <thread>
#include <vector>

#include "sound/fluid_api.h"
#include "sound/render.h"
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

constexpr int kMostStartWaits = 250; // of 2 ms: half a second for the player to start

// The tick bar (from 1) starts at, counted as barAt counts bars (a metre
// change within a bar starts a new one); -1 past the last metre's bars up
// to end.
int64_t tickOfBar(const roll& r, int64_t bar, int64_t end) {
    int64_t first = 1;
    for (size_t i = 0; i < r.metres.size(); ++i) {
        const int64_t from = r.metres[i].tick, measure = std::max(r.metres[i].measure, 1);
        const int64_t until = i + 1 < r.metres.size() ? r.metres[i + 1].tick : std::max(end, from + 1);
        const int64_t bars = (until - from + measure - 1) / measure;
        if (bar < first + bars) return bar < first ? -1 : from + (bar - first) * measure;
        first += bars;
    }
    return -1;
}

} // namespace

struct playSession::impl {
    fluidOwned<fluid_settings_t>     settings;
    fluidOwned<fluid_synth_t>        synth;
    fluidOwned<fluid_player_t>       player;
    fluidOwned<fluid_audio_driver_t> driver;
    std::unique_ptr<fileReplace>     heard; // the file driver's output, until playing stops
    std::shared_ptr<const soundFontView> view; // outlives the synthesizer that reads it
    roll                             music;
    passLayout                       layout;
    int64_t                          lastEnd = 0;
    bool                             looping = false;
    bool                             ringing = false; // the player is done; its last notes still sound
    std::chrono::steady_clock::time_point doneAt;
    // A section looped: at sectionEnd the player goes back to sectionStart;
    // read by the synthesis thread at every tick. sectionEnd 0: none.
    std::atomic<int64_t> sectionStart{0}, sectionEnd{0};
    static int tick(void* self, int tick) {
        auto* d = static_cast<impl*>(self);
        const int64_t end = d->sectionEnd.load();
        if (end > 0 && tick >= end) fl->fluid_player_seek(d->player.get(), static_cast<int>(d->sectionStart.load()));
        return FLUID_OK;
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

bool playSession::play(const std::string& midi, const std::string& driver, bool loop, std::string& why,
                       const passLayout& layout, const playFile& file) {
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
    if (!readRoll(midi, d_->music, why)) return false;
    d_->lastEnd = lastNoteEnd(d_->music);
    d_->layout = layout;
    d_->player.reset(fl->new_fluid_player(d_->synth.get()));
    if (!d_->player || fl->fluid_player_add(d_->player.get(), midi.c_str()) != FLUID_OK) {
        d_->player.reset();
        why = "cannot read the MIDI file " + midi;
        return false;
    }
    if (loop) fl->fluid_player_set_loop(d_->player.get(), -1);
    d_->looping = loop;
    // The player starts with the driver's first block, so the sound starts
    // with the file, as in a rendering.
    d_->sectionEnd = 0;
    fl->fluid_player_set_tick_callback(d_->player.get(), &impl::tick, d_.get());
    fl->fluid_player_play(d_->player.get());
    // The file driver stands in for a sound card when sound is captured or
    // tested: floating point keeps the synthesizer's samples as they are,
    // without the dither of its 16-bit output. It writes a WAV into the
    // temporary file of a replace, by the name that opens it.
    if (driver == "file") {
        d_->heard = std::make_unique<fileReplace>();
        if (!d_->heard->open(file.path, {file.force})) {
            why = "cannot create the audio file " + file.path + ": " + d_->heard->why();
            if (d_->heard->refusedWriteProtected()) why += "; --force replaces it";
            d_->heard.reset();
            d_->player.reset();
            return false;
        }
        fl->fluid_settings_setstr(d_->settings.get(), "audio.file.name", d_->heard->path().c_str());
        fl->fluid_settings_setstr(d_->settings.get(), "audio.file.type", "wav");
        fl->fluid_settings_setstr(d_->settings.get(), "audio.file.format", "float");
    }
    for (const std::string& name : driversToTry(driver, d_->settings.get())) {
        fl->fluid_settings_setstr(d_->settings.get(), "audio.driver", name.c_str());
        // ALSA's library writes its complaints straight to standard error;
        // FluidSynth's message says what matters in one line.
        fflush(stderr);
        const int saved = dup(STDERR_FILENO);
        const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (saved >= 0 && null >= 0) dup2(null, STDERR_FILENO);
        d_->driver.reset(fl->new_fluid_audio_driver(d_->settings.get(), d_->synth.get()));
        if (saved >= 0 && null >= 0) dup2(saved, STDERR_FILENO);
        if (null >= 0) close(null);
        if (saved >= 0) close(saved);
        if (d_->driver) break;
    }
    if (!d_->driver) {
        d_->player.reset();
        d_->heard.reset();
        std::string reason = lastFluidError();
        why = "cannot play: no sound card could be opened" +
              (reason.empty() ? std::string() : " (" + reason + ")");
        return false;
    }
    d_->ringing = false;
    return true;
}

bool playSession::playing() {
    if (!d_->driver) return false;
    // The player itself waits for every voice to fall silent, which can be
    // long after anything is heard: the music is over when its last note is.
    const bool over = fl->fluid_player_get_status(d_->player.get()) != FLUID_PLAYER_PLAYING ||
                      fl->fluid_player_get_current_tick(d_->player.get()) >= d_->lastEnd;
    if (!over || d_->looping) return true;
    const auto now = std::chrono::steady_clock::now();
    if (!d_->ringing) {
        d_->ringing = true;
        d_->doneAt = now;
    }
    return fl->fluid_synth_get_active_voice_count(d_->synth.get()) > 0 &&
           now - d_->doneAt < std::chrono::duration<double>(kMaxTailSeconds);
}

bool playSession::stop(std::string* why) {
    if (!d_->driver && !d_->player) return true;
    if (d_->player) fl->fluid_player_stop(d_->player.get());
    fl->fluid_synth_all_sounds_off(d_->synth.get(), -1);
    // The driver's thread runs the player: it goes first. Closing the file
    // driver finishes its file's header.
    d_->driver.reset();
    d_->player.reset();
    const std::unique_ptr<fileReplace> heard = std::move(d_->heard);
    if (!heard || heard->commit()) return true;
    if (why) *why = "cannot write the audio file " + heard->target() + ": " + heard->why();
    return false;
}

bool playSession::seekBar(int64_t bar) {
    if (!d_->driver || !d_->player) return false;
    // The player forgets a place given before it has read its file, which it
    // does with the driver's first block: a moment after play.
    for (int waited = 0; fl->fluid_player_get_current_tick(d_->player.get()) <= 0 && waited < kMostStartWaits; ++waited)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    const position p = where();
    const passLayout& l = d_->layout;
    int64_t inFile = bar;
    if (p.pass > 0) {
        if (bar < 1 || bar > p.bars) return false;
        inFile = l.leadInBars + (p.pass - 1) * p.bars + bar;
    }
    const int64_t tick = tickOfBar(d_->music, inFile, d_->music.endTick);
    if (tick < 0 || tick >= d_->lastEnd || tick > INT32_MAX) return false;
    return fl->fluid_player_seek(d_->player.get(), static_cast<int>(tick)) == FLUID_OK;
}

bool playSession::loopBars(int64_t first, int64_t last) {
    if (!d_->player) return false;
    if (first <= 0) {
        d_->sectionEnd = 0;
        return true;
    }
    const position p = where();
    if (p.pass == 0 || first > last || last > p.bars) return false;
    const int64_t start = tickOfBar(d_->music, d_->layout.leadInBars + first, d_->music.endTick);
    int64_t       end = tickOfBar(d_->music, d_->layout.leadInBars + last + 1, d_->music.endTick);
    if (end < 0) end = d_->lastEnd;
    if (start < 0 || end <= start || end > INT32_MAX) return false;
    d_->sectionEnd = 0;
    d_->sectionStart = start;
    d_->sectionEnd = end;
    return true;
}

playSession::position playSession::where() const {
    position p;
    const roll& r = d_->music;
    const int64_t length = std::max(d_->lastEnd, int64_t(1));
    int64_t tick = d_->player ? fl->fluid_player_get_current_tick(d_->player.get()) : 0;
    tick = std::clamp<int64_t>(tick, 0, length - 1);
    p.bar = barAt(r, tick);
    p.bars = barAt(r, length - 1);
    p.seconds = secondsAt(r, tick);
    p.total = secondsAt(r, length);
    p.looping = d_->looping;
    const passLayout& l = d_->layout;
    const int64_t tuneBars = l.passes > 0 && r.endTick > 0 ? (barAt(r, r.endTick - 1) - l.leadInBars) / l.passes : 0;
    if (tuneBars > 0) {
        const int64_t inTune = p.bar - 1 - l.leadInBars;
        p.countIn = inTune < 0;
        p.passes = l.passes;
        p.pass = p.countIn ? 1 : std::min(inTune / tuneBars + 1, p.passes);
        p.bar = p.countIn ? 0 : inTune - (p.pass - 1) * tuneBars + 1;
        p.bars = tuneBars;
    }
    uint32_t us = 500000;
    for (const tempoChange& t : r.tempos)
        if (t.tick <= tick) us = t.usPerQuarter;
    p.bpm = static_cast<int>(60e6 / std::max<uint32_t>(us, 1) + 0.5);
    return p;
}

std::string positionText(const playSession::position& p) {
    std::string where = p.countIn ? "count-in" : "bar " + std::to_string(p.bar) + " of " + std::to_string(p.bars);
    if (p.pass > 0 && !p.countIn && (p.looping || p.passes > 1)) where += ", pass " + std::to_string(p.pass);
    if (p.pass > 0 && !p.countIn) where += ", " + std::to_string(p.bpm) + " bpm";
    // A loop has no end to count down to.
    return where + "  " + clockText(p.seconds) + (p.looping ? "" : " / " + clockText(p.total));
}

} // namespace sound
