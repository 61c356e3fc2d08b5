// Spoken news: the notification a status panel or a dialog carries, told
// wherever the focus is, once its window has first been active.
#include "widgets/AccessibleNews.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QPointer>
#include <QWidget>

namespace widgets {

namespace {

// The news of a status panel or a dialog: the text its notification
// carries, and whether it waits for the window to be active for the first
// time (news told before the window is on screen reaches no one). A child
// object of the panel or the dialog.
class StatusNews : public QObject {
    Q_OBJECT
  public:
    explicit StatusNews(QWidget* host) : QObject(host), panel_(host) {}

    QString text;
    // Whether the notification shows the news: from its telling until it is
    // withdrawn.
    bool shown = false;

    // Takes `news` as the text and tells it now, or once the window is
    // first active.
    void announce(const QString& news);
    // Hides the notification, should it show the news.
    void withdraw();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == window_ && event->type() == QEvent::WindowActivate) {
            windowWasActive_ = true;
            window_->removeEventFilter(this);
            if (pending_) {
                // After the activation and its focus events, so that a
                // screen reader says the window first and the news after;
                // unless newer news has been told meanwhile.
                QMetaObject::invokeMethod(
                    this,
                    [this] {
                        if (pending_)
                            tell();
                    },
                    Qt::QueuedConnection);
            }
        }
        return false;
    }

  private:
    void tell();

    QWidget* panel_;
    QPointer<QWidget> window_;
    bool windowWasActive_ = false;
    bool pending_ = false;
};

StatusNews* statusNewsOf(const QWidget* panel) {
    return panel ? panel->findChild<StatusNews*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

// The news itself, as the one label inside the notification: Orca builds
// its braille message and the entry of its notification history from the
// labels a notification holds, and speaks them too.
class AnnouncementText : public QAccessibleInterface {
  public:
    AnnouncementText(QWidget* panel, QAccessibleInterface* notification)
        : panel_(panel), notification_(notification) {}
    bool isValid() const override { return panel_; }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return notification_->window(); }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override { return notification_; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text t) const override {
        const StatusNews* news = statusNewsOf(panel_);
        return t == QAccessible::Name && news ? news->text : QString();
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override { return notification_->rect(); }
    QAccessible::Role role() const override { return QAccessible::StaticText; }
    QAccessible::State state() const override { return notification_->state(); }

  private:
    QPointer<QWidget> panel_;
    QAccessibleInterface* notification_; // owns this one
};

// What a status panel or a dialog says when its news changes: a
// notification, which screen readers speak wherever the focus is (in a
// status bar, without its role). It has no name of its own:
// Orca leaves out of its braille message and history any label whose text
// the notification's name already holds.
class Announcement : public QAccessibleInterface {
  public:
    explicit Announcement(QWidget* panel) : panel_(panel) {}
    ~Announcement() override {
        if (textId_)
            QAccessible::deleteAccessibleInterface(textId_);
    }
    bool isValid() const override { return panel_; }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return panel_ ? panel_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    QAccessibleInterface* childAt(int x, int y) const override {
        return rect().contains(x, y) ? newsText() : nullptr;
    }
    // A dialog lists its notification among its children, so that the
    // dialog's braille line carries the news while it shows; but the
    // notification stands on its own, as a desktop's notifications do:
    // inside a dialog, Orca would say the dialog, with its loose labels
    // (the news among them), before the news.
    QAccessibleInterface* parent() const override {
        if (!panel_)
            return nullptr;
        return QAccessible::queryAccessibleInterface(
            panel_->isWindow() ? static_cast<QObject*>(qApp) : panel_.data());
    }
    QAccessibleInterface* child(int index) const override {
        return index == 0 ? newsText() : nullptr;
    }
    int childCount() const override { return 1; }
    int indexOfChild(const QAccessibleInterface* child) const override {
        return textId_ && child == QAccessible::accessibleInterface(textId_) ? 0 : -1;
    }
    QString text(QAccessible::Text) const override { return {}; }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override {
        return panel_ ? QRect(panel_->mapToGlobal(QPoint(0, 0)), panel_->size()) : QRect();
    }
    QAccessible::Role role() const override { return QAccessible::Notification; }
    QAccessible::State state() const override {
        const StatusNews* news = statusNewsOf(panel_);
        QAccessible::State s;
        s.invisible = !panel_ || !panel_->isVisible() || !news || !news->shown;
        s.readOnly = true;
        return s;
    }

    // The label that carries the news.
    QAccessibleInterface* newsText() const {
        if (!textId_)
            textId_ = QAccessible::registerAccessibleInterface(
                new AnnouncementText(panel_, const_cast<Announcement*>(this)));
        return QAccessible::accessibleInterface(textId_);
    }

  private:
    QPointer<QWidget> panel_;
    mutable QAccessible::Id textId_ = 0;
};

void StatusNews::announce(const QString& news) {
    text = news;
    QWidget* window = panel_->window();
    if (windowWasActive_ || window->isActiveWindow()) {
        windowWasActive_ = true;
        pending_ = false;
        tell();
        return;
    }
    pending_ = true;
    if (window_ != window) {
        if (window_)
            window_->removeEventFilter(this);
        window_ = window;
        window->installEventFilter(this);
    }
}

void StatusNews::withdraw() {
    pending_ = false;
    if (!shown)
        return;
    shown = false;
    auto* carrier = dynamic_cast<NewsCarrier*>(QAccessible::queryAccessibleInterface(panel_));
    if (QAccessibleInterface* notification = carrier ? carrier->newsNotification() : nullptr) {
        QAccessibleEvent hidden(notification, QAccessible::ObjectHide);
        QAccessible::updateAccessibility(&hidden);
    }
}

void StatusNews::tell() {
    pending_ = false;
    shown = true;
    // A status panel's or a dialog's interface; none for other panels.
    auto* carrier = dynamic_cast<NewsCarrier*>(QAccessible::queryAccessibleInterface(panel_));
    auto* notification =
        carrier ? static_cast<Announcement*>(carrier->newsNotification()) : nullptr;
    if (!notification)
        return;
    // The label's new name first, for the readers that keep names, then
    // the showing that has them say it.
    QAccessibleEvent renamed(notification->newsText(), QAccessible::NameChanged);
    QAccessible::updateAccessibility(&renamed);
    QAccessibleEvent shown(notification, QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&shown);
}

} // namespace

