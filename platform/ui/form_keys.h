#pragma once

#include <QList>
#include <QString>

#include <functional>

class QAbstractButton;
class QKeyEvent;
class QWidget;

namespace orv::ui {

// Makes `button` the main button of `form`: Enter or Return in a one-line
// field of the form presses it, only while it is shown and enabled (a
// disabled one makes Enter do nothing). Multi-line fields keep Enter as a
// new line, since they take the key themselves. A form inside a form has
// its own main button.
void setMainButton(QWidget *form, QAbstractButton *button);

// The same for a control the program draws itself rather than a button:
// Enter calls `press` while `control` is shown and enabled.
void setMainAction(QWidget *form, QWidget *control, std::function<void()> press);

// Enter that reached `reached` (a form or a sheet) without being taken on the
// way: true when it started on a control inside other than a one-line field
// (a button, a check box, a drop-down, a list), which keeps it: a button or
// drop-down gets it as Space (pressed, opened) and nothing else happens.
// False when it started in a one-line field or on `reached` itself, where it
// is for the main button.
bool enterIsForControl(const QKeyEvent *event, QWidget *reached);

// Starts noting where each key press starts, for `enterIsForControl`; done
// by the first form or sheet.
void watchKeyOrigins();

// Enter in this field does nothing: it never presses a main button.
void setEnterPressesNothing(QWidget *field);

// The first shown main button registered on `root` or inside it, or nullptr.
QAbstractButton *mainButtonWithin(const QWidget *root);

// The first shown main control (a button or a drawn one) within `root`.
QWidget *mainControlWithin(const QWidget *root);

// Presses the main button or control within `root` when one is shown and enabled.
// Returns true when it was pressed.
bool pressMainButtonWithin(const QWidget *root);

// The widgets within `root` that Tab stops at, in the order a reader sees
// them: top to bottom, then left to right on the same line. A panel (a long
// list, or a widget marked with `setTabPanel`) is taken whole at its place:
// its own stops come one after another. In a long list only the current
// row's controls are stops, or the list itself when that row has none.
QList<QWidget *> tabStopsInVisualOrder(const QWidget *root);

// `control` is a stop though it holds stops of its own (a card that opens by
// a key, with buttons on it): it comes before them.
void setStopWithControls(QWidget *control);

// Tab goes through `panel`'s controls before those beside it (a filter
// column next to a list).
void setTabPanel(QWidget *panel);

// Moves the focus to the next (or previous) tab stop within `root`, from the
// widget that has it, wrapping around. Returns false when `root` has none.
bool focusNextWithin(QWidget *root, bool forward);

// Tab on a page: moves the focus to the page's next (or previous) tab stop in
// visual order. Returns false when the focus is not on the page or already at
// its last (first) stop, so that Qt's own chain takes the focus off the page.
bool focusNextOnPage(QWidget *page, bool forward);

// A field the user can type in (one line or several, not read-only).
bool isEditableField(const QWidget *w);

// Marks `home` (a page) as where the keyboard goes back to when the control
// that had it went away; `focusHomeOf` finds the one holding a widget (or its
// window).
void setFocusHome(QWidget *home);
QWidget *focusHomeOf(const QWidget *w);

// Brings the keyboard back into `home` when the control that had it went
// away or `home` came back on top: to the shown stop named `name` (the one
// built in its place; waited for a while), else to the stop at `index`,
// else to the first editable field or the first control. Meanwhile `home`
// itself holds the keyboard, so that no key reaches a control by chance. It
// gives up as soon as the user puts the focus on a control of `home`; a
// sheet or dialog over it, or another window, is waited for.
void bringFocusBack(QWidget *home, const QString &name = {}, int index = -1);

// The control of `home` that had the keyboard went (hidden, or disabled while
// its work runs) with `home` on top: `home` holds the keyboard until `control`
// itself is back (waited for, without a timer, while it stays shown), else
// gives it to the stop built in its place as `bringFocusBack` does. Moved as
// the program's doing, not as a Tab press, so no view scrolls to it.
void keepFocusIn(QWidget *home, QWidget *control, const QString &name, int index);

// True while a focus return puts the keys back on a control (the program's
// doing, though marked as a Tab so a field shows it): views that bring a
// control reached by Tab into sight leave theirs where it is.
bool givingFocusBack();

// The stop within `root` that is `w` or holds it, as an index of
// `tabStopsInVisualOrder(root)`; -1 when none.
int tabStopIndex(const QWidget *root, const QWidget *w);

} // namespace orv::ui
