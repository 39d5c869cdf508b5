/*
 * Helpers that drive pages as a user would: finding widgets by objectName, replacing or typing
 * text in fields, sending a wheel turn and waiting out queued work. Fields are found through
 * editOf, which accepts an InputStyles or an OutlinedTextField. Whole-text changes go through
 * replaceText, which focuses the editor first.
 */
#include "UiHelpers.h"

#include <QApplication>
#include <QSpontaneKeyEvent>
#include <QWheelEvent>

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTimer>
#include <QtTest>

#include "Component/InputStyles.h"
#include "Component/OutlinedTextField.h"
#include "TestApp.h"

QAbstractButton *findButton(QWidget *root, const char *name)
{
    return findNamed<QAbstractButton>(root, name);
}

QAbstractButton *overlayButton(TestApp &app, const char *name)
{
    return findButton(app.navigator()->topOverlay(), name);
}

InputStyles *findField(QWidget *root, const char *name)
{
    return findNamed<InputStyles>(root, name);
}

namespace {
// Selecting everything and typing `text` over it: one edit, focus in the field.
void replaceText(QWidget *editor, const QString &text)
{
    editor->setFocus();
    // A plain-text editor takes setPlainText. Any other editor is taken to be a QLineEdit, and
    // setText alone would not give it the textEdited signal a user's edit brings.
    if (auto *plain = qobject_cast<QPlainTextEdit *>(editor)) {
        plain->setPlainText(text);
        return;
    }
    auto *edit = qobject_cast<QLineEdit *>(editor);
    edit->setText(text);
    Q_EMIT edit->textEdited(text);
}

QWidget *editOf(QWidget *root, const char *fieldName)
{
    if (InputStyles *field = findField(root, fieldName))
        return field->editor();
    if (auto *field = findNamed<OutlinedTextField>(root, fieldName))
        return field->lineEdit();
    return nullptr;
}
} // namespace

void typeText(InputStyles *field, const QString &text)
{
    QVERIFY2(field, "no such field");
    replaceText(field->editor(), text);
}

void typeInto(QWidget *root, const char *fieldName, const QString &text)
{
    QWidget *edit = editOf(root, fieldName);
    QVERIFY2(edit, fieldName);
    replaceText(edit, text);
}

void typeKeys(QWidget *root, const char *fieldName, const QString &text)
{
    QWidget *edit = editOf(root, fieldName);
    QVERIFY2(edit, fieldName);
    edit->setFocus();
    // Each character is sent as a key click with no key code, carrying only its text, so the
    // field's input filter sees it as typed.
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::KeyAction::Click, edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

QRect windowRect(const QWidget *widget)
{
    // The widget's top-left is mapped into its window and paired with its own size. For example, a
    // 50x20 widget at (10,30) gives QRect(10,30,50,20).
    return {widget->mapTo(widget->window(), QPoint()), widget->size()};
}

void wheelOver(QWidget *widget, int notches)
{
    const QPointF middle(widget->width() / 2.0, widget->height() / 2.0);
    // Each notch is -120 on the vertical angle delta, one wheel step, so notches = 2 gives -240, a
    // scroll down.
    QWheelEvent event(middle, widget->mapToGlobal(middle), QPoint(), QPoint(0, -120 * notches), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    // Only a spontaneous wheel event is handed on to the parents, as one from the window
    // system is; sendEvent would clear the flag, so it goes straight to notify (as QTest's
    // key clicks do).
    QSpontaneKeyEvent::setSpontaneous(&event);
    qApp->notify(widget, &event);
}

void runQueued()
{
    const auto ran = std::make_shared<bool>(false);
    QTimer::singleShot(0, [ran] { *ran = true; });
    QTRY_VERIFY(*ran);
}
