#pragma once

#include <QAbstractButton>
#include <QLineEdit>
#include <QString>
#include <QWidget>

class InputStyles;
class TestApp;

// Typing and finding on a page as a user would, by the objectNames the pages give their widgets.

// The named descendant of `root` of type T, or nothing (also for no root).
template <class T = QWidget> T *findNamed(QWidget *root, const char *name)
{
    return root ? root->findChild<T *>(QString::fromLatin1(name)) : nullptr;
}

QAbstractButton *findButton(QWidget *root, const char *name);
// A button of the overlay on top (a dialog's), or nothing when no overlay is open.
QAbstractButton *overlayButton(TestApp &app, const char *name);
InputStyles *findField(QWidget *root, const char *name);

// The field's whole text becomes `text`, as selecting everything and typing it does (one edit
// signal, focus in the field). QTest::keyClicks cannot carry Persian text.
void typeText(InputStyles *field, const QString &text);
// The same for the field named `fieldName` under `root` (an InputStyles or an OutlinedTextField);
// fails the test when there is none.
void typeInto(QWidget *root, const char *fieldName, const QString &text);
// Appends `text` one key after another, through the field's own filter (setText bypasses it).
void typeKeys(QWidget *root, const char *fieldName, const QString &text);

// Where `widget` stands in the window's coordinates.
QRect windowRect(const QWidget *widget);

// One turn of the mouse wheel over the middle of `widget`, `notches` down (negative: up), as
// the window system delivers it: unaccepted, it travels on to the parents.
void wheelOver(QWidget *widget, int notches = 1);

// Waits until what was queued before the call has run (zero-time timers, queued calls): a
// zero-time timer started now fires after all of them.
void runQueued();
