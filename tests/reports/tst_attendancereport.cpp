/*
 * Tests the attendance report page and the helpers behind it. attendanceReportLists derives class
 * choices, date chips and shown indexes; AttendanceReport::read is checked with a streamed body
 * against a parsed tree; the page's widgets are checked after loads, filter changes, reloads,
 * failures and navigation. init gives every test a fresh FakeServer and TestApp with a token and a
 * placeholder home page, and cleanup destroys the app before the server. Helpers in the unnamed
 * namespace flatten what a page shows into strings, so one comparison covers a whole screen. open
 * installs the report answer before pushing a page and waits until loading ends.
 */
#include <QtTest>

#include <QAbstractScrollArea>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>

#include "Activity/AttendanceReportPage.h"
#include "Activity/Links.h"
#include "Component/AppBarWidget.h"
#include "Component/ChipRow.h"
#include "Component/ExpandableSection.h"
#include "Component/IconLines.h"
#include "Component/ListBody.h"
#include "FakeServer.h"
#include "Server/Addresses.h"
#include "Server/LearningApi.h"
#include "TestApp.h"
#include "UiHelpers.h"

Q_DECLARE_METATYPE(Json)
Q_DECLARE_METATYPE(QList<Json>)

namespace {

// Every report load is a GET on this path. Tests replace its answer with server->on before each
// open or refresh.
const QString ReportPath = QStringLiteral("/api/attendance/report");

// Builds one report item the way the server sends it. classId, sessionDate and lateMinutes are
// Json so rows can pass strings, fractions or null; lateMinutes defaults to null and status to
// Present.
Json record(Json classId, std::string className, std::string student, Json date, std::string status = "Present",
            Json lateMinutes = nullptr)
{
    return {{"classId", classId},  {"className", className}, {"studentName", student},
            {"sessionDate", date}, {"status", status},       {"lateMinutes", lateMinutes}};
}

// Two classes over three days, one day with a time part, class 1 renamed by its last record.
QList<Json> twoClasses()
{
    // Once the time part is cut, the four records fall on three distinct days, so a row expects
    // three chips. The two class ids give two choices.
    return {record(1, "مکالمه", "سارا", "2024-05-04T10:00:00", "Absent"), record(2, "گرامر", "نگار", "2024-05-06"),
            record(1, "مکالمه ۱", "رضا", "2024-05-04", "Late", 5), record(1, "مکالمه ۱", "سارا", "2024-05-01")};
}

// What a read report holds, as one value to compare: every record's fields, the other two
// lists, the class choices and the lines; "fails" when the read threw.
Json described(const std::function<AttendanceReport()> &read)
{
    // Only FormatFailure becomes "fails"; any other exception leaves the test.
    AttendanceReport report;
    try {
        report = read();
    } catch (const FormatFailure &) {
        return "fails";
    }
    // An optional field becomes its QVariant text, and an empty one becomes Json null, so an
    // absent value never equals a present one in the dump.
    const auto optional = [](const auto &value) {
        return value ? Json(JsonText::toStd(QVariant(*value).toString())) : Json();
    };
    Json items = Json::array();
    // Each record is flattened to a fixed-order array, so any field the two readers fill
    // differently changes the dump.
    for (const AttendanceRecord &r : report.items)
        items.push_back({optional(r.classId), JsonText::toStd(r.className), JsonText::toStd(r.studentName),
                         optional(r.sessionDate), JsonText::toStd(r.day), JsonText::toStd(r.status),
                         optional(r.lateMinutes)});
    Json choices = Json::array();
    for (const auto &[id, name] : report.index.classChoices())
        choices.push_back({id, JsonText::toStd(name)});
    Json lines = Json::array();
    for (const IconLines::Line &line : report.alertLines)
        lines.push_back(JsonText::toStd(line.title + line.end));
    // Summary lines are grouped by key, and each line is prefixed with its key, so the same line
    // under another key compares unequal.
    for (auto at = report.summaryLines.cbegin(); at != report.summaryLines.cend(); ++at)
        for (const IconLines::Line &line : at.value())
            lines.push_back(std::to_string(at.key()) + JsonText::toStd(line.title + line.subtitle));
    const auto list = [](const QList<Json> &values) { return Json(std::vector<Json>(values.begin(), values.end())); };
    // A five-element array: records, summaries, alerts, class choices and all lines.
    return {items, list(report.summaries), list(report.alerts), choices, lines};
}

// Lets data rows write an expected index list inline.
QList<int> ints(std::initializer_list<int> values)
{
    return QList<int>(values);
}

QStringList chipTexts(AttendanceReportPage *page)
{
    return findNamed<ChipRow>(page, "dateChips")->texts();
}

QStringList classTexts(AttendanceReportPage *page)
{
    // Reads every item of the combo, including the all-classes entry at index 0.
    auto *box = findNamed<QComboBox>(page, "classFilter");
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts << box->itemText(i);
    return texts;
}

// The records the list holds now (built in view), each as "title|second line|end".
QStringList shownRecords(AttendanceReportPage *page)
{
    QStringList rows;
    auto *list = findNamed<ListBody>(page, "reportRecords");
    for (QWidget *card : list->cards()) {
        const QString title = findNamed<QLabel>(card, "lineTitle")->text();
        const QString second = findNamed<QLabel>(card, "lineSubtitle")->text();
        const QString end = findNamed<QLabel>(card, "lineEnd")->text();
        // The icon label's icon property is appended as a fourth field. Only cards that exist are
        // read, so records scrolled out of view are not in the list.
        rows << title + "|" + second + "|" + end + "|" + findNamed<QLabel>(card, "icon")->property("icon").toString();
    }
    return rows;
}

// What a widget paints itself, over white.
QImage textPixels(QWidget *widget)
{
    // Both widgets are painted onto the same white, premultiplied image. Empty RenderFlags leave
    // out the window background and children, so only the widget's own painting is compared.
    QImage image(widget->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    widget->render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    return image;
}

bool visible(QWidget *page, const char *name)
{
    // A missing widget counts as hidden. isVisibleTo(page) judges visibility relative to the page,
    // so it does not depend on the window being on screen.
    QWidget *found = findNamed<QWidget>(page, name);
    return found && found->isVisibleTo(page);
}

// Everything the report shows above and in its list, one line per part.
QStringList shownReport(AttendanceReportPage *page)
{
    // The result has one entry for each of these, in order: the class list, the current class, the
    // chip texts, the lit chip index, the empty-text flag, the alerts card (title, expanded state
    // and lines, or "no alerts") and the summary (expanded state and lines, or "no summary"). The
    // shown records follow. Two pages with equal lists show the same report.
    auto *classes = findNamed<QComboBox>(page, "classFilter");
    auto *chips = findNamed<ChipRow>(page, "dateChips");
    auto *alerts = findNamed<ExpandableSection>(page, "alertsSection");
    auto *summary = findNamed<ExpandableSection>(page, "summarySection");
    const auto lines = [](ExpandableSection *section) {
        QStringList texts;
        for (const IconLines::Line &line : qobject_cast<IconLines *>(section->content())->lines())
            texts << line.icon + "|" + line.title + "|" + line.subtitle + "|" + line.end;
        return texts.join(";");
    };
    QStringList shown{classTexts(page).join(";"), classes->currentText(), chipTexts(page).join(";"),
                      QString::number(chips->selected()), QVariant(visible(page, "emptyText")).toString()};
    shown << (visible(page, "alertsCard")
                  ? alerts->title() + "|" + QVariant(alerts->isExpanded()).toString() + "|" + lines(alerts)
                  : QStringLiteral("no alerts"));
    shown << (visible(page, "summarySection") ? QVariant(summary->isExpanded()).toString() + "|" + lines(summary)
                                              : QStringLiteral("no summary"));
    return shown + shownRecords(page);
}

} // namespace

class AttendanceReportTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeServer> server;
    // Both are rebuilt for each test. cleanup resets app first, so pages are gone before the
    // server they send requests to.
    std::unique_ptr<TestApp> app;

