// render.cpp -- the rendering: FluidSynth's player on several synthesizers
// in parallel, summed in fixed point and converted once.
//
// Every synthesizer runs the whole file on its own player, so all of them
// keep the same time, and gets every controller, program change and
// note-off, but sounds only the notes dealt to it. A note-on dealt
// elsewhere releases the key on that channel, as a new note of a sounding
// key does in one synthesizer; and as voices, reverb and chorus add up
// linearly, the sum sounds as one synthesizer playing everything. The time
// source is the rendered samples and never a clock.

#include "sound/render.h"

#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <functional>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "sound/fluid_api.h"
#include "sound/smf_notes.h"
#include "sound/soundfont_view.h"
#include "conversion/text_snapshot.h"

namespace sound {

namespace {

constexpr int kBlock = 64;          // FluidSynth's own block: events take effect at its edges
constexpr size_t kChunk = 8192;     // frames each synthesizer renders at a time
constexpr int kAhead = 32;          // chunks a synthesizer may render before they are mixed
constexpr double kHoldSeconds = 0.1; // quiet this long after the last loud sample ends the sound
constexpr int kBarWidth = 30;

// Which synthesizer sounds each note: by channel and key, the owner of
// every note-on of that key on that channel, in the order they come.
struct noteShare {
    std::array<std::array<std::vector<uint8_t>, 128>, 16> owner;
    uint8_t of(int channel, int key, size_t nth) const {
        const std::vector<uint8_t>& notes = owner[size_t(channel) & 15][size_t(key) & 127];
        return nth < notes.size() ? notes[nth] : 0;
    }
};

// Deals the notes out so that each synthesizer sounds about as much at every
// point of the music: in the order they start, each to the least loaded, a
// note costing its length. A percussion channel stays on the first, as its
// drums silence one another across keys (an open hi-hat by a closed one).
noteShare shareNotes(const roll& r, int synths) {
    std::vector<const rollNote*> notes;
    notes.reserve(r.notes.size());
    for (const rollNote& n : r.notes) notes.push_back(&n);
    std::stable_sort(notes.begin(), notes.end(), [](const rollNote* a, const rollNote* b) { return a->start < b->start; });
    std::vector<int64_t> load(size_t(synths), 0);
    noteShare share;
    for (const rollNote* n : notes) {
        const int channel = (n->channel - 1) & 15;
        const size_t to = channel == 9 ? 0 : size_t(std::min_element(load.begin(), load.end()) - load.begin());
        share.owner[size_t(channel)][size_t(n->key) & 127].push_back(uint8_t(to));
        load[to] += n->end - n->start + 1;
    }
    return share;
}

// The cores this process may run on: a container or taskset may give it
// fewer than the machine has.
int usableCores() {
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
    return int(std::max(1u, std::thread::hardware_concurrency()));
}

// Voices take most of a synthesizer's memory. Each synthesizer sounds only
// its share of the notes, so together they keep at least twice the voices
// of one synthesizer, and none runs out sooner than one alone would.
int polyphonyEach(int synths) {
    constexpr int kOne = 256; // FluidSynth's default
    return std::clamp(2 * kOne / synths, 64, kOne);
}

struct voiceWorker {
    int              index = 0;
    int              polyphony = 256;
    const noteShare* share = nullptr;
    uint16_t         channels = 0xFFFF;
    std::array<std::array<uint32_t, 128>, 16> noteOns{}; // the player's note-ons so far, by channel and key
    fluidOwned<fluid_settings_t> settings;
    fluidOwned<fluid_synth_t>    synth;
    fluidOwned<fluid_player_t>   player;
    std::vector<float> samples = std::vector<float>(kChunk * 2); // the chunk being rendered
    std::string        error;
};

// The player's events, filtered: a note-on sounds on the synthesizer it
// was dealt to, and every other one takes it as the note-off it also is
// (a new note of a key releases the one sounding on that channel); all
// other events, note-offs included, reach every synthesizer. Note-ons of
// silenced channels reach none.
int route(void* data, fluid_midi_event_t* event) {
    auto* w = static_cast<voiceWorker*>(data);
    const int type = fl->fluid_midi_event_get_type(event);
    const int channel = fl->fluid_midi_event_get_channel(event);
    if (type == 0x90 && fl->fluid_midi_event_get_velocity(event) > 0) {
        if (!(w->channels & (1u << channel))) return FLUID_OK;
        const int key = fl->fluid_midi_event_get_key(event);
        uint32_t& nth = w->noteOns[size_t(channel) & 15][size_t(key) & 127];
        if (w->share->of(channel, key, nth++) != w->index) {
            fl->fluid_synth_noteoff(w->synth.get(), channel, key);
            return FLUID_OK;
        }
    }
    return fl->fluid_synth_handle_midi_event(w->synth.get(), event);
}

// Loads the SoundFont and selects every preset the file plays, so that the
// samples are in FluidSynth's cache. The cache shares a preset's samples
// among synthesizers only when one has loaded them before the next looks,
// so the synthesizers do this in turn, under loading.
bool startWorker(voiceWorker& w, const renderJob& job, const roll& r, const soundFontView* view, std::mutex& loading) {
    std::lock_guard<std::mutex> turn(loading);
    w.settings = bandSettings();
    if (w.settings) fl->fluid_settings_setint(w.settings.get(), "synth.polyphony", w.polyphony);
    w.synth = synthWithSoundFont(w.settings.get(), job.soundfont, view, w.error);
    if (!w.synth) return false;
    for (const auto& [channel, program] : r.programs) fl->fluid_synth_program_change(w.synth.get(), channel - 1, program);
    w.player.reset(fl->new_fluid_player(w.synth.get()));
    if (!w.player || fl->fluid_player_add(w.player.get(), job.midi.c_str()) != FLUID_OK) {
        w.error = "cannot read the MIDI file " + job.midi;
        return false;
    }
    fl->fluid_player_set_playback_callback(w.player.get(), route, &w);
    if (fl->fluid_player_play(w.player.get()) != FLUID_OK) {
        w.error = "cannot play the MIDI file " + job.midi;
        return false;
    }
    return true;
}

// One call a chunk: FluidSynth still plays the player's events at the edge
// of the block they fall in, and a call costs less the more it renders.
void renderChunk(voiceWorker& w) {
    fl->fluid_synth_write_float(w.synth.get(), int(kChunk), w.samples.data(), 0, 2, w.samples.data(), 1, 2);
}

// The chunks on their way to the mixer: a ring of sums that every
// synthesizer adds its chunk into, each at its own pace, up to kAhead
// chunks beyond the one the mixer is at. The ring is shared, so its size
// does not grow with the number of synthesizers, and a synthesizer slowed
// for a moment (the machine is shared) holds no one up until it is kAhead
// chunks behind.
class mixRing {
public:
    struct chunkInfo {
        double tick = 0;   // the first synthesizer's player position after the chunk
        bool   done = false; // its player had played the whole file
    };

