/*
 * Tests BranchHomePage for institute 12, which loads the branch list, picks a branch, stores
 * branchId, isBranchAdmin and branchName in preferences, and then exposes a hub. The branch kept
 * is the stored one when it is listed, otherwise the first one. Failures show their own text with
 * a single retry button and write no preferences; the retry runs the whole load again.
 */
#include "AccountsFixture.h"

#include <QLabel>
#include <QPushButton>

#include "Activity/BranchHomePage.h"
#include "Activity/ShowMenuListPage.h"

namespace {
// Every handler here answers the branch filter route, which is requested with no query string.
const QString BranchesPath = QStringLiteral("/api/instituteBranches/filter");
}

class BranchHomeTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeServer> server;

private Q_SLOTS:
    void init()
    {
        server = std::make_unique<FakeServer>();
        Addresses::setBaseUrlForTests(server->baseUrl());
    }
    void cleanup() { server.reset(); }

    // A stored id of 5 that appears second in the list is kept. No stored id, a stored 0 or an
    // unlisted 8 all fall back to the first branch, 3. A null name is stored as the fallback
    // branch name.
    void choosesAndStoresTheBranch_data()
    {
        QTest::addColumn<QVariant>("stored"); // invalid: absent
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<int>("branch");
        QTest::addColumn<QString>("name");
        const QByteArray two = R"([{"instituteBranchId":3,"name":"شمال"},{"instituteBranchId":5,"name":"جنوب"}])";
        QTest::newRow("stored branch second in the list") << QVariant(5) << two << 5 << "جنوب";
        QTest::newRow("none stored") << QVariant() << two << 3 << "شمال";
        QTest::newRow("stored 0") << QVariant(0) << two << 3 << "شمال";
        QTest::newRow("stored not listed") << QVariant(8) << two << 3 << "شمال";
        QTest::newRow("no name") << QVariant() << QByteArray(R"([{"instituteBranchId":4,"name":null}])") << 4 << "شعبه";
    }

    void choosesAndStoresTheBranch()
    {
        QFETCH(QVariant, stored);
        QFETCH(QByteArray, answer);
        QFETCH(int, branch);
        QFETCH(QString, name);
        TestApp app;
        // Preferences hold strings, so the stored id is written as text.
        if (stored.isValid())
            app.preferences().values["branchId"] = QString::number(stored.toInt());
        server->on("GET", BranchesPath, FakeResponse::bytes(answer, 200, "application/json"));
        auto *page = new BranchHomePage(12);
        app.setPage(page);
        QTRY_VERIFY(page->hub());
        QCOMPARE(page->hub()->branchId, branch);
        QVERIFY(page->hub()->isBranchAdmin);
        QCOMPARE(page->hub()->instituteId, 12);
        QCOMPARE(app.preferences().values.value("branchId"), QString::number(branch));
        QCOMPARE(app.preferences().values.value("isBranchAdmin"), QStringLiteral("true"));
        QCOMPARE(app.preferences().values.value("branchName"), name);
        const FakeRequest request = server->lastRequest();
        QVERIFY(request.rawQuery.isEmpty());
        // Back now reaches the hub's question.
        app.navigator()->maybePop();
        QTRY_COMPARE(app.navigator()->overlayCount(), 1);
    }

    // An empty list has its own text. Anything that is not a list of numeric ids, such as an
    // object or an id given as a string, gives the unreadable-answer text. A 500 shows the
    // server's message field.
    void failuresShowTheirTextAndWriteNothing_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("text");
        QTest::newRow("empty list") << 200 << QByteArray("[]") << BranchHomePage::NoBranchText;
        QTest::newRow("not a list") << 200 << QByteArray("{}") << "پاسخ سرور قابل خواندن نبود.";
        QTest::newRow("id not a number") << 200 << QByteArray(R"([{"instituteBranchId":"3"}])")
                                         << "پاسخ سرور قابل خواندن نبود.";
        QTest::newRow("server error") << 500 << QByteArray(R"({"message":"خطای سرور"})") << "خطای سرور";
    }

    void failuresShowTheirTextAndWriteNothing()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, answer);
        QFETCH(QString, text);
        TestApp app;
        server->on("GET", BranchesPath, FakeResponse::bytes(answer, status, "application/json"));
        auto *page = new BranchHomePage(12);
        app.setPage(page);
        QTRY_VERIFY(page->findChild<QWidget *>("branchFailed")->isVisible());
        QCOMPARE(page->findChild<QLabel *>("branchError")->text(), text);
        QVERIFY(app.preferences().values.isEmpty());
        // The failure offers the retry alone.
        QList<QPushButton *> buttons;
        // Only visible buttons count, so hidden buttons of the failure panel do not break the
        // check that retry is the only choice.
        for (QPushButton *button : page->findChild<QWidget *>("branchFailed")->findChildren<QPushButton *>())
            if (button->isVisible())
                buttons << button;
        QCOMPARE(buttons.size(), 1);
        QCOMPARE(buttons.first()->objectName(), QStringLiteral("retryButton"));

        // Retry repeats the whole load.
        server->on("GET", BranchesPath, FakeResponse::json(Json::parse(R"([{"instituteBranchId":3,"name":"ش"}])")));
        QTest::mouseClick(findButton(page, "retryButton"), Qt::LeftButton);
        QTRY_VERIFY(page->hub());
        QVERIFY(waitForRoadsIdle());
        QTRY_COMPARE(server->requestCount(), 2);
    }
};

// Each slot runs between init and cleanup, with a new server each time.
QTEST_MAIN(BranchHomeTest)
#include "tst_branchhome.moc"