    AttendanceReportPage *open(const Json &answer)
    {
        // The answer must be in place before the push, because pushing the page starts its load.
        server->on("GET", ReportPath, FakeResponse::json(answer));
        return openPage();
    }
    AttendanceReportPage *openPage()
    {
        auto *page = new AttendanceReportPage;
        app->navigator()->push(page);
        // QTRY_VERIFY returns from its enclosing function on failure, so it runs inside a void
        // lambda. The page is still returned after a recorded failure.
        [&] { QTRY_VERIFY(!page->isLoading()); }();
        return page;
    }
    static void chooseClass(AttendanceReportPage *page, int index)
    {
        // Setting the index emits the combo's change signals just as a user's choice would, so the
        // page refilters.
        findNamed<QComboBox>(page, "classFilter")->setCurrentIndex(index);
    }
    // Class 7's sessions, with the one on 2024-05-04, for a record's card to open.
    void serveClassSevenOnItsDay()
    {
        // Serves the two GETs the sessions page makes when it opens on one day: the class's
        // session list holding only that day, and that day's empty detail.
        server->on("GET", "/api/learning/classes/7/sessions",
                   FakeResponse::json({{"canEdit", false},
                                       {"items", Json::array({{{"sessionDate", "2024-05-04"}}})},
                                       {"studentSummaries", Json::array()}}));
        server->on("GET", "/api/learning/classes/7/sessions/2024-05-04",
                   FakeResponse::json(
                       {{"sessionDate", "2024-05-04"}, {"tasks", Json::array()}, {"attendance", Json::array()}}));
    }
    static void tapChip(AttendanceReportPage *page, int index)
    {
        QTest::mouseClick(findNamed<ChipRow>(page, "dateChips")->chip(index), Qt::LeftButton);
    }

private Q_SLOTS:
    void init()
    {
        // A fresh server per test, with its URL set before any page builds a request.
        server = std::make_unique<FakeServer>();
        Addresses::setBaseUrlForTests(server->baseUrl());
        app = std::make_unique<TestApp>(QSize(1000, 1400));
        // The token "t" and isLogin mark the app as signed in. The placeholder home page stays
        // beneath every pushed report.
        app->credentials().values["access_token"] = "t";
        app->preferences().values = {{"isLogin", "true"}};
        app->setPage(makePlaceholderPage("Home"));
    }
    void cleanup()
    {
        app.reset();
        server.reset();
    }

    void derivedLists_data()
    {
        QTest::addColumn<QList<Json>>("items");
        QTest::addColumn<qint64>("classId"); // 0: all classes
        QTest::addColumn<QString>("date");   // null: all dates
        QTest::addColumn<QString>("choices");
        QTest::addColumn<QStringList>("chips");
        QTest::addColumn<QList<int>>("shown");
        // A null QString, so date.isNull() maps it to no date filter.
        const QString all;
        // Class choices are written as "id:name", comma-joined, with class 1 named by its last
        // record.
        const QString choices = "1:مکالمه ۱,2:گرامر";
        QTest::newRow("all, all") << twoClasses() << qint64(0) << all << choices
                                  << QStringList{"2024-05-06", "2024-05-04", "2024-05-01"} << ints({0, 1, 2, 3});
        QTest::newRow("class, all") << twoClasses() << qint64(1) << all << choices
                                    << QStringList{"2024-05-04", "2024-05-01"} << ints({0, 2, 3});
        // The date filter still matches record 0, whose date carries a time part, once that part
        // is cut. The chips are still all of the class's days, so they follow the class, not the
        // chosen date.
        QTest::newRow("class, date: the time part cut") << twoClasses() << qint64(1) << "2024-05-04" << choices
                                                        << QStringList{"2024-05-04", "2024-05-01"} << ints({0, 2});
        // Only record 1 falls on that day. All three days stay as chips because no class is
        // chosen.
        QTest::newRow("all, date") << twoClasses() << qint64(0) << "2024-05-06" << choices
                                   << QStringList{"2024-05-06", "2024-05-04", "2024-05-01"} << ints({1});
        // One day is a prefix of the other. Only record 0 is shown, so the match is on the whole
        // cut day, and the later day's chip comes first.
        QTest::newRow("a date that prefixes another")
            << QList<Json>{record(1, "a", "x", "2024-5-1"), record(1, "a", "y", "2024-5-12T08:00:00")} << qint64(0)
            << "2024-5-1"
            << "1:a" << QStringList{"2024-5-12", "2024-5-1"} << ints({0});
        // A null date, and a date whose part before "T" is empty, give no chip. All three records
        // are still shown under all dates.
        QTest::newRow("a record without a date: no chip, listed under all")
            << QList<Json>{record(1, "a", "x", nullptr), record(1, "a", "y", "T10:00"),
                           record(1, "a", "z", "2024-01-02")}
            << qint64(0) << all << "1:a" << QStringList{"2024-01-02"} << ints({0, 1, 2});
        // A string id and a fractional id give no choice, and 2.0 counts as class 2. All three
        // records still show under all classes.
        QTest::newRow("a class id that is no whole number stands under no class")
            << QList<Json>{record("7", "متن", "x", "2024-01-02"), record(2.0, "دو", "y", "2024-01-03"),
                           record(2.5, "نیم", "z", "2024-01-04")}
            << qint64(0) << all << "2:دو" << QStringList{"2024-01-04", "2024-01-03", "2024-01-02"} << ints({0, 1, 2});
        // An id that no record has leaves the choices as they were but gives no chips and shows
        // nothing.
        QTest::newRow("a class no record has")
            << twoClasses() << qint64(9) << all << choices << QStringList{} << ints({});
    }

