// practice_dialog.cpp -- the Practice dialog: a field per number, a check
// box per instrument to mute or solo, the bass's style and whether the
// window's settings win over the chart's.

#include "ui/practice_dialog.h"

#include <charconv>
#include <string>

#include "conversion/band.h"
#include "conversion/lead_sheet.h"
#include "framework/controls.h"
#include "ui/resources.h"

namespace {

// A number field, its range and where the setting lives.
struct numberField {
    // The control's id, by which item() finds the field in the dialog.
    int         id;
    const char* name;
    // Both ends are allowed values; Ok checks against them and quotes them in its message.
    int         low, high;
    int practiceSettings::*value;
};

// Ok checks the fields in this order and stops at the first bad one, so the order decides which
// message the user sees. A row added here is shown and read back by the same loops, but it also
// needs an edit control with its id in practiceItems.
const numberField kNumbers[] = {
    {ID_P_TRANSPOSE, "Transpose", -kMaxTranspose, kMaxTranspose, &practiceSettings::transpose},
    {ID_P_COUNTIN, "Count-in", 0, kMaxCountIn, &practiceSettings::countIn},
    {ID_P_TIMES, "Times", 1, kMaxTimes, &practiceSettings::times},
    {ID_P_STEP, "Tempo step", -100, 100, &practiceSettings::tempoStep},
    {ID_P_SWING, "Swing", kMinSwing, kMaxSwing, &practiceSettings::swing},
};

// True only if the whole text is one number from low to high; otherwise out keeps its old value.
// std::from_chars takes a minus but no plus, so a leading plus is stepped over first: "+3" is read
// as 3. "3x", " 3", an empty field and a number too big for an int are all refused.
bool readNumber(const std::string& text, int low, int high, int& out) {
    const char* begin = text.data();
    const char* end = begin + text.size();
    if (begin != end && *begin == '+') ++begin;
    int v = 0;
    auto [at, ec] = std::from_chars(begin, end, v);
    if (ec != std::errc() || at != end || begin == end || v < low || v > high) return false;
    out = v;
    return true;
}

} // namespace

TPracticeDialog::TPracticeDialog(TWindow* parent, practiceSettings& settings)
    : TDialog(parent, SD_PRACTICE), settings_(settings) {}

void TPracticeDialog::SetupWindow() {
    TDialog::SetupWindow();
    for (const numberField& f : kNumbers)
        if (auto* e = item<TEdit>(f.id)) e->SetText(std::to_string(settings_.*f.value));
    // A part that takes no capo gets no such field in the layout, hence the null test.
    for (int p = 0; p < kStringBand; ++p)
        if (auto* e = item<TEdit>(ID_P_CAPO + p)) e->SetText(std::to_string(settings_.capo[static_cast<size_t>(p)]));
    for (int p = 0; p < kParts; ++p) {
        if (auto* c = item<TCheckBox>(ID_P_MUTE + p)) c->SetCheck(settings_.mute[static_cast<size_t>(p)]);
        if (auto* c = item<TCheckBox>(ID_P_SOLO + p)) c->SetCheck(settings_.solo[static_cast<size_t>(p)]);
    }
    if (auto* bass = item<TListBox>(ID_P_BASS)) {
        bass->AddString("(none)");
        for (const styleEntry& s : uprightBass().styles) bass->AddString(s.label);
        // bass is -1 for none, which is row 0, so style 0 is row 1. Ok takes the 1 off again.
        bass->SetSelIndex(settings_.bass + 1);
        bass->setVisibleRows(1); // a spin box: what it shows is what is chosen
    }
    // One box stands for a whole set of flags: it is ticked when at least one setting wins, and Ok
    // writes back all of them or none.
    if (auto* wins = item<TCheckBox>(ID_P_WINS)) wins->SetCheck(settings_.wins.any());
    if (auto* v = item<TCheckBox>(ID_P_VOICING)) v->SetCheck(settings_.voicing == kVoicingPlayer);
    if (auto* n = item<TCheckBox>(ID_P_NOTATION)) n->SetCheck(settings_.notation == kNotationLeadSheet);
}

void TPracticeDialog::Ok() {
    // The fields are read into a copy, so a refused one leaves settings_ as it was, even when
    // those before it have already been taken over.
    practiceSettings next = settings_;
    auto refuse = [this](const std::string& what, int low, int high) {
        MessageBox((what + " must be a whole number from " + std::to_string(low) + " to " + std::to_string(high))
                       .c_str(),
                   "PRACTICE", MB_OK | MB_ICONEXCLAMATION);
    };
    for (const numberField& f : kNumbers)
        if (auto* e = item<TEdit>(f.id); e && !readNumber(e->GetText(), f.low, f.high, next.*f.value))
            return refuse(f.name, f.low, f.high);
    for (int p = 0; p < kStringBand; ++p)
        if (auto* e = item<TEdit>(ID_P_CAPO + p);
            e && !readNumber(e->GetText(), 0, kMaxCapo, next.capo[static_cast<size_t>(p)]))
            return refuse(std::string("The ") + partMember(p).name + "'s capo", 0, kMaxCapo);
    for (int p = 0; p < kParts; ++p) {
        if (auto* c = item<TCheckBox>(ID_P_MUTE + p)) next.mute[static_cast<size_t>(p)] = c->GetCheck();
        if (auto* c = item<TCheckBox>(ID_P_SOLO + p)) next.solo[static_cast<size_t>(p)] = c->GetCheck();
    }
    if (auto* bass = item<TListBox>(ID_P_BASS)) next.bass = bass->GetSelIndex() - 1;
    if (auto* wins = item<TCheckBox>(ID_P_WINS)) next.wins = wins->GetCheck() ? recordWins::all() : recordWins{};
    // Unticked, the chart's own voicing line decides.
    if (auto* v = item<TCheckBox>(ID_P_VOICING)) next.voicing = v->GetCheck() ? kVoicingPlayer : -1;
    // Unticked, the chart's notation line decides, else the settings file.
    if (auto* n = item<TCheckBox>(ID_P_NOTATION)) next.notation = n->GetCheck() ? kNotationLeadSheet : -1;
    // settings_ refers to the caller's object, so the caller sees the new values here, all at
    // once, and only on this path.
    settings_ = next;
    EndDialog(IDOK);
}