    explicit mixRing(int workers) : workers_(workers), slots_(kAhead) {}

    // A worker: its synthesizer is set up (or failed).
    void started() {
        std::lock_guard<std::mutex> lock(m_);
        ++started_;
        mixerCv_.notify_one();
    }
    // The mixer: waits until every worker is set up.
    void waitStarted() {
        std::unique_lock<std::mutex> lock(m_);
        mixerCv_.wait(lock, [this] { return started_ == workers_; });
    }
    // A worker adds its chunk; false when told to stop.
    bool add(int64_t chunk, const std::vector<float>& samples, const chunkInfo* info) {
        slot& s = slots_[size_t(chunk % kAhead)];
        {
            std::unique_lock<std::mutex> lock(m_);
            workerCv_.wait(lock, [&] { return stop_ || chunk - consumed_ < kAhead; });
            if (stop_) return false;
        }
        int added;
        {
            std::lock_guard<std::mutex> adding(s.m);
            if (s.added == 0) std::fill(s.sum.begin(), s.sum.end(), 0);
            for (size_t i = 0; i < samples.size(); ++i) s.sum[i] += int64_t(double(samples[i]) * kFixed);
            if (info) s.info = *info;
            added = ++s.added;
        }
        if (added == workers_) {
            std::lock_guard<std::mutex> lock(m_);
            mixerCv_.notify_one();
        }
        return true;
    }
    // The mixer: waits until every worker has added chunk, then takes the sum.
    void waitMixed(int64_t chunk, std::vector<float>& mixed, chunkInfo& info) {
        slot& s = slots_[size_t(chunk % kAhead)];
        {
            std::unique_lock<std::mutex> lock(m_);
            mixerCv_.wait(lock, [&] { return s.added == workers_; });
        }
        info = s.info;
        for (size_t i = 0; i < mixed.size(); ++i) mixed[i] = float(double(s.sum[i]) / kFixed);
    }
    // The mixer is done with chunk: its slot takes chunk + kAhead.
    void consumed(int64_t chunk) {
        slot& s = slots_[size_t(chunk % kAhead)];
        s.added = 0;
        std::lock_guard<std::mutex> lock(m_);
        consumed_ = chunk + 1;
        workerCv_.notify_all();
    }
    void stop() {
        std::lock_guard<std::mutex> lock(m_);
        stop_ = true;
        workerCv_.notify_all();
    }

private:
    struct slot {
        std::mutex           m; // held while a worker adds its chunk
        std::vector<int64_t> sum = std::vector<int64_t>(kChunk * 2);
        std::atomic<int>     added{0}; // workers whose chunk is in sum
        chunkInfo            info;
    };
    // The sums are in fixed point: integers add up the same in any order,
    // so the sound does not depend on which synthesizer comes first.
    static constexpr double kFixed = 4294967296.0;
    const int               workers_;
    std::vector<slot>       slots_; // chunk k in slots_[k % kAhead]
    std::mutex              m_;
    std::condition_variable mixerCv_, workerCv_;
    int                     started_ = 0;
    int64_t                 consumed_ = 0; // chunks mixed
    bool                    stop_ = false;
};

// Drawn only once a render has taken half a second, and then ten times a second.
class progressBar {
public:
    explicit progressBar(bool wanted) : wanted_(wanted), start_(now()) {}
    void show(double fraction) {
        if (!wanted_) return;
        const double elapsed = now() - start_;
        if (elapsed < 0.5 || elapsed - drawnAt_ < 0.1) return;
        drawnAt_ = elapsed;
        shown_ = true;
        const int done = int(fraction * kBarWidth + 0.5);
        std::string bar(done, '#');
        bar.resize(kBarWidth, '.');
        const std::string left = fraction > 0.01 ? clockText(elapsed / fraction - elapsed) : "?";
        fprintf(stderr, "\rrendering [%s] %3d%%  %s elapsed, %s left ", bar.c_str(), int(fraction * 100 + 0.5),
                clockText(elapsed).c_str(), left.c_str());
        fflush(stderr);
    }
    void end() {
        if (!shown_) return;
        drawnAt_ = -1;
        show(1.0);
        fputc('\n', stderr);
    }

private:
    static double now() {
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    }
    bool   wanted_;
    double start_;
    double drawnAt_ = -1;
    bool   shown_ = false;
};

// The mixed sound on its way to the sink: written as it comes, but the end,
// once known, is cut where the release has died away and faded.
class tailCutter {
public:
    explicit tailCutter(soundSink& sink) : sink_(sink) {}

