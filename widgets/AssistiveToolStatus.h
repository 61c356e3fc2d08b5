// What the platform's bridge to screen readers misses: a reader started
// after the program (the bridge is brought up when the desktop turns its
// accessibility on, not only at start), and tooltips as they show.
#pragma once

namespace widgets {

// Follows the desktop's accessibility status for the rest of the run, so
// that a screen reader started later finds the program as if it had been
// there first. Called once, right after the application object is made and
// before anything asks Qt about accessibility. From an assistive tool's
// activation on, each tooltip is also told as it shows.
void followAssistiveToolStatus();

} // namespace widgets
