// The application's icon, made from the smallest worm picture.
#include "resources/Icon.h"

#include "resources/ResourcePaths.h"

#include <QImageReader>
#include <QPixmap>

namespace resources {

// Every size is the worm enlarged by whole pixels: the icon stays sharp.
// The enlargements are made here from the smallest picture rather than
// decoded from their own files (the same pixels): decoding the three PNGs
// was about 2 % of the instructions before the first frame. Not the 264
// size: every size is converted and sent to the X server with each window,
// and that one alone cost several milliseconds at start-up.
QIcon wormIcon() {
    // The format named and no guessing: guessing loads every image plugin.
    QImageReader reader(resources::kIconPattern.arg(33), "png");
    reader.setAutoDetectImageFormat(false);
    const QImage base = reader.read();
    QIcon icon;
    for (int factor : {1, 2, 4})
        icon.addPixmap(QPixmap::fromImage(
            base.scaled(base.size() * factor, Qt::IgnoreAspectRatio, Qt::FastTransformation)));
    return icon;
}

} // namespace resources