    // Adds frames from the mixer; musicEnd is the frame the last note ends
    // at, once known (else -1). True once the end is found and written.
    bool add(const std::vector<float>& mixed, int64_t musicEnd, bool& failed) {
        const int64_t first = pendingStart_ + int64_t(pending_.size() / 2);
        pending_.insert(pending_.end(), mixed.begin(), mixed.end());
        for (size_t i = 0; i < mixed.size(); ++i)
            if (std::fabs(mixed[i]) >= kQuietLevel) lastLoud_ = first + int64_t(i / 2);
        const int64_t rendered = first + int64_t(mixed.size() / 2);
        const int64_t fade = frames(kFadeSeconds);
        if (musicEnd < 0) return flushUntil(rendered - fade - kBlock, failed);
        const int64_t quietFrom = std::max(musicEnd, lastLoud_ + 1);
        const int64_t cap = musicEnd + frames(kMaxTailSeconds);
        int64_t end = -1;
        if (quietFrom >= cap && rendered >= cap) end = cap;
        else if (quietFrom < cap && rendered >= quietFrom + frames(kHoldSeconds)) end = quietFrom;
        if (end < 0) return flushUntil(musicEnd - fade, failed);
        pending_.resize(size_t(end - pendingStart_) * 2);
        const int64_t fadeFrom = std::max(pendingStart_, end - fade);
        for (int64_t f = fadeFrom; f < end; ++f) {
            const float gain = float(end - f) / float(fade + 1);
            for (int c = 0; c < 2; ++c) pending_[size_t(f - pendingStart_) * 2 + c] *= gain;
        }
        return flushUntil(end, failed), true;
    }

private:
    static int64_t frames(double seconds) { return int64_t(seconds * kSampleRate); }

