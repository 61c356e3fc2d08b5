// The application's icon: the worm at the sizes a desktop asks for.
#pragma once

#include <QIcon>

namespace resources {

QIcon wormIcon();

} // namespace resources
