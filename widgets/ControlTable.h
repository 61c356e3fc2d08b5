// A window's controls as one table: each row makes one control into its
// member and gives it its place and everything the user sees or hears of it,
// so that a control's layout and its screen-reader texts are read and
// changed together.
#pragma once

#include <QRect>
#include <QString>
#include <QWidget>
#include <span>
#include <type_traits>

namespace widgets {

template <class Window> struct Control {
    // Makes the control, stores it in its member and returns it.
    QWidget* (*make)(Window*) = nullptr;
    const char* name = nullptr; // the design's name, given as the object name
    // An empty size: the control sizes itself (a label to its text).
    QRect place = {};
    // Any text left out is not set. A button whose row names it not is
    // named by its caption without the "&" of its letter. The texts are
    // source texts (UTF-8, marked with QT_TRANSLATE_NOOP in the window's
    // class as context), translated as the control is made.
    const char* caption = nullptr; // a label's or a button's text
    const char* tooltip = nullptr;
    const char* accessibleName = nullptr;
    const char* accessibleDescription = nullptr;
    // False for a control that never takes the keyboard focus.
    bool focusable = true;
};

namespace detail {
template <class> struct MemberOf;
template <class C, class M> struct MemberOf<M C::*> {
    using Class = C;
    using Type = M;
};

// A row's text in the user's language; empty when the row has none.
QString translated(const char* context, const char* source);

void setUp(QWidget* control, const char* name, const QRect& place, const QString& caption,
           const QString& tooltip, const QString& accessibleName,
           const QString& accessibleDescription, bool focusable);
} // namespace detail

template <auto member>
using MemberWidget = std::remove_pointer_t<typename detail::MemberOf<decltype(member)>::Type>;

// The `make` of a row: a new `Widget` (by default the member's type) into
// the window's `member`, a child of the window or, when given, of the
// control in its member `parent`.
template <auto member, class Widget = MemberWidget<member>, auto parent = nullptr>
QWidget* made(typename detail::MemberOf<decltype(member)>::Class* window) {
    QWidget* owner = window;
    if constexpr (!std::is_null_pointer_v<decltype(parent)>)
        owner = window->*parent;
    Widget* control;
    if constexpr (std::is_constructible_v<Widget, QWidget*>)
        control = new Widget(owner);
    else
        control = new Widget(QString(), owner); // a label made with its caption
    window->*member = control;
    return control;
}

// Makes the controls of `window` in the table's order, which is the order
// screen readers list them in, their texts in the user's language (the
// window's class names the translations' context).
template <class Window>
void makeControls(Window* window, std::span<const Control<Window>> controls) {
    const char* context = Window::staticMetaObject.className();
    for (const Control<Window>& c : controls)
        detail::setUp(c.make(window), c.name, c.place, detail::translated(context, c.caption),
                      detail::translated(context, c.tooltip),
                      detail::translated(context, c.accessibleName),
                      detail::translated(context, c.accessibleDescription), c.focusable);
}

} // namespace widgets