    bool flushUntil(int64_t frame, bool& failed) {
        const int64_t n = std::min<int64_t>(frame - pendingStart_, int64_t(pending_.size() / 2));
        if (n <= 0) return false;
        if (!sink_.write(pending_.data(), size_t(n))) failed = true;
        pending_.erase(pending_.begin(), pending_.begin() + n * 2);
        pendingStart_ += n;
        return false;
    }

    soundSink&         sink_;
    std::vector<float> pending_;
    int64_t            pendingStart_ = 0;
    int64_t            lastLoud_ = -1;
};

bool render(const renderJob& job, const roll& r, soundSink& sink, std::string& why) {
    // The notes are dealt to the same synthesizers on every machine, so the
    // sum is the same to the bit; only how many threads run them follows
    // the cores.
    const int synths = std::clamp(job.synthesizers, 1, kMaxSynthesizers);
    const int threadCount = std::clamp(job.threads > 0 ? job.threads : usableCores(), 1, synths);
    const noteShare share = shareNotes(r, synths);
    const int64_t lastEnd = lastNoteEnd(r);
    // Without a view (a SoundFont this cannot read as one), each loads all.
    const std::shared_ptr<const soundFontView> view =
        job.wholeSoundFont ? nullptr : soundFontView::make(job.soundfont, programsSounding(r));

    std::vector<voiceWorker> workers(synths);
    mixRing ring(synths);
    std::mutex loading;
    std::vector<std::thread> threads;
    for (int i = 0; i < synths; ++i) {
        voiceWorker& w = workers[i];
        w.index = i;
        w.polyphony = polyphonyEach(synths);
        w.share = &share;
        w.channels = job.channels;
    }
    // Thread t runs synthesizers t, t + threadCount, ..., a chunk of each in turn.
    for (int t = 0; t < threadCount; ++t) {
        threads.emplace_back([t, threadCount, &workers, &job, &r, &ring, &loading, v = view.get()] {
            std::vector<voiceWorker*> mine;
            for (size_t i = size_t(t); i < workers.size(); i += size_t(threadCount)) mine.push_back(&workers[i]);
            bool started = true;
            for (voiceWorker* w : mine) {
                started = startWorker(*w, job, r, v, loading) && started;
                ring.started();
            }
            for (int64_t chunk = 0; started; ++chunk)
                for (voiceWorker* w : mine) {
                    renderChunk(*w);
                    // The first synthesizer's player times the music for all.
                    mixRing::chunkInfo info;
                    if (w->index == 0) {
                        info.tick = double(fl->fluid_player_get_current_tick(w->player.get()));
                        info.done = fl->fluid_player_get_status(w->player.get()) != FLUID_PLAYER_PLAYING;
                    }
                    if (!ring.add(chunk, w->samples, w->index == 0 ? &info : nullptr)) return;
                }
        });
    }
    auto joinAll = [&] {
        ring.stop();
        for (std::thread& t : threads) t.join();
    };

    ring.waitStarted();
    for (const voiceWorker& w : workers)
        if (!w.error.empty()) {
            why = w.error;
            joinAll();
            return false;
        }

    progressBar bar(job.progress);
    tailCutter cutter(sink);
    bool failed = false;
    // The player sounds an event at the edge of the block it falls in. A
    // file without a note (every part muted) is its length of silence.
    const int64_t musicEnd = int64_t(secondsAt(r, lastEnd > 0 ? lastEnd : r.endTick) * kSampleRate / kBlock) * kBlock;
    std::vector<float> mixed(kChunk * 2);
    for (int64_t chunk = 0;; ++chunk) {
        mixRing::chunkInfo info;
        ring.waitMixed(chunk, mixed, info);
        const bool ended = cutter.add(mixed, info.done ? std::min(musicEnd, (chunk + 1) * int64_t(kChunk)) : musicEnd, failed);
        ring.consumed(chunk);
        if (ended || failed) break;
        bar.show(lastEnd > 0 ? std::min(1.0, info.tick / double(lastEnd)) : 1.0);
    }
    joinAll();
    bar.end();
    if (failed) why = "cannot write the sound file: " + sink.why();
    return !failed;
}

// A SoundFont is read only when it is a regular file, opened without waiting
// (a named pipe would hang FluidSynth's loader); why says what it is else.
bool readable(const std::string& path, std::string& why) {
    const int fd = openRegularFile(path.c_str(), why);
    if (fd < 0) return false;
    close(fd);
    return true;
}

// SoundFont 2 and 3 files are RIFF forms of type sfbk; FluidSynth also reads DLS.
bool looksLikeSoundFont(const std::string& path) {
    std::string why;
    const int fd = openRegularFile(path.c_str(), why);
    if (fd < 0) return false;
    char head[12] = {};
    const ssize_t n = read(fd, head, sizeof head);
    close(fd);
    return n == sizeof head && memcmp(head, "RIFF", 4) == 0 &&
           (memcmp(head + 8, "sfbk", 4) == 0 || memcmp(head + 8, "DLS ", 4) == 0);
}

// Every sound file is written here, through the one whole-file replace:
// under a temporary name, put in place (or copied to the stream) only when
// complete. A WAV's header is settled at its end, so standard output too
// gets the file only then.
bool writeSoundFile(const renderJob& job, std::string& why,
                    const std::function<bool(soundSink&, std::string&)>& produce) {
    fileReplace file;
    const bool opened = job.out == "-" ? file.openStream(job.toStream) : file.open(job.out, {job.force});
    if (!opened) {
        why = "cannot create the sound file: " + file.why();
        if (file.refusedWriteProtected()) why += "; --force replaces it";
        return false;
    }
    std::unique_ptr<soundSink> sink = openSoundSink(file.fd(), job.format, why);
    if (!sink || !produce(*sink, why)) return false;
    if (!sink->finish()) {
        why = "cannot write the sound file: " + sink->why();
        return false;
    }
    if (!file.commit()) {
        why = "cannot write the sound file" + (file.why().empty() ? std::string() : ": " + file.why());
        return false;
    }
    return true;
}

} // namespace

std::string clockText(double seconds) {
    const long s = std::lround(std::max(0.0, seconds));
    char text[32];
    snprintf(text, sizeof text, "%ld:%02ld", s / 60, s % 60);
    return text;
}

std::string standardSoundFont() { return "/usr/share/sounds/sf2/FluidR3_GM.sf2"; }

std::string findSoundFont(const std::string& option, const std::string& env, std::string& why) {
    std::string path;
    std::string from;
    if (!option.empty()) {
        path = option;
        from = "--soundfont";
    } else if (!env.empty()) {
        path = env;
        from = "TRV_SOUNDFONT";
    } else {
        path = standardSoundFont();
        std::string ignored;
        if (!readable(path, ignored)) {
            why = "no SoundFont found: give --soundfont PATH, set TRV_SOUNDFONT, or install fluid-soundfont-gm "
                  "for " + path;
            return {};
        }
        return path;
    }
    std::string reason;
    if (!readable(path, reason)) {
        why = "cannot read the SoundFont " + path + " (from " + from + "): " + reason;
        return {};
    }
    if (!looksLikeSoundFont(path)) {
        why = path + " (from " + from + ") is not a SoundFont (.sf2)";
        return {};
    }
    return path;
}

bool renderSound(const renderJob& job, std::string& why) {
    if (!loadFluid(job.library, why)) return false;
    roll r;
    if (!readRoll(job.midi, r, why)) return false;
    return writeSoundFile(job, why, [&](soundSink& sink, std::string& err) { return render(job, r, sink, err); });
}

} // namespace sound
