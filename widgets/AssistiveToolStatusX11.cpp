// What Qt's AT-SPI bridge misses, on Linux: the accessibility bus's status
// followed over D-Bus, Qt's bridge made to read it again, and the showing
// of tooltips told.
//
// Qt 6.4's AT-SPI bridge reads org.a11y.Status (IsEnabled,
// ScreenReaderEnabled) once, when the status service first shows up, and
// never listens for its changes: a reader started later finds nothing. Its
// own re-reading (the slot serviceRegistered() of its connection object)
// does everything the first reading does when the status is on: it asks for
// the accessibility bus, connects, and brings the bridge up, which then
// registers the program with the AT-SPI registry. So the status's
// PropertiesChanged signal is watched here and, when IsEnabled or
// ScreenReaderEnabled turns true, that slot is run. The bridge's own slot
// enabledChanged(bool) alone would not do: without the accessibility bus
// connected at start it builds its adaptor on no connection, for good.
//
// The connection object has no parent and nothing of Qt's public interface
// leads to it, so it is found as it is made: Qt's hooks for debugging tools
// (qtHookData, versioned for them) report every object made while the
// bridge is made here, and the one of class DBusConnection that has that
// slot is kept. Should a later Qt make it otherwise, nothing is found and
// the program behaves as plain Qt does.
#include "widgets/AssistiveToolStatus.h"

#include "widgets/Accessible.h"

#include <QAccessible>
#include <QApplication>
#include <QDBusConnection>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QWidget>
#include <algorithm>
#include <thread>
#include <vector>

// Qt's hooks for debugging tools (Qt's qhooks_p.h): the version of the
// table, its size, and the calls made for each object made and destroyed.
extern quintptr Q_CORE_EXPORT qtHookData[];

namespace widgets {

namespace {

constexpr int kHookDataSize = 1;
constexpr int kAddQObject = 3;
constexpr int kRemoveQObject = 4;

// The objects the main thread made while the bridge was made, less those
// it destroyed meanwhile; other threads' (Qt's D-Bus thread) are not kept.
std::vector<QObject*>* madeObjects = nullptr;
std::thread::id mainThread;

void objectMade(QObject* object) {
    if (std::this_thread::get_id() == mainThread)
        madeObjects->push_back(object);
}

void objectDestroyed(QObject* object) {
    if (std::this_thread::get_id() == mainThread)
        std::erase(*madeObjects, object);
}

// Makes Qt's bridge and returns its D-Bus connection object, if found.
QObject* makeBridgeFindingItsConnection() {
    // A debugging tool that holds the hooks keeps them.
    if (qtHookData[kHookDataSize] <= quintptr(kRemoveQObject) || qtHookData[kAddQObject] ||
        qtHookData[kRemoveQObject]) {
        QAccessible::isActive();
        return nullptr;
    }
    std::vector<QObject*> made;
    madeObjects = &made;
    mainThread = std::this_thread::get_id();
    qtHookData[kAddQObject] = reinterpret_cast<quintptr>(&objectMade);
    qtHookData[kRemoveQObject] = reinterpret_cast<quintptr>(&objectDestroyed);
    // The first question about accessibility makes the platform's bridge.
    QAccessible::isActive();
    qtHookData[kAddQObject] = 0;
    qtHookData[kRemoveQObject] = 0;
    madeObjects = nullptr;
    const auto found = std::find_if(made.begin(), made.end(), [](const QObject* object) {
        const QMetaObject* meta = object->metaObject();
        return qstrcmp(meta->className(), "DBusConnection") == 0 &&
               meta->indexOfSlot("serviceRegistered()") >= 0;
    });
    return found != made.end() ? *found : nullptr;
}

// Runs the bridge's re-reading of the status when the status turns on.
class StatusWatch : public QObject {
    Q_OBJECT
  public:
    explicit StatusWatch(QObject* bridgeConnection)
        : QObject(bridgeConnection), bridgeConnection_(bridgeConnection) {
        // From any sender: a forged signal only makes the bridge read the
        // real status again. Naming the service would cost a blocking
        // question to the bus at start (its owner).
        QDBusConnection::sessionBus().connect(
            QString(), QStringLiteral("/org/a11y/bus"),
            QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("PropertiesChanged"),
            this, SLOT(propertiesChanged(QString, QVariantMap, QStringList)));
    }

  private slots:
    void propertiesChanged(const QString& interface, const QVariantMap& changed,
                           const QStringList&) {
        if (interface != QLatin1String("org.a11y.Status"))
            return;
        // Only turning on: a bridge that Qt brought up by other means (the
        // bus's address on the X root window) is not turned off here.
        if (!changed.value(QStringLiteral("IsEnabled")).toBool() &&
            !changed.value(QStringLiteral("ScreenReaderEnabled")).toBool())
            return;
        QMetaObject::invokeMethod(bridgeConnection_, "serviceRegistered", Qt::QueuedConnection);
    }

  private:
    QObject* bridgeConnection_;
};

// Qt tells screen readers that a tooltip hides but not that it shows (left
// out for Windows' Narrator, which would read it twice): Orca, with its
// "speak tooltips" on, would say nothing under the mouse.
class TooltipShowings : public QObject {
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->windowType() == Qt::ToolTip) {
            QAccessibleEvent shown(watched, QAccessible::ObjectShow);
            QAccessible::updateAccessibility(&shown);
        }
        return false;
    }
};

} // namespace

void followAssistiveToolStatus() {
    static const bool followed = [] {
        QObject* bridgeConnection = makeBridgeFindingItsConnection();
        if (bridgeConnection && QDBusConnection::sessionBus().isConnected())
            new StatusWatch(bridgeConnection);
        // Only a tool reads tooltips: no filter on every event before.
        whenAssistiveToolActive(qApp, [] { qApp->installEventFilter(new TooltipShowings(qApp)); });
        return true;
    }();
    (void)followed;
}

} // namespace widgets

#include "AssistiveToolStatusX11.moc"
