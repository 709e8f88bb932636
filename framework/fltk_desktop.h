// fltk_desktop.h -- the desktop that draws with FLTK on the X display.
#pragma once

#include "framework/desktop.h"

// The one FLTK desktop, made on first use. Setting TRV_WINDOW_TRACE to a
// file name makes it append a line there for every message box and modal
// dialog it shows, and for the button that closed it.
Desktop& fltkDesktop();
