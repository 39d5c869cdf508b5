#pragma once

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>

#include "Component/OutlinedTextField.h"
#include "FakeServer.h"
#include "Platform/Clock.h"
#include "Server/Addresses.h"
#include "Server/VerificationRequest.h"
#include "TestApp.h"

// The monotonic clock of the registration and recovery tests: it moves only when a test says.
// Ticks come every 10 ms, so a redraw after a move is quick to wait for.
struct TestClock {
    static inline qint64 now = 1'000'000;
    static void install()
    {
        now = 1'000'000;
        Clock::setMonotonicForTests([] { return now; });
        Verification::setTickIntervalForTests(std::chrono::milliseconds(10));
        Verification::setDeadlineForTests(std::chrono::milliseconds(3000));
    }
    static void uninstall()
    {
        Clock::setMonotonicForTests({});
        Verification::setTickIntervalForTests(std::nullopt);
        Verification::setDeadlineForTests(std::nullopt);
    }
    static void advanceSeconds(double seconds) { now += qint64(seconds * 1000); }
};

inline OutlinedTextField *outlined(QWidget *root, const char *name)
{
    return root->findChild<OutlinedTextField *>(QString::fromLatin1(name));
}

// Types as a user does: the whole text becomes `text` and the edit signal follows (keyClicks
// cannot carry Persian text).
inline void typeOutlined(QWidget *root, const char *name, const QString &text)
{
    OutlinedTextField *field = outlined(root, name);
    QVERIFY2(field, name);
    QLineEdit *edit = field->lineEdit();
    edit->setFocus();
    edit->setText(text);
    Q_EMIT edit->textEdited(edit->text());
}

// Types one key after another through the field's own filter.
inline void keyInto(QWidget *root, const char *name, const QString &text)
{
    OutlinedTextField *field = outlined(root, name);
    QVERIFY2(field, name);
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::KeyAction::Click, field->lineEdit(), Qt::Key_unknown, QString(c), Qt::NoModifier);
}

inline QAbstractButton *namedButton(QWidget *root, const char *name)
{
    return root->findChild<QAbstractButton *>(QString::fromLatin1(name));
}

inline QString labelText(QWidget *root, const char *name)
{
    auto *label = root->findChild<QLabel *>(QString::fromLatin1(name));
    return label ? label->text() : QStringLiteral("<no %1>").arg(QString::fromLatin1(name));
}

inline void press(QWidget *root, const char *name)
{
    QAbstractButton *found = namedButton(root, name);
    QVERIFY2(found, name);
    QVERIFY2(found->isEnabled(), name);
    found->click();
}

// Requests of one path, without the app bar's poll.
inline QList<FakeRequest> requestsTo(const FakeServer &server, const QString &path)
{
    QList<FakeRequest> found;
    for (const FakeRequest &request : server.requests())
        if (request.path == path)
            found.append(request);
    return found;
}
