/*
 * Drives LearningRead's readers and the grade-score rule through data-driven Qt tests: each *_data
 * slot lists rows of input and expected outcome, and the slot of the same name fetches one row at
 * a time and checks it. rows covers reading a list field: absent, null or non-object answers give
 * an empty list, while a non-array value or a non-object element throws FormatFailure. scalars,
 * integers and errorTexts cover single-field reading, number display in Persian digits, and which
 * error keeps its own message. scoreRule checks validateScore's accept or refuse decision and the
 * JSON number that scoreJson produces.
 */
#include <QtTest>

#include "Activity/ClassSessionsPage.h"
#include "Server/LearningApi.h"
#include "Server/LearningRead.h"

// Json is used as a QTest column type, and QFETCH can only hold it once it is registered as a meta
// type.
Q_DECLARE_METATYPE(Json)

// How the learning pages read answers, and the score rule of grades.
class LearningReadTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void rows_data()
    {
        QTest::addColumn<Json>("answer");
        // A count of -1 marks the rows where the read must throw instead of returning a list, so
        // failure needs no column of its own.
        QTest::addColumn<int>("count"); // -1: the load fails
        QTest::newRow("absent") << Json::object() << 0;
        QTest::newRow("null") << Json{{"items", nullptr}} << 0;
        QTest::newRow("empty") << Json{{"items", Json::array()}} << 0;
        // An empty object is still an object, so it counts as one of the two rows.
        QTest::newRow("objects") << Json{{"items", {{{"a", 1}}, Json::object()}}} << 2;
        // A single non-object element fails the whole read, and no partial list is returned.
        QTest::newRow("a number among them") << Json{{"items", {{{"a", 1}}, 3}}} << -1;
        QTest::newRow("an object") << Json{{"items", {{"a", 1}}}} << -1;
        QTest::newRow("a text") << Json{{"items", "[]"}} << -1;
        // A top-level array has no "items" key to read, and it yields an empty list rather than a
        // failure.
        QTest::newRow("answer not an object") << Json::array() << 0;
    }

    void rows()
    {
        QFETCH(Json, answer);
        QFETCH(int, count);
        if (count < 0) {
            // Throwing rows stop here because there is no list to compare.
            QVERIFY_THROWS_EXCEPTION(FormatFailure, LearningRead::rows(answer, "items"));
            return;
        }
        const QList<Json> read = LearningRead::rows(answer, "items");
        QCOMPARE(read.size(), count);
        // Only the two-object row checks content, which shows that order is kept.
        if (count == 2)
            QCOMPARE(read[0], (Json{{"a", 1}}));
    }

    void scalars_data()
    {
        QTest::addColumn<Json>("value");
        QTest::addColumn<QString>("text"); // "<none>" for nothing
        QTest::addColumn<bool>("isTrue");
        // This is the display from number(). Whole values lose their decimals, fractions get two
        // places, and an absent field shows a dash. For example, 17.0 shows as ۱۷, 17.5 as ۱۷.۵۰,
        // and 16.756 is rounded to ۱۶.۷۶.
        QTest::addColumn<QString>("number");
        QTest::newRow("absent") << Json() << "<none>" << false << "—";
        QTest::newRow("true") << Json(true) << "true" << true << "true";
        // The string "true" reads as the text true, but isTrue accepts only a JSON boolean.
        QTest::newRow("\"true\"") << Json("true") << "true" << false << "true";
        QTest::newRow("1") << Json(1) << "1" << false << "۱";
        QTest::newRow("17.0") << Json(17.0) << "17.0" << false << "۱۷";
        QTest::newRow("17.5") << Json(17.5) << "17.5" << false << "۱۷.۵۰";
        QTest::newRow("16.756") << Json(16.756) << "16.756" << false << "۱۶.۷۶";
        // Digits stored as text still format like a number.
        QTest::newRow("2 as a text") << Json("2") << "2" << false << "۲";
        QTest::newRow("empty text") << Json("") << "" << false << "";
        // A list is shown as its JSON text, with its digits converted.
        QTest::newRow("a list") << Json::array({1}) << "[1]" << false << "[۱]";
    }

    void scalars()
    {
        QFETCH(Json, value);
        QFETCH(QString, text);
        QFETCH(bool, isTrue);
        QFETCH(QString, number);
        Json map = Json::object();
        // A null value leaves the key out entirely, so the "absent" row tests a missing field
        // rather than a JSON null.
        if (!value.is_null())
            map["v"] = value;
        QCOMPARE(LearningRead::text(map, "v").value_or(QStringLiteral("<none>")), text);
        QCOMPARE(LearningRead::isTrue(map, "v"), isTrue);
        QCOMPARE(LearningRead::number(LearningRead::field(map, "v")), number);
    }

    void integers()
    {
        // integer() accepts only JSON integers that fit in qint64. It refuses 7.0 and "7", and it
        // refuses 2^63 stored as unsigned, which is one past qint64's maximum of 2^63-1.
        QCOMPARE(LearningRead::integer(Json(7)), std::optional<qint64>(7));
        QCOMPARE(LearningRead::integer(Json(7.0)), std::nullopt);
        QCOMPARE(LearningRead::integer(Json("7")), std::nullopt);
        QCOMPARE(LearningRead::integer(Json(std::uint64_t(1) << 63)), std::nullopt);
        // wholeNumber() also accepts floating values with no fraction. It refuses 7.5, 1e19 (above
        // qint64's range of about 9.22e18) and booleans.
        QCOMPARE(LearningRead::wholeNumber(Json(7.0)), std::optional<qint64>(7));
        QCOMPARE(LearningRead::wholeNumber(Json(7.5)), std::nullopt);
        QCOMPARE(LearningRead::wholeNumber(Json(1e19)), std::nullopt);
        QCOMPARE(LearningRead::wholeNumber(Json(true)), std::nullopt);
    }

    void errorTexts()
    {
        // A LearningFormatError carries a message that is shown as is, while a plain FormatFailure
        // falls back to the default text the caller passes.
        QCOMPARE(LearningRead::errorText(LearningFormatError(QStringLiteral("پیام سرور")), QStringLiteral("ب")),
                 QStringLiteral("پیام سرور"));
        QCOMPARE(LearningRead::errorText(FormatFailure("not an object"), QStringLiteral("ب")), QStringLiteral("ب"));
    }

    void scoreRule_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accepted");
        // The expected bytes are exactly what JsonText::dump writes for scoreJson, so "20.00"
        // travels as 20.0 and blank input travels as null.
        QTest::addColumn<QByteArray>("sent"); // as the JSON number travels
        QTest::newRow("18.5") << "18.5" << true << QByteArray("18.5");
        // Persian and Arabic-Indic digits are normalised, and the Arabic decimal separator counts
        // as the point.
        QTest::newRow("Persian digits and separator") << "۱۸٫۵" << true << QByteArray("18.5");
        QTest::newRow("Arabic-Indic") << "١٨" << true << QByteArray("18");
        QTest::newRow("blanks around") << "  18 " << true << QByteArray("18");
        QTest::newRow("0") << "0" << true << QByteArray("0");
        QTest::newRow("20") << "20" << true << QByteArray("20");
        QTest::newRow("20.00") << "20.00" << true << QByteArray("20.0");
        // Input that is only blanks is accepted and sends null instead of a number.
        QTest::newRow("blanks only") << "   " << true << QByteArray("null");
        // Refused rows: values above 20, any sign, exponents, no digit on one side of the point,
        // three decimals, and a comma.
        QTest::newRow("20.01") << "20.01" << false << QByteArray();
        QTest::newRow("-1") << "-1" << false << QByteArray();
        QTest::newRow("+1") << "+1" << false << QByteArray();
        QTest::newRow("1e1") << "1e1" << false << QByteArray();
        QTest::newRow(".5") << ".5" << false << QByteArray();
        QTest::newRow("5.") << "5." << false << QByteArray();
        QTest::newRow("18.555") << "18.555" << false << QByteArray();
        QTest::newRow("18,5") << "18,5" << false << QByteArray();
        // A slash between digits is the decimal sign as written by hand; anywhere else it is refused.
        QTest::newRow("a slash between Persian digits") << "۱/۵" << true << QByteArray("1.5");
        QTest::newRow("a slash and two decimals") << "18/75" << true << QByteArray("18.75");
        QTest::newRow("a leading slash") << "/5" << false << QByteArray();
        QTest::newRow("a trailing slash") << "۵/" << false << QByteArray();
        QTest::newRow("two slashes") << "1/2/3" << false << QByteArray();
        QTest::newRow("a slash and a separator") << "1/2٫3" << false << QByteArray();
        QTest::newRow("a doubled slash") << "1//5" << false << QByteArray();
        // Words such as inf and nan are refused even though floating-point parsers can read them.
        QTest::newRow("inf") << "inf" << false << QByteArray();
        QTest::newRow("nan") << "nan" << false << QByteArray();
        QTest::newRow("text") << "هجده" << false << QByteArray();
    }

    void scoreRule()
    {
        QFETCH(QString, typed);
        QFETCH(bool, accepted);
        QFETCH(QByteArray, sent);
        const std::optional<QString> refused = validateScore(typed);
        QCOMPARE(!refused.has_value(), accepted);
        if (!accepted) {
            // Every refusal gives this same message, whatever the reason.
            QCOMPARE(*refused, QStringLiteral("نمره از صفر تا ۲۰ با حداکثر دو رقم اعشار"));
            return;
        }
        QCOMPARE(JsonText::dump(scoreJson(typed)), sent);
    }
};

QTEST_GUILESS_MAIN(LearningReadTest)
#include "tst_learningread.moc"
