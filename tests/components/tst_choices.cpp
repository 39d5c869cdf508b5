#include <QtTest>

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "Component/ChipRow.h"
#include "Component/ExpandableSection.h"
#include "Component/SegmentedChoice.h"

// The segmented choice, the chip row and the expandable section, as widgets on their own.
class ChoicesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void segmentedChoiceKeepsOneChosen()
    {
        QWidget window;
        window.setLayoutDirection(Qt::RightToLeft);
        auto *choice = new SegmentedChoice({QStringLiteral("تکلیف"), QStringLiteral("محتوای آموزشی")}, 0, &window);
        window.resize(400, 60);
        choice->resize(400, 44);
        window.show();
        QSignalSpy chosen(choice, &SegmentedChoice::chosenChanged);
        // The first segment stands at the start: the right.
        QVERIFY(choice->segment(0)->x() > choice->segment(1)->x());

        QTest::mouseClick(choice->segment(1), Qt::LeftButton);
        QCOMPARE(choice->chosen(), 1);
        QCOMPARE(chosen.count(), 1);
        QCOMPARE(chosen.last().at(0).toInt(), 1);
        // Pressing the chosen one neither unchooses it nor reports again.
        QTest::mouseClick(choice->segment(1), Qt::LeftButton);
        QCOMPARE(choice->chosen(), 1);
        QVERIFY(choice->segment(1)->isChecked());
        QVERIFY(!choice->segment(0)->isChecked());
        QCOMPARE(chosen.count(), 1);
        // Set by code: shown, not reported.
        choice->setChosen(0);
        QVERIFY(choice->segment(0)->isChecked());
        QCOMPARE(chosen.count(), 1);
        choice->setEnabled(false);
        QTest::mouseClick(choice->segment(1), Qt::LeftButton);
        QCOMPARE(choice->chosen(), 0);
    }

    // Tab reaches every segment, the chosen one or not, focused or not.
    void everySegmentIsATabStop()
    {
        QWidget window;
        window.setLayoutDirection(Qt::RightToLeft);
        auto *choice = new SegmentedChoice({QStringLiteral("تکلیف"), QStringLiteral("محتوای آموزشی")}, 0, &window);
        window.resize(400, 60);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        choice->segment(0)->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(choice->segment(0)->hasFocus());
        QTest::keyClick(choice->segment(0), Qt::Key_Tab);
        QTRY_VERIFY(choice->segment(1)->hasFocus());
        QCOMPARE(choice->chosen(), 0);
        QVERIFY(choice->segment(0)->focusPolicy() & Qt::TabFocus);
    }

    void chipRowLightsTheTappedChip()
    {
        ChipRow row;
        row.setLayoutDirection(Qt::RightToLeft);
        row.setChips({QStringLiteral("الف"), QStringLiteral("ب"), QStringLiteral("ج")}, 0);
        row.resize(500, 60);
        row.show();
        QSignalSpy pressed(&row, &ChipRow::chipPressed);
        QTest::mouseClick(row.chip(2), Qt::LeftButton);
        QCOMPARE(row.selected(), 2);
        QCOMPARE(row.chip(2)->property("lit").toBool(), true);
        QCOMPARE(row.chip(0)->property("lit").toBool(), false);
        // The lit chip stays lit and reports again.
        QTest::mouseClick(row.chip(2), Qt::LeftButton);
        QCOMPARE(row.selected(), 2);
        QCOMPARE(pressed.count(), 2);

        // The same texts keep the chips; other texts replace them; none lit is allowed.
        QAbstractButton *kept = row.chip(1);
        row.setChips(row.texts(), 1);
        QCOMPARE(row.chip(1), kept);
        QCOMPARE(row.selected(), 1);
        row.setChips({QStringLiteral("همه")}, 5);
        QCOMPARE(row.count(), 1);
        QCOMPARE(row.selected(), -1);
        QCOMPARE(row.chip(0)->text(), QStringLiteral("همه"));
    }

    void chipRowWrapsFromTheStart()
    {
        QWidget window;
        window.setLayoutDirection(Qt::RightToLeft);
        auto *layout = new QVBoxLayout(&window);
        auto *row = new ChipRow(ChipRow::Flow::Wrap);
        layout->addWidget(row);
        layout->addStretch(1);
        QStringList texts;
        for (int i = 0; i < 8; ++i)
            texts << QStringLiteral("گزینهٔ شمارهٔ %1").arg(i);
        row->setChips(texts, -1);
        window.resize(260, 400);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_VERIFY(row->chip(7)->y() > row->chip(0)->y());
        // Right to left: the first chip of the first line ends at the row's right edge.
        QCOMPARE(row->chip(0)->geometry().right(), row->width() - 1);
        // The row is as tall as its lines, so nothing under it is covered.
        QVERIFY(row->height() >= row->chip(7)->geometry().bottom());
    }

    void stripScrollsSideways()
    {
        ChipRow row(ChipRow::Flow::Strip);
        QStringList texts;
        for (int i = 0; i < 20; ++i)
            texts << QStringLiteral("۱۴۰۳/۰۱/%1").arg(i);
        row.setChips(texts, 0);
        row.resize(300, 58);
        row.show();
        QVERIFY(QTest::qWaitForWindowExposed(&row));
        QVERIFY(row.scrollArea());
        QTRY_VERIFY(row.scrollArea()->horizontalScrollBar()->maximum() > 0);
        QCOMPARE(row.chip(19)->y(), row.chip(0)->y());
        // Other texts in a shown strip: the new chips show, laid out in one line, one lit.
        row.setChips(texts.mid(0, 5), 2);
        QVERIFY(row.chip(4)->isVisible());
        QVERIFY(row.chip(4)->geometry().intersects(row.chip(4)->parentWidget()->rect()));
        QCOMPARE(row.chip(4)->y(), row.chip(0)->y());
        QVERIFY(row.chip(2)->property("lit").toBool());
        QVERIFY(!row.chip(1)->property("lit").toBool());
    }

    void sectionOpensAndCloses()
    {
        auto *content = new QLabel(QStringLiteral("متن"));
        ExpandableSection section({QStringLiteral("نظر استاد • اختیاری"), QString(), false, std::nullopt, QString()},
                                  content);
        section.show();
        QSignalSpy changed(&section, &ExpandableSection::expandedChanged);
        QVERIFY(!content->isVisible());
        QTest::mouseClick(section.header(), Qt::LeftButton);
        QVERIFY(section.isExpanded());
        QVERIFY(content->isVisible());
        QCOMPARE(changed.count(), 1);
        section.setTitle(QStringLiteral("نظر استاد ثبت شده"));
        QCOMPARE(section.title(), QStringLiteral("نظر استاد ثبت شده"));
        QCOMPARE(section.findChild<QLabel *>("sectionTitle")->textFormat(), Qt::PlainText);
        QTest::mouseClick(section.header(), Qt::LeftButton);
        QVERIFY(!content->isVisible());

        ExpandableSection open({QStringLiteral("هشدارها"), QStringLiteral("info"), true, std::nullopt, QString()},
                               new QLabel);
        open.show();
        QVERIFY(open.content()->isVisible());
    }
};

QTEST_MAIN(ChoicesTest)
#include "tst_choices.moc"
