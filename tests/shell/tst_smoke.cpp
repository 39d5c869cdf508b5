/*
 * Checks that a freshly built TestApp ends up showing LoginPage on top.
 */
#include <QtTest>
#include "TestApp.h"
class Smoke : public QObject { Q_OBJECT
private Q_SLOTS:
    void startsOnLogin() {
        TestApp app;
        QTRY_COMPARE(topPageName(app.navigator()), QStringLiteral("LoginPage"));
    }
};
QTEST_MAIN(Smoke)
#include "tst_smoke.moc"
