// render.cpp -- the rendering: the file read as it plays and dealt out to
// several synthesizers in parallel, summed in fixed point and converted once.
//
// The file is streamed, never held: one reader times its events as
// FluidSynth's player would and hands each synthesizer only what it plays,
// a few seconds ahead, so memory stays flat at any length. Every
// synthesizer gets every controller, program change and note-off, but
// sounds only the notes dealt to it. A note-on dealt elsewhere releases the
// key on that channel, as a new note of a sounding key does in one
// synthesizer; and as voices, reverb and chorus add up linearly, the sum
// sounds as one synthesizer playing everything. The time source is the
// rendered samples and never a clock.

#include "sound/render.h"

#include <sched.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <cstdio>
#include <cstring>
#include <functional>
#include <mutex>
#include <set>
#include <system_error>
#include <thread>
#include <vector>

#include "sound/fluid_api.h"
#include "sound/smf_facts.h"
#include "sound/smf_stream.h"
#include "sound/soundfont_view.h"
#include "conversion/text_snapshot.h"
#include "conversion/rounding.h"

namespace sound {

namespace {

constexpr int kBlock = 64;          // FluidSynth's own block: events take effect at its edges
constexpr size_t kChunk = 8192;     // frames each synthesizer renders at a time
constexpr int kAhead = 32;          // chunks a synthesizer may render before they are mixed
constexpr double kHoldSeconds = 0.1; // quiet this long after the last loud sample ends the sound
constexpr int kBarWidth = 30;
// Address space a synthesizer's SoundFont load takes at most, with room to
// spare (about 40 MB for Debian's General MIDI SoundFont through a view).
constexpr size_t kLoadRoom = size_t(128) << 20;

// An event of the file at the frame it sounds from (the start of a block).
struct timedEvent {
    int64_t              frame = 0;
    uint8_t              status = 0, first = 0, second = 0;
    std::vector<uint8_t> data; // a system exclusive's bytes, without F0 and F7
};

// The events on their way to the synthesizers: each its own, in frame
// order, fed up to a frame that every synthesizer may render to. Only the
// few seconds the mixer lets the synthesizers run ahead are ever held.
class eventQueues {
public:
    explicit eventQueues(int synths) : queues_(size_t(synths)) {}

    // The feeder: the events up to frame `through` are in.
    void fed(std::vector<std::vector<timedEvent>>& batch, int64_t through, bool ended) {
        std::lock_guard<std::mutex> lock(m_);
        for (size_t s = 0; s < queues_.size(); ++s) {
            for (timedEvent& e : batch[s]) queues_[s].push_back(std::move(e));
            batch[s].clear();
        }
        fedFrames_ = through;
        ended_ = ended;
        cv_.notify_all();
    }
    // A synthesizer takes its events before frame `until`, waiting until
    // they are all in; false when told to stop.
    bool take(int synth, int64_t until, std::vector<timedEvent>& out) {
        out.clear();
        std::unique_lock<std::mutex> lock(m_);
        cv_.wait(lock, [&] { return stop_ || ended_ || fedFrames_ >= until; });
        if (stop_) return false;
        std::deque<timedEvent>& q = queues_[size_t(synth)];
        while (!q.empty() && q.front().frame < until) {
            out.push_back(std::move(q.front()));
            q.pop_front();
        }
        return true;
    }
    void stop() {
        std::lock_guard<std::mutex> lock(m_);
        stop_ = true;
        cv_.notify_all();
    }

private:
    std::mutex                          m_;
    std::condition_variable             cv_;
    std::vector<std::deque<timedEvent>> queues_;
    int64_t                             fedFrames_ = 0;
    bool                                ended_ = false, stop_ = false;
};

// Reads the file as the render goes and deals its events out, timed as
// FluidSynth's player times them: after every block it works out the tick
// reached (from the milliseconds rendered before the block, since the last
// tempo change, rounded to the nearest tick) and sends every event up to
// it, to sound from the next block.
// Every synthesizer gets every controller, program change, system exclusive
// and note-off; a note-on sounds on the synthesizer it is dealt to, and
// every other one takes it as the note-off it also is (a new note of a key
// releases the one sounding on that channel). Each note goes to the
// synthesizer sounding the fewest notes (the fewest dealt at a tie); a
// percussion channel stays on the first, as its drums silence one another
// across keys (an open hi-hat by a closed one). Note-ons of silenced
// channels reach none.
class eventFeeder {
public:
    eventFeeder(smfStream& in, int synths, uint16_t channels)
        : in_(in), channels_(channels), sounding_(size_t(synths), 0), dealt_(size_t(synths), 0),
          batch_(size_t(synths)) {
        msPerTick_ = 500.0 / in.division();
        more_ = in_.next(pending_);
        for (auto& c : owner_) c.fill(-1);
    }

