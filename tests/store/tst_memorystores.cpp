#include <QTemporaryDir>
#include <QtTest>

#include "MemoryStores.h"

namespace {
QCoro::Task<> writeToken(MemoryCredentialStore *store, bool *written)
{
    co_await store->write(QStringLiteral("access_token"), QStringLiteral("tok"));
    *written = true;
}
} // namespace

// The in-memory stores stand in for the INI file and the keyring in most tests: they must
// answer as those do, or a test passes against a store the application never meets.
class MemoryStoresTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void preferencesReadAsTheIniFileDoes_data()
    {
        QTest::addColumn<QString>("written"); // how the value was written: bool, int or text
        QTest::addColumn<QString>("value");
        QTest::newRow("flag") << "bool"
                              << "true";
        QTest::newRow("number") << "int"
                                << "-12";
        QTest::newRow("number as text") << "text"
                                        << "5";
        QTest::newRow("flag as text") << "text"
                                      << "false";
        QTest::newRow("other text") << "text"
                                    << "yes";
        QTest::newRow("empty text") << "text"
                                    << "";
    }

    void preferencesReadAsTheIniFileDoes()
    {
        QFETCH(QString, written);
        QFETCH(QString, value);
        QTemporaryDir dir;
        IniAppPreferences ini(dir.filePath("preferences.ini"));
        MemoryPreferences memory;
        for (AppPreferences *store : {static_cast<AppPreferences *>(&ini), static_cast<AppPreferences *>(&memory)}) {
            if (written == "bool")
                store->setBool("key", value == "true");
            else if (written == "int")
                store->setInt("key", value.toInt());
            else
                store->setString("key", value);
        }
        QCOMPARE(memory.getBool("key"), ini.getBool("key"));
        QCOMPARE(memory.getInt("key"), ini.getInt("key"));
        QCOMPARE(memory.getString("key"), ini.getString("key"));
        QCOMPARE(memory.getString("absent"), ini.getString("absent"));
        QCOMPARE(memory.keys(), ini.keys());
    }

    void credentialsAnswerFromTheEventLoop()
    {
        MemoryCredentialStore store;
        bool written = false;
        writeToken(&store, &written);
        // The keyring never answers inside the call: neither does its stand-in.
        QVERIFY(!written);
        QVERIFY(!store.values.contains("access_token"));
        QTRY_VERIFY(written);
        QCOMPARE(store.values.value("access_token"), QStringLiteral("tok"));
    }
};

QTEST_MAIN(MemoryStoresTest)
#include "tst_memorystores.moc"
