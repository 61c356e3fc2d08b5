// The program and the end of a Windows session (log-off, shut-down): the
// same outcomes as a session manager's end on X11.
#include "app/SessionClient.h"

#include "main_window/Unit1.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <optional>
#include <windows.h>

namespace {

// Windows asks every top-level window of the program (WM_QUERYENDSESSION),
// then tells each of them the outcome (WM_ENDSESSION). Qt would answer with
// its own session manager, which cannot tell when the user may be asked.
class EndSessionFilter final : public QAbstractNativeEventFilter {
  public:
    explicit EndSessionFilter(TForm1* form) : form_(form) {}

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr* result) override {
        if (type != "windows_generic_MSG")
            return false;
        const MSG* msg = static_cast<const MSG*>(message);
        if (msg->message == WM_QUERYENDSESSION) {
            *result = query(msg->lParam) ? TRUE : FALSE;
            return true;
        }
        if (msg->message == WM_ENDSESSION) {
            end(msg->wParam != FALSE);
            *result = 0;
            return true;
        }
        return false;
    }

  private:
    bool query(LPARAM reasons) {
        // One answer for all the program's windows, the first one's.
        if (answer_)
            return *answer_;
        if (asking_)
            return true;
        // A critical end does not wait for the user: saved without a box,
        // as when the session manager does not let the program ask.
        if (reasons & ENDSESSION_CRITICAL) {
            form_->saveWithoutAsking();
            answer_ = true;
            return true;
        }
        asking_ = true;
        // The close query decides, and saves when it allows the end.
        answer_ = form_->QueryEndSession();
        asking_ = false;
        return *answer_;
    }

    void end(bool ending) {
        if (!ending) {
            // The end was cancelled: boxes show again, and the next end asks.
            if (answer_)
                form_->askAgain();
            answer_.reset();
            return;
        }
        if (ended_)
            return;
        ended_ = true;
        // Windows may end the process as soon as this returns (Wine's log-off
        // does so at once): the settings are saved now if no query saved them,
        // and the program ends here, before answering.
        if (!answer_)
            form_->saveWithoutAsking();
        form_->endWithoutAsking();
        // What the loop's return would still do (freeing memory, closing
        // windows) is moot at a session's end; the settings file is written
        // and closed. Ending by itself, the program ends with 0 rather than
        // being ended by the session.
        TerminateProcess(GetCurrentProcess(), 0);
    }

    TForm1* form_;
    std::optional<bool> answer_;
    bool asking_ = false;
    bool ended_ = false;
};

} // namespace

QByteArray SessionClient::takeOverFromQt() {
    return {};
}

SessionClient::SessionClient(TForm1* form, const QByteArray&) : QObject(form), form_(form) {
    auto* filter = new EndSessionFilter(form);
    QCoreApplication::instance()->installNativeEventFilter(filter);
    connection_ = filter;
}

SessionClient::~SessionClient() {
    closeConnection();
}

void SessionClient::closeConnection() {
    auto* filter = static_cast<EndSessionFilter*>(connection_);
    if (!filter)
        return;
    if (QCoreApplication* app = QCoreApplication::instance())
        app->removeNativeEventFilter(filter);
    delete filter;
    connection_ = nullptr;
}

bool SessionClient::eventFilter(QObject*, QEvent*) {
    return false;
}
