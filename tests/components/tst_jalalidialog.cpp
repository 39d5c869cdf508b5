/*
 * Drives the Jalali date dialog through the app's navigator as a user would. Each test starts the
 * pick coroutine on the top page and then finds the dialog as the navigator's top overlay. It then
 * works the dialog's year, month and day combo boxes and its buttons by object name. The coroutine
 * writes its answer into a shared Picked, so the test can wait on done. init fixes the wall clock
 * through a TuningScope before building the TestApp, so an empty or unreadable date always starts
 * at the same fixed today, and cleanup tears the two down in reverse order.
 */
#include <QtTest>

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include "TuningScope.h"
#include "Component/JalaliDateDialog.h"
#include "Platform/Clock.h"
#include "Platform/Digits.h"
#include "Platform/Navigator.h"
#include "TestApp.h"

namespace {

// Shared by the test and the coroutine so the result survives whichever ends first. done separates
// a finished pick with no value from one still waiting.
struct Picked {
    bool done = false;
    std::optional<QString> value;
};

// The arguments are taken by value because the coroutine keeps running after the caller's frame,
// once it suspends on the dialog.
QCoro::Task<> pick(QWidget *context, QString current, std::shared_ptr<Picked> picked)
{
    const std::optional<QString> value = co_await showJalaliDateDialog(context, current);
    picked->value = value;
    picked->done = true;
}

// 1404/03/15 in the Jalali calendar.
QDateTime fixedToday()
{
    return QDateTime(QDate(2025, 6, 5), QTime(10, 0));
}

} // namespace

class JalaliDialogTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestApp> app;

    JalaliDateDialog *open(const QString &current, std::shared_ptr<Picked> picked)
    {
        // The task is not awaited. The test relies on the coroutine running synchronously until
        // the dialog waits for an answer, so the dialog is already on the navigator when the next
        // line looks.
        pick(app->navigator()->topPage(), current, picked);
        // The result is null when the top overlay is anything else; tests either check for that or
        // fail on first use.
        auto *dialog = qobject_cast<JalaliDateDialog *>(app->navigator()->topOverlay());
        return dialog;
    }
    static QComboBox *list(JalaliDateDialog *dialog, const char *name) { return dialog->findChild<QComboBox *>(name); }
    // Selects by item data, the numeric year, month or day, not by the shown text in Persian
    // digits. A value missing from the list gives index -1 and clears the box.
    static void choose(QComboBox *box, int value) { box->setCurrentIndex(box->findData(value)); }

    std::optional<TuningScope> clock;