NewsSlot::~NewsSlot() {
    if (id_)
        QAccessible::deleteAccessibleInterface(id_);
}

QAccessibleInterface* NewsSlot::notification() const {
    if (!id_)
        id_ = QAccessible::registerAccessibleInterface(new Announcement(host_));
    return QAccessible::accessibleInterface(id_);
}

bool NewsSlot::holds(const QAccessibleInterface* child) const {
    return id_ && child == QAccessible::accessibleInterface(id_);
}

void announceNews(QWidget* host, const QString& text) {
    StatusNews* news = statusNewsOf(host);
    if (!news)
        news = new StatusNews(host);
    news->announce(text);
}

QString newsOf(const QWidget* host) {
    const StatusNews* news = statusNewsOf(host);
    return news ? news->text : QString();
}

void announceInDialog(QWidget* widget, const QString& message) {
    auto* dialog = qobject_cast<QDialog*>(widget->window());
    if (!dialog || message.isEmpty())
        return;
    announceNews(dialog, message);
}

QString dialogNews(const QWidget* dialog) {
    return newsOf(dialog);
}

void withdrawFromDialog(QWidget* widget) {
    if (StatusNews* news = statusNewsOf(widget->window());
        news && qobject_cast<QDialog*>(widget->window()))
        news->withdraw();
}

bool dialogNewsShown(const QWidget* dialog) {
    const StatusNews* news = statusNewsOf(dialog);
    return news && news->shown;
}

bool hasNews(const QWidget* host) {
    return statusNewsOf(host);
}

} // namespace widgets

#include "AccessibleNews.moc"
