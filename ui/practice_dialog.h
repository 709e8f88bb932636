// practice_dialog.h -- Options > Practice...: the practice settings of the
// window's conversions, apart from its record, all off until the user sets
// them.
#pragma once

#include "conversion/practice.h"
#include "framework/dialog.h"

// Its controls.
enum : int {
    ID_P_TRANSPOSE = 4100,
    ID_P_COUNTIN,
    ID_P_TIMES,
    ID_P_STEP,
    ID_P_SWING,
    ID_P_CAPO = 4110,  // + the part number, of the parts with frets
    ID_P_MUTE = 4120,  // + the part number, the bass's too
    ID_P_SOLO = 4130,  // likewise
    ID_P_BASS = 4140,  // the bass's style, "(none)" first
    ID_P_WINS = 4141,  // the window's settings win over the chart's head lines
    ID_P_VOICING = 4142, // the shapes players use
    ID_P_NOTATION = 4143, // the chart read as a lead sheet
};

static_assert(kParts <= ID_P_SOLO - ID_P_MUTE, "each part's boxes have ids of their own");

class TPracticeDialog : public TDialog {
public:
    // Shows settings; OK puts what the controls say back into them.
    TPracticeDialog(TWindow* parent, practiceSettings& settings);

    void SetupWindow() override;
    // Refuses a value out of its range with a message, and stays open.
    void Ok() override;

private:
    practiceSettings& settings_;
};
