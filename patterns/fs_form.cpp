// fs_form.cpp -- the figure player shared by every picking pattern.

#include "patterns/fs_form.h"

#include <cstring>
#include <unordered_map>
#include <vector>

#include "conversion/band.h"
#include "smf/note_run.h"
#include "smf/smf_conv.h"

namespace fig {

uint8_t noteStatus(instrument kind) {
    const bandMember* m = memberOf(kind);
    return static_cast<uint8_t>(0x90 | (m ? m->channel - 1 : 0));
}

namespace {

// The note of each voice for the chord the role holds now.
std::array<uint8_t, kVoices> voicedNotes(trevantRole& role) {
    std::array<uint8_t, kVoices> notes{};
    for (int s = S0; s <= S5; ++s) role.mString[s].GetNote(&notes[s]);
    // Bass indices come from the chord forms (0..5); stay inside the strings
    // whatever they hold.
    auto bass = [&role](int16_t index) {
        uchar note;
        role.mString[index >= 0 && index < 12 ? index : 0].GetNote(&note);
        return note;
    };
    notes[B1] = bass(role.bass1st);
    notes[B2] = bass(role.bass2nd);
    return notes;
}

int caseIndex(int steps) {
    for (std::size_t i = 0; i < kCases.size(); ++i)
        if (kCases[i] == steps) return static_cast<int>(i);
    return -1;
}

} // namespace

namespace {

// The rows' events and steps, to any sink: the hooks, or a run straight into
// the writer's block. One loop for both, so the two cannot differ.
template <typename Sink>
void playTo(Sink& sink, const Row* begin, const Row* end, const std::array<uint8_t, kVoices>& notes,
            uint8_t status) {
    int now = 0;
    for (const Row* r = begin; r != end; ++r) {
        if (r->at != now) {
            sink.tickUp(static_cast<int16_t>(r->at - now));
            now = r->at;
        }
        sink.row(status, r->event == On ? r->velocity : 0, notes, r->what);
    }
}

struct hookSink {
    void tickUp(int16_t step) { tapeTickUp(step); }
    void row(uint8_t status, uint8_t velocity, const std::array<uint8_t, kVoices>& notes, const Strings& what) {
        for (int i = 0; i < what.count; ++i) {
            eventRecord rec;
            noteRecord(rec, status, notes[what.list[i]], velocity);
            tapeEventRec(rec);
        }
    }
};

struct runSink {
    noteRun run;
    void tickUp(int16_t step) { run.tickUp(step); }
    // The first event of a row carries the delta; the rest come at once.
    void row(uint8_t status, uint8_t velocity, const std::array<uint8_t, kVoices>& notes, const Strings& what) {
        if (what.count == 0) return;
        run.note(status, notes[what.list[0]], velocity);
        for (int i = 1; i < what.count; ++i) run.noteNow(status, notes[what.list[i]], velocity);
    }
};

} // namespace

void playRows(trevantRole& role, const Row* begin, const Row* end) {
    const std::array<uint8_t, kVoices> notes = voicedNotes(role);
    const uint8_t status = noteStatus(role.instrumentName);
    const size_t rows = static_cast<size_t>(end - begin);
    runSink fast{reserveRun(rows * (kVoices * noteRun::kEventBytes + noteRun::kStepBytes))};
    if (fast.run.p) {
        playTo(fast, begin, end, notes, status);
        commitRun(fast.run);
        return;
    }
    hookSink hooks;
    playTo(hooks, begin, end, notes, status);
}

namespace {

// A figure as the bytes it writes on one channel, made once by the loop that
// plays rows and then copied for every chord with the chord's notes put in:
// most of a conversion's events come so.
struct laidOut {
    const Figure* figure = nullptr; // where the figure was
    std::vector<Row> rows;          // the figure it was made from
    uint8_t status = 0;
    bool forward = true;            // no step goes back; else the rows are played
    uint32_t span = 0;              // ticks from the start to the end
    uint32_t lead = 0;              // ticks before the first event
    uint32_t tail = 0;              // ticks after the last event
    std::vector<uint8_t> bytes;     // after the first delta, every event, with notes to fill in
    struct noteSlot {
        uint16_t at;   // in bytes
        uint8_t voice; // whose note goes there
    };
    std::vector<noteSlot> notes;

