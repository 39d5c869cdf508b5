#include <QtTest>

#include "Platform/CredentialStore.h"
#include "Platform/StoreFailure.h"

namespace {
QCoro::Task<> roundTrip(QStringList *log)
{
    KeychainCredentialStore store(QStringLiteral("ir.vesk.institute.test"));
    try {
        const auto before = co_await store.read(AccessTokenKey);
        log->append(before ? "before:" + *before : "before:none");
        co_await store.write(AccessTokenKey, QStringLiteral("tok-ن-1"));
        const auto written = co_await store.read(AccessTokenKey);
        log->append(written ? "after:" + *written : "after:none");
        co_await store.remove(AccessTokenKey);
        const auto removed = co_await store.read(AccessTokenKey);
        log->append(removed ? "removed:" + *removed : "removed:none");
        co_await store.remove(AccessTokenKey); // deleting what is not there is done, not a failure
        log->append("second delete ok");
    } catch (const StoreFailure &e) {
        log->append(QStringLiteral("failure: ") + QString::fromUtf8(e.what()));
    }
    log->append("end");
}
} // namespace

// Drives the real QtKeychain against a Secret Service started for this test alone.
class KeychainTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void writesReadsAndDeletesTheToken()
    {
        QStringList log;
        roundTrip(&log);
        QTRY_VERIFY_WITH_TIMEOUT(log.contains("end"), 20000);
        QCOMPARE(log, (QStringList{"before:none", "after:tok-ن-1", "removed:none", "second delete ok", "end"}));
    }
};

QTEST_MAIN(KeychainTest)
#include "tst_keychain.moc"
