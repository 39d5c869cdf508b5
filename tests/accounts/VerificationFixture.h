#pragma once

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>

#include <optional>

#include "Component/OutlinedTextField.h"
#include "FakeServer.h"
#include "Platform/Clock.h"
#include "Server/Addresses.h"
#include "Server/VerificationRequest.h"
#include "TestApp.h"
#include "TuningScope.h"
#include "UiHelpers.h"

// The monotonic clock of the registration and recovery tests: it moves only when a test says.
// Ticks come every 10 ms, so a redraw after a move is quick to wait for.
struct TestClock {
    static inline qint64 now = 1'000'000;
    static inline std::optional<TuningScope> tuning;
    static void install()
    {
        now = 1'000'000;
        tuning.emplace();
        (*tuning)->monotonicClock = [] { return now; };
        (*tuning)->verificationTick = std::chrono::milliseconds(10);
        (*tuning)->verificationDeadline = std::chrono::milliseconds(3000);
    }
    static void uninstall() { tuning.reset(); }
    static void advanceSeconds(double seconds) { now += qint64(seconds * 1000); }
};

inline QString labelText(QWidget *root, const char *name)
{
    auto *label = root->findChild<QLabel *>(QString::fromLatin1(name));
    return label ? label->text() : QStringLiteral("<no %1>").arg(QString::fromLatin1(name));
}

inline void press(QWidget *root, const char *name)
{
    QAbstractButton *found = findButton(root, name);
    QVERIFY2(found, name);
    QVERIFY2(found->isEnabled(), name);
    found->click();
}
