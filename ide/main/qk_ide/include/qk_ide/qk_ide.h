// The development environment's entry points (namespace qk_ide), called by
// the program that hosts it: InitApp builds the one main window, and
// ConfigureDrivers opens the driver manager on the core's background view.
//
// The library's own start: before the first window is made it keeps its
// module handle, readies the environment's icons (qke_bmp::InitModule,
// then InitIcons), clears the window pointer and takes the framework's
// field-frame height; when the process ends the icons are released.
//
// Threads: the GUI thread, after the framework and the core have started.
// Errors: InitApp reports none; its text buffers always come back empty.
#pragma once

#include "qk/types.h"
#include "views/vwin.h"

namespace qk_ide {

using qk::DWORD;

// Empties both text buffers (message and detail, each of high + 1
// characters), then creates the main window with the command line (of
// cmdHigh + 1 characters at most) and returns it; null when the window
// exists already.
vwin::CWindow* InitApp(DWORD cmdHigh, const char* cmdLine, DWORD msgHigh, char* msgBuf, DWORD detailHigh,
                       char* detailBuf);
// The driver manager dialog on the core's background view with no driver
// preselected.
void ConfigureDrivers();

// The module handle and the field-frame height the library keeps.
void* ModuleHandle();
int FieldFrameHeight();

}  // namespace qk_ide
