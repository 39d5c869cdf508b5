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

using Naming = KeychainCredentialStore::Naming;
const QString TestService = QStringLiteral("ir.vesk.institute.test");

QString shown(const std::optional<QString> &value)
{
    return value ? *value : QStringLiteral("none");
}

// An earlier build's store (the key alone) beside this one's (the service in the key): what
// each reads after a move, and under which key QtKeychain keeps the moved token.
QCoro::Task<> moveOnce(QStringList *log)
{
    KeychainCredentialStore earlier(TestService, Naming::KeyBesideService);
    KeychainCredentialStore current(TestService, Naming::ServiceInKey);
    try {
        co_await earlier.write(AccessTokenKey, QStringLiteral("tok-old"));
        co_await current.adoptFormerEntry(AccessTokenKey);
        log->append("moved:" + shown(co_await current.read(AccessTokenKey)));
        log->append("former:" + shown(co_await earlier.read(AccessTokenKey)));
        log->append("named:" + shown(co_await earlier.read(TestService + "/access_token")));
        // Another program's entry of the former name, once ours is there: left alone.
        co_await earlier.write(AccessTokenKey, QStringLiteral("theirs"));
        co_await current.adoptFormerEntry(AccessTokenKey);
        log->append("kept:" + shown(co_await current.read(AccessTokenKey)));
        log->append("theirs:" + shown(co_await earlier.read(AccessTokenKey)));
        co_await current.remove(AccessTokenKey);
        log->append("signed out, theirs:" + shown(co_await earlier.read(AccessTokenKey)));
        co_await earlier.remove(AccessTokenKey);
        co_await current.adoptFormerEntry(AccessTokenKey); // nothing anywhere: nothing made
        log->append("nothing:" + shown(co_await current.read(AccessTokenKey)));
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

    void aTokenUnderTheKeyAloneMovesToTheServicesName()
    {
        QStringList log;
        moveOnce(&log);
        QTRY_VERIFY_WITH_TIMEOUT(log.contains("end"), 20000);
        QCOMPARE(log, (QStringList{"moved:tok-old", "former:none", "named:tok-old", "kept:tok-old", "theirs:theirs",
                                   "signed out, theirs:theirs", "nothing:none", "end"}));
    }

    // The name the uninstaller removes on Windows (cmake/Package.cmake spells it too).
    void theSystemsStoreNamesTheToken()
    {
#ifdef Q_OS_WIN
        const QString expected = QStringLiteral(INSTITUTE_PACKAGE_ID "/access_token");
#else
        const QString expected = AccessTokenKey;
#endif
        QCOMPARE(KeychainCredentialStore().entryKey(AccessTokenKey), expected);
    }
};

QTEST_MAIN(KeychainTest)
#include "tst_keychain.moc"
