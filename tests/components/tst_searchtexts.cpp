/*
 * Tests SearchTexts, an index that takes records (lists of texts) one at a time through add() and
 * answers which record indices hold a needle. Each result of find() is checked against
 * eachTextApart, a plain scan that tests every text on its own. findAmong() is then checked as it
 * narrows a previous hit list while the needle grows one letter at a time. A needle holding the
 * NUL character makes both calls return nullopt instead of a list.
 */
#include <QtTest>

#include "Component/SearchTexts.h"

using Records = QList<QStringList>;
using Hits = std::vector<qsizetype>;
// Without these declarations QTest::addColumn and QFETCH cannot carry the two alias types through
// the data table.
Q_DECLARE_METATYPE(Records)
Q_DECLARE_METATYPE(Hits)

// One scan over every record's texts finds what a search of each text apart finds.
class SearchTextsTest : public QObject
{
    Q_OBJECT

    static Hits eachTextApart(const Records &records, const QString &needle)
    {
        // Each record is listed at most once and in ascending order. An empty record never
        // matches, since any_of over nothing is false. An empty needle matches any record with at
        // least one text, because contains("") is true.
        Hits hits;
        for (qsizetype i = 0; i < records.size(); ++i)
            if (std::any_of(records[i].cbegin(), records[i].cend(),
                            [&](const QString &one) { return one.contains(needle); }))
                hits.push_back(i);
        return hits;
    }

private Q_SLOTS:
    void findsWhatEachTextFinds_data()
    {
        QTest::addColumn<Records>("records");
        QTest::addColumn<QString>("needle");
        QTest::addColumn<Hits>("hits");
        // Record 1 holds an empty text and record 2 holds no texts at all, so both edge cases are
        // in every row that uses this table.
        const Records people{{"سارا", "احمدی", "user1"}, {"رضا", "", "user12"}, {}, {"مینا", "سارایی", "user2"}};
        QTest::newRow("a word in several records") << people << "سارا" << Hits{0, 3};
        QTest::newRow("once a record, however often it holds it") << people << "user" << Hits{0, 1, 3};
        QTest::newRow("the last text of the last record") << people << "user2" << Hits{3};
        QTest::newRow("the first text of the first record") << people << "سا" << Hits{0, 3};
        // Record 0 would only match if the scan ran from "ab" across into "cd"; the only hit is
        // record 1, where "bc" lies inside one text.
        QTest::newRow("not from one text into the next") << Records{{"ab", "cd"}, {"abcd"}} << "bc" << Hits{1};
        QTest::newRow("not from one record into the next") << Records{{"xa"}, {"by"}, {"ab"}} << "ab" << Hits{2};
        QTest::newRow("a record with no texts, or only empty ones") << Records{{}, {""}, {"a"}} << "a" << Hits{2};
        // {} has no text, {""} has one (empty) text, {"a"} has one, and the last {} has none,
        // which gives hits 1 and 2.
        QTest::newRow("an empty needle: each record with a text") << Records{{}, {""}, {"a"}, {}} << "" << Hits{1, 2};
        // In "aab" the first 'a' starts a partial match that fails on the second 'a'; the match
        // must restart from that second 'a' to find "ab".
        QTest::newRow("its first letter again just before it")
            << Records{{"aab"}, {"xa", "aab"}, {"aaa"}} << "ab" << Hits{0, 1};
        // The 'a' that ends "xya" must not carry over into the 'b' of the next text.
        QTest::newRow("its first letter at the end of a text, the rest in the next")
            << Records{{"xya", "b"}, {"ya"}} << "ab" << Hits{};
        QTest::newRow("longer than every text") << people << "user12345678" << Hits{};
        QTest::newRow("no records") << Records{} << "a" << Hits{};
    }
    void findsWhatEachTextFinds()
    {
        QFETCH(Records, records);
        QFETCH(QString, needle);
        QFETCH(Hits, hits);
        SearchTexts texts;
        for (const QStringList &record : records)
            texts.add(record);
        // Empty records count too, so records() equals the number of add() calls.
        QCOMPARE(texts.records(), records.size());
        const std::optional<Hits> found = texts.find(needle);
        QVERIFY(found);
        QCOMPARE(*found, hits);
        QCOMPARE(*found, eachTextApart(records, needle));

        // Typed letter by letter, each letter looked for among the last letter's hits only.
        Hits among;
        for (qsizetype i = 0; i < records.size(); ++i)
            among.push_back(i);
        // Any text that holds a longer prefix also holds each shorter one, so limiting each search
        // to the previous hits loses nothing. For an empty needle this loop never runs.
        for (qsizetype letters = 1; letters <= needle.size(); ++letters) {
            const std::optional<Hits> refined = texts.findAmong(needle.left(letters), among);
            QVERIFY(refined);
            QCOMPARE(*refined, eachTextApart(records, needle.left(letters)));
            among = *refined;
        }
        // Without this call an empty needle would leave "among" as every index, including records
        // with no text.
        if (needle.isEmpty())
            among = *texts.findAmong(needle, among);
        QCOMPARE(among, hits);
    }

    // The character that closes each text cannot be answered from the one buffer: the caller is
    // told so and searches the records' own texts.
    void aNeedleWithTheClosingCharacterIsLeftToTheCaller()
    {
        SearchTexts texts;
        texts.add({QStringLiteral("a")});
        texts.add({QStringLiteral("b")});
        // The needle is "a", NUL, "b".
        const QString needle = QStringLiteral("a") + QChar(u'\0') + QStringLiteral("b");
        QCOMPARE(texts.find(needle), std::nullopt);
        QCOMPARE(texts.findAmong(needle, {0, 1}), std::nullopt);
    }
};

// No widgets are involved, so a GUI-less core application is enough.
QTEST_GUILESS_MAIN(SearchTextsTest)
#include "tst_searchtexts.moc"
