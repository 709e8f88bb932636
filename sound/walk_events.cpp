// walk_events.cpp -- a conversion a track, each on its thread, merged.

#include "sound/walk_events.h"

#include <fcntl.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <stop_token>
#include <thread>
#include <utility>
#include <vector>

#include "conversion/trv_conv.h"

namespace sound {

smfEvent eventOf(const eventWritten& w) {
    smfEvent e;
    e.tick = w.tick;
    e.track = w.track;
    if (w.size == 0) return e;
    const uint8_t* b = w.bytes;
    const uint8_t* end = b + w.size;
    e.status = *b++;
    // A meta event's type, then a length and the data; a system exclusive's
    // length and data.
    auto lengthAndData = [&] {
        uint32_t n = 0;
        for (int i = 0; i < 4 && b < end; ++i) {
            const uint8_t v = *b++;
            n = n << 7 | (v & 0x7F);
            if (!(v & 0x80)) break;
        }
        e.data.assign(b, b + std::min<size_t>(n, size_t(end - b)));
    };
    if (e.status == 0xFF) {
        if (b < end) e.first = *b++;
        lengthAndData();
    } else if (e.status == 0xF0 || e.status == 0xF7) {
        lengthAndData();
    } else {
        if (b < end) e.first = *b++;
        if (b < end && e.kind() != 0xC0 && e.kind() != 0xD0) e.second = *b;
    }
    return e;
}

void factsHeard::event(const eventWritten& w) {
    const smfEvent e = eventOf(w);
    if (e.status == 0xFF && e.first == 0x2F) endTick_ = std::max(endTick_, e.tick);
    gathered_.event(e);
}

namespace {

// The chart's record and the descriptor a walk reads it from (its own, or
// -1 for the record's textName): closed with the walk.
struct walkText {
    explicit walkText(const chartWalk& chart) : scr(chart.scr) {
        if (chart.textFd < 0) return;
        fd = open(("/proc/self/fd/" + std::to_string(chart.textFd)).c_str(), O_RDONLY | O_CLOEXEC);
    }
    ~walkText() {
        if (fd >= 0) close(fd);
    }
    walkText(const walkText&) = delete;
    walkText& operator=(const walkText&) = delete;
    conversionExtras extras(const chartWalk& chart, conversionListener* listener) const {
        conversionExtras x;
        x.listener = listener;
        x.practice = chart.practice;
        x.textFd = chart.textFd >= 0 ? (fd >= 0 ? fd : chart.textFd) : -1;
        x.textLimit = chart.textLimit;
        return x;
    }
    trvScript scr;
    int       fd = -1;
};

} // namespace

int walkFacts(const chartWalk& chart, fileFacts& facts, std::string* detail) {
    walkText text(chart);
    factsHeard heard;
    conversionExtras extras = text.extras(chart, &heard);
    extras.detail = detail;
    const int result = walkByScript(&text.scr, extras);
    if (result == convOk) facts = heard.facts();
    return result;
}

namespace {

// One track's events from a walk of its own on a thread of its own, through
// a queue of at most kQueued events; the walk stops once the track ends.
class trackWalk final : public conversionListener {
public:
    trackWalk(const chartWalk& chart, int track) : track_(track), thread_([this, chart] { run(chart); }) {}
    ~trackWalk() override {
        stop_.request_stop();
        thread_.join();
    }
    trackWalk(const trackWalk&) = delete;
    trackWalk& operator=(const trackWalk&) = delete;

    // The track's next event; false once it has none.
    bool next(smfEvent& e) {
        if (taken_.empty()) {
            std::unique_lock<std::mutex> lock(m_);
            changed_.wait(lock, [this] { return !queued_.empty() || done_; });
            std::swap(taken_, queued_);
            changed_.notify_all();
        }
        if (taken_.empty()) return false;
        e = std::move(taken_.front());
        taken_.pop_front();
        return true;
    }

    bool   wantsEvents() const override { return true; }
    bool   wantsChords() const override { return false; }
    size_t warningsWanted() const override { return 0; }
    void   event(const eventWritten& w) override {
        if (w.track != track_ || ended_) return;
        batch_.push_back(eventOf(w));
        const smfEvent& e = batch_.back();
        ended_ = e.status == 0xFF && e.first == 0x2F;
        if (ended_ || batch_.size() >= kBatch) hand();
        if (ended_) stop_.request_stop();
    }

private:
    static constexpr size_t kBatch = 64, kQueued = 1024;

