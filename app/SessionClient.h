// The program and the end of the desktop session: how a session's end, a
// checkpoint and "Die" reach the main window. On Linux as a client of the X
// session manager (XSMP, SessionClientX11.cpp); on Windows through the end
// session messages (SessionClientWindows.cpp).
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

class QSocketNotifier;
class TForm1;

class SessionClient : public QObject {
  public:
    // Qt would register with the session manager by itself, without telling
    // a checkpoint from a shutdown: the address is taken from it before the
    // application object is built. Returns the address ("" without one).
    static QByteArray takeOverFromQt();

    // Registers with the session manager at `address`, if any.
    SessionClient(TForm1* form, const QByteArray& address);
    ~SessionClient() override;

    // Callbacks of the session library, each only noting what arrived and
    // posting the work to the event loop.
    void saveYourself(bool shutdown, bool mayInteract);
    void interactionGranted();
    void die();
    void shutdownCancelled();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void setProperties();
    void publishClientId();
    void saveWithoutAsking();
    void askThenEnd();
    void processMessages();
    void closeConnection();

    TForm1* form_;
    // The session library's connection; on Windows the message filter.
    void* connection_ = nullptr;
    QSocketNotifier* notifier_ = nullptr;
    QString clientId_;
    bool dying_ = false;
};