private Q_SLOTS:
    void init()
    {
        // The clock is fixed before the app exists, so everything the app builds sees the same
        // today.
        clock.emplace();
        (*clock)->wallClock = &fixedToday;
        app = std::make_unique<TestApp>();
        app->setPage(makePlaceholderPage("Form"));
    }
    void cleanup()
    {
        // Reverse of init: the app is gone before the clock override ends.
        app.reset();
        clock.reset();
    }

    void startsAtTheGivenDate_data()
    {
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("start");
        QTest::newRow("persian digits") << "۱۴۰۳/۰۱/۰۹"
                                        << "1403/01/09";
        QTest::newRow("arabic-indic digits, dashes") << "١٤٠٣-١-٩"
                                                     << "1403/01/09";
        QTest::newRow("unpadded") << " 1403-1-9 "
                                  << "1403/01/09";
        // ISO input is read as Gregorian and converted: 2024-03-20 is 1403/01/01, and 2024/03/19
        // is the last day of 1402, whose final month had 29 days. A time of day, even 23:59 or
        // with a UTC marker, leaves the date unchanged.
        QTest::newRow("iso date") << "2024-03-20"
                                  << "1403/01/01";
        QTest::newRow("iso with slashes") << "2024/03/19"
                                          << "1402/12/29";
        QTest::newRow("iso date-time") << "2024-03-20T23:59:00"
                                       << "1403/01/01";
        QTest::newRow("iso utc") << "2024-03-20T10:00:00Z"
                                 << "1403/01/01";
        // Input that does not read as one whole valid date falls back to today. This covers too
        // few parts, an empty string, month 13, day 30 in 1404 whose last month has 29 days,
        // non-digits, free text, and a Gregorian year out of range.
        QTest::newRow("two parts") << "1403/1"
                                   << "1404/03/15";
        QTest::newRow("empty") << ""
                               << "1404/03/15";
        QTest::newRow("month 13") << "1403/13/01"
                                  << "1404/03/15";
        QTest::newRow("day 30 of a short esfand") << "1404/12/30"
                                                  << "1404/03/15";
        QTest::newRow("not a number") << "1403/ab/01"
                                      << "1404/03/15";
        QTest::newRow("garbage") << "tomorrow"
                                 << "1404/03/15";
        QTest::newRow("gregorian out of range") << "0100-01-01"
                                                << "1404/03/15";
    }
    void startsAtTheGivenDate()
    {
        QFETCH(QString, current);
        QFETCH(QString, start);
        auto picked = std::make_shared<Picked>();
        JalaliDateDialog *dialog = open(current, picked);
        QVERIFY(dialog);
        // selectedText is zero-padded and in ASCII digits, whatever digits or separators the input
        // used.
        QCOMPARE(dialog->selectedText(), start);
        // Confirming at once answers the starting date.
        QTest::mouseClick(dialog->findChild<QPushButton *>("jalaliConfirm"), Qt::LeftButton);
        QTRY_VERIFY(picked->done);
        QCOMPARE(picked->value, std::optional<QString>(start));
        // Confirming also removes the dialog from the navigator.
        QCOMPARE(app->navigator()->overlayCount(), 0);
    }

    void yearsSpanFortyYearsAroundToday_data()
    {
        QTest::addColumn<QString>("current");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("last");
        // The year list runs from forty years before today's 1404 to forty after, 1364 to 1444,
        // and stretches to include a given year outside that range, as 1350 and 1460 show.
        QTest::newRow("today") << "" << 1364 << 1444;
        QTest::newRow("long ago") << "1350/01/01" << 1350 << 1444;
        QTest::newRow("far ahead") << "1460/01/01" << 1364 << 1460;
    }
    void yearsSpanFortyYearsAroundToday()
    {
        QFETCH(QString, current);
        QFETCH(int, first);
        QFETCH(int, last);
        JalaliDateDialog *dialog = open(current, std::make_shared<Picked>());
        QComboBox *years = list(dialog, "jalaliYear");
        QCOMPARE(years->count(), last - first + 1);
        QCOMPARE(years->itemData(0).toInt(), first);
        QCOMPARE(years->itemData(years->count() - 1).toInt(), last);
        // The shown text is in Persian digits, while the item data stays an int.
        QCOMPARE(years->itemText(0), Digits::persian(first));
        QCOMPARE(years->currentData().toInt(), dialog->selectedYear());
    }

    void listsShowPersianNamesAndDigits()
    {
        JalaliDateDialog *dialog = open("1403/02/05", std::make_shared<Picked>());
        QCOMPARE(dialog->findChild<QLabel *>("jalaliTitle")->text(), QStringLiteral("انتخاب تاریخ شمسی"));
        QComboBox *months = list(dialog, "jalaliMonth");
        QCOMPARE(months->count(), 12);
        QCOMPARE(months->itemText(0), QStringLiteral("فروردین"));
        QCOMPARE(months->itemText(11), QStringLiteral("اسفند"));
        QCOMPARE(months->currentText(), QStringLiteral("اردیبهشت"));
        QCOMPARE(list(dialog, "jalaliDay")->currentText(), QStringLiteral("۵"));
        QCOMPARE(list(dialog, "jalaliYear")->currentText(), QStringLiteral("۱۴۰۳"));
        QCOMPARE(dialog->findChild<QPushButton *>("jalaliCancel")->text(), QStringLiteral("انصراف"));
        QCOMPARE(dialog->findChild<QPushButton *>("jalaliConfirm")->text(), QStringLiteral("تأیید"));
        // Zero becomes a Persian digit, not an empty string.
        QCOMPARE(Digits::persian(1403), QStringLiteral("۱۴۰۳"));
        QCOMPARE(Digits::persian(0), QStringLiteral("۰"));
    }

    void monthLengthsAndTheClampedDay()
    {
        auto picked = std::make_shared<Picked>();
        // Starting on day 31 of the first month makes each later change of month or year exercise
        // the clamp.
        JalaliDateDialog *dialog = open("1403/01/31", picked);
        QComboBox *days = list(dialog, "jalaliDay");
        QCOMPARE(days->count(), 31);
        // The seventh month has 30 days, so day 31 is lowered to 30.
        choose(list(dialog, "jalaliMonth"), 7);
        QCOMPARE(days->count(), 30);
        QCOMPARE(dialog->selectedDay(), 30);
        QCOMPARE(days->currentText(), QStringLiteral("۳۰"));
        choose(list(dialog, "jalaliMonth"), 12);
        QCOMPARE(days->count(), 30); // 1403 is a leap year
        // 1404 is not a leap year, so the last month has 29 days and day 30 is lowered to 29.
        choose(list(dialog, "jalaliYear"), 1404);
        QCOMPARE(days->count(), 29);
        QCOMPARE(dialog->selectedDay(), 29);
        // In 1408 the last month has 30 days again.
        choose(list(dialog, "jalaliYear"), 1408);
        QCOMPARE(days->count(), 30);
        QCOMPARE(dialog->selectedDay(), 29); // lowered days do not grow back
        QTest::mouseClick(dialog->findChild<QPushButton *>("jalaliConfirm"), Qt::LeftButton);
        QTRY_VERIFY(picked->done);
        // The answer is built from the final selections, not from the starting date.
        QCOMPARE(picked->value, std::optional<QString>("1408/12/29"));
    }

    void cancelAndTapOutsideGiveNothing_data()
    {
        QTest::addColumn<bool>("outside");
        QTest::newRow("cancel") << false;
        QTest::newRow("tap outside") << true;
    }
    void cancelAndTapOutsideGiveNothing()
    {
        QFETCH(bool, outside);
        auto picked = std::make_shared<Picked>();
        JalaliDateDialog *dialog = open("1403/05/05", picked);
        // Changing the day first shows that dismissing throws edits away.
        choose(list(dialog, "jalaliDay"), 7);
        if (outside) {
            // The dialog's parent is the barrier widget behind it; a click at (2, 2) lands in its
            // corner, outside the dialog.
            QWidget *barrier = dialog->parentWidget();
            QTest::mouseClick(barrier, Qt::LeftButton, {}, QPoint(2, 2));
        } else {
            QTest::mouseClick(dialog->findChild<QPushButton *>("jalaliCancel"), Qt::LeftButton);
        }
        QTRY_VERIFY(picked->done);
        // Both ways of dismissing finish the pick with no value rather than leaving it pending.
        QVERIFY(!picked->value);
        QCOMPARE(app->navigator()->overlayCount(), 0);
    }

    void signOutWhileOpenGivesNothing()
    {
        auto picked = std::make_shared<Picked>();
        QVERIFY(open("", picked));
        // Replacing the stack with a login page while the dialog is open must still end the pick,
        // with no value, so the awaiting code does not hang.
        app->navigator()->pushAndRemoveUntil(makePlaceholderPage("LoginPage"));
        QTRY_VERIFY(picked->done);
        QVERIFY(!picked->value);
    }
};

QTEST_MAIN(JalaliDialogTest)
#include "tst_jalalidialog.moc"
