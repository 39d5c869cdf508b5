#pragma once

#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

// Every screen of the client over the demo server's handlers and seed, in process: signed out
// (sign-in, its errors, registration, recovery's code step), then as institute administrator,
// branch administrator and teacher, each home and every list, form and hub it opens, a class's
// hub with its sessions, attendance, scores and files, the dialogs they open, forms with their
// errors, a confirmation, and the administrator's lists once more over an institute with
// nothing in it. The screenshot tool saves each; the layout test reads each.
namespace ScreenTour {

// Called with each screen settled (its answers in, nothing loading) in the window: its name
// (unique in a walk), the class of the page or dialog in front, and the window.
using Visit = std::function<void(const QString &name, const QString &kind, QWidget *window)>;

// Walks the tour in a window of `size`; answers what went wrong on the way (a screen that
// never settled, a control that was missing), empty when every stop was reached.
QStringList walk(const Visit &visit, QSize size = {1100, 800});

// What the user looks at in a client's window: the layer of the dialog on top (the dialog over
// its scrim), else the page on top; `window` itself when it is not a client's window.
QWidget *inFront(QWidget *window);

// The texts `widget` shows, as the reader sees them: a label's (rich text without its markup),
// a button's, a tab bar's tabs, a drop-down's current item, an empty field's hint. What a field
// holds was typed or sent, so it is left out.
QStringList shownTexts(QWidget *widget);

} // namespace ScreenTour