    void run(const chartWalk& chart) {
        {
            walkText text(chart);
            conversionExtras extras = text.extras(chart, this);
            extras.stop = stop_.get_token();
            walkByScript(&text.scr, extras);
        }
        if (!stop_.stop_requested()) hand();
        const std::lock_guard<std::mutex> lock(m_);
        done_ = true;
        changed_.notify_all();
    }

    // The batch into the queue once there is room, unless the walk is stopped.
    void hand() {
        std::unique_lock<std::mutex> lock(m_);
        changed_.wait(lock, stop_.get_token(), [this] { return queued_.size() < kQueued; });
        if (queued_.size() < kQueued)
            for (smfEvent& e : batch_) queued_.push_back(std::move(e));
        batch_.clear();
        changed_.notify_all();
    }

    const int       track_;
    std::stop_source stop_;
    // The walk's thread alone.
    std::vector<smfEvent> batch_;
    bool                  ended_ = false;
    // The reader's alone.
    std::deque<smfEvent> taken_;
    // Between the two.
    std::mutex                  m_;
    std::condition_variable_any changed_;
    std::deque<smfEvent>        queued_;
    bool                        done_ = false;
    std::thread                 thread_; // last: it starts once the rest is made
};

} // namespace

// One walk a track and the event each has next.
class walkedEvents::walks {
public:
    walks(const chartWalk& chart, int tracks) {
        for (int t = 0; t < tracks; ++t) tracks_.push_back(std::make_unique<trackWalk>(chart, t));
    }
    bool next(smfEvent& e) {
        if (heads_.empty()) {
            heads_.resize(tracks_.size());
            more_.resize(tracks_.size());
            for (size_t t = 0; t < tracks_.size(); ++t) more_[t] = tracks_[t]->next(heads_[t]);
        }
        size_t first = tracks_.size();
        for (size_t t = 0; t < tracks_.size(); ++t)
            if (more_[t] && (first == tracks_.size() || heads_[t].tick < heads_[first].tick)) first = t;
        if (first == tracks_.size()) return false;
        e = std::move(heads_[first]);
        more_[first] = !(e.status == 0xFF && e.first == 0x2F) && tracks_[first]->next(heads_[first]);
        return true;
    }

private:
    std::vector<std::unique_ptr<trackWalk>> tracks_;
    std::vector<smfEvent>                   heads_;
    std::vector<char>                       more_;
};

namespace {

// The chart at path copied into an unnamed temporary file; nullptr when it
// cannot be.
FILE* copyOf(const std::string& path) {
    const int from = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (from < 0) return nullptr;
    FILE* to = std::tmpfile();
    char block[1 << 16];
    ssize_t n = 0;
    while (to && (n = read(from, block, sizeof block)) > 0)
        if (fwrite(block, 1, size_t(n), to) != size_t(n)) n = -1;
    close(from);
    if (to && (n < 0 || fflush(to) != 0)) {
        fclose(to);
        to = nullptr;
    }
    return to;
}

} // namespace

walkedEvents::walkedEvents(chartWalk chart, int tracks, bool restarts)
    : chart_(std::move(chart)), tracks_(tracks), restarts_(restarts) {
    // The chart as it was when playing started, for every walk: an edit
    // while it plays changes nothing heard.
    if (chart_.textFd < 0 && (copy_ = copyOf(chart_.scr.textName))) {
        chart_.textFd = fileno(copy_);
        chart_.textLimit = UINT64_MAX;
    }
    now_ = std::make_unique<walks>(chart_, tracks_);
}

walkedEvents::~walkedEvents() {
    now_.reset();
    waiting_.reset();
    if (copy_) fclose(copy_);
}

bool walkedEvents::next(smfEvent& e) {
    const bool more = now_->next(e);
    if (restarts_ && !waiting_) waiting_ = std::make_unique<walks>(chart_, tracks_);
    return more;
}

void walkedEvents::restart() {
    now_ = waiting_ ? std::move(waiting_) : std::make_unique<walks>(chart_, tracks_);
    waiting_ = std::make_unique<walks>(chart_, tracks_);
}

} // namespace sound
