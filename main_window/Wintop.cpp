// The always-on-top switch of a window, through the topmost service.
#include "main_window/Wintop.h"

#include "services/Services.h"

void PremierPlan(QWidget* window, bool on) {
    services::current().topmost->setTopmost(window, on);
}
