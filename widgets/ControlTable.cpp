// Giving a control the facts of its row.
#include "widgets/ControlTable.h"

#include "widgets/Controls.h"

#include <QAbstractButton>
#include <QCoreApplication>

namespace widgets::detail {

// Finishes one control from its table row: makeControls passes the row's translated texts to
// setUp, where an empty text leaves that property untouched.
QString translated(const char* context, const char* source) {
    return source ? QCoreApplication::translate(context, source) : QString();
}

void setUp(QWidget* control, const char* name, const QRect& place, const QString& caption,
           const QString& tooltip, const QString& accessibleName,
           const QString& accessibleDescription, bool focusable) {
    control->setObjectName(QLatin1String(name));
    // A zero width or height is enough: 80 by 0 only moves the control.
    if (place.isEmpty())
        control->move(place.topLeft());
    else
        control->setGeometry(place);
    // After the place: a label sizes itself to its caption from there.
    auto* button = qobject_cast<QAbstractButton*>(control);
    if (!caption.isEmpty()) {
        // Label is tried before its base QLabel: plain setText would bypass the caption it stores,
        // which setBuddy shows again.
        if (auto* label = qobject_cast<Label*>(control))
            label->setCaption(caption);
        else if (auto* plain = qobject_cast<QLabel*>(control))
            plain->setText(caption);
        else if (button)
            button->setText(caption);
    }
    if (!tooltip.isEmpty())
        control->setToolTip(tooltip);
    // Labels get no name here; LabelAccessible falls back to their text.
    if (!accessibleName.isEmpty())
        control->setAccessibleName(accessibleName);
    else if (button && !caption.isEmpty())
        control->setAccessibleName(QString(caption).remove(QLatin1Char('&')));
    if (!accessibleDescription.isEmpty())
        control->setAccessibleDescription(accessibleDescription);
    // True keeps the policy of the control's own class.
    if (!focusable)
        control->setFocusPolicy(Qt::NoFocus);
}

} // namespace widgets::detail
