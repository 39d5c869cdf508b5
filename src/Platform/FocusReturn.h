#pragma once

#include <QPointer>
#include <QString>

class QWidget;

// Where the keyboard focus goes back to. A control that goes (a card rebuilt after a save, a
// record deleted, the page or dialog it opened closing) hands the focus to the control that
// stands in its place: itself where it is still there, else the control of the same name
// nearest its place (the next record's, or the last one's), so that the next Tab goes on from
// where the user was and not from the top of the window.
namespace FocusReturn {

struct Mark {
    QPointer<QWidget> widget;
    QPointer<QWidget> root; // the page or dialog it stood on
    QString name;           // its object name
    int index = -1;         // its place among the shown controls of that name on `root`
};

// Marks `widget` (the focused control when none is given) on `root`.
Mark mark(QWidget *widget, QWidget *root);
// Puts the focus where `mark` says; false when nothing stands there any more.
bool restore(const Mark &mark);

// From the first call on: when the focused control is deleted, hidden or disabled by the page
// itself (not by a Tab or a click elsewhere), the focus goes to the control in its place; and a
// control the focus comes to by the keyboard is scrolled into view in every area around it.
void follow();

} // namespace FocusReturn
