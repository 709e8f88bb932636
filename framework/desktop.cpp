// desktop.cpp -- the desktop in use and the fixed sizes of window parts.
#include "framework/desktop.h"

#include "framework/fltk_desktop.h"

namespace {
// Not owned. While it is null desktop() hands out the FLTK desktop, so a desktop set here has to
// be replaced before it is destroyed.
Desktop* current = nullptr;
}

Desktop& desktop() {
    if (!current) return fltkDesktop();
    return *current;
}

void setDesktop(Desktop* d) { current = d; }

int GetSystemMetrics(SystemMetric metric) {
    switch (metric) {
    case SystemMetric::CaptionHeight: return 20;
    case SystemMetric::BorderWidth:
    case SystemMetric::BorderHeight: return 1;
    case SystemMetric::FrameWidth:
    case SystemMetric::FrameHeight: return 4;
    case SystemMetric::MenuHeight: return 22;
    case SystemMetric::HScrollHeight:
    case SystemMetric::VScrollWidth: return 16;
    }
    return 0;
}

long GetDialogBaseUnits() {
    TPoint units = desktop().dialogBaseUnits();
    // The mask keeps x inside the low word; units of 8 by 16 give 0x00100008.
    return (static_cast<long>(units.y) << 16) | (units.x & 0xFFFF);
}
