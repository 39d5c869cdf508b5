/*
 * Tests the teacher's hub page, which loads the teacher's classes and courses from two filter
 * endpoints of a fake server and shows each set in a horizontal card row. init creates a fresh
 * server and points the base URL at it, each test builds a TestApp (usually through open), and
 * cleanup tears both down in a fixed order. The JSON helpers in the anonymous namespace shape the
 * server's replies, and answerOf turns an Answer case into a list, a 500, a bare object or a list
 * with a malformed element. The probes read the page's widgets by object name, so they fix the
 * names the page must use.
 */
#include "TuningScope.h"
#include "AccountsFixture.h"

#include <QAbstractButton>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QScrollBar>
#include <QStackedWidget>
#include <QToolButton>

#include "Activity/ShowMenuListPage.h"
#include "Activity/ShowOneClassPage.h"
#include "Activity/ShowTeacherMenuPage.h"
#include "Component/ClampedLabel.h"
#include "Activity/DesktopHomeFrame.h"
#include "Component/HorizontalCardRow.h"
#include "Message/ShowToastError.h"
#include "Message/ToastHost.h"
#include "Activity/HubFrame.h"
#include "Platform/Clock.h"
#include "Platform/TextScale.h"
#include "Server/GetData.h"
#include "Platform/BidiText.h"

namespace {
// Both row requests are GETs to these two paths. Tests register handlers on them and count what
// was sent with requestsTo.
const QString ClassesPath = QStringLiteral("/api/Classes/filter");
const QString CoursesPath = QStringLiteral("/api/InstituteBranchCourses/filter");
// One fixed timestamp for every createDate and updateDate, so the replies are the same in every
// run.
const char *const Stamp = "2024-03-01T10:00:00";

// Every branch has id 1 under institute 12 and only the name varies, which the markup case uses to
// put tags into the branch line.
Json branchJson(const char *name)
{
    return Json{{"instituteBranchId", 1}, {"instituteId", 12},   {"name", name},       {"address", ""}, {"phone", ""},
                {"codePosti", ""},        {"createDate", Stamp}, {"updateDate", Stamp}};
}

// Employee 7 of institute 12 is the teacher that open builds the page for. The card's teacher line
// is made from name and lastName.
Json employeeJson(const char *name, const char *lastName)
{
    return Json{{"employeeId", 7},      {"instituteId", 12},   {"name", name},       {"lastName", lastName},
                {"password", "s3cr3t"}, {"createDate", Stamp}, {"updateDate", Stamp}};
}

// A class with only its own fields and no nested level, branch or employee. Start and end are
// slash-separated strings that the card's range line shows with weekday names.
Json classJson(int classId, const QString &name)
{
    return Json{{"classId", classId},      {"instituteBranchId", 1}, {"name", name.toStdString()},
                {"employeeId", 7},         {"classStatus", 0},       {"startDate", "1403/07/01"},
                {"endDate", "1403/10/30"}, {"createDate", Stamp},    {"updateDate", Stamp}};
}

// The complete class a card expects, with level, branch and employee attached. Its title therefore
// reads the class name, a dash and the level name. cardTexts erases keys from this item to reach
// the fallbacks.
Json fullClass(int classId, const QString &name)
{
    Json item = classJson(classId, name);
    item["level"] =
        Json{{"levelId", 1}, {"instituteId", 12}, {"name", "مقدماتی"}, {"createDate", Stamp}, {"updateDate", Stamp}};
    item["instituteBranch"] = branchJson("مرکزی");
    item["employee"] = employeeJson("علی", "رضایی");
    return item;
}

Json courseJson(int courseId, const QString &title)
{
    return Json{{"instituteBranchCourseId", courseId}, {"employeeId", 7},     {"instituteBranchId", 1},
                {"title", title.toStdString()},        {"createDate", Stamp}, {"updateDate", Stamp}};
}

// Builds count classes with ids 1 to count, each named prefix plus its index. For example,
// classes(2) gives the two titles of the twoClasses data row. A count of 0 gives an empty array.
Json classes(int count, const QString &prefix = QStringLiteral("کلاس "))
{
    Json list = Json::array();
    for (int i = 1; i <= count; ++i)
        list.push_back(fullClass(i, prefix + QString::number(i)));
    return list;
}

// Same scheme for courses: ids 1 to count, titled prefix plus index, with no level suffix in the
// card title.
Json courses(int count, const QString &prefix = QStringLiteral("دوره "))
{
    Json list = Json::array();
    for (int i = 1; i <= count; ++i)
        list.push_back(courseJson(i, prefix + QString::number(i)));
    return list;
}

// The answers a row may get.
enum class Answer { List, Failed, Object, BadElement };

// Maps an Answer to a reply. List sends the list as given, Failed sends a 500 with the message,
// and Object sends a JSON object where an array is expected. BadElement appends one element whose
// id fields are strings. That element carries both id keys, so one helper serves both rows. list
// is taken by value, so appending never changes the caller's array.
FakeResponse answerOf(Answer answer, Json list, const char *message)
{
    switch (answer) {
    case Answer::List:
        return FakeResponse::json(list);
    case Answer::Failed:
        return FakeResponse::json(Json{{"message", message}}, 500);
    case Answer::Object:
        return FakeResponse::json(Json::object());
    case Answer::BadElement:
        list.push_back(Json{{"classId", "not a number"}, {"instituteBranchCourseId", "not a number"}});
        return FakeResponse::json(list);
    }
    // Reached only for a value outside the four enumerators.
    return FakeResponse::empty(500);
}

// Returns null until the page has built the row, which the QTRY_VERIFY polls below rely on.
HorizontalCardRow *row(QWidget *page, const char *name)
{
    return page->findChild<HorizontalCardRow *>(QString::fromLatin1(name));
}

// What a row shows: its cards' titles, or "empty" for the empty box.
QStringList rowTitles(QWidget *page, const char *rowName, const char *emptyName)
{
    // A visible card row takes precedence over the empty box. cardAt gives null for cards not
    // built yet, so those are skipped rather than counted. Bidi isolates are stripped so the
    // titles compare as plain text.
    if (HorizontalCardRow *cards = row(page, rowName); cards && cards->isVisible()) {
        QStringList titles;
        for (int i = 0; i < cards->count(); ++i)
            if (QWidget *card = cards->cardAt(i))
                titles << BidiText::withoutIsolates(card->findChild<ClampedLabel *>("cardTitle")->text());
        return titles;
    }
    QWidget *empty = page->findChild<QWidget *>(QString::fromLatin1(emptyName));
    // "nothing" means neither the row nor its empty box is visible, as while the loading indicator
    // shows. No expected value in the data tables contains it, so a test that reads too early
    // fails.
    return empty && empty->isVisible() ? QStringList{"empty"} : QStringList{"nothing"};
}

QString line(QWidget *card, const char *name)
{
    // A null card or a missing label gives the marker <missing>, so a failed compare names the
    // absent line instead of dereferencing null.
    auto *label = card ? card->findChild<ClampedLabel *>(QString::fromLatin1(name)) : nullptr;
    return label ? BidiText::withoutIsolates(label->text()) : QStringLiteral("<missing>");
}

QToolButton *barButton(QWidget *page, const char *name)
{
    return page->findChild<QToolButton *>(QString::fromLatin1(name));
}

bool showsLoading(QWidget *page)
{
    // Index 0 of the body stack is the loading indicator, and any other index means the rows are
    // shown. The findChild result is not checked, so every page probed here must have this stack.
    return page->findChild<QStackedWidget *>("teacherHubBody")->currentIndex() == 0;
}
} // namespace

class TeacherHubTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeServer> server;
    std::unique_ptr<TestApp> app;

    // Builds the app at the given size and stores a token so that requests are authorised. It then
    // puts a hub for institute 12 and employee 7 on the navigator. The two row requests start from
    // here, so handlers must be registered before the call. Any earlier app is replaced.
    ShowTeacherMenuPage *open(QSize size = {700, 900})
    {
        app = std::make_unique<TestApp>(size);
        app->credentials().values["access_token"] = "t";
        auto *page = new ShowTeacherMenuPage(12, 7);
        app->setPage(page);
        return page;
    }

private Q_SLOTS:
    // Runs before each test function and each data row. The base URL must point at the new server
    // before any app sends a request.
    void init()
    {
        server = std::make_unique<FakeServer>();
        Addresses::setBaseUrlForTests(server->baseUrl());
    }

    // The app goes first so its pages stop using the network. Then cached connections are dropped
    // and pending events processed, and only after that is the server destroyed. This way the next
    // test does not start with connections to a server that no longer exists.
    void cleanup()
    {
        app.reset();
        JsonHttpClient::network().clearConnectionCache();
        QCoreApplication::processEvents();
        server.reset();
    }

    // The classes reply is held 1500 ms so the courses reply arrives first. This shows that one
    // indicator covers both requests until the later one ends.
    void bothRequestsGoTogetherUnderOneIndicator()
    {
        server->on("GET", ClassesPath, FakeResponse::json(classes(1)).withDelay(1500));
        server->on("GET", CoursesPath, FakeResponse::json(courses(1)));
        app = std::make_unique<TestApp>(QSize(700, 900));
        // Built before setPage so the state right after the constructor can be checked.
        auto *page = new ShowTeacherMenuPage(12, 7);
        // The first frame already shows the indicator, without a refresh action.
        QVERIFY(page->isLoading());
        QVERIFY(showsLoading(page));
        app->setPage(page);
        QVERIFY(!barButton(page, "appBarRefresh")->isVisible());

        // The courses are answered while the classes are still on their way: the indicator stays.
        QTRY_COMPARE(page->courses().size(), 1);
        // Exactly one classes request while waiting, so the slow answer is not retried.
        QCOMPARE(requestsTo(*server, ClassesPath).size(), 1);
        QVERIFY(page->isLoading());
        QVERIFY(showsLoading(page));
        QTRY_VERIFY(!page->isLoading());
        QVERIFY(!showsLoading(page));
        QCOMPARE(page->classes().size(), 1);
        QVERIFY(barButton(page, "appBarRefresh")->isVisible());

        // Each filter request carries only employeeIds=7 as its query, with no institute id.
        for (const QString &path : {ClassesPath, CoursesPath}) {
            const QList<FakeRequest> sent = requestsTo(*server, path);
            QCOMPARE(sent.size(), 1);
            using Pair = std::pair<QString, QString>;
            QCOMPARE(sent.first().query, (QList<Pair>{{"employeeIds", "7"}}));
        }
    }

    // Each row pairs an answer per endpoint with the expected toast count and row contents. A bare
    // object gives an empty row with no toast, while a 500 or a malformed element gives an empty
    // row and one toast. The rows fail independently, so one endpoint's failure leaves the other
    // row's cards intact.
    void rowOutcomes_data()
    {
        QTest::addColumn<Answer>("classesAnswer");
        QTest::addColumn<Answer>("coursesAnswer");
        QTest::addColumn<int>("errorToasts");
        QTest::addColumn<QStringList>("classRow");
        QTest::addColumn<QStringList>("courseRow");
        const QStringList twoClasses{"کلاس 1 - مقدماتی", "کلاس 2 - مقدماتی"};
        const QStringList oneCourse{"دوره 1"};
        const QStringList empty{"empty"};
        QTest::newRow("both lists") << Answer::List << Answer::List << 0 << twoClasses << oneCourse;
        QTest::newRow("classes 500") << Answer::Failed << Answer::List << 1 << empty << oneCourse;
        QTest::newRow("classes object") << Answer::Object << Answer::List << 0 << empty << oneCourse;
        QTest::newRow("classes bad element") << Answer::BadElement << Answer::List << 1 << empty << oneCourse;
        QTest::newRow("courses 500") << Answer::List << Answer::Failed << 1 << twoClasses << empty;
        QTest::newRow("courses object") << Answer::List << Answer::Object << 0 << twoClasses << empty;
        QTest::newRow("courses bad element") << Answer::List << Answer::BadElement << 1 << twoClasses << empty;
        QTest::newRow("both 500") << Answer::Failed << Answer::Failed << 2 << empty << empty;
    }

    void rowOutcomes()
    {
        QFETCH(Answer, classesAnswer);
        QFETCH(Answer, coursesAnswer);
        QFETCH(int, errorToasts);
        QFETCH(QStringList, classRow);
        QFETCH(QStringList, courseRow);
        server->on("GET", ClassesPath, answerOf(classesAnswer, classes(2), "کلاس‌ها خوانده نشد"));
        server->on("GET", CoursesPath, answerOf(coursesAnswer, courses(1), "دوره‌ها خوانده نشد"));
        auto *page = open();
        // Waits until the courses request was sent and loading has ended, so both answers have
        // been handled before the rows are read.
        QTRY_VERIFY(requestsTo(*server, CoursesPath).size() == 1 && !page->isLoading());
        QCOMPARE(rowTitles(page, "classRow", "classesEmpty"), classRow);
        QCOMPARE(rowTitles(page, "courseRow", "coursesEmpty"), courseRow);
        // Toasts may appear after loading ends, hence QTRY. The next line then requires that every
        // toast shown is an error toast.
        QTRY_COMPARE(app->errorToasts().size(), errorToasts);
        QCOMPARE(app->toasts().size(), errorToasts);
    }

    // The classes answer on refresh fails in one of three ways, each with its expected toast
    // count. As in rowOutcomes, a bare object raises no toast.
    void aFailedRefreshKeepsTheRowsCards_data()
    {
        QTest::addColumn<Answer>("failure");
        QTest::addColumn<int>("errorToasts");
        QTest::newRow("500") << Answer::Failed << 1;
        QTest::newRow("object") << Answer::Object << 0;
        QTest::newRow("bad element") << Answer::BadElement << 1;
    }

    // First loads two classes and one course. It then refreshes with a failing classes answer and
    // a good courses answer. The old classes stay, while the courses row takes the new titles, so
    // only a successful answer replaces a row's cards.
    void aFailedRefreshKeepsTheRowsCards()
    {
        QFETCH(Answer, failure);
        QFETCH(int, errorToasts);
        server->on("GET", ClassesPath, FakeResponse::json(classes(2)));
        server->on("GET", CoursesPath, FakeResponse::json(courses(1)));
        auto *page = open();
        QTRY_COMPARE(rowTitles(page, "classRow", "classesEmpty").size(), 2);

        server->on("GET", ClassesPath, answerOf(failure, classes(3, "تازه "), "کلاس‌ها خوانده نشد"));
        // The 300 ms delay keeps loading on long enough for the indicator checks below.
        server->on("GET", CoursesPath, FakeResponse::json(courses(2, "تازه ")).withDelay(300));
        QTest::mouseClick(barButton(page, "appBarRefresh"), Qt::LeftButton);
        // The refresh replaces both rows by the indicator until both have ended.
        QTRY_VERIFY(showsLoading(page));
        QVERIFY(!barButton(page, "appBarRefresh")->isVisible());
        QTRY_VERIFY(!page->isLoading());
        QCOMPARE(rowTitles(page, "classRow", "classesEmpty"), (QStringList{"کلاس 1 - مقدماتی", "کلاس 2 - مقدماتی"}));
        // Both new courses use the new prefix, so the row was rebuilt from the refresh and not
        // kept.
        QCOMPARE(rowTitles(page, "courseRow", "coursesEmpty"), (QStringList{"تازه 1", "تازه 2"}));
        QTRY_COMPARE(app->errorToasts().size(), errorToasts);
    }

    // On the smallest laptop window a toast keeps off the rows' see-all links, whether one of
    // them has the focus or the page's scrolling body has it.
    void aToastKeepsOffTheSeeAllLinks_data()
    {
        QTest::addColumn<int>("focused"); // which see-all link has the focus; -1 none
        QTest::newRow("nothing focused") << -1;
        QTest::newRow("the classes' link focused") << 0;
        QTest::newRow("the courses' link focused") << 1;
    }
    // Three cards per row are loaded first, so both rows and their links are laid out before the
    // toast is shown.
    void aToastKeepsOffTheSeeAllLinks()
    {
        QFETCH(int, focused);
        server->on("GET", ClassesPath, FakeResponse::json(classes(3)));
        server->on("GET", CoursesPath, FakeResponse::json(courses(3)));
        auto *page = open(QSize(895, 472));
        QTRY_COMPARE(rowTitles(page, "classRow", "classesEmpty").size(), 3);
        QTRY_COMPARE(rowTitles(page, "courseRow", "coursesEmpty").size(), 3);
        // Exactly one see-all link per row, with the classes' link first as the focused column
        // assumes.
        const QList<QAbstractButton *> links = page->findChildren<QAbstractButton *>("seeAllButton");
        QCOMPARE(links.size(), 2);
        if (focused >= 0) {
            links.at(focused)->setFocus(Qt::TabFocusReason);
            // QTRY because focus may only settle after events are processed.
            QTRY_VERIFY(links.at(focused)->hasFocus());
        }
        ShowToastError::showUnSuccess(QStringLiteral("کلاس‌ها خوانده نشد"), page);
        // The toast is read from the window's host right after the call, so showUnSuccess must
        // have placed it there by the time it returns.
        QWidget *toast = app->window()->toastHost()->current();
        QVERIFY(toast);
        QTRY_VERIFY(toast->isVisible());
        // Links that are hidden or scrolled out of view are skipped. Each remaining link's window
        // rectangle must not meet the toast's geometry, and a failure names the link by its
        // accessible name.
        for (QAbstractButton *link : links) {
            if (link->isVisible() && !link->visibleRegion().isEmpty())
                QVERIFY2(!windowRect(link).intersects(toast->geometry()), qPrintable(link->accessibleName()));
        }
    }

    // change names the mutation that cardTexts applies to a complete class: erase a nested object,
    // give blank or partial employee names, add three students, or put markup into the class and
    // branch names. Each missing part has its own fallback wording. A blank name counts as
    // missing, and a last name alone is still shown. The student count uses Persian digits, and
    // markup appears as literal text.
    void cardTexts_data()
    {
        QTest::addColumn<QByteArray>("change"); // what the class lacks or carries
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("branch");
        QTest::addColumn<QString>("teacher");
        QTest::addColumn<QString>("students");
        QTest::newRow("complete") << QByteArray("") << "هنر - مقدماتی"
                                  << "شعبه مرکزی"
                                  << "استاد علی رضایی"
                                  << "۰ دانش\u200Cآموز";
        QTest::newRow("no level") << QByteArray("level") << "هنر - سطح مشخص نشده"
                                  << "شعبه مرکزی"
                                  << "استاد علی رضایی"
                                  << "۰ دانش\u200Cآموز";
        QTest::newRow("no branch") << QByteArray("instituteBranch") << "هنر - مقدماتی"
                                   << "شعبه مشخص نشده"
                                   << "استاد علی رضایی"
                                   << "۰ دانش\u200Cآموز";
        QTest::newRow("no employee") << QByteArray("employee") << "هنر - مقدماتی"
                                     << "شعبه مرکزی"
                                     << "استاد مشخص نشده"
                                     << "۰ دانش\u200Cآموز";
        QTest::newRow("blank names") << QByteArray("blank") << "هنر - مقدماتی"
                                     << "شعبه مرکزی"
                                     << "استاد مشخص نشده"
                                     << "۰ دانش\u200Cآموز";
        QTest::newRow("last name only") << QByteArray("lastName") << "هنر - مقدماتی"
                                        << "شعبه مرکزی"
                                        << "استاد رضایی"
                                        << "۰ دانش\u200Cآموز";
        QTest::newRow("three students") << QByteArray("students") << "هنر - مقدماتی"
                                        << "شعبه مرکزی"
                                        << "استاد علی رضایی"
                                        << "۳ دانش\u200Cآموز";
        QTest::newRow("markup") << QByteArray("markup") << "<b>x</b> - مقدماتی"
                                << "شعبه <i>y</i>"
                                << "استاد علی رضایی"
                                << "۰ دانش\u200Cآموز";
    }

    void cardTexts()
    {
        // Holds test-only tuning, here the wall clock, for the length of this function.
        TuningScope tuning;
        QFETCH(QByteArray, change);
        QFETCH(QString, title);
        QFETCH(QString, branch);
        QFETCH(QString, teacher);
        QFETCH(QString, students);
        // A fixed wall clock makes the nearest session line deterministic.
        tuning->wallClock = [] { return QDateTime(QDate(2024, 11, 1), QTime(9, 0)); };
        Json item = fullClass(1, "هنر");
        // Erasing level, instituteBranch or employee removes the whole nested object, not just its
        // name.
        if (change == "level" || change == "instituteBranch" || change == "employee")
            item.erase(change.toStdString());
        if (change == "blank")
            item["employee"] = employeeJson(" ", "");
        if (change == "lastName")
            item["employee"] = employeeJson("", "رضایی");
        if (change == "students") {
            Json list = Json::array();
            for (int i = 1; i <= 3; ++i)
                list.push_back(Json{{"classStudentId", i},
                                    {"classId", 1},
                                    {"studentId", i},
                                    {"createDate", Stamp},
                                    {"updateDate", Stamp}});
            // Three entries in classStudents give a count of three. Without the key the count is
            // zero, as in the other rows.
            item["classStudents"] = list;
        }
        if (change == "markup") {
            item["name"] = "<b>x</b>";
            item["instituteBranch"] = branchJson("<i>y</i>");
        }
        // Every variant gets one weekly class time with a day name, which feeds the nearest
        // session line.
        item["classTimes"] = Json::array({Json{{"classTimeId", 1},
                                               {"classId", 1},
                                               {"day", "شنبه"},
                                               {"fromTime", "16:00"},
                                               {"toTime", "17:30"},
                                               {"createDate", Stamp},
                                               {"updateDate", Stamp}}});
        server->on("GET", ClassesPath, FakeResponse::json(Json::array({item})));
        // A bare course with no branch, employee or files nested. Its card therefore shows both
        // fallbacks and zero files.
        Json course = courseJson(4, "دوره خالی");
        server->on("GET", CoursesPath, FakeResponse::json(Json::array({course})));
        auto *page = open();
        QTRY_VERIFY(row(page, "classRow") && row(page, "courseRow"));
        QWidget *card = row(page, "classRow")->cardAt(0);
        QCOMPARE(line(card, "cardTitle"), title);
        QCOMPARE(line(card, "branchLine"), branch);
        QCOMPARE(line(card, "teacherLine"), teacher);
        QCOMPARE(line(card, "studentsLine"), students);
        // Saturday 1403/08/12 is the nearest session; the period in the smaller line.
        QCOMPARE(line(card, "nearestLine"), QStringLiteral("نزدیک\u200Cترین جلسه: شنبه ۱۴۰۳/۰۸/۱۲"));
        QCOMPARE(line(card, "rangeLine"), QStringLiteral("از یکشنبه ۱۴۰۳/۰۷/۰۱ تا یکشنبه ۱۴۰۳/۱۰/۳۰"));

        QWidget *courseCard = row(page, "courseRow")->cardAt(0);
        QCOMPARE(line(courseCard, "cardTitle"), QStringLiteral("دوره خالی"));
        QCOMPARE(line(courseCard, "branchLine"), QStringLiteral("شعبه مشخص نشده"));
        QCOMPARE(line(courseCard, "teacherLine"), QStringLiteral("استاد مشخص نشده"));
        QCOMPARE(line(courseCard, "filesLine"), QStringLiteral("۰ فایل آموزشی"));
    }

    // The class row height scales with the text scale: 350 at 1 and 525 at 1.5 (350 times 1.5). At
    // 3 it is 700 rather than the 1050 a straight product would give.
    void rowSizes_data()
    {
        QTest::addColumn<qreal>("scale");
        QTest::addColumn<int>("height");
        QTest::newRow("1") << 1.0 << 350;
        QTest::newRow("1.5") << 1.5 << 525;
        QTest::newRow("3") << 3.0 << 700;
    }

    void rowSizes()
    {
        // The text scale is set before open so the page is built with it.
        TuningScope tuning;
        QFETCH(qreal, scale);
        QFETCH(int, height);
        tuning->textScale = scale;
        server->on("GET", ClassesPath, FakeResponse::json(classes(2)));
        server->on("GET", CoursesPath, FakeResponse::json(courses(2)));
        auto *page = open();
        QTRY_VERIFY(row(page, "classRow") && row(page, "courseRow") && row(page, "courseRow")->cardAt(1));
        HorizontalCardRow *classRow = row(page, "classRow");
        QCOMPARE(classRow->rowHeight(), height);
        QCOMPARE(classRow->cardAt(0)->height(), height);
        QWidget *first = row(page, "courseRow")->cardAt(0);
        QWidget *second = row(page, "courseRow")->cardAt(1);
        // The course row stays at 250 in every data row, and its cards are 245 by 235.
        QCOMPARE(row(page, "courseRow")->rowHeight(), 250);
        QCOMPARE(first->size(), QSize(245, 235));
        // Right to left, 10 apart: the first card at the start edge of the row.
        QCOMPARE(second->x(), first->x() - 255);
        // The first card's right edge lands on the viewport's right edge. A card 245 wide plus 10
        // of spacing gives the 255 step between card origins checked above.
        const QPoint firstRight = first->mapTo(row(page, "courseRow"), QPoint(first->width(), 0));
        QCOMPARE(firstRight.x(), row(page, "courseRow")->viewport()->width());
    }

    // Of 40 classes, only those near the viewport are built: fewer than 8 at first. After a jump
    // to the far end, card 39 exists while fewer than 16 are built in all, so scrolling past cards
    // does not build every one.
    void manyClassesAreBuiltAsTheyScrollIntoView()
    {
        server->on("GET", ClassesPath, FakeResponse::json(classes(40)));
        server->on("GET", CoursesPath, FakeResponse::json(Json::array()));
        auto *page = open();
        QTRY_VERIFY(row(page, "classRow"));
        HorizontalCardRow *classRow = row(page, "classRow");
        // count reports all 40 entries even though most have no card yet.
        QCOMPARE(classRow->count(), 40);
        QTRY_VERIFY(classRow->builtCount() > 0);
        QVERIFY(classRow->builtCount() < 8);
        QVERIFY(!classRow->cardAt(39));
        // Right to left: the end of the row lies at the scroll bar's far end.
        QScrollBar *bar = classRow->horizontalScrollBar();
        bar->setValue(bar->maximum());
        QTRY_VERIFY(classRow->cardAt(39));
        QCOMPARE(line(classRow->cardAt(39), "cardTitle"), QStringLiteral("کلاس 40 - مقدماتی"));
        QVERIFY(classRow->builtCount() < 16);
    }

    // Both rows get a 401. The page must still sign out exactly once: one credential removal, a
    // single login page, and one session-expired toast.
    void bothExpiredSignOutOnce()
    {
        server->on("GET", ClassesPath, FakeResponse::json(Json{{"message", "x"}}, 401));
        server->on("GET", CoursesPath, FakeResponse::json(Json{{"message", "x"}}, 401));
        open();
        // A keyring takes its time: the second 401 comes while the first one's sign-out runs.
        app->credentials().delayMs = 150;
        QTRY_COMPARE(topPageName(app->navigator()), QStringLiteral("LoginPage"));
        QCOMPARE(app->navigator()->depth(), 1);
        QTRY_VERIFY(app->credentials().values.isEmpty());
        QTRY_COMPARE(app->errorToasts(), QStringList{JsonHttpClient::SessionExpiredText});
        QCOMPARE(app->credentials().removes, 1);
    }

    // The same confirmation must appear whether back is requested through the navigator or through
    // the app bar's button.
    void backAsksBeforeSigningOut_data()
    {
        QTest::addColumn<bool>("fromAppBar");
        QTest::newRow("back request") << false;
        QTest::newRow("app bar's back") << true;
    }

    // Staying keeps the page and its token. Leaving clears the credentials and leaves only the
    // login page.
    void backAsksBeforeSigningOut()
    {
        QFETCH(bool, fromAppBar);
        server->on("GET", ClassesPath, FakeResponse::json(classes(1)));
        server->on("GET", CoursesPath, FakeResponse::json(courses(1)));
        auto *page = open();
        QTRY_VERIFY(!page->isLoading());
        const auto goBack = [&] {
            if (fromAppBar)
                QTest::mouseClick(barButton(page, "appBarBack"), Qt::LeftButton);
            else
                app->navigator()->maybePop();
        };
        goBack();
        QTRY_VERIFY(overlayButton(*app, "confirmCancel"));
        QCOMPARE(overlayButton(*app, "confirmCancel")->text(), HubFrame::StayText);
        QWidget *barrier = app->navigator()->findChild<QWidget *>("overlayBarrier");
        // A click on the barrier at (2, 2) must not dismiss the dialog; the overlay count stays 1.
        QTest::mouseClick(barrier, Qt::LeftButton, {}, QPoint(2, 2));
        QCOMPARE(app->navigator()->overlayCount(), 1);
        QTest::mouseClick(overlayButton(*app, "confirmCancel"), Qt::LeftButton);
        QTRY_COMPARE(app->navigator()->overlayCount(), 0);
        QCOMPARE(app->navigator()->topPage(), page);
        QVERIFY(app->credentials().values.contains("access_token"));

        goBack();
        QTRY_VERIFY(overlayButton(*app, "confirmAccept"));
        QCOMPARE(overlayButton(*app, "confirmAccept")->text(), HubFrame::LeaveText);
        QTest::mouseClick(overlayButton(*app, "confirmAccept"), Qt::LeftButton);
        QTRY_COMPARE(topPageName(app->navigator()), QStringLiteral("LoginPage"));
        QCOMPARE(app->navigator()->depth(), 1);
        QVERIFY(app->credentials().values.isEmpty());
    }

    // Each row gives a holder's object name and a button's object name inside it. In every row
    // here the control is expected enabled.
    void controlsFollowTheirPages_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("classes see all") << "classesHeader/seeAllButton" << true;
        QTest::newRow("courses see all") << "coursesHeader/seeAllButton" << true;
        QTest::newRow("class card's button") << "classCard/viewButton" << true;
        QTest::newRow("course card's button") << "courseCard/viewButton" << true;
        QTest::newRow("profile") << "appBar/appBarProfile" << true;
        QTest::newRow("notifications") << "appBar/appBarNotifications" << true;
        QTest::newRow("side menu classes") << "sideMenu/menuClasses" << true;
        QTest::newRow("side menu courses") << "sideMenu/menuCourses" << true;
        QTest::newRow("side menu chats") << "sideMenu/menuChats" << true;
        QTest::newRow("side menu account") << "sideMenu/menuAccount" << true;
        QTest::newRow("side menu sign-out") << "sideMenu/menuSignOut" << true;
    }

    // Run on a 1200 by 900 window. Each listed control must be found, enabled as expected, and
    // visible.
    void controlsFollowTheirPages()
    {
        QFETCH(QString, control);
        QFETCH(bool, enabled);
        server->on("GET", ClassesPath, FakeResponse::json(classes(1)));
        server->on("GET", CoursesPath, FakeResponse::json(courses(1)));
        auto *page = open(QSize(1200, 900));
        QTRY_VERIFY(!page->isLoading());
        const QStringList path = control.split('/');
        // Only the first matching holder is searched, for example the first class card in the row.
        QWidget *holder = page->findChild<QWidget *>(path[0]);
        QVERIFY(holder);
        auto *widget = holder->findChild<QAbstractButton *>(path[1]);
        QVERIFY(widget);
        QCOMPARE(widget->isEnabled(), enabled);
        QVERIFY(widget->isVisible());
    }

    // The teacher's classes: the list without a branch, narrowed to the teacher, without add.
    void classesSeeAllOpensTheTeachersList()
    {
        server->on("GET", ClassesPath, FakeResponse::json(classes(1)));
        server->on("GET", CoursesPath, FakeResponse::json(courses(1)));
        auto *page = open();
        QTRY_VERIFY(!page->isLoading());
        // The count is taken first so the check sees the list page's own request. That request
        // sends instituteId before employeeIds, in that order.
        const int before = int(requestsTo(*server, ClassesPath).size());
        QTest::mouseClick(page->findChild<QWidget *>("classesHeader")->findChild<QAbstractButton *>("seeAllButton"),
                          Qt::LeftButton);
        QTRY_COMPARE(topPageName(app->navigator()), QStringLiteral("ShowAllClassesPage"));
        QTRY_COMPARE(int(requestsTo(*server, ClassesPath).size()), before + 1);
        QCOMPARE(requestsTo(*server, ClassesPath).last().rawQuery, QStringLiteral("instituteId=12&employeeIds=7"));
        // The teacher's list has no add button.
        QVERIFY(!app->navigator()->topPage()->findChild<QWidget *>("addClassButton"));
    }

    void aClassCardOpensItsHub()
    {
        server->on("GET", ClassesPath, FakeResponse::json(classes(1)));
        server->on("GET", CoursesPath, FakeResponse::json(courses(1)));
        auto *page = open();
        QTRY_VERIFY(row(page, "classRow") && row(page, "classRow")->cardAt(0));
        QWidget *card = row(page, "classRow")->cardAt(0);
        // Both a click on the card body at (20, 20) and a click on its view button must open the
        // hub for that class. Popping then returns to this same page, so the second click finds
        // the card again.
        const auto opensTheHub = [&] {
            QTRY_COMPARE(topPageName(app->navigator()), QStringLiteral("ShowOneClassPage"));
            auto *hub = qobject_cast<ShowOneClassPage *>(app->navigator()->topPage());
            QCOMPARE(hub->classItem->classId, page->classes().at(0).classId);
            QCOMPARE(hub->classItem->name, page->classes().at(0).name);
            app->navigator()->pop();
            QTRY_COMPARE(app->navigator()->topPage(), page);
        };
        QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(20, 20));
        opensTheHub();
        QTest::mouseClick(card->findChild<QAbstractButton *>("viewButton"), Qt::LeftButton);
        opensTheHub();
    }

    // From a stored teacher's start to the sign-in page, as the teacher goes.
    void storedTeacherStartsOnTheHubAndLeaves()
    {
        // Two classes come back only when employeeIds is 7, so two cards prove the stored employee
        // id reached the request.
        server->on("GET", ClassesPath, [](const FakeRequest &request) {
            return FakeResponse::json(request.queryValue("employeeIds") == "7" ? classes(2) : Json::array());
        });
        server->on("GET", CoursesPath, FakeResponse::json(courses(1)));
        app = std::make_unique<TestApp>(QSize(700, 900));
        // Stored preferences and a token make the splash screen open the teacher's hub for
        // institute 12 and employee 7.
        app->preferences().values = {
            {"isLogin", "true"}, {"instituteId", "12"}, {"isTeacher", "true"}, {"employeeId", "7"}};
        app->credentials().values["access_token"] = "t";
        QCOMPARE(topPageName(app->navigator()), QStringLiteral("SplashScreen"));
        QTRY_COMPARE(topPageName(app->navigator()), QStringLiteral("ShowTeacherMenuPage"));
        auto *page = qobject_cast<ShowTeacherMenuPage *>(app->navigator()->topPage());
        QCOMPARE(page->instituteId, 12);
        QCOMPARE(page->employeeId, 7);
        QTRY_COMPARE(rowTitles(page, "classRow", "classesEmpty"),
                     (QStringList{"کلاس 1 - مقدماتی", "کلاس 2 - مقدماتی"}));
        QCOMPARE(rowTitles(page, "courseRow", "coursesEmpty"), QStringList{"دوره 1"});

        server->on("GET", CoursesPath, FakeResponse::json(Json::array()));
        QTest::mouseClick(barButton(page, "appBarRefresh"), Qt::LeftButton);
        QTRY_COMPARE(rowTitles(page, "courseRow", "coursesEmpty"), QStringList{"empty"});
        QTRY_VERIFY(!page->isLoading());
        // Waits for background work to settle before counting. The refresh adds exactly one
        // classes request to the first one.
        QVERIFY(waitForRoadsIdle());
        QTRY_COMPARE(requestsTo(*server, ClassesPath).size(), 2);

        app->navigator()->maybePop();
        QTRY_VERIFY(overlayButton(*app, "confirmAccept"));
        QTest::mouseClick(overlayButton(*app, "confirmAccept"), Qt::LeftButton);
        QTRY_COMPARE(topPageName(app->navigator()), QStringLiteral("LoginPage"));
        QCOMPARE(app->navigator()->depth(), 1);
        QVERIFY(app->credentials().values.isEmpty());
        // Leaving also removes the isLogin preference along with the credentials.
        QVERIFY(!app->preferences().values.contains("isLogin"));
    }

    // A login reply with a teacher role and an employee id must replace the login page with the
    // teacher hub at depth 1. The new token is then sent as a bearer header on the classes
    // request.
    void aTeacherSigningInLandsOnTheHub()
    {
        server->on("POST", "/api/auth/login",
                   FakeResponse::json(Json{{"token", "tok-t"},
                                           {"user",
                                            {{"instituteId", 12},
                                             {"employeeId", 7},
                                             {"name", "علی"},
                                             {"lastName", "رضایی"},
                                             {"role", "Teacher"},
                                             {"typeEmployee", 0}}}}));
        server->on("GET", ClassesPath, FakeResponse::json(Json::array()));
        server->on("GET", CoursesPath, FakeResponse::json(courses(1)));
        app = std::make_unique<TestApp>(QSize(700, 900));
        QTRY_COMPARE(topPageName(app->navigator()), QStringLiteral("LoginPage"));
        QWidget *login = app->navigator()->topPage();
        typeInto(login, "userNameField", "teacher");
        typeInto(login, "passwordField", "demo1234");
        QTest::mouseClick(findButton(login, "loginButton"), Qt::LeftButton);
        QTRY_COMPARE(topPageName(app->navigator()), QStringLiteral("ShowTeacherMenuPage"));
        QCOMPARE(app->navigator()->depth(), 1);
        QWidget *page = app->navigator()->topPage();
        QTRY_COMPARE(rowTitles(page, "courseRow", "coursesEmpty"), QStringList{"دوره 1"});
        QCOMPARE(rowTitles(page, "classRow", "classesEmpty"), QStringList{"empty"});
        // An empty classes row shows its own text label inside the classesEmpty box.
        QCOMPARE(page->findChild<QWidget *>("classesEmpty")->findChild<QLabel *>("emptyText")->text(),
                 QStringLiteral("کلاسی برای شما ثبت نشده است"));
        QCOMPARE(requestsTo(*server, ClassesPath).first().header("Authorization"), QByteArray("Bearer tok-t"));
    }
};

QTEST_MAIN(TeacherHubTest)
#include "tst_teacherhub.moc"
