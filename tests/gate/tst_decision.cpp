/*
 * Tests AppUpdateGate's decision helpers with no window or network. _integer reads a build number
 * from JSON. The predicates _hasUpdate, _required and _visible take a build, an answer and an
 * optional put-off build, and _matches checks that an answer belongs to this app. The rows show
 * that build numbers may come as JSON integers or decimal text, while hasUpdate counts only as the
 * boolean true.
 */
#include <QtTest>

#include "Component/AppUpdateGate.h"

namespace {
// Empty text means no answer at all; otherwise this app's identity is added, so only the row's own
// fields vary.
std::optional<Json> descriptorFrom(const QByteArray &text)
{
    if (text.isEmpty())
        return std::nullopt;
    Json value = Json::parse(text.toStdString());
    value["app"] = "institute";
    value["platform"] = "windows";
    value["channel"] = "website";
    return value;
}
} // namespace

// The decision alone: which numbers and flags make an update, a required one, a visible card.
class DecisionTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void integerReadsTheTextFormAsADecimal_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<int>("expected");
        QTest::newRow("integer") << QByteArray("12") << 12;
        QTest::newRow("text") << QByteArray(R"("12")") << 12;
        QTest::newRow("negative text") << QByteArray(R"("-3")") << -3;
        // Only JSON integers and plain decimal text count; a real number, even 12.0, null, a
        // boolean, another base or a blank gives 0.
        QTest::newRow("real with no fraction") << QByteArray("12.0") << 0;
        QTest::newRow("real") << QByteArray("12.5") << 0;
        QTest::newRow("null") << QByteArray("null") << 0;
        QTest::newRow("boolean") << QByteArray("true") << 0;
        QTest::newRow("words") << QByteArray(R"("twelve")") << 0;
        QTest::newRow("hexadecimal text") << QByteArray(R"("0x10")") << 0;
        QTest::newRow("text with a blank") << QByteArray(R"(" 12")") << 0;
        // Twenty digits do not fit an int, and the result is 0.
        QTest::newRow("beyond any build") << QByteArray("99999999999999999999") << 0;
    }
    void integerReadsTheTextFormAsADecimal()
    {
        QFETCH(QByteArray, json);
        QFETCH(int, expected);
        QCOMPARE(AppUpdateGate::_integer(Json::parse(json.toStdString())), expected);
    }

    void predicates_data()
    {
        // `dismissed` -1 stands for no stored value.
        QTest::addColumn<int>("build");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<int>("dismissed");
        QTest::addColumn<bool>("hasUpdate");
        QTest::addColumn<bool>("required");
        QTest::addColumn<bool>("visible");
        const QByteArray optional = R"({"hasUpdate": true, "latestBuildNumber": 60, "minSupportedBuildNumber": 55})";
        const QByteArray required = R"({"hasUpdate": true, "latestBuildNumber": 60, "minSupportedBuildNumber": 58})";
        // No answer means no update, so neither required nor a visible card.
        QTest::newRow("no answer") << 57 << QByteArray() << -1 << false << false << false;
        QTest::newRow("optional") << 57 << optional << -1 << true << false << true;
        // Putting off hides an optional card only for the exact latest build it was stored for: 60
        // hides it, 59 does not.
        QTest::newRow("optional, put off for it") << 57 << optional << 60 << true << false << false;
        QTest::newRow("optional, put off for another") << 57 << optional << 59 << true << false << true;
        // Minimum 58 above build 57 makes the update required, and a required card stays visible
        // whatever was put off.
        QTest::newRow("required ignores putting off") << 57 << required << 60 << true << true << true;
        // At build 58 the minimum is met, so the update is only optional.
        QTest::newRow("minimum equal to the build") << 58 << required << -1 << true << false << true;
        // Latest 57 equals the build, so there is no update, and required is false even though the
        // minimum lies above the build.
        QTest::newRow("latest equal to the build")
            << 57 << QByteArray(R"({"hasUpdate": true, "latestBuildNumber": 57, "minSupportedBuildNumber": 60})") << -1
            << false << false << false;
        QTest::newRow("latest as text") << 57 << QByteArray(R"({"hasUpdate": true, "latestBuildNumber": "60"})") << -1
                                        << true << false << true;
        // 60.0 reads as 0 through _integer, so there is no update.
        QTest::newRow("latest as real") << 57 << QByteArray(R"({"hasUpdate": true, "latestBuildNumber": 60.0})") << -1
                                        << false << false << false;
        QTest::newRow("minimum as text")
            << 57 << QByteArray(R"({"hasUpdate": true, "latestBuildNumber": 60, "minSupportedBuildNumber": "58"})")
            << -1 << true << true << true;
        // A null minimum reads as 0, below any build here, so the update stays optional.
        QTest::newRow("minimum null")
            << 57 << QByteArray(R"({"hasUpdate": true, "latestBuildNumber": 60, "minSupportedBuildNumber": null})")
            << -1 << true << false << true;
        QTest::newRow("hasUpdate false")
            << 57 << QByteArray(R"({"hasUpdate": false, "latestBuildNumber": 60, "minSupportedBuildNumber": 58})") << -1
            << false << false << false;
        // Text "true", the number 1 and an absent key all give no update, even with numbers that
        // would otherwise make it required.
        QTest::newRow("hasUpdate as text")
            << 57 << QByteArray(R"({"hasUpdate": "true", "latestBuildNumber": 60, "minSupportedBuildNumber": 58})")
            << -1 << false << false << false;
        QTest::newRow("hasUpdate as 1")
            << 57 << QByteArray(R"({"hasUpdate": 1, "latestBuildNumber": 60, "minSupportedBuildNumber": 58})") << -1
            << false << false << false;
        QTest::newRow("hasUpdate absent")
            << 57 << QByteArray(R"({"latestBuildNumber": 60, "minSupportedBuildNumber": 58})") << -1 << false << false
            << false;
    }
    void predicates()
    {
        QFETCH(int, build);
        QFETCH(QByteArray, answer);
        QFETCH(int, dismissed);
        const std::optional<Json> descriptor = descriptorFrom(answer);
        // A dismissed value of -1 becomes nullopt; any other value is the stored build.
        const std::optional<int> stored = dismissed < 0 ? std::nullopt : std::optional<int>(dismissed);
        QTEST(AppUpdateGate::_hasUpdate(build, descriptor), "hasUpdate");
        QTEST(AppUpdateGate::_required(build, descriptor), "required");
        QTEST(AppUpdateGate::_visible(build, descriptor, stored), "visible");
    }

    void matchesNeedsExactlyThisApp_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<bool>("matches");
        QTest::newRow("same") << QByteArray(R"({"app":"institute","platform":"windows","channel":"website"})") << true;
        // _matches needs app, platform and channel to be texts equal to the given ones, with case
        // kept; any other value, a missing key or a non-object answer fails.
        QTest::newRow("other app") << QByteArray(R"({"app":"student","platform":"windows","channel":"website"})")
                                   << false;
        QTest::newRow("other case") << QByteArray(R"({"app":"institute","platform":"Windows","channel":"website"})")
                                    << false;
        QTest::newRow("other channel") << QByteArray(R"({"app":"institute","platform":"windows","channel":"beta"})")
                                       << false;
        QTest::newRow("channel absent") << QByteArray(R"({"app":"institute","platform":"windows"})") << false;
        QTest::newRow("app not a text") << QByteArray(R"({"app":1,"platform":"windows","channel":"website"})") << false;
        QTest::newRow("not an object") << QByteArray(R"(["institute","windows","website"])") << false;
    }
    void matchesNeedsExactlyThisApp()
    {
        QFETCH(QByteArray, answer);
        QTEST(AppUpdateGate::_matches(Json::parse(answer.toStdString()), "institute", "windows", "website"), "matches");
    }
};

QTEST_MAIN(DecisionTest)
#include "tst_decision.moc"