    // Feeds the events that sound from the blocks before frame `through`.
    void feed(eventQueues& queues, int64_t through) {
        for (; more_ && block_ * kBlock < through; ++block_) {
            const int64_t frame = block_ * kBlock;
            const double msec = double(uint32_t(1000.0 * double(frame) / kSampleRate));
            const int64_t reached = startTicks_ + int64_t((msec - startMsec_) / msPerTick_ + 0.5);
            while (more_ && pending_.tick <= reached) {
                send(pending_, frame + kBlock, msec, reached);
                more_ = in_.next(pending_);
            }
        }
        queues.fed(batch_, through, !more_);
    }

private:
    void toAll(const timedEvent& e) {
        for (auto& b : batch_) b.push_back(e);
    }

    void send(const smfEvent& e, int64_t frame, double msec, int64_t reached) {
        if (e.status == 0xFF) {
            if (e.first == 0x51 && e.data.size() == 3) {
                const uint32_t us = uint32_t(e.data[0]) << 16 | uint32_t(e.data[1]) << 8 | e.data[2];
                msPerTick_ = double(us) / in_.division() / 1000.0;
                startMsec_ = msec;
                startTicks_ = reached;
            }
            return;
        }
        timedEvent t;
        t.frame = frame;
        t.status = e.status;
        t.first = e.first;
        t.second = e.second;
        if (e.status == 0xF0 || e.status == 0xF7) {
            t.data = e.data;
            if (!t.data.empty() && t.data.back() == 0xF7) t.data.pop_back();
            toAll(t);
            return;
        }
        const int channel = e.channel();
        int& owner = owner_[size_t(channel)][e.first & 127];
        if (e.noteOn()) {
            if (!(channels_ & (1u << channel))) return;
            size_t to = 0;
            if (channel != 9)
                for (size_t s = 1; s < sounding_.size(); ++s)
                    if (sounding_[s] < sounding_[to] || (sounding_[s] == sounding_[to] && dealt_[s] < dealt_[to])) to = s;
            if (owner >= 0) --sounding_[size_t(owner)];
            owner = int(to);
            ++sounding_[to];
            ++dealt_[to];
            for (size_t s = 0; s < batch_.size(); ++s) {
                timedEvent one = t;
                if (s != to) one.status = uint8_t(0x80 | channel), one.second = 0;
                batch_[s].push_back(one);
            }
            return;
        }
        if (e.noteOff() && owner >= 0) {
            --sounding_[size_t(owner)];
            owner = -1;
        }
        toAll(t);
    }