    bool isFor(const Figure& f, uint8_t s) const {
        return s == status && rows.size() == f.size() &&
               std::memcmp(rows.data(), f.begin(), f.size() * sizeof(Row)) == 0;
    }
};

// The sink that lays a figure out: notes are voice numbers here.
struct layOutSink {
    laidOut& out;
    uint32_t pending = 0;
    bool any = false;

    void tickUp(int16_t step) {
        if (step < 0) out.forward = false;
        else pending += static_cast<uint32_t>(step);
    }
    void row(uint8_t status, uint8_t velocity, const std::array<uint8_t, kVoices>& voices, const Strings& what) {
        for (int i = 0; i < what.count; ++i) {
            if (any) {
                uint8_t delta[5];
                out.bytes.insert(out.bytes.end(), delta, putVarLength(delta, pending));
            } else {
                out.lead = pending;
                any = true;
            }
            out.span += pending;
            pending = 0;
            out.notes.push_back({static_cast<uint16_t>(out.bytes.size() + 1), voices[what.list[i]]});
            out.bytes.insert(out.bytes.end(), {status, voices[what.list[i]], velocity});
        }
    }
};

laidOut layOut(const Figure& f, uint8_t status) {
    laidOut out;
    out.figure = &f;
    out.rows.assign(f.begin(), f.end());
    out.status = status;
    layOutSink sink{out};
    std::array<uint8_t, kVoices> voices;
    for (int v = 0; v < kVoices; ++v) voices[v] = static_cast<uint8_t>(v);
    playTo(sink, f.begin(), f.end(), voices, status);
    if (sink.any) out.tail = sink.pending;
    else out.lead = sink.pending;
    out.span += sink.pending;
    return out;
}

// Figures by address and channel: the styles' figures are laid out once; a
// figure at the place of another one since (on the stack) is laid out anew.
const laidOut& laidOutFor(const Figure& f, uint8_t status) {
    // The figure's note holds while it points at a layout made at this
    // place: the figure has not changed since (that forgets the note), and
    // no other figure can have been laid out here while it lives.
    if (const auto* known = static_cast<const laidOut*>(f.laidOut()))
        if (known->figure == &f && known->status == status) return *known;
    static std::unordered_map<uintptr_t, laidOut> byPlace;
    laidOut& l = byPlace[reinterpret_cast<uintptr_t>(&f) ^ status];
    if (!l.isFor(f, status) || l.figure != &f) l = layOut(f, status);
    f.setLaidOut(&l);
    return l;
}

} // namespace

void playFigure(trevantRole& role, const Figure& f) {
    const uint8_t status = noteStatus(role.instrumentName);
    const laidOut& l = laidOutFor(f, status);
    noteRun run = l.forward ? reserveRun(noteRun::kStepBytes + l.bytes.size()) : noteRun{nullptr, 0};
    // Near the longest delta the rows are played, so the silence is bridged
    // where it would be.
    if (!run.p || run.sigma > noteRun::kMaxDelta - l.span) {
        if (run.p) commitRun(run);
        playRows(role, f.begin(), f.end());
        return;
    }
    run.sigma += l.lead;
    if (l.notes.empty()) {
        commitRun(run);
        return;
    }
    const std::array<uint8_t, kVoices> notes = voicedNotes(role);
    run.delta();
    std::memcpy(run.p, l.bytes.data(), l.bytes.size());
    for (const laidOut::noteSlot& n : l.notes) run.p[n.at] = notes[n.voice];
    run.p += l.bytes.size();
    run.sigma = l.tail;
    commitRun(run);
}

int16_t commonEnding() {
    if (tapeDoc() != -1) return 0;
    clrDoc();
    return -1;
}

int16_t playStyle(trevantRole& role, char* chrdName, int steps, const Style& style) {
    role.voiceChord(chrdName);
    const int c = caseIndex(steps);
    if (role.instrumentName == style.kind && c >= 0 && style.cases[c]) playFigure(role, *style.cases[c]);
    else tapeTickUp(static_cast<int16_t>(steps));
    return commonEnding();
}

} // namespace fig
