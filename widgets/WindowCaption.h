// Window captions as plain text, read back as typed.
#pragma once

#include <QString>

class QWidget;

namespace widgets {

// Window captions are plain text. Qt takes "[*]" in a title for the
// modified-state mark, so it is doubled on the way in and read back as typed.
void setWindowCaption(QWidget* window, const QString& caption);
QString windowCaption(const QWidget* window);

} // namespace widgets
