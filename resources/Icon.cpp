// The application's icon, from pixels made at build time.
#include "resources/Icon.h"

#include "resources/IconPixels.h"

#include <QImage>
#include <QPixmap>

namespace resources {

// No picture is decoded or scaled at start: the images wrap the built-in
// pixels. Only the sizes window managers ask for are made: Qt converts and
// sends every size to the X server with each window, and the larger sizes
// made before (66 and 132 pixels) cost more than all the rest of the icon.
QIcon wormIcon() {
    QIcon icon;
    for (const IconPixels& size : kWormIconPixels)
        icon.addPixmap(
            QPixmap::fromImage(QImage(reinterpret_cast<const uchar*>(size.pixels), size.side,
                                      size.side, QImage::Format_ARGB32_Premultiplied)));
    return icon;
}

} // namespace resources
