// The windows' requests to Windows: a caption with no system menu and no
// buttons, the frame as Windows draws it, empty window texts.
#include "widgets/NativeWindow.h"

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>
#include <windows.h>

namespace widgets {
namespace {

// Windows' own platform only: another one (offscreen) gives ids that are
// not window handles, and frames of its own.
bool onWindowsPlatform() {
    return QGuiApplication::platformName() == QLatin1String("windows");
}

HWND nativeHandle(QWidget* window) {
    QWindow* handle = window->windowHandle();
    return onWindowsPlatform() && handle && handle->handle()
               ? reinterpret_cast<HWND>(handle->winId())
               : nullptr;
}

} // namespace

void setTitleBarOnly(QWidget* window) {
    const HWND hwnd = nativeHandle(window);
    if (!hwnd)
        return;
    // No system menu means no close button and no Alt+Space menu; Alt+F4
    // still reaches the window as a close, which is its Cancel.
    const LONG_PTR style = GetWindowLongPtrW(hwnd, GWL_STYLE);
    const LONG_PTR moveOnly = style & ~LONG_PTR(WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX);
    if (moveOnly == style)
        return;
    SetWindowLongPtrW(hwnd, GWL_STYLE, moveOnly);
    SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                 SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

std::optional<QMargins> readFrame(QWidget* window) {
    QWindow* handle = window->windowHandle();
    if (!onWindowsPlatform() || !handle || !handle->handle() || !window->isVisible())
        return std::nullopt;
    return handle->frameMargins();
}

std::optional<QMargins> askFrame(QWidget* window) {
    // Windows computes the frame of a window that is not shown yet from its
    // styles: no waiting.
    if (!onWindowsPlatform())
        return std::nullopt;
    window->winId();
    setTitleBarOnly(window);
    QWindow* handle = window->windowHandle();
    if (!handle || !handle->handle())
        return std::nullopt;
    return handle->frameMargins();
}

void clearWindowNames(QWidget* window) {
    if (const HWND hwnd = nativeHandle(window))
        SetWindowTextW(hwnd, L"");
}

void noteKeyPresses() {}

// Windows' screen readers hold no key back from the program.
std::optional<std::chrono::steady_clock::time_point> lastKeyPress(uint32_t) {
    return std::nullopt;
}

} // namespace widgets
