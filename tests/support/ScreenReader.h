// A screen reader as Qt sees one: accessibility active while it lives, as
// the AT-SPI bridge makes it when Orca runs.
#pragma once

#include <QAccessible>

class ScreenReaderActive {
  public:
    ScreenReaderActive() { QAccessible::setActive(true); }
    ~ScreenReaderActive() { QAccessible::setActive(false); }
    ScreenReaderActive(const ScreenReaderActive&) = delete;
    ScreenReaderActive& operator=(const ScreenReaderActive&) = delete;
};
