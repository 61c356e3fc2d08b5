// The accessible interface the factory gives every line edit (widgets/Accessible.h).
#pragma once

class QAccessibleInterface;
class QWidget;

namespace widgets {

// A line edit as Qt describes it, but for its text attributes (one run, with
// no attribute, over the whole text) and its character rectangles (where
// the field draws each character).
QAccessibleInterface* makeLineEditAccessible(QWidget* edit);

} // namespace widgets
