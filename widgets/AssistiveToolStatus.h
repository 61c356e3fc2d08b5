// Screen readers started after the program: Qt's bridge to them is brought
// up when the desktop turns its accessibility on, not only at start.
#pragma once

namespace widgets {

// Follows the desktop's accessibility status for the rest of the run, so
// that a screen reader started later finds the program as if it had been
// there first. Called once, right after the application object is made and
// before anything asks Qt about accessibility.
void followAssistiveToolStatus();

} // namespace widgets
