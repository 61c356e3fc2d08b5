// PremierPlan: a window on top of all others, or back among them.
#pragma once

class QWidget;

// Puts the window above all others (on) or back among them (off), without
// moving or resizing it; a hidden window is shown.
void PremierPlan(QWidget* window, bool on);
