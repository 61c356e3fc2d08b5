// Text helpers shared by the windows and the settings store.
#pragma once

#include <QString>

namespace services {

// Removes from both ends every character whose code is 32 or less; nothing
// inside is touched and nothing is cut for length.
QString trimControlsAndSpaces(const QString& text);

} // namespace services
