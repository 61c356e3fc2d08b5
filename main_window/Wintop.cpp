// The always-on-top switch of a window, through the topmost service.
#include "Wintop.h"

#include "Services.h"

void PremierPlan(QWidget* window, bool on) {
    services::current().topmost->setTopmost(window, on);
}
