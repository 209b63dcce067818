#pragma once
// The Qt glue of the platform layer (libkivplatform_qt.so).
#include "platform/export.h"

namespace platform::qt {

// Called once in main, right after the QApplication is made: threads with a
// Qt event loop then serve their windows from it (also inside modal dialogs
// and other nested loops), and the GUI thread's windows are destroyed while
// the QApplication still exists.
KIV_PLATFORM_API void install();

} // namespace platform::qt
