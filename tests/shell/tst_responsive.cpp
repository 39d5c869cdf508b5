#include <QtTest>

#include <QLineEdit>

#include "Component/ResponsiveLayout.h"
#include "TestApp.h"

class ResponsiveTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void frameFollowsTheWindowWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("wide");
        QTest::addColumn<int>("panelWidth");
        QTest::newRow("899") << 899 << false << 899;
        QTest::newRow("900") << 900 << true << 860;
        QTest::newRow("1000") << 1000 << true << 960;
        QTest::newRow("2000") << 2000 << true << 1440;
    }

    void frameFollowsTheWindowWidth()
    {
        QFETCH(int, width);
        QFETCH(bool, wide);
        QFETCH(int, panelWidth);
        TestApp app(QSize(width, 700));
        ResponsiveLayout *frame = app.window()->frame();
        QTRY_COMPARE(app.window()->width(), width);
        QCOMPARE(ResponsiveLayout::isWide(frame), wide);
        QCOMPARE(app.navigator()->width(), panelWidth);
        const QRect panel = frame->panelRect();
        if (wide) {
            QCOMPARE(panel.top(), 20);
            QCOMPARE(panel.height(), frame->height() - 40);
            QCOMPARE(panel.left(), (width - panelWidth) / 2); // centred
        } else {
            QCOMPARE(panel, frame->rect());
        }
    }

    void crossingTheWidthKeepsPagesAsTheyAre()
    {
        TestApp app(QSize(1200, 700));
        auto *page = makePlaceholderPage("Form");
        auto *field = new QLineEdit(page);
        field->setText("typed");
        app.setPage(page);
        app.window()->resize(600, 700);
        QTRY_COMPARE(app.navigator()->width(), 600);
        app.window()->resize(1300, 700);
        QTRY_COMPARE(app.navigator()->width(), 1260);
        QCOMPARE(app.navigator()->topPage(), page);
        QCOMPARE(field->text(), QStringLiteral("typed"));
    }
};

QTEST_MAIN(ResponsiveTest)
#include "tst_responsive.moc"
