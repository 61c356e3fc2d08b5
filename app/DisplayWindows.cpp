// The display on Windows: the user's desktop, always there for a program the
// user started.
#include "app/Display.h"

std::string chooseDisplay() {
    return {};
}

void settleOnDisplay() {}
