// Spoken news of a status panel or a dialog, and the notification that
// carries it in the host's interface.
#pragma once

#include <QAccessible>
#include <QString>

class QAccessibleInterface;
class QWidget;

namespace widgets {

// Gives `host` (a status panel or a dialog) `text` as its news and has
// screen readers say it wherever the focus is: the notification its
// interface carries (NewsCarrier) holds one label carrying the text (from
// which Orca also builds its braille message and its notification history)
// and is shown anew. Before the host's window has first been active the news
// waits, and is said once the window is active.
void announceNews(QWidget* host, const QString& text);
// The news `host` last had (empty before the first).
QString newsOf(const QWidget* host);

// The notification that carries a host's news, as a child of the host's
// interface: made when first asked for, deleted with the interface.
class NewsSlot {
  public:
    explicit NewsSlot(QWidget* host) : host_(host) {}
    ~NewsSlot();
    NewsSlot(const NewsSlot&) = delete;
    NewsSlot& operator=(const NewsSlot&) = delete;

    QAccessibleInterface* notification() const;
    // Whether `child` is the notification, once made.
    bool holds(const QAccessibleInterface* child) const;

  private:
    QWidget* host_;
    mutable QAccessible::Id id_ = 0;
};

// An interface whose widget's news is told through its notification: none
// when the widget has no news to tell (a panel that is not a status panel).
class NewsCarrier {
  public:
    virtual ~NewsCarrier() = default;
    virtual QAccessibleInterface* newsNotification() const = 0;
};

// Has screen readers say `message` at once, wherever the focus is in the
// dialog of `widget` (nothing for a widget outside a dialog): a
// notification of the dialog, holding one label with the message, is shown
// anew, as for a status panel. (Qt 6.4 tells a new name or description as
// the object itself, which Orca cannot say.)
void announceInDialog(QWidget* widget, const QString& message);
// The news a dialog last had (empty before the first).
QString dialogNews(const QWidget* dialog);
// Withdraws the news of the dialog of `widget` once it no longer holds:
// the notification is hidden, and leaves the dialog's braille line, until
// the next news.
void withdrawFromDialog(QWidget* widget);
// Whether a dialog's notification shows its news (told and not withdrawn).
bool dialogNewsShown(const QWidget* dialog);

// Whether `host` has had news.
bool hasNews(const QWidget* host);

} // namespace widgets