    void derivedLists()
    {
        QFETCH(QList<Json>, items);
        QFETCH(qint64, classId);
        QFETCH(QString, date);
        QFETCH(QString, choices);
        QFETCH(QStringList, chips);
        QFETCH(QList<int>, shown);
        // Class id 0 becomes nullopt, and so does a null date, so those rows run unfiltered.
        const AttendanceReportLists lists =
            attendanceReportLists(items, classId ? std::optional<qint64>(classId) : std::nullopt,
                                  date.isNull() ? std::nullopt : std::optional<QString>(date));
        QStringList named;
        for (const auto &[id, name] : lists.classChoices)
            named << QString::number(id) + ":" + name;
        QCOMPARE(named.join(","), choices);
        QCOMPARE(lists.dateChips, chips);
        QCOMPARE(lists.shownRecords, shown);
    }

    // The page reads its answer as a stream, not as a tree; both must read every body alike.
    void aBodyReadsAsItsTree_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("usual") << QByteArray(
            R"({"items":[{"classId":1,"className":"مکالمه","studentName":"سارا",)"
            R"("sessionDate":"2024-05-04T10:00:00","status":"Late","lateMinutes":5},)"
            R"({"classId":2.0,"className":"گرامر","studentName":"نگار","sessionDate":"2024-05-06",)"
            R"("status":"Absent","lateMinutes":"7"}],)"
            R"("summaries":[{"classId":1,"studentName":"سارا","absentCount":4,"lateCount":1,"lateMinutes":5}],)"
            R"("alerts":[{"studentName":"سارا","absentCount":4}]})");
        // Wrong-typed members, an escaped status and an unknown nested member the stream must
        // skip. There are also records that are partial or empty.
        QTest::newRow("odd members") << QByteArray(R"({"items":[{"classId":"7","className":12,"studentName":true,)"
                                                   R"("sessionDate":null,"status":"\u0633","extra":[1,{"a":2}]},)"
                                                   R"({"classId":2.5},{},{"classId":-3,"sessionDate":"T10:00"}]})");
        // Keys named like the lists but nested under another member must not be taken for the
        // top-level lists.
        QTest::newRow("other keys around the lists") << QByteArray(
            R"({"meta":{"items":[1,2],"alerts":{"x":[]}},"summaries":[],"items":[{"classId":1}],"total":3,"x":[[{}]]})");
        QTest::newRow("null lists") << QByteArray(R"({"items":null,"summaries":null,"alerts":[]})");
        QTest::newRow("empty") << QByteArray("{}");
        // From here on come duplicates and wrongly shaped or malformed bodies. Whichever way each
        // one reads, both paths must give the same result, including "fails".
        QTest::newRow("a member twice") << QByteArray(
            R"({"items":[{"classId":1,"className":"a","className":"b","classId":2}]})");
        QTest::newRow("a list twice") << QByteArray(
            R"({"items":[{"classId":1}],"items":[{"classId":2},{"classId":3}]})");
        QTest::newRow("a list after its null") << QByteArray(R"({"items":null,"items":[{"classId":2}]})");
        QTest::newRow("a member that is an object") << QByteArray(R"({"items":[{"classId":1,"className":{"a":1}}]})");
        QTest::newRow("a summary with a list") << QByteArray(R"({"summaries":[{"classId":1,"studentName":["a"]}]})");
        QTest::newRow("an element that is no object") << QByteArray(R"({"items":[{"classId":1},3]})");
        QTest::newRow("a list that is an object") << QByteArray(R"({"alerts":{"a":1}})");
        QTest::newRow("a list that is a number") << QByteArray(R"({"items":1})");
        QTest::newRow("a list") << QByteArray("[]");
        QTest::newRow("a text") << QByteArray(R"("items")");
        QTest::newRow("cut short") << QByteArray(R"({"items":[{"classId":1)");
        QTest::newRow("trailing bytes") << QByteArray(R"({"items":[]} x)");
        QTest::newRow("no UTF-8") << QByteArray("{\"items\":[{\"className\":\"\xff\"}]}");
        // Three hundred nested arrays inside an unused member: deep nesting must end the same way
        // on both paths.
        QTest::newRow("nested too deep") << QByteArray(R"({"x":)") + QByteArray(300, '[') + QByteArray(300, ']') + "}";
    }

    void aBodyReadsAsItsTree()
    {
        QFETCH(QByteArray, body);
        const Json streamed = described([&] { return AttendanceReport::read(body); });
        const Json tree = described([&] {
            // The tree path parses first and throws FormatFailure itself for a top level that is
            // no object, such as the "a list" and "a text" rows.
            Json answer = JsonText::parse(body);
            if (!answer.is_object())
                throw FormatFailure();
            return AttendanceReport::read(std::move(answer));
        });
        QCOMPARE(JsonText::dump(streamed), JsonText::dump(tree));
    }

    void showsTheAnswer_data()
    {
        QTest::addColumn<Json>("answer");
        QTest::addColumn<int>("classIndex");      // chosen after the load; 0 = all
        QTest::addColumn<QString>("alertsTitle"); // "": no alerts card
        QTest::addColumn<QStringList>("classes");
        QTest::addColumn<QStringList>("chips");
        QTest::addColumn<bool>("emptyText");
        QTest::addColumn<QStringList>("summary"); // icon names; null: no summary section
        QTest::addColumn<QStringList>("records");
        const Json twoItems = Json::array({record(1, "مکالمه", "سارا", "2024-05-04T10:00:00", "Absent"),
                                           record(1, "مکالمه", "رضا", "2024-05-04", "Late", 5)});
        // Both records share a day, so there is one date chip. The absent record shows the cancel
        // icon, and the late one shows its 5 minutes with the clock icon.
        QTest::newRow("items only") << Json{{"items", twoItems}} << 1 << "" << QStringList{"همهٔ کلاس\u200Cها", "مکالمه"}
                                    << QStringList{"همهٔ تاریخ\u200Cها", "۱۴۰۳/۰۲/۱۵"} << false << QStringList{}
                                    << QStringList{"سارا|مکالمه • ۱۴۰۳/۰۲/۱۵|غایب|cancel",
                                                   "رضا|مکالمه • ۱۴۰۳/۰۲/۱۵|۵ دقیقه|clock"};
        // Null items and empty summaries leave only the two "all" entries, and the empty text
        // shows.
        QTest::newRow("no records") << Json{{"items", nullptr}, {"summaries", Json::array()}} << 0 << ""
                                    << QStringList{"همهٔ کلاس\u200Cها"} << QStringList{"همهٔ تاریخ\u200Cها"} << true
                                    << QStringList() << QStringList{};
        const Json alerts = Json::array({{{"studentName", "الف"}, {"absentCount", 4}},
                                         {{"studentName", "ب"}, {"absentCount", 5}},
                                         {{"studentName", "پ"}, {"absentCount", 6}}});
        const Json summaries = Json::array(
            {{{"classId", 1}, {"studentName", "سارا"}, {"absentCount", 4}, {"lateCount", 0}, {"lateMinutes", 0}},
             {{"classId", 2}, {"studentName", "نگار"}, {"absentCount", 9}, {"lateCount", 0}, {"lateMinutes", 0}},
             {{"classId", 1}, {"studentName", "رضا"}, {"absentCount", 3}, {"lateCount", 2}, {"lateMinutes", 15}}});
        const Json statuses = Json::array(
            {record(1, "مکالمه", "سارا", "2024-05-04", "Present"), record(1, "مکالمه", "رضا", "2024-05-04", "Unmarked"),
             record(1, "مکالمه", "مینا", nullptr, "Late"), record(1, "مکالمه", "نیما", "2024-05-04", "Late", "ده")});
        // Three alerts give the title's count. Class 1's two summaries give two lines, with four
        // absences drawing the warning icon and three the person icon. Present and Unmarked both
        // show as present. A late record with no date or minutes shows not-recorded and unknown
        // text. Text minutes are shown as given.
        QTest::newRow("alerts, summaries, status forms")
            << Json{{"items", statuses}, {"summaries", summaries}, {"alerts", alerts}} << 1
            << "۳ هنرجو با بیش از سه جلسه غیبت" << QStringList{"همهٔ کلاس\u200Cها", "مکالمه"}
            << QStringList{"همهٔ تاریخ\u200Cها", "۱۴۰۳/۰۲/۱۵"} << false << QStringList{"warning", "person-outline"}
            << QStringList{"سارا|مکالمه • ۱۴۰۳/۰۲/۱۵|حاضر|check-circle", "رضا|مکالمه • ۱۴۰۳/۰۲/۱۵|حاضر|check-circle",
                           "مینا|مکالمه • ثبت نشده|نامشخص دقیقه|clock", "نیما|مکالمه • ۱۴۰۳/۰۲/۱۵|ده دقیقه|clock"};
    }

    void showsTheAnswer()
    {
        QFETCH(Json, answer);
        QFETCH(int, classIndex);
        QFETCH(QString, alertsTitle);
        QFETCH(QStringList, classes);
        QFETCH(QStringList, chips);
        QFETCH(bool, emptyText);
        QFETCH(QStringList, summary);
        QFETCH(QStringList, records);
        AttendanceReportPage *page = open(answer);
        QCOMPARE(page->error(), std::nullopt);
        QCOMPARE(visible(page, "alertsCard"), !alertsTitle.isEmpty());
        if (!alertsTitle.isEmpty()) {
            auto *alerts = findNamed<ExpandableSection>(page, "alertsSection");
            QCOMPARE(alerts->title(), alertsTitle);
            QVERIFY(alerts->isExpanded());
            auto *lines = qobject_cast<IconLines *>(alerts->content());
            QVERIFY(lines);
            QCOMPARE(lines->lines().size(), 3);
            QCOMPARE(lines->lines().first().title, QStringLiteral("الف"));
            QCOMPARE(lines->lines().first().end, QStringLiteral("۴ غیبت در مجموع"));
            QCOMPARE(lines->lines().first().icon, QStringLiteral("person-outline"));
        }
        QCOMPARE(classTexts(page), classes);
        // The date chip row keeps a fixed height of 58 even while it holds only the all-dates
        // chip.
        QCOMPARE(findNamed<ChipRow>(page, "dateChips")->height(), 58);
        // The summary section stays hidden until a class is chosen.
        QVERIFY(!visible(page, "summarySection"));
        chooseClass(page, classIndex);
        QCOMPARE(chipTexts(page), chips);
        QCOMPARE(visible(page, "emptyText"), emptyText);
        auto *section = findNamed<ExpandableSection>(page, "summarySection");
        // Summaries appear only for a chosen class, and they start collapsed while the alerts
        // start expanded.
        QCOMPARE(section->isVisibleTo(page), classIndex > 0);
        if (classIndex > 0) {
            QVERIFY(!section->isExpanded());
            auto *lines = qobject_cast<IconLines *>(section->content());
            QVERIFY(lines);
            QStringList icons;
            for (const IconLines::Line &line : lines->lines())
                icons << line.icon;
            QCOMPARE(icons, summary);
            if (!summary.isEmpty()) {
                QCOMPARE(lines->lines().first().title, QStringLiteral("سارا"));
                QCOMPARE(lines->lines().first().subtitle, QStringLiteral("۴ غیبت • ۰ تأخیر • مجموع ۰ دقیقه"));
            }
        }
        // QTRY, because the cards are built after layout and not at once.
        QTRY_COMPARE(shownRecords(page), records);
        // A successful load raises no toast.
        QVERIFY(app->toasts().isEmpty());
    }

    void filtersFollowTheChoicesAndSurviveReloads()
    {
        Json answer = {{"items", Json::array()}};
        for (const Json &item : twoClasses())
            answer["items"].push_back(item);
        AttendanceReportPage *page = open(answer);
        QCOMPARE(classTexts(page), (QStringList{"همهٔ کلاس\u200Cها", "مکالمه ۱", "گرامر"}));
        QCOMPARE(shownRecords(page).size(), 4);

        // A class, then a date of it; a tap on the lit chip keeps it.
        chooseClass(page, 1);
        QCOMPARE(chipTexts(page), (QStringList{"همهٔ تاریخ\u200Cها", "۱۴۰۳/۰۲/۱۵", "۱۴۰۳/۰۲/۱۲"}));
        // Tapping the lit chip a second time must not switch it off or move the selection back to
        // all dates.
        tapChip(page, 1);
        QCOMPARE(page->selectedDate(), QStringLiteral("2024-05-04"));
        tapChip(page, 1);
        QCOMPARE(findNamed<ChipRow>(page, "dateChips")->selected(), 1);
        // Class 1 has two records on that day, one of them sent with a time part.
        QTRY_COMPARE(shownRecords(page).size(), 2);

        // Another class clears the date.
        chooseClass(page, 2);
        QCOMPARE(page->selectedClassId(), 2);
        QCOMPARE(page->selectedDate(), std::nullopt);
        QCOMPARE(findNamed<ChipRow>(page, "dateChips")->selected(), 0);
        // Class 2 has a single present record.
        QTRY_COMPARE(shownRecords(page), QStringList{"نگار|گرامر • ۱۴۰۳/۰۲/۱۷|حاضر|check-circle"});

        // Both survive a reload from the bar's refresh.
        chooseClass(page, 1);
        // Chip 2 is class 1's older day.
        tapChip(page, 2);
        auto *refresh = page->findChild<QToolButton *>("appBarRefresh");
        QVERIFY(refresh && refresh->isVisible());
        // The same refresh button is reused later, so it must survive reloads.
        refresh->click();
        QTRY_VERIFY(!page->isLoading());
        QVERIFY(waitForRoadsIdle());
        // The refresh makes exactly the second request, and the class index and the lit chip come
        // back unchanged.
        QTRY_COMPARE(server->requestCount(), 2);
        QCOMPARE(findNamed<QComboBox>(page, "classFilter")->currentIndex(), 1);
        QCOMPARE(findNamed<ChipRow>(page, "dateChips")->selected(), 2);
        QTRY_COMPARE(shownRecords(page), QStringList{"سارا|مکالمه ۱ • ۱۴۰۳/۰۲/۱۲|حاضر|check-circle"});

        // "همهٔ کلاسها" clears both.
        chooseClass(page, 0);
        QCOMPARE(page->selectedClassId(), std::nullopt);
        QCOMPARE(page->selectedDate(), std::nullopt);
        QTRY_COMPARE(shownRecords(page).size(), 4);

        // A class the next answer no longer lists: all classes and dates again.
        chooseClass(page, 2);
        tapChip(page, 1);
        // Erasing item 1 drops class 2's only record, so the next answer no longer lists the
        // chosen class.
        answer["items"].erase(1);
        server->on("GET", ReportPath, FakeResponse::json(answer));
        refresh->click();
        QTRY_VERIFY(!page->isLoading());
        QCOMPARE(page->selectedClassId(), std::nullopt);
        QCOMPARE(page->selectedDate(), std::nullopt);
        QCOMPARE(findNamed<QComboBox>(page, "classFilter")->currentIndex(), 0);
        // Three of class 1's records are left, all shown under all classes.
        QTRY_COMPARE(shownRecords(page).size(), 3);

        // A date that is gone stays chosen, with no chip lit and nothing shown.
        chooseClass(page, 1);
        tapChip(page, 2); // 2024-05-01
        // Item 2 of what remains is class 1's only record on that older day, so the chosen date is
        // no longer in the answer.
        answer["items"].erase(2);
        server->on("GET", ReportPath, FakeResponse::json(answer));
        refresh->click();
        QTRY_VERIFY(!page->isLoading());
        QCOMPARE(page->selectedDate(), QStringLiteral("2024-05-01"));
        QCOMPARE(findNamed<ChipRow>(page, "dateChips")->selected(), -1);
        // The empty text stays hidden even though no record matches.
        QVERIFY(!visible(page, "emptyText"));
        QTRY_COMPARE(shownRecords(page), QStringList{});
        tapChip(page, 0);
        // The all-dates chip brings back class 1's two remaining records.
        QTRY_COMPARE(shownRecords(page).size(), 2);
    }

    // A reload updates the filters and sections in place: what it shows is what a page newly
    // opened on the second answer shows with the same class and day chosen, and the class
    // chosen stays chosen wherever the new answer puts it among the choices.
    void aReloadShowsWhatANewPageShows_data()
    {
        QTest::addColumn<Json>("first");
        QTest::addColumn<Json>("second");
        QTest::addColumn<int>("classIndex"); // chosen before the reload; 0 = all
        QTest::addColumn<int>("chipIndex");  // tapped after it; 0 = all
        QTest::addColumn<QString>("keptClass");
        // Builds a full answer from a list of items, with alerts and summaries empty unless given.
        const auto answer = [](QList<Json> items, Json alerts = Json::array(), Json summaries = Json::array()) {
            Json list = Json::array();
            for (const Json &item : items)
                list.push_back(item);
            return Json{{"items", list}, {"alerts", alerts}, {"summaries", summaries}};
        };
        const QList<Json> two = twoClasses();
        const Json threeAlerts = Json::array({{{"studentName", "الف"}, {"absentCount", 4}},
                                              {{"studentName", "ب"}, {"absentCount", 5}},
                                              {{"studentName", "پ"}, {"absentCount", 6}}});
        const Json oneAlert = Json::array({{{"studentName", "ب"}, {"absentCount", 7}}});
        const Json summaries = Json::array(
            {{{"classId", 1}, {"studentName", "سارا"}, {"absentCount", 4}, {"lateCount", 0}, {"lateMinutes", 0}},
             {{"classId", 2}, {"studentName", "نگار"}, {"absentCount", 1}, {"lateCount", 1}, {"lateMinutes", 5}}});
        const Json otherSummaries = Json::array(
            {{{"classId", 1}, {"studentName", "رضا"}, {"absentCount", 2}, {"lateCount", 3}, {"lateMinutes", 20}}});
        QList<Json> newClassFirst = two;
        // A record of a new class is put first, so the chosen class moves to another index among
        // the choices.
        newClassFirst.prepend(record(3, "نگارش", "مینا", "2024-05-07"));
        QList<Json> renamed = two;
        // The appended record has the last word on class 2's name and adds a day, so the kept
        // class is found under its new name.
        renamed.append(record(2, "گرامر پیشرفته", "نگار", "2024-05-08", "Absent"));

        // Each row gives the two answers, the class chosen before the reload, the chip tapped
        // after it and the class text expected to stay chosen.
        QTest::newRow("the same answer") << answer(two, threeAlerts, summaries) << answer(two, threeAlerts, summaries)
                                         << 1 << 1 << "مکالمه ۱";
        QTest::newRow("a class in front of the chosen one")
            << answer(two) << answer(newClassFirst) << 2 << 0 << "گرامر";
        QTest::newRow("the chosen class renamed, with a new day")
            << answer(two, Json::array(), summaries) << answer(renamed, Json::array(), summaries) << 2 << 1
            << "گرامر پیشرفته";
        QTest::newRow("other alerts and summaries")
            << answer(two, threeAlerts, summaries) << answer(two, oneAlert, otherSummaries) << 1 << 2 << "مکالمه ۱";
        QTest::newRow("alerts that come") << answer(two) << answer(two, oneAlert) << 0 << 1 << "همهٔ کلاس\u200Cها";
        QTest::newRow("alerts that go") << answer(two, threeAlerts) << answer(two) << 0 << 0 << "همهٔ کلاس\u200Cها";
        QTest::newRow("every record gone")
            << answer(two, threeAlerts, summaries) << answer({}) << 0 << 0 << "همهٔ کلاس\u200Cها";
    }

    void aReloadShowsWhatANewPageShows()
    {
        QFETCH(Json, first);
        QFETCH(Json, second);
        QFETCH(int, classIndex);
        QFETCH(int, chipIndex);
        QFETCH(QString, keptClass);
        AttendanceReportPage *page = open(first);
        chooseClass(page, classIndex);
        // Sections the user opened or closed show as a new page shows them after the reload.
        if (visible(page, "alertsCard"))
            findNamed<ExpandableSection>(page, "alertsSection")->setExpanded(false);
        if (visible(page, "summarySection"))
            findNamed<ExpandableSection>(page, "summarySection")->setExpanded(true);

        server->on("GET", ReportPath, FakeResponse::json(second));
        page->findChild<QToolButton *>("appBarRefresh")->click();
        QTRY_VERIFY(!page->isLoading());
        QCOMPARE(page->error(), std::nullopt);
        QCOMPARE(findNamed<QComboBox>(page, "classFilter")->currentText(), keptClass);
        tapChip(page, chipIndex);
        // Waits until cards exist, unless the answer has no items at all.
        QTRY_VERIFY(!shownRecords(page).isEmpty() || page->items().isEmpty());
        const QStringList reloaded = shownReport(page);

        // The fresh page loads from the same server, which now serves the second answer.
        AttendanceReportPage *fresh = open(second);
        // The kept class is found by its text, because its index can differ in the second answer.
        chooseClass(fresh, int(classTexts(fresh).indexOf(keptClass)));
        tapChip(fresh, chipIndex);
        QTRY_COMPARE(shownReport(fresh), reloaded);
        QCOMPARE(fresh->selectedClassId(), page->selectedClassId());
        // Matching widgets are not enough; the page's own chosen class id and date must match too.
        QCOMPARE(fresh->selectedDate(), page->selectedDate());
        QVERIFY(waitForRoadsIdle());
    }

    // The cards paint their texts from kept layouts; what shows must be what a plain label of
    // the same text, look and size shows.
    void cardTextsPaintAsPlainLabels_data()
    {
        QTest::addColumn<Json>("item");
        // Rows cover right-to-left and left-to-right text, a doubled class name long enough to
        // wrap, and a late record with neither date nor minutes.
        QTest::newRow("Persian, late") << record(1, "مکالمهٔ سطح ۱", "سارا رضایی", "2024-05-04T10:00:00", "Late", 5);
        QTest::newRow("English, absent") << record(2, "Grammar 2", "Sara Rezaei", "2024-05-06", "Absent");
        QTest::newRow("a class name that wraps")
            << record(3,
                      "کلاس مکالمهٔ بزرگسالان گروه عصر سطح پیشرفته با تمرین شنیداری و گفتاری هفتگی و آزمون پایانی "
                      "کلاس مکالمهٔ بزرگسالان گروه عصر سطح پیشرفته با تمرین شنیداری و گفتاری هفتگی و آزمون پایانی",
                      "نگار", "2024-05-01");
        QTest::newRow("no date, unknown minutes") << record(4, "گرامر", "رضا", nullptr, "Late");
    }
    void cardTextsPaintAsPlainLabels()
    {
        QFETCH(Json, item);
        AttendanceReportPage *page = open(Json{{"items", Json::array({item})}});
        auto *list = findNamed<ListBody>(page, "reportRecords");
        QTRY_COMPARE(list->cards().size(), 1);
        QWidget *card = list->cards().first();
        QTRY_VERIFY(card->isVisible());
        // Each card label is compared with a plain-text QLabel that copies its text, wrapping,
        // alignment, font, palette, direction and size. Any difference in painting fails with the
        // label's name.
        for (const char *name : {"lineTitle", "lineSubtitle", "lineEnd"}) {
            auto *label = findNamed<QLabel>(card, name);
            QLabel plain(label->text());
            plain.setTextFormat(Qt::PlainText);
            plain.setWordWrap(label->wordWrap());
            plain.setAlignment(label->alignment());
            plain.setFont(label->font());
            plain.setPalette(label->palette());
            plain.setLayoutDirection(label->layoutDirection());
            plain.resize(label->size());
            QVERIFY2(textPixels(label) == textPixels(&plain), name);
        }
        QVERIFY(waitForRoadsIdle());
    }

    void theSectionsScrollWithTheRecords()
    {
        Json items = Json::array();
        // Sixty records give the list more than 200 pixels to scroll.
        for (int i = 0; i < 60; ++i)
            items.push_back(record(1, "مکالمه", "هنرجو " + std::to_string(i), "2024-05-04"));
        const Json alerts = Json::array({{{"studentName", "الف"}, {"absentCount", 4}}});
        AttendanceReportPage *page = open({{"items", items}, {"alerts", alerts}});
        auto *list = findNamed<ListBody>(page, "reportRecords");
        QWidget *card = findNamed<QWidget>(page, "alertsCard");
        // The alerts card lives inside the list's viewport, so it scrolls with the records instead
        // of staying fixed.
        QVERIFY(list->scrollArea()->viewport()->isAncestorOf(card));
        QWidget *filter = findNamed<QWidget>(page, "classFilter");
        const int cardTop = card->mapTo(page, QPoint()).y();
        const int filterTop = filter->mapTo(page, QPoint()).y();
        QScrollBar *bar = list->scrollArea()->verticalScrollBar();
        QTRY_VERIFY(bar->maximum() > 200);
        bar->setValue(200);
        // Both the card and the filter move up by exactly the scroll amount.
        QCOMPARE(card->mapTo(page, QPoint()).y(), cardTop - 200);
        QCOMPARE(filter->mapTo(page, QPoint()).y(), filterTop - 200);
        // Only the records in view are built.
        QVERIFY(!list->cards().isEmpty());
        // Sixty records are present, yet fewer cards are built.
        QVERIFY(list->cards().size() < 60);
    }

    void onlyTheNewestLoadIsShown()
    {
        // The first load's answer comes after the second's.
        server->on(
            "GET", ReportPath,
            FakeResponse::json({{"items", Json::array({record(1, "قدیم", "الف", "2024-05-04")})}}).withDelay(400));
        auto *page = new AttendanceReportPage;
        app->navigator()->push(page);
        // The first request must have reached the server before the answer is swapped and load()
        // is called again. Otherwise both would get the new answer.
        QTRY_COMPARE(server->requestCount(), 1);
        server->on("GET", ReportPath,
                   FakeResponse::json({{"items", Json::array({record(2, "جدید", "ب", "2024-05-05")})}}));
        page->load();
        QTRY_VERIFY(!page->isLoading());
        QCOMPARE(classTexts(page), (QStringList{"همهٔ کلاس\u200Cها", "جدید"}));
        QVERIFY(waitForRoadsIdle());
        // After both requests settle, only two were made and the delayed older answer has not
        // replaced the newer one.
        QCOMPARE(server->requestCount(), 2);
        QCOMPARE(classTexts(page), (QStringList{"همهٔ کلاس\u200Cها", "جدید"}));
        QCOMPARE(page->items().size(), 1);
        QVERIFY(!page->isLoading());
    }

    void failuresOfferARetry_data()
    {
        // kind 0 serves the row's body with its status. kind 1 points the app at a server that is
        // already gone.
        QTest::addColumn<int>("kind"); // 0 answer, 1 refused port
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("error");
        // A message field in the error body is shown as given. HTML falls back to a generic text,
        // and well-formed bodies of the wrong shape give the report's own read-failure text.
        QTest::newRow("500 with a message")
            << 0 << 500 << QByteArray(R"({"message":"سرور در دسترس نیست"})") << "سرور در دسترس نیست";
        QTest::newRow("500 with HTML") << 0 << 500 << QByteArray("<html><b>oops</b></html>")
                                       << "انجام درخواست ممکن نشد.";
        QTest::newRow("a list") << 0 << 200 << QByteArray("[]") << "دریافت گزارش انجام نشد.";
        QTest::newRow("an element that is no object")
            << 0 << 200 << QByteArray(R"({"items":[],"alerts":[3]})") << "دریافت گزارش انجام نشد.";
        QTest::newRow("items that are no list")
            << 0 << 200 << QByteArray(R"({"items":{"a":1}})") << "دریافت گزارش انجام نشد.";
        QTest::newRow("refused connection") << 1 << 0 << QByteArray() << "ارتباط با سرور کامل نشد؛ دوباره تلاش کنید.";
    }

    void failuresOfferARetry()
    {
        QFETCH(int, kind);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, error);
        if (kind == 1) {
            // The server is created only to get its URL and is then destroyed, so connections to
            // that URL are refused.
            auto closedServer = std::make_unique<FakeServer>();
            const QString url = closedServer->baseUrl();
            closedServer.reset();
            Addresses::setBaseUrlForTests(url);
        } else {
            server->on("GET", ReportPath, FakeResponse::bytes(body, status, "application/json"));
        }
        AttendanceReportPage *page = openPage();
        QCOMPARE(page->error(), error);
        auto *retry = findNamed<QPushButton>(page, "retryButton");
        QVERIFY(retry->isVisibleTo(page));
        // The retry button shows the error followed by the retry label.
        QCOMPARE(retry->text(), error + " • تلاش دوباره");
        QVERIFY(!visible(page, "reportRecords"));
        // In the error state the records and the bar's refresh are hidden, leaving the retry
        // button as the only way to reload.
        QVERIFY(!page->findChild<QToolButton *>("appBarRefresh")->isVisible());

        // The app is pointed back at the live server before retrying, which matters for the
        // refused-connection row.
        Addresses::setBaseUrlForTests(server->baseUrl());
        server->on("GET", ReportPath,
                   FakeResponse::json({{"items", Json::array({record(1, "مکالمه", "سارا", "2024-05-04")})}}));
        retry->click();
        QTRY_VERIFY(!page->isLoading());
        QCOMPARE(page->error(), std::nullopt);
        QTRY_COMPARE(shownRecords(page).size(), 1);
        QVERIFY(app->toasts().isEmpty());
    }

    void anExpiredSessionEndsOnTheSignIn()
    {
        // A 401 answer ends the session. The app must land on the sign-in page without a toast.
        server->on("GET", ReportPath, FakeResponse::json({{"message", "x"}}, 401));
        app->navigator()->push(new AttendanceReportPage);
        QTRY_COMPARE(topPageName(app->navigator()), QStringLiteral("LoginPage"));
        QVERIFY(app->toasts().isEmpty());
    }

    void aLoadingPageShowsOnlyTheCircle()
    {
        // The 300 ms delay leaves time to see the loading state before the answer comes.
        server->on("GET", ReportPath, FakeResponse::json({{"items", Json::array()}}).withDelay(300));
        auto *page = new AttendanceReportPage;
        app->navigator()->push(page);
        QTRY_VERIFY(visible(page, "reportProgress"));
        QVERIFY(!visible(page, "retryButton"));
        QVERIFY(!visible(page, "classFilter"));
        QVERIFY(!page->findChild<QToolButton *>("appBarRefresh")->isVisible());
        QTRY_VERIFY(visible(page, "classFilter"));
        QVERIFY(!visible(page, "reportProgress"));
        // Leaving while a load runs leaves it to end without the page.
        server->on("GET", ReportPath, FakeResponse::json({{"items", Json::array()}}).withDelay(200));
        // The refresh is followed at once by a pop. The second request must still reach the server
        // and finish with the page already gone.
        page->findChild<QToolButton *>("appBarRefresh")->click();
        app->navigator()->pop();
        QTRY_COMPARE(server->requestCount(), 2);
        QVERIFY(waitForRoadsIdle());
    }

    // A change of filter shows other records on the cards already made; a tap then opens the
    // record the card shows now.
    void aRefilledCardOpensItsOwnRecord()
    {
        // The first record's class id "x" is no whole number, so class 7 is the only choice and
        // sits at index 1.
        const Json answer = {{"items", Json::array({record("x", "بیکلاس", "رضا", "2024-05-04"),
                                                    record(7, "مکالمه", "سارا", "2024-05-04T10:00:00", "Absent")})}};
        AttendanceReportPage *page = open(answer);
        auto *list = findNamed<ListBody>(page, "reportRecords");
        QTRY_COMPARE(list->cards().size(), 2);
        const QPointer<QWidget> first = list->card(0);
        chooseClass(page, 1);
        QTRY_COMPARE(shownRecords(page), QStringList{"سارا|مکالمه • ۱۴۰۳/۰۲/۱۵|غایب|cancel"});
        // After refiltering, card 0 is the same widget, now filled with class 7's record.
        QCOMPARE(list->card(0), first.data());
        if (!Links::classSessionsPage(7, "مکالمه", true, std::nullopt, 0, {}))
            QSKIP("The class sessions page is not on this branch yet: its link is empty, so a tap opens nothing.");
        serveClassSevenOnItsDay();
        QTest::mouseClick(list->card(0), Qt::LeftButton);
        QTRY_COMPARE(topPageName(app->navigator()), QStringLiteral("ClassSessionsPage"));
        QCOMPARE(app->navigator()->topPage()->findChild<AppBarWidget *>()->inputs().title, QStringLiteral("مکالمه"));
        // Report, session list and that day's detail make at least three requests.
        QTRY_VERIFY(server->requestCount() >= 3);
        app->navigator()->pop();
        QTRY_COMPARE(app->navigator()->topPage(), page);
        QVERIFY(waitForRoadsIdle());
    }

    // A refilled card takes the height of the record it shows now: a long name that wraps in a
    // narrow window is not clipped into the height of the short one shown before, nor the other
    // way round.
    void aRefilledCardTakesItsRecordsHeight()
    {
        // A window 620 wide is narrow enough for the long name to wrap over several lines.
        app->window()->resize(620, 1000);
        const std::string longName =
            "نام بسیار بلند هنرجویی که در پنجره‌ای باریک در چند سطر می‌شکند و باز هم ادامه دارد";
        const Json answer = {{"items", Json::array({record(1, "مکالمه", "سارا", "2024-05-04"),
                                                    record(2, "گرامر", longName, "2024-05-06")})}};
        AttendanceReportPage *page = open(answer);
        auto *list = findNamed<ListBody>(page, "reportRecords");
        QTRY_COMPARE(list->cards().size(), 2);
        const QPointer<QWidget> first = list->card(0);
        auto *classes = findNamed<QComboBox>(page, "classFilter");
        // Going short, long, then short again refills the same card each time. Its height must be
        // the larger of its height for its width and its minimum size hint, so neither record is
        // clipped.
        for (const QString &name : {QStringLiteral("گرامر"), QStringLiteral("مکالمه"), QStringLiteral("گرامر")}) {
            QVERIFY(classes->findText(name) > 0);
            classes->setCurrentIndex(classes->findText(name));
            QTRY_COMPARE(list->cards().size(), 1);
            QCOMPARE(list->card(0), first.data());
            // Lets the pending relayout run before the card's height is read.
            QCoreApplication::processEvents();
            QWidget *card = list->card(0);
            QCOMPARE(card->height(), qMax(card->heightForWidth(card->width()), card->minimumSizeHint().height()));
        }
        QVERIFY(first->height() > 0);
    }

    void aRecordOpensItsClassSessionsOnItsDay()
    {
        const Json answer = {{"items", Json::array({record(7, "مکالمه", "سارا", "2024-05-04T10:00:00", "Absent"),
                                                    record("x", "بیکلاس", "رضا", "2024-05-04")})}};
        AttendanceReportPage *page = open(answer);
        auto *list = findNamed<ListBody>(page, "reportRecords");
        QTRY_COMPARE(list->cards().size(), 2);
        // A record without a class id as a whole number opens nothing.
        QTest::mouseClick(list->card(1), Qt::LeftButton);
        QCOMPARE(app->navigator()->topPage(), page);
        if (!Links::classSessionsPage(7, "مکالمه", true, std::nullopt, 0, {}))
            QSKIP("The class sessions page is not on this branch yet: its link is empty, so a tap opens nothing.");

        serveClassSevenOnItsDay();
        QTest::mouseClick(list->card(0), Qt::LeftButton);
        QTRY_COMPARE(topPageName(app->navigator()), QStringLiteral("ClassSessionsPage"));
        QTRY_VERIFY(server->requestCount() >= 3);
        const QList<FakeRequest> sent = server->requests();
        // Requests come in this order: the report, the class's session list, then the day cut from
        // the record's time-stamped date.
        QCOMPARE(sent.at(1).path, QStringLiteral("/api/learning/classes/7/sessions"));
        QCOMPARE(sent.at(2).path, QStringLiteral("/api/learning/classes/7/sessions/2024-05-04"));
        QWidget *sessions = app->navigator()->topPage();
        auto *bar = sessions->findChild<AppBarWidget *>();
        QVERIFY(bar);
        QCOMPARE(bar->inputs().title, QStringLiteral("مکالمه"));
        // Opened from here, its attendance section offers no way into the roster.
        auto *sections = findNamed<ChipRow>(sessions, "sectionChips");
        QVERIFY(sections && sections->count() > 1);
        QTest::mouseClick(sections->chip(1), Qt::LeftButton);
        QTRY_VERIFY(visible(sessions, "attendanceView"));
        // The sessions page opened from the report shows its attendance view but offers no
        // attendance button.
        QCOMPARE(findButton(sessions, "attendanceButton"), nullptr);
        // Back: the report as it was, not loaded again.
        const qsizetype before = server->requests().size();
        app->navigator()->pop();
        QTRY_COMPARE(app->navigator()->topPage(), page);
        QVERIFY(waitForRoadsIdle());
        QTRY_COMPARE(server->requestCount(), before);
        QCOMPARE(server->requests().first().path, ReportPath);
    }
};

QTEST_MAIN(AttendanceReportTest)
#include "tst_attendancereport.moc"
