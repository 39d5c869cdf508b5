/*
 * Tests the shared building blocks of the class forms one at a time: the date-number conversion
 * and the two time texts through data-driven rows, the labeled drop-down both alone and inside a
 * scrolling form, and the coroutine time picker opened over a TestApp page. Each data function
 * feeds rows to the test of the same stem, which fetches the columns and compares them. The picker
 * test reaches the coroutine through `pick`, whose shared slot stays empty until the picker
 * answers, so the test polls that slot instead of awaiting it.
 */
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>
#include <optional>

#include "Component/LabeledDropdown.h"
#include "Component/TimePicker.h"
#include "DateConvert/ClassDates.h"
#include "TestApp.h"
#include "UiHelpers.h"

namespace {
// Started from a plain function: the picker's answer lands here.
QCoro::Task<> pick(QWidget *context, QTime initial, std::shared_ptr<std::optional<std::optional<QTime>>> answer)
{
    *answer = co_await showTimePicker(context, initial);
}
} // namespace

// The pieces the class forms share: date numbers, time texts, the drop-down, the time picker.
class ClassPartsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Expected numbers follow year*10000 + month*100 + day, as the first row shows (1403/07/15
    // gives 14030715). Text that does not split into three slash-separated parts gives 0.
    void dateNumber_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("number");
        QTest::newRow("a date") << "1403/07/15" << qint64(14030715);
        QTest::newRow("two parts") << "1403/07" << qint64(0);
        QTest::newRow("four parts") << "1403/07/15/1" << qint64(0);
        // A part that does not read as a number counts as 0 in its place. Here that is the month,
        // so 1403*10000 + 0 + 15 = 14030015.
        QTest::newRow("an unreadable month") << "1403/xx/15" << qint64(14030015);
        // Persian digits read as no number in any part, so all three parts count as 0.
        QTest::newRow("Persian digits") << "۱۴۰۳/۰۷/۱۵" << qint64(0);
        QTest::newRow("an ISO date-time") << "2024-09-22T10:00:00" << qint64(0);
        // The year has no digit limit: 140300*10000 + 1*100 + 1 = 1403000101.
        QTest::newRow("a six-digit year") << "140300/01/01" << qint64(1403000101);
        // A year part too large to read counts as 0, which leaves 0 + 1*100 + 1 = 101.
        QTest::newRow("a part too long to be a date") << "99999999999999999999/01/01" << qint64(101);
        QTest::newRow("empty") << "" << qint64(0);
    }

    void dateNumber()
    {
        QFETCH(QString, text);
        QFETCH(qint64, number);
        QCOMPARE(ClassDates::_persianDateToNumber(text), number);
    }

    // `sent` is the 24-hour, zero-padded form; `shown` is the 12-hour form used for labels.
    // Midnight is the edge case: hour 0 is sent as 00 but shown as 12 AM.
    void timeTexts_data()
    {
        QTest::addColumn<QTime>("time");
        QTest::addColumn<QString>("sent");
        QTest::addColumn<QString>("shown");
        QTest::newRow("morning") << QTime(9, 5) << "09:05"
                                 << "9:05 AM";
        QTest::newRow("afternoon") << QTime(14, 30) << "14:30"
                                   << "2:30 PM";
        QTest::newRow("midnight") << QTime(0, 0) << "00:00"
                                  << "12:00 AM";
        QTest::newRow("evening") << QTime(18, 0) << "18:00"
                                 << "6:00 PM";
    }

    void timeTexts()
    {
        QFETCH(QTime, time);
        QFETCH(QString, sent);
        QFETCH(QString, shown);
        QCOMPARE(ClassDates::_timeToString(time), sent);
        // In a left-to-right isolate, so the Persian around it cannot turn it into "PM 2:30".
        QCOMPARE(ClassDates::timeLabel(time), QChar(0x2066) + shown + QChar(0x2069));
    }

    // Filling the items or setting the entry is no choice; only `activated` is.
    void dropdownReportsOnlyTheUsersChoice()
    {
        // Records every index the callback receives, so an empty list proves that no change made
        // from code reached it.
        QList<int> chosen;
        LabeledDropdown box(
            {QStringLiteral("مقطع"), QStringLiteral("school"), [&chosen](int index) { chosen << index; }});
        // With no items yet, the combo box is disabled and shows the label text as its
        // placeholder.
        QVERIFY(!box.comboBox()->isEnabled());
        QCOMPARE(box.comboBox()->placeholderText(), QStringLiteral("مقطع"));
        // Index -1 fills the items but chooses none, so the current text is empty.
        box.setItems({QStringLiteral("<b>الف</b>"), QStringLiteral("ب")}, -1);
        QVERIFY(box.comboBox()->isEnabled());
        QCOMPARE(box.currentIndex(), -1);
        QCOMPARE(box.currentText(), QString());
        // Refilling with a chosen index and setting the index from code both move the selection
        // without calling back.
        box.setItems({QStringLiteral("<b>الف</b>"), QStringLiteral("ب")}, 1);
        box.setCurrentIndex(0);
        QVERIFY(chosen.isEmpty());
        // Mimics a user pick: the combo box is moved and `activated` is emitted by hand, the one
        // path here that reaches the callback.
        box.comboBox()->setCurrentIndex(1);
        Q_EMIT box.comboBox()->activated(1);
        QCOMPARE(chosen, QList<int>{1});
        QCOMPARE(box.currentText(), QStringLiteral("ب"));
        QCOMPARE(box.findChild<QLabel *>("dropdownLabel")->text(), QStringLiteral("مقطع"));
        // An empty item list disables the box again, and still nothing is reported.
        box.setItems({}, 0);
        QVERIFY(!box.comboBox()->isEnabled());
        QCOMPARE(chosen, QList<int>{1});
    }

    // A wheel turned over the drop-down while the form scrolls scrolls the form and changes no
    // choice; once the drop-down has the focus (a click, Tab), the wheel is its own again.
    void dropdownIgnoresAWheelUntilFocused()
    {
        QList<int> chosen;
        QScrollArea scroll;
        // The two 600-pixel gaps above and below the drop-down make the form far taller than the
        // 300-pixel viewport, so it can scroll from the drop-down's position.
        auto *form = new QWidget;
        auto *column = new QVBoxLayout(form);
        // The field the user typed in last holds the focus, as on a real form.
        auto *field = new QLineEdit(form);
        column->addWidget(field);
        auto *spacer = new QWidget(form);
        spacer->setFixedHeight(600);
        column->addWidget(spacer);
        auto *box = new LabeledDropdown(
            {QStringLiteral("وضعیت کلاس"), QString(), [&chosen](int index) { chosen << index; }}, form);
        box->setItems({QStringLiteral("در حال برگزاری"), QStringLiteral("تمام شده"), QStringLiteral("لغو شده")}, 0);
        column->addWidget(box);
        column->addSpacing(600);
        scroll.setWidget(form);
        scroll.setWidgetResizable(true);
        scroll.resize(400, 300);
        scroll.show();
        QVERIFY(QTest::qWaitForWindowExposed(&scroll));
        field->setFocus(Qt::OtherFocusReason);
        QTRY_VERIFY(field->hasFocus());
        // After the drop-down is brought into view there must still be room below it; otherwise
        // the first wheel could not show that the form scrolled.
        scroll.ensureWidgetVisible(box);
        QScrollBar *bar = scroll.verticalScrollBar();
        const int at = bar->value();
        QVERIFY(at < bar->maximum());

        // Without focus, the wheel goes to the scroll area: the index stays 0, nothing is
        // reported, the focus stays on the field and the bar moves down.
        wheelOver(box->comboBox());
        QCOMPARE(box->currentIndex(), 0);
        QVERIFY(chosen.isEmpty());
        QVERIFY(!box->comboBox()->hasFocus());
        QVERIFY2(bar->value() > at, "the form did not scroll under the wheel");

        // Once the drop-down has focus, the same wheel moves the choice from 0 to 1 and the form
        // stays where it was.
        box->comboBox()->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(box->comboBox()->hasFocus());
        const int scrolled = bar->value();
        wheelOver(box->comboBox());
        QCOMPARE(box->currentIndex(), 1);
        QCOMPARE(bar->value(), scrolled);
    }

    // The picker starts at the time given and answers the choice; cancel, a tap outside and
    // Escape answer nothing.
    void timePicker_data()
    {
        // `how` names the way the picker is closed; `answers` says whether a time should come
        // back.
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("answers");
        QTest::newRow("confirm") << "confirm" << true;
        QTest::newRow("cancel") << "cancel" << false;
        QTest::newRow("tap outside") << "outside" << false;
        QTest::newRow("escape") << "escape" << false;
    }

    void timePicker()
    {
        QFETCH(QString, how);
        QFETCH(bool, answers);
        TestApp app;
        auto *page = new QWidget;
        app.setPage(page);
        // An empty outer optional means the coroutine has not finished yet; an inner nullopt means
        // the picker closed without a time.
        auto answer = std::make_shared<std::optional<std::optional<QTime>>>();
        pick(page, QTime(7, 45, 30), answer);
        QTRY_VERIFY(qobject_cast<TimePickerDialog *>(app.navigator()->topOverlay()));
        auto *dialog = qobject_cast<TimePickerDialog *>(app.navigator()->topOverlay());
        // The seconds of 07:45:30 are dropped, so the picker starts at 07:45.
        QCOMPARE(dialog->selectedTime(), QTime(7, 45));
        // The hour list's index equals the hour and the minute list's index equals the minute, so
        // indexes 18 and 0 set 18:00.
        dialog->findChild<QComboBox *>("timePickerHour")->setCurrentIndex(18);
        dialog->findChild<QComboBox *>("timePickerMinute")->setCurrentIndex(0);
        // Every branch closes the picker, and only confirm should carry the 18:00 just set. The
        // point (2, 2) of the parent widget serves as a tap outside the dialog.
        if (how == "confirm")
            findButton(dialog, "timePickerConfirm")->click();
        else if (how == "cancel")
            findButton(dialog, "timePickerCancel")->click();
        else if (how == "outside")
            QTest::mouseClick(dialog->parentWidget(), Qt::LeftButton, {}, QPoint(2, 2));
        else {
            // The window's own focus: the offscreen platform may have no active window.
            QWidget *focus = app.window()->focusWidget();
            QVERIFY(focus);
            QTest::keyClick(focus, Qt::Key_Escape);
        }
        // Polls because the answer is written only when the coroutine resumes from the event loop.
        QTRY_VERIFY(answer->has_value());
        QCOMPARE(**answer, answers ? std::optional<QTime>(QTime(18, 0)) : std::nullopt);
        // Every way of closing also removes the overlay.
        QVERIFY(!app.navigator()->topOverlay());
    }
};

QTEST_MAIN(ClassPartsTest)
#include "tst_classparts.moc"
