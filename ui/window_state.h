// window_state.h -- what the window remembers from one run to the next:
// the chart chosen last, the charts chosen before it, and the settings the
// user chose, in $XDG_STATE_HOME/trv-conv/window.
#pragma once

#include <string>
#include <vector>

#include "conversion/practice.h"
#include "conversion/settings_record.h"

struct windowState {
    std::vector<std::string> recent; // charts chosen, the last first
    bool             hasSettings = false;
    trvScript        scr{};     // the user's own settings: module, tempo, styles, tones, mixer
    practiceSettings practice;  // the Practice dialog's and the transport row's; what wins only as all or nothing
    bool             loop = false; // Play loops
    bool             unroll = false; // the notation saves write every time through, no repeat signs
};

constexpr size_t kRecentCharts = 8;

// $XDG_STATE_HOME/trv-conv/window, else $HOME/.local/state/trv-conv/window;
// empty when neither is set.
std::string windowStatePath();

// What path holds; a missing or unreadable file, or a line it does not
// know, remembers nothing of it.
windowState readWindowState(const std::string& path);

// Writes state to path whole (its folders made as needed); false if it
// could not.
bool writeWindowState(const std::string& path, const windowState& state);

// chart first in recent, once, at most kRecentCharts kept.
void rememberChart(windowState& state, const std::string& chart);