    smfStream&                             in_;
    const uint16_t                         channels_;
    smfEvent                               pending_;
    bool                                   more_ = false;
    int64_t                                block_ = 0;
    double                                 msPerTick_;
    double                                 startMsec_ = 0;
    int64_t                                startTicks_ = 0;
    std::array<std::array<int, 128>, 16>   owner_; // the synthesizer sounding each channel's key; -1: none
    std::vector<int64_t>                   sounding_, dealt_;
    std::vector<std::vector<timedEvent>>   batch_;
};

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
    fluidOwned<fluid_settings_t> settings;
    fluidOwned<fluid_synth_t>    synth;
    std::vector<float>      samples = std::vector<float>(kChunk * 2); // the chunk being rendered
    std::vector<timedEvent> events; // this chunk's
    std::string             error;
};

// Loads the SoundFont and selects every preset the file plays, so that the
// samples are in FluidSynth's cache. The cache shares a preset's samples
// among synthesizers only when one has loaded them before the next looks,
// so the synthesizers do this in turn, under loading.
bool startWorker(voiceWorker& w, const renderJob& job, const fileFacts& facts, const soundFontView* view,
                 std::mutex& loading) {
    std::lock_guard<std::mutex> turn(loading);
    // FluidSynth does not survive every allocation failing while it loads a
    // SoundFont: the room a load takes at most is made sure of first.
    void* room = mmap(nullptr, kLoadRoom, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (room == MAP_FAILED) {
        w.error = "out of memory";
        return false;
    }
    munmap(room, kLoadRoom);
    w.settings = bandSettings();
    if (!w.settings) {
        w.error = "out of memory";
        return false;
    }
    fl->fluid_settings_setint(w.settings.get(), "synth.polyphony", w.polyphony);
    w.synth = synthWithSoundFont(w.settings.get(), job.soundfont, view, w.error);
    if (!w.synth) return false;
    for (const auto& [channel, program] : facts.timing.programs)
        fl->fluid_synth_program_change(w.synth.get(), channel - 1, program);
    return true;
}

void apply(fluid_synth_t* synth, const timedEvent& e) { sendToSynth(synth, e.status, e.first, e.second, e.data); }

// Renders the chunk that starts at frame `from`, each event taking effect at
// the block it falls on, as the player's do: one call for each stretch
// between events, as a call costs less the more it renders.
void renderChunk(voiceWorker& w, int64_t from) {
    size_t next = 0;
    for (int64_t at = from; at < from + int64_t(kChunk);) {
        while (next < w.events.size() && w.events[next].frame <= at) apply(w.synth.get(), w.events[next++]);
        const int64_t until = next < w.events.size() ? std::min(w.events[next].frame, from + int64_t(kChunk))
                                                     : from + int64_t(kChunk);
        float* out = w.samples.data() + 2 * (at - from);
        fl->fluid_synth_write_float(w.synth.get(), int(until - at), out, 0, 2, out, 1, 2);
        at = until;
    }
}

// The chunks on their way to the mixer: a ring of sums that every
// synthesizer adds its chunk into, each at its own pace, up to kAhead
// chunks beyond the one the mixer is at. The ring is shared, so its size
// does not grow with the number of synthesizers, and a synthesizer slowed
// for a moment (the machine is shared) holds no one up until it is kAhead
// chunks behind.
class mixRing {
public:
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
    bool add(int64_t chunk, const std::vector<float>& samples) {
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
            added = ++s.added;
        }
        if (added == workers_) {
            std::lock_guard<std::mutex> lock(m_);
            mixerCv_.notify_one();
        }
        return true;
    }
    // The mixer: waits until every worker has added chunk, then takes the sum.
    void waitMixed(int64_t chunk, std::vector<float>& mixed) {
        slot& s = slots_[size_t(chunk % kAhead)];
        {
            std::unique_lock<std::mutex> lock(m_);
            mixerCv_.wait(lock, [&] { return s.added == workers_; });
        }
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

bool render(const renderJob& job, const fileFacts& facts, soundSink& sink, std::string& why) {
    // The notes are dealt to the same synthesizers on every machine, so the
    // sum is the same to the bit; only how many threads run them follows
    // the cores.
    const int synths = std::clamp(job.synthesizers, 1, kMaxSynthesizers);
    const int threadCount = std::clamp(job.threads > 0 ? job.threads : usableCores(), 1, synths);
    smfStream in;
    if (!in.open(job.midi, why)) return false;
    eventFeeder feeder(in, synths, job.channels);
    eventQueues queues(synths);
    // Without a view (a SoundFont this cannot read as one), each loads all.
    const std::shared_ptr<const soundFontView> view =
        job.wholeSoundFont ? nullptr : soundFontView::make(job.soundfont, programsOf(facts));

    std::vector<voiceWorker> workers(static_cast<size_t>(synths));
    for (int i = 0; i < synths; ++i) {
        workers[size_t(i)].index = i;
        workers[size_t(i)].polyphony = polyphonyEach(synths);
    }
    mixRing ring(synths);
    std::mutex loading;
    std::vector<std::thread> threads;
    auto joinAll = [&] {
        ring.stop();
        queues.stop();
        for (std::thread& t : threads) t.join();
    };
    // Thread t runs synthesizers t, t + threadCount, ..., a chunk of each in turn.
    auto run = [&](int t) {
        std::vector<voiceWorker*> mine;
        for (size_t i = size_t(t); i < workers.size(); i += size_t(threadCount)) mine.push_back(&workers[i]);
        bool started = true;
        for (voiceWorker* w : mine) {
            started = started && startWorker(*w, job, facts, view.get(), loading);
            ring.started();
        }
        for (int64_t chunk = 0; started; ++chunk)
            for (voiceWorker* w : mine) {
                const int64_t from = chunk * int64_t(kChunk);
                if (!queues.take(w->index, from + int64_t(kChunk), w->events)) return;
                renderChunk(*w, from);
                if (!ring.add(chunk, w->samples)) return;
            }
    };
    try {
        for (int t = 0; t < threadCount; ++t) threads.emplace_back(run, t);
    } catch (const std::system_error&) {
        // The threads started never wait for the ones that did not.
        for (size_t t = threads.size(); t < size_t(threadCount); ++t)
            for (size_t i = t; i < workers.size(); i += size_t(threadCount)) ring.started();
        joinAll();
        why = "out of memory";
        return false;
    }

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
    const roll& timing = facts.timing;
    const int64_t musicEnd =
        int64_t(secondsAt(timing, facts.lastNoteEnd > 0 ? facts.lastNoteEnd : timing.endTick) * kSampleRate / kBlock) *
        kBlock;
    std::vector<float> mixed(kChunk * 2);
    for (int64_t chunk = 0;; ++chunk) {
        // The synthesizers may run kAhead chunks beyond the one mixed: their
        // events are in before they get there.
        feeder.feed(queues, (chunk + kAhead) * int64_t(kChunk));
        ring.waitMixed(chunk, mixed);
        const bool ended = cutter.add(mixed, musicEnd, failed);
        ring.consumed(chunk);
        if (ended || failed) break;
        bar.show(musicEnd > 0 ? std::min(1.0, double((chunk + 1) * int64_t(kChunk)) / double(musicEnd)) : 1.0);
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
    const long s = roundedUp(std::max(0.0, seconds));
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
    try {
        if (!loadFluid(job.library, why)) return false;
        fileFacts facts;
        if (!readFacts(job.midi, facts, why)) return false;
        return writeSoundFile(job, why, [&](soundSink& sink, std::string& err) { return render(job, facts, sink, err); });
    } catch (const std::bad_alloc&) {
        why = "out of memory";
        return false;
    }
}

} // namespace sound
