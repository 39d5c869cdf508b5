/*
 * Drives the attendance page end to end against a fake HTTP server and checks what it shows and
 * sends. Each test builds an AttendanceEnvironment, which pins the wall clock, points the server
 * base address at a RosterServer and creates a TestApp window, then opens an AttendancePage for
 * class 31. The tests then inspect the page's cards, its toasts and the requests the server
 * recorded. RosterServer answers GET and PUT on the one roster path with responses the test sets
 * beforehand. Helpers find widgets by object name, type late minutes as a user would, and pick
 * dates through the Jalali dialog.
 */
#include <QAccessible>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QToolButton>
#include <QtTest>

#include <atomic>
#include <memory>
#include <mutex>

#include "TuningScope.h"
#include "Activity/AttendancePage.h"
#include "Activity/Links.h"
#include "Component/AppBarWidget.h"
#include "Component/JalaliDateDialog.h"
#include "Component/OutlinedTextField.h"
#include "FakeServer.h"
#include "ListItem/ClassList.h"
#include "Platform/Clock.h"
#include "Server/Addresses.h"
#include "Server/GetData.h"
#include "TestApp.h"
#include "UiHelpers.h"

namespace {

// 18:00 on Monday 1403/07/16.
QDateTime testNow()
{
    // Installed as the wall clock, so today is always 2024-10-07. That is the key every test that
    // opens without a date expects.
    return QDateTime(QDate(2024, 10, 7), QTime(18, 0));
}

// Marks a data row with no date at all. openingDate maps it to std::nullopt, so the empty-QString
// row tests a given but empty date separately.
const QString NoDate = QStringLiteral("<none>");
// Class 31's roster route. The same path takes the GET that loads a day and the PUT that saves it;
// they are told apart by method, and the day by the sessionDate query.
const QString RosterPath = QStringLiteral("/api/attendance/classes/31/session");

// Builds a row from the four base fields, then overlays the extra keys. A caller can therefore add
// lateMinutes, note or absentCount, or override a base field. For example, row(8, ..., "Late",
// {{"lateMinutes", 15}}) yields five keys.
Json row(qint64 id, const char *name, const char *lastName, const char *status, Json extra = Json::object())
{
    Json item = {{"studentId", id}, {"name", name}, {"lastName", lastName}, {"status", status}};
    for (const auto &[key, value] : extra.items())
        item[key] = value;
    return item;
}

// Wraps rows in the {"items": [...]} envelope that the page's loader reads.
Json roster(Json rows)
{
    return Json{{"items", std::move(rows)}};
}

// A present student with a note of any shape, and a late one.
Json twoStudents()
{
    // saveMinutes expects student 7's object note echoed unchanged in the PUT body. Student 8
    // starts late with 15 minutes, which typeMinutes later overwrites.
    return roster(Json::array({row(7, "سارا", "کریمی", "Present", {{"note", {{"by", "office"}, {"n", 1}}}}),
                               row(8, "رضا", "محمدی", "Late", {{"lateMinutes", 15}})}));
}

// The roster route answers what the test sets for each date, the save route what it sets for it.
class RosterServer
{
public:
    // The lambdas capture this and lock _mutex, so they must not run once this object is gone.
    // AttendanceEnvironment's destructor resets server itself before the roster member is
    // destroyed.
    RosterServer()
    {
        // An answer set for the requested date wins; any other date gets the general answer. For
        // example, anotherDate gives 2024-10-12 a 503 while 2024-10-07 still gets twoStudents().
        server->on("GET", RosterPath, [this](const FakeRequest &request) {
            std::lock_guard lock(_mutex);
            const QString date = request.queryValue(QStringLiteral("sessionDate"));
            return _byDate.contains(date) ? _byDate.value(date) : _roster;
        });
        // Every PUT gets the same save answer whatever its body. Tests check the body afterwards
        // through requests().
        server->on("PUT", RosterPath, [this](const FakeRequest &) {
            std::lock_guard lock(_mutex);
            return _save;
        });
    }

    // Also drops every per-date answer, so a test must call answerRosterOn after any answerRoster,
    // not before.
    void answerRoster(FakeResponse response)
    {
        std::lock_guard lock(_mutex);
        _roster = std::move(response);
        _byDate.clear();
    }
    // Keys are compared against the sessionDate query value as sent, in yyyy-MM-dd form, e.g.
    // "2024-10-12".
    void answerRosterOn(const QString &date, FakeResponse response)
    {
        std::lock_guard lock(_mutex);
        _byDate.insert(date, std::move(response));
    }
    void answerSave(FakeResponse response)
    {
        std::lock_guard lock(_mutex);
        _save = std::move(response);
    }

    // Keeps the server's recorded order, which lets tests read [0] and [1] as the first and second
    // request of a method.
    QList<FakeRequest> requests(const QString &method) const
    {
        QList<FakeRequest> found;
        for (const FakeRequest &request : server->requests())
            if (request.method == method && request.path == RosterPath)
                found << request;
        return found;
    }

    // Held by pointer so the environment can destroy the server at a chosen step of teardown,
    // after the app and the connection cache.
    std::unique_ptr<FakeServer> server = std::make_unique<FakeServer>();

private:
    // Guards the three answers below, which the handler lambdas read while the setters write them.
    mutable std::mutex _mutex;
    // With these defaults every GET returns the two-student roster and every PUT succeeds, so
    // tests set only what they vary.
    FakeResponse _roster = FakeResponse::json(twoStudents());
    QMap<QString, FakeResponse> _byDate;
    FakeResponse _save = FakeResponse::json({{"isSuccess", true}, {"message", "ok"}});
};

// Built on each test's stack, so its destructor still runs when a failed QCOMPARE returns early
// from the slot.
struct AttendanceEnvironment {
    TuningScope tuning; // first: the last to go
    RosterServer roster;
    // Created in the constructor body after the clock and the base address are set, so the window
    // never starts with the defaults.
    std::unique_ptr<TestApp> app;
    // A QPointer reads null once the page is deleted, and the destructor's wait counts that as
    // idle.
    QPointer<AttendancePage> page; // the last one opened

    AttendanceEnvironment()
    {
        tuning->wallClock = &testNow;
        // Points the client at this test's own fake server before any page exists to send a
        // request.
        Addresses::setBaseUrlForTests(roster.server->baseUrl());
        app = std::make_unique<TestApp>(QSize(900, 900));
    }
    ~AttendanceEnvironment()
    {
        // A save or load still on its way would answer into the next test's window.
        if (!QTest::qWaitFor([this] { return !page || (!page->isSaving() && !page->isLoading()); }, 10000))
            qWarning("the attendance page was still busy when the test ended");
        // The order matters: the window and page go first, then the pooled connections to the fake
        // server are dropped and pending events delivered. Only after that is the server stopped.
        app.reset();
        JsonHttpClient::network().clearConnectionCache();
        QCoreApplication::processEvents();
        roster.server.reset();
    }

    // The page over a placeholder, so it can close; waits for its first load unless told not to.
    AttendancePage *open(std::optional<QString> date = QStringLiteral("2024-10-07"), bool readOnly = false,
                         bool waitForFirstLoad = true)
    {
        // A fresh class item on every open, with id 31 to match RosterPath.
        auto classItem = std::make_shared<ClassList>();
        classItem->classId = 31;
        classItem->name = QStringLiteral("کلاس مکالمه");
        app->setPage(new QWidget);
        // Assigned to the member before the push so the destructor can wait on it; a later open
        // overwrites it.
        page = new AttendancePage(classItem, date, readOnly);
        app->navigator()->push(page);
        // closedWhileLoading passes false, because its held roster would keep the page loading
        // past the wait's timeout.
        if (waitForFirstLoad)
            waitForLoad(page);
        return page;
    }

    // A QTRY_VERIFY failure returns only from this helper; the calling test keeps running with the
    // failure recorded.
    static void waitForLoad(AttendancePage *page) { QTRY_VERIFY(!page->isLoading()); }
};

// Searches cards() by the studentId property and returns null when no card carries that id.
QWidget *cardOf(AttendancePage *page, qint64 studentId)
{
    for (QWidget *card : page->cards())
        if (card->property("studentId").toLongLong() == studentId)
            return card;
    return nullptr;
}

QString textIn(QWidget *root, const char *name)
{
    auto *label = findNamed<QLabel>(root, name);
    return label ? label->text() : QStringLiteral("<none>");
}

// Which of the three choices is selected: "Present", "Absent", "Late" or "" for none.
QString checkedChoice(QWidget *card)
{
    // Returns the first checked button in this fixed order. All three buttons must exist, so this
    // is only for editable cards.
    for (const auto &[name, status] : {std::pair{"choicePresent", "Present"}, std::pair{"choiceAbsent", "Absent"},
                                       std::pair{"choiceLate", "Late"}}) {
        if (findButton(card, name)->isChecked())
            return QString::fromLatin1(status);
    }
    return {};
}

// Fields are named late-<dateKey>-<studentId>, so after a date change a field under the old key no
// longer matches.
OutlinedTextField *lateField(QWidget *card, const QString &key, qint64 id)
{
    return card->findChild<OutlinedTextField *>(QStringLiteral("late-%1-%2").arg(key).arg(id));
}

void typeMinutes(AttendancePage *page, qint64 id, const QString &text)
{
    // Looks the field up under the page's current date key. A failed QVERIFY returns from this
    // helper only.
    OutlinedTextField *field = lateField(cardOf(page, id), page->dateKey(), id);
    QVERIFY(field && field->isVisible());
    QLineEdit *edit = field->lineEdit();
    edit->setFocus();
    edit->setText(text);
    // setText does not emit textEdited, so the signal is emitted by hand to stand for the user
    // typing.
    Q_EMIT edit->textEdited(text);
}

QAbstractButton *saveButton(AttendancePage *page)
{
    return findButton(page, "saveAttendanceButton");
}

// Picks a Jalali date in the page's date dialog and confirms it.
void pickDate(TestApp &app, AttendancePage *page, int year, int month, int day)
{
    // Opens the dialog from the page's date button and waits until it is the navigator's top
    // overlay.
    findButton(page, "chooseDateButton")->click();
    JalaliDateDialog *dialog = nullptr;
    QTRY_VERIFY((dialog = qobject_cast<JalaliDateDialog *>(app.navigator()->topOverlay())));
    const auto set = [dialog](const char *name, int value) {
        auto *box = dialog->findChild<QComboBox *>(name);
        // Selects by item data, so the arguments are Jalali numbers; e.g. 1403, 7, 21 gives the
        // 2024-10-12 request in anotherDate.
        box->setCurrentIndex(box->findData(value));
    };
    set("jalaliYear", year);
    set("jalaliMonth", month);
    set("jalaliDay", day);
    // Waiting for the overlay to close keeps the next pick from finding the old dialog.
    findButton(dialog, "jalaliConfirm")->click();
    QTRY_VERIFY(!app.navigator()->topOverlay());
}

// Counts the road's answer lines for one path, to know when an answer held back has arrived.
class AnswerLog
{
public:
    // Takes over the process-wide message handler. s_self holds only the newest instance, so only
    // one AnswerLog may be alive at a time.
    explicit AnswerLog(QString line) : _line(std::move(line))
    {
        s_self = this;
        _previous = qInstallMessageHandler(&AnswerLog::handle);
    }
    ~AnswerLog()
    {
        // Restores the replaced handler before clearing s_self.
        qInstallMessageHandler(_previous);
        s_self = nullptr;
    }
    int count() const { return _count.load(); }

private:
    // Counts a message only when it starts with the prefix, and forwards every message to the
    // previous handler either way.
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        if (s_self && message.startsWith(s_self->_line))
            ++s_self->_count;
        if (s_self && s_self->_previous)
            s_self->_previous(type, context, message);
    }
    inline static AnswerLog *s_self = nullptr;
    QString _line;
    // Atomic, because logging may call the handler from a thread other than the test's.
    std::atomic<int> _count{0};
    QtMessageHandler _previous = nullptr;
};

} // namespace

// Each slot builds its own environment, so no server answers or page state carry over from one
// test to the next.
class AttendanceTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The day the page opens on decides the date of its first request and its date line.
    void openingDate_data()
    {
        QTest::addColumn<QString>("input"); // NoDate: none given
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("line");
        QTest::newRow("none: today") << NoDate << "2024-10-07"
                                     << "جلسه ۱۴۰۳/۰۷/۱۶";
        // An empty string, unreadable text and an impossible Jalali date all fall back to today,
        // just as no date does.
        QTest::newRow("empty: today") << QString(QString()) << "2024-10-07"
                                      << "جلسه ۱۴۰۳/۰۷/۱۶";
        QTest::newRow("unreadable: today") << QString("next week") << "2024-10-07"
                                           << "جلسه ۱۴۰۳/۰۷/۱۶";
        // The Jalali calendar has no month 13, so this text is rejected outright rather than
        // rolled over into a later day.
        QTest::newRow("impossible day: today") << QString("1403/13/40") << "2024-10-07"
                                               << "جلسه ۱۴۰۳/۰۷/۱۶";
        QTest::newRow("year-month-day") << QString("2025-03-05") << "2025-03-05"
                                        << "جلسه ۱۴۰۳/۱۲/۱۵";
        // A single-digit month or day is accepted and padded to two digits in the key.
        QTest::newRow("short month and day") << QString("2025-1-9") << "2025-01-09"
                                             << "جلسه ۱۴۰۳/۱۰/۲۰";
        // The key keeps a four-digit year, while the Jalali line shows a three-digit one.
        QTest::newRow("a year below 1000") << QString("0999-01-05") << "0999-01-05"
                                           << "جلسه ۳۷۷/۱۰/۱۵";
        // Persian digits in Jalali order are read as a Jalali date and converted, landing on the
        // same day as the 2025-03-05 row.
        QTest::newRow("a Jalali text") << QString("۱۴۰۳/۱۲/۱۵") << "2025-03-05"
                                       << "جلسه ۱۴۰۳/۱۲/۱۵";
        // The time of day is dropped; only the date reaches the key.
        QTest::newRow("a date and time") << QString("2025-03-05T10:30:00") << "2025-03-05"
                                         << "جلسه ۱۴۰۳/۱۲/۱۵";
    }

    void openingDate()
    {
        QFETCH(QString, input);
        QFETCH(QString, key);
        QFETCH(QString, line);
        AttendanceEnvironment env;
        // Only NoDate becomes std::nullopt; every other row, the empty one included, passes a
        // value.
        AttendancePage *page = env.open(input == NoDate ? std::nullopt : std::optional<QString>(input));
        QCOMPARE(page->dateKey(), key);
        QCOMPARE(textIn(page, "sessionDateLabel"), line);
        const QList<FakeRequest> gets = env.roster.requests("GET");
        // Exactly one GET is sent per open. sessionDate is its only query item, and the raw query
        // holds the key as is.
        QCOMPARE(gets.size(), 1);
        QCOMPARE(gets[0].rawQuery, QStringLiteral("sessionDate=") + key);
        QCOMPARE(gets[0].query.size(), 1);
    }

    // What each card shows in both forms, from every kind of row the server may send.
    void rosterLabels_data()
    {
        // The same roster is shown in both forms; the read-only form shows status text where the
        // editable one has choices.
        QTest::addColumn<bool>("readOnly");
        QTest::newRow("editable") << false;
        QTest::newRow("read-only") << true;
    }

    void rosterLabels()
    {
        QFETCH(bool, readOnly);
        AttendanceEnvironment env;
        // The rows cover markup in a name, more than three absences, a null count and a text
        // count, and an Unmarked row. The last row has no lastName, a numeric name and an unknown
        // status.
        env.roster.answerRoster(FakeResponse::json(roster(Json::array({
            row(1, "<b>سارا</b>", "کریمی", "Present", {{"absentCount", 3}}),
            row(2, "رضا", "محمدی", "Absent", {{"absentCount", 4}}),
            row(3, "نگار", "حسینی", "Late", {{"lateMinutes", 15}, {"absentCount", nullptr}}),
            row(4, "مینا", "رحیمی", "Late", {{"absentCount", "9"}}),
            row(5, "امیر", "نوری", "Unmarked"),
            {{"studentId", 6}, {"status", "Excused"}, {"name", 12}},
        }))));
        AttendancePage *page = env.open(std::nullopt, readOnly);
        QCOMPARE(page->cards().size(), 6);
        // Plain text, so the <b> in row 1's name shows literally instead of being rendered.
        QCOMPARE(findNamed<QLabel>(page, "studentName")->textFormat(), Qt::PlainText);
        // A name in one isolate, at the right of its row whatever it starts with; no name is said so.
        QCOMPARE(textIn(cardOf(page, 1), "studentName"), QStringLiteral("\u2068<b>سارا</b> کریمی\u2069"));
        // AlignAbsolute keeps the name at the right even if the layout direction is flipped.
        QCOMPARE(findNamed<QLabel>(cardOf(page, 1), "studentName")->alignment() & Qt::AlignHorizontal_Mask,
                 Qt::AlignRight | Qt::AlignAbsolute);
        // Row 6's name is a number rather than text, so the card shows a placeholder with the
        // student's id.
        QCOMPARE(textIn(cardOf(page, 6), "studentName"), QStringLiteral("بدون نام (شمارهٔ ۶)"));
        if (!readOnly) {
            QStringList named;
            // All three choice buttons of row 6 end their accessible names with that same
            // placeholder.
            for (QAbstractButton *button : cardOf(page, 6)->findChildren<QAbstractButton *>())
                if (button->accessibleName().endsWith(QStringLiteral("بدون نام (شمارهٔ ۶)")))
                    named << button->accessibleName();
            QCOMPARE(named.size(), 3);
            // The late minutes too, each field with its own student.
            QCOMPARE(cardOf(page, 6)->findChild<QLineEdit *>()->accessibleName(),
                     QStringLiteral("میزان تأخیر بدون نام (شمارهٔ ۶)"));
            QCOMPARE(cardOf(page, 1)->findChild<QLineEdit *>()->accessibleName(),
                     QStringLiteral("میزان تأخیر <b>سارا</b> کریمی"));
        }

        // Only a number counts: null and the text "9" both show zero. Row 6 has no count and is
        // not checked.
        const QList<std::pair<qint64, QString>> counts = {
            {1, "غیبت: ۳"}, {2, "غیبت: ۴"}, {3, "غیبت: ۰"}, {4, "غیبت: ۰"}, {5, "غیبت: ۰"}};
        for (const auto &[id, count] : counts) {
            QCOMPARE(textIn(cardOf(page, id), "absentCount"), count);
            auto *warning = findNamed<QLabel>(cardOf(page, id), "absenceWarning");
            // The warning exists only above three absences. Row 2 with 4 gets it; row 1, with
            // exactly 3, does not.
            QCOMPARE(bool(warning), id == 2);
            if (warning)
                QCOMPARE(warning->toolTip(), QStringLiteral("بیش از سه جلسه غیبت"));
        }
        QCOMPARE(findButton(page, "chooseDateButton")->isEnabled(), true);

        if (readOnly) {
            // A late row shows its minutes, or a placeholder word when lateMinutes is missing.
            // Unmarked has its own text, and the unknown status Excused shows the same text as
            // Present.
            const QList<std::pair<qint64, QString>> labels = {{1, "حاضر"},           {2, "غایب"},
                                                              {3, "15 دقیقه تأخیر"}, {4, "نامشخص دقیقه تأخیر"},
                                                              {5, "ثبت نشده"},       {6, "حاضر"}};
            for (const auto &[id, label] : labels)
                QCOMPARE(textIn(cardOf(page, id), "statusText"), label);
            QVERIFY(!saveButton(page));
            QVERIFY(!findButton(page, "choicePresent"));
            QVERIFY(page->findChildren<OutlinedTextField *>().isEmpty());
            // Read-only keeps Unmarked as the server sent it, while the editable form checks
            // Present for it.
            QCOMPARE(page->statusOf(5), QStringLiteral("Unmarked"));
            return;
        }
        // When editable, Unmarked starts with Present checked and the unknown Excused with nothing
        // checked. Every card has a late field, visible only for Late.
        const QList<std::pair<qint64, QString>> chosen = {{1, "Present"}, {2, "Absent"},  {3, "Late"},
                                                          {4, "Late"},    {5, "Present"}, {6, ""}};
        for (const auto &[id, status] : chosen) {
            QCOMPARE(checkedChoice(cardOf(page, id)), status);
            OutlinedTextField *late = lateField(cardOf(page, id), "2024-10-07", id);
            QVERIFY(late);
            QCOMPARE(late->isVisible(), status == "Late");
        }
        // A server value fills the field; a late row without lateMinutes starts with it empty.
        QCOMPARE(lateField(cardOf(page, 3), "2024-10-07", 3)->text(), QStringLiteral("15"));
        QCOMPARE(lateField(cardOf(page, 4), "2024-10-07", 4)->text(), QString());
        QCOMPARE(textIn(lateField(cardOf(page, 3), "2024-10-07", 3), "lateUnit"), QStringLiteral("دقیقه"));
        QVERIFY(saveButton(page)->isEnabled());
        QCOMPARE(textIn(page, "saveAttendanceText"), QStringLiteral("ثبت حضور و غیاب"));
        QVERIFY(!findNamed<QLabel>(page, "emptyRosterText")->isVisible());
    }

    // An empty roster says so, and the teacher can still save it: an empty list goes out.
    void emptyRoster()
    {
        AttendanceEnvironment env;
        env.roster.answerRoster(FakeResponse::json(roster(Json::array())));
        AttendancePage *page = env.open();
        // Polled, since the empty text may show only after the load has been applied.
        QTRY_VERIFY(findNamed<QLabel>(page, "emptyRosterText")->isVisible());
        QCOMPARE(textIn(page, "emptyRosterText"), QStringLiteral("هنرجویی در این کلاس ثبت نشده است."));
        // Saving is allowed on a roster that loaded empty, unlike one that failed to load.
        saveButton(page)->click();
        QTRY_COMPARE(env.roster.requests("PUT").size(), 1);
        QCOMPARE(env.roster.requests("PUT")[0].body, QByteArray(R"({"sessionDate":"2024-10-07","items":[]})"));
    }

    // A load that fails or cannot be used keeps what the page held, toasts once, and ends.
    void loadFailures_data()
    {
        // Each body either fails outright or lacks a usable items array.
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("toast");
        QTest::newRow("server error") << QByteArray(R"({"message": "سرور در دسترس نیست"})") << 500
                                      << "سرور در دسترس نیست";
        // Without a server message the toast falls back to a fixed text.
        QTest::newRow("no items") << QByteArray("{}") << 200 << "فهرست حضور و غیاب دریافت نشد";
        QTest::newRow("a message") << QByteArray(R"({"message": "کلاس بسته است"})") << 200 << "کلاس بسته است";
        QTest::newRow("null message") << QByteArray(R"({"items": null, "message": null})") << 200
                                      << "فهرست حضور و غیاب دریافت نشد";
        // A top-level array and text that is not JSON are separate failures, each with its own
        // toast.
        QTest::newRow("a list") << QByteArray("[]") << 200 << "پاسخ سرور معتبر نیست";
        QTest::newRow("not JSON") << QByteArray("<html>") << 200 << "پاسخ سرور قابل خواندن نبود.";
        // One bad row rejects the whole roster. A missing, textual or fractional id does so, as
        // does a status that is not text or a row that is not an object.
        QTest::newRow("a row without id")
            << QByteArray(R"({"items": [{"status": "Present"}]})") << 200 << "فهرست حضور و غیاب دریافت نشد";
        QTest::newRow("an id as text") << QByteArray(R"({"items": [{"studentId": "7", "status": "Present"}]})") << 200
                                       << "فهرست حضور و غیاب دریافت نشد";
        QTest::newRow("a fractional id") << QByteArray(R"({"items": [{"studentId": 7.5, "status": "Present"}]})") << 200
                                         << "فهرست حضور و غیاب دریافت نشد";
        QTest::newRow("a status not text")
            << QByteArray(R"({"items": [{"studentId": 7, "status": 1}]})") << 200 << "فهرست حضور و غیاب دریافت نشد";
        QTest::newRow("a row not an object")
            << QByteArray(R"({"items": [7]})") << 200 << "فهرست حضور و غیاب دریافت نشد";
    }

    void loadFailures()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(QString, toast);
        AttendanceEnvironment env;
        AttendancePage *page = env.open();
        // Kept so the test can show that a failed reload does not rebuild the cards.
        QWidget *firstCard = cardOf(page, 8);
        // These local edits must survive the failed reload below.
        findButton(cardOf(page, 7), "choiceAbsent")->click();
        typeMinutes(page, 8, QStringLiteral("22"));

        // Set after open, so the first load still got twoStudents().
        env.roster.answerRoster(FakeResponse::text(body, status, "application/json"));
        // Reloads the same date directly, without any user action.
        page->load();
        QTRY_COMPARE(env.roster.requests("GET").size(), 2);
        QTRY_VERIFY(!page->isLoading());
        QTRY_COMPARE(env.app->errorToasts(), QStringList{toast});
        QCOMPARE(page->rows().size(), 2);
        QCOMPARE(cardOf(page, 8), firstCard);
        QCOMPARE(page->statusOf(7), QStringLiteral("Absent"));
        QCOMPARE(page->lateTextOf(8), QStringLiteral("22"));
        QVERIFY(saveButton(page)->isEnabled());
    }

    // Nothing loaded yet: nothing may be saved, and the empty text shows.
    void failedFirstLoadOffersNoSave()
    {
        AttendanceEnvironment env;
        env.roster.answerRoster(FakeResponse::json({{"message", "نشد"}}, 500));
        AttendancePage *page = env.open();
        QTRY_COMPARE(env.app->errorToasts(), QStringList{"نشد"});
        QVERIFY(findNamed<QLabel>(page, "emptyRosterText")->isVisible());
        QVERIFY(!saveButton(page)->isEnabled());
        // Calling save() directly, past the disabled button, still sends nothing.
        page->save();
        QVERIFY(env.roster.requests("PUT").isEmpty());
    }

    // The minutes of a late row decide whether the roster goes out, and what it says.
    void saveMinutes_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("sent"); // the late row's "lateMinutes" in the body; "" = refused
        // Persian and Arabic-Indic digits both parse to 15.
        QTest::newRow("Persian fifteen") << "۱۵"
                                         << "15";
        QTest::newRow("Arabic-Indic fifteen") << "١٥"
                                              << "15";
        // Surrounding blanks and a single plus sign are accepted.
        QTest::newRow("blanks and a plus") << " +15 "
                                           << "15";
        QTest::newRow("one") << "1"
                             << "1";
        // 1 and 1440 are the accepted bounds; 0, 1441 and negatives are refused.
        QTest::newRow("a whole day") << "1440"
                                     << "1440";
        // Leading zeros are dropped in the JSON number.
        QTest::newRow("leading zeros") << "0030"
                                       << "30";
        QTest::newRow("zero") << "0"
                              << "";
        QTest::newRow("a day and a minute") << "1441"
                                            << "";
        QTest::newRow("negative") << "-1"
                                  << "";
        QTest::newRow("a fraction") << "1.5"
                                    << "";
        QTest::newRow("letters") << "abc"
                                 << "";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("two signs") << "+-5"
                                   << "";
        // A value beyond the signed 64-bit range is refused, even though it ends in 15.
        QTest::newRow("twenty digits") << "10000000000000000015"
                                       << "";
    }

    void saveMinutes()
    {
        QFETCH(QString, typed);
        QFETCH(QString, sent);
        AttendanceEnvironment env;
        AttendancePage *page = env.open();
        // Student 8 is the late row, so its field is visible.
        typeMinutes(page, 8, typed);
        saveButton(page)->click();
        // When refused, an error toast names the first bad student and the range, nothing is sent,
        // and the page is not left saving.
        if (sent.isEmpty()) {
            QTRY_COMPARE(env.app->errorToasts(),
                         QStringList{QStringLiteral("دقیقهٔ تأخیر رضا محمدی را بین ۱ تا ۱۴۴۰ وارد کنید.")});
            QVERIFY(!page->isSaving());
            QVERIFY(env.roster.requests("PUT").isEmpty());
            QVERIFY(saveButton(page)->isEnabled());
            return;
        }
        QTRY_COMPARE(env.roster.requests("PUT").size(), 1);
        // sent is spliced in unquoted, so minutes go out as a JSON number. Student 7's note object
        // returns as received, with null minutes because the row is not late. Row 8 has no note
        // and sends null, and keys keep the order studentId, status, note, lateMinutes.
        const QByteArray expected =
            R"({"sessionDate":"2024-10-07","items":[)"
            R"({"studentId":7,"status":"Present","note":{"by":"office","n":1},"lateMinutes":null},)"
            R"({"studentId":8,"status":"Late","note":null,"lateMinutes":)" +
            sent.toLatin1() + "}]}";
        const FakeRequest put = env.roster.requests("PUT")[0];
        QCOMPARE(put.body, expected);
        QCOMPARE(put.header("Content-Type"), QByteArray("application/json"));
        // Saved: the green toast, then the same day's roster again from the server.
        QTRY_COMPARE(env.app->successToasts(), QStringList{"حضور و غیاب ثبت شد"});
        QTRY_COMPARE(env.roster.requests("GET").size(), 2);
        QCOMPARE(env.roster.requests("GET")[1].rawQuery, QStringLiteral("sessionDate=2024-10-07"));
        QTRY_VERIFY(!page->isSaving());
        QVERIFY(env.app->errorToasts().isEmpty());
    }

    // Choices change one card in place: typed minutes survive a detour through another status,
    // and only a late row sends minutes. Unmarked goes out as Present, an unknown status as it came.
    void choicesAndTheBody()
    {
        AttendanceEnvironment env;
        env.roster.answerRoster(FakeResponse::json(roster(Json::array({
            row(1, "سارا", "کریمی", "Present"),
            row(2, "رضا", "محمدی", "Unmarked", {{"note", "دیر رسید"}}),
            row(3, "نگار", "حسینی", "Excused"),
            row(4, "مینا", "رحیمی", "Late", {{"lateMinutes", 5}}),
        }))));
        AttendancePage *page = env.open();
        // The same pointer is compared later, showing the card is changed in place rather than
        // rebuilt.
        QWidget *card = cardOf(page, 1);
        OutlinedTextField *late = lateField(card, "2024-10-07", 1);
        findButton(card, "choiceLate")->click();
        QVERIFY(late->isVisible());
        typeMinutes(page, 1, QStringLiteral("20"));
        // Hiding the field by choosing Absent keeps the typed 20, and choosing Late again shows it
        // once more.
        findButton(card, "choiceAbsent")->click();
        QVERIFY(!late->isVisible());
        findButton(card, "choiceLate")->click();
        QCOMPARE(late->text(), QStringLiteral("20"));
        QCOMPARE(cardOf(page, 1), card);
        // Student 1 ends Absent, so the 20 typed earlier is not sent.
        findButton(card, "choiceAbsent")->click();
        // Student 4 was late with 5 minutes. Switching to Present sends null minutes.
        findButton(cardOf(page, 4), "choicePresent")->click();

        saveButton(page)->click();
        QTRY_COMPARE(env.roster.requests("PUT").size(), 1);
        // Unmarked row 2 goes out as Present with its text note, and Excused row 3 goes out
        // unchanged.
        QCOMPARE(env.roster.requests("PUT")[0].body,
                 QByteArray(R"({"sessionDate":"2024-10-07","items":[)"
                            R"({"studentId":1,"status":"Absent","note":null,"lateMinutes":null},)"
                            R"({"studentId":2,"status":"Present","note":"دیر رسید","lateMinutes":null},)"
                            R"({"studentId":3,"status":"Excused","note":null,"lateMinutes":null},)"
                            R"({"studentId":4,"status":"Present","note":null,"lateMinutes":null}]})"));
    }

    // The three choices of a row are one exclusive choice named by the student: radio buttons to
    // a reader, the arrows move the mark within the row (only from a marked one), and what the
    // arrows chose is what the sheet sends.
    void choicesAreOneExclusiveChoice()
    {
        AttendanceEnvironment env;
        env.roster.answerRoster(FakeResponse::json(roster(Json::array({
            row(1, "سارا", "کریمی", "Present"),
            row(2, "نگار", "حسینی", "Excused"),
        }))));
        AttendancePage *page = env.open();
        // The window must be active for the keyboard clicks below to reach the focused buttons.
        env.app->window()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(env.app->window()));
        QWidget *card = cardOf(page, 1);
        QAbstractButton *present = findButton(card, "choicePresent");
        // The buttons' common parent is the group a reader announces, named after the student.
        QAccessibleInterface *group = QAccessible::queryAccessibleInterface(present->parentWidget());
        QCOMPARE(group->role(), QAccessible::Grouping);
        QCOMPARE(group->text(QAccessible::Name), QStringLiteral("سارا کریمی"));
        for (const char *name : {"choicePresent", "choiceAbsent", "choiceLate"}) {
            QAccessibleInterface *face = QAccessible::queryAccessibleInterface(findButton(card, name));
            QCOMPARE(face->role(), QAccessible::RadioButton);
            QVERIFY(face->state().checkable);
            QCOMPARE(bool(face->state().checked), qstrcmp(name, "choicePresent") == 0);
        }

        present->setFocus(Qt::TabFocusReason);
        QTest::keyClick(present, Qt::Key_Left); // onward, right to left
        QCOMPARE(checkedChoice(card), QStringLiteral("Absent"));
        QCOMPARE(env.app->window()->focusWidget(), findButton(card, "choiceAbsent"));
        // Each arrow press moves both the mark and the focus, so keys go to the window's focus
        // widget.
        QTest::keyClick(env.app->window()->focusWidget(), Qt::Key_Left);
        QCOMPARE(checkedChoice(card), QStringLiteral("Late"));
        QVERIFY(lateField(card, "2024-10-07", 1)->isVisible());
        // Right steps back toward Present, one choice at a time.
        QTest::keyClick(env.app->window()->focusWidget(), Qt::Key_Right);
        QCOMPARE(checkedChoice(card), QStringLiteral("Absent"));
        QVERIFY(QAccessible::queryAccessibleInterface(findButton(card, "choiceAbsent"))->state().checked);
        QTest::keyClick(env.app->window()->focusWidget(), Qt::Key_Space); // the marked one stays marked
        QCOMPARE(checkedChoice(card), QStringLiteral("Absent"));

        // A row none of whose three is marked gets a mark by a press, not by passing over.
        QWidget *unmarked = cardOf(page, 2);
        QAbstractButton *first = findButton(unmarked, "choicePresent");
        first->setFocus(Qt::TabFocusReason);
        // Row 2 is Excused, so none of its three is marked when the arrow is pressed.
        QTest::keyClick(first, Qt::Key_Left);
        QCOMPARE(checkedChoice(unmarked), QString());

        saveButton(page)->click();
        QTRY_COMPARE(env.roster.requests("PUT").size(), 1);
        // Row 2 keeps Excused, because the arrow press marked nothing.
        QCOMPARE(env.roster.requests("PUT")[0].body,
                 QByteArray(R"({"sessionDate":"2024-10-07","items":[)"
                            R"({"studentId":1,"status":"Absent","note":null,"lateMinutes":null},)"
                            R"({"studentId":2,"status":"Excused","note":null,"lateMinutes":null}]})"));
    }

    // Two late rows without usable minutes: the first in roster order is named.
    void firstBadRowIsNamed()
    {
        AttendanceEnvironment env;
        // Row 2 is late without minutes, and row 3 is late with 2000, above the 1440 limit.
        env.roster.answerRoster(FakeResponse::json(roster(Json::array({
            row(1, "سارا", "کریمی", "Present"),
            row(2, "رضا", "محمدی", "Late"),
            row(3, "نگار", "حسینی", "Late", {{"lateMinutes", 2000}}),
        }))));
        AttendancePage *page = env.open();
        saveButton(page)->click();
        QTRY_COMPARE(env.app->errorToasts(),
                     QStringList{QStringLiteral("دقیقهٔ تأخیر رضا محمدی را بین ۱ تا ۱۴۴۰ وارد کنید.")});
        // Once row 2 is fixed, the next refusal names row 3; each refused save adds exactly one
        // toast.
        typeMinutes(page, 2, QStringLiteral("3"));
        saveButton(page)->click();
        QTRY_COMPARE(env.app->errorToasts().size(), 2);
        QCOMPARE(env.app->errorToasts().last(), QStringLiteral("دقیقهٔ تأخیر نگار حسینی را بین ۱ تا ۱۴۴۰ وارد کنید."));
        QVERIFY(env.roster.requests("PUT").isEmpty());
    }

    // A save that fails or is refused keeps every entry and lets the user save again; only a
    // save that went through reloads.
    void saveFailures_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("toast");
        QTest::newRow("server error") << 500 << QByteArray(R"({"message": "ذخیره نشد"})") << "ذخیره نشد";
        QTest::newRow("refused with a message")
            << 200 << QByteArray(R"({"isSuccess": false, "message": "قفل است"})") << "قفل است";
        // A refusal without a message falls back to a generic text.
        QTest::newRow("refused without one")
            << 200 << QByteArray(R"({"isSuccess": false})") << "انجام درخواست ممکن نشد. دوباره تلاش کنید.";
        QTest::newRow("a list") << 200 << QByteArray("[]") << "پاسخ سرور قابل خواندن نبود.";
    }

    void saveFailures()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, answer);
        QFETCH(QString, toast);
        AttendanceEnvironment env;
        // Set before open; only PUT uses this answer, so the first load is unaffected.
        env.roster.answerSave(FakeResponse::text(answer, status, "application/json"));
        AttendancePage *page = env.open();
        findButton(cardOf(page, 7), "choiceAbsent")->click();
        // A Persian nine is a valid number of minutes.
        typeMinutes(page, 8, QStringLiteral("۹"));
        saveButton(page)->click();
        QTRY_COMPARE(env.app->errorToasts(), QStringList{toast});
        QTRY_VERIFY(!page->isSaving());
        QVERIFY(env.app->successToasts().isEmpty());
        // A failed save does not reload the day, so there is still only the opening GET.
        QCOMPARE(env.roster.requests("GET").size(), 1);
        QCOMPARE(page->statusOf(7), QStringLiteral("Absent"));
        // The field keeps the digit as typed, not converted.
        QCOMPARE(lateField(cardOf(page, 8), "2024-10-07", 8)->text(), QStringLiteral("۹"));
        QVERIFY(saveButton(page)->isEnabled());
        // A retry is allowed and sends a second PUT, which meets the same failing answer.
        saveButton(page)->click();
        QTRY_COMPARE(env.roster.requests("PUT").size(), 2);
    }

    // Success is anything but an outright refusal.
    void savedWithoutIsSuccess()
    {
        AttendanceEnvironment env;
        // isSuccess is the text "false", not the boolean, so it does not count as a refusal.
        env.roster.answerSave(FakeResponse::json({{"isSuccess", "false"}}));
        AttendancePage *page = env.open();
        saveButton(page)->click();
        QTRY_COMPARE(env.app->successToasts(), QStringList{"حضور و غیاب ثبت شد"});
        QTRY_COMPARE(env.roster.requests("GET").size(), 2);
    }

    // A new date that fails to load sends the page back to the day whose rows it shows, so a
    // save never files them under the other day. One that loads replaces the roster, read-only too.
    void anotherDate_data()
    {
        QTest::addColumn<bool>("readOnly");
        QTest::newRow("editable") << false;
        QTest::newRow("read-only") << true;
    }

    void anotherDate()
    {
        QFETCH(bool, readOnly);
        AttendanceEnvironment env;
        // 2024-10-12 answers 503 and 2024-10-14 a one-student roster, while the opening day keeps
        // the default answer.
        env.roster.answerRosterOn("2024-10-12", FakeResponse::json({{"message", "در دسترس نیست"}}, 503));
        env.roster.answerRosterOn("2024-10-14",
                                  FakeResponse::json(roster(Json::array({row(9, "نرگس", "عباسی", "Absent")}))));
        AttendancePage *page = env.open(QStringLiteral("2024-10-07"), readOnly);
        if (!readOnly)
            findButton(cardOf(page, 7), "choiceAbsent")->click();

        // Jalali 1403/07/21 is the 2024-10-12 request checked next.
        pickDate(*env.app, page, 1403, 7, 21);
        QTRY_COMPARE(env.roster.requests("GET").size(), 2);
        QCOMPARE(env.roster.requests("GET")[1].rawQuery, QStringLiteral("sessionDate=2024-10-12"));
        QTRY_COMPARE(env.app->errorToasts(), QStringList{"در دسترس نیست"});
        QTRY_VERIFY(!page->isLoading());
        // After the failure, the key, the date line and the two rows all stay on the opening day.
        QCOMPARE(page->dateKey(), QStringLiteral("2024-10-07"));
        QCOMPARE(textIn(page, "sessionDateLabel"), QStringLiteral("جلسه ۱۴۰۳/۰۷/۱۶"));
        QCOMPARE(page->rows().size(), 2);
        if (!readOnly) {
            QCOMPARE(page->statusOf(7), QStringLiteral("Absent"));
            saveButton(page)->click();
            QTRY_COMPARE(env.roster.requests("PUT").size(), 1);
            // The save files the rows under the opening day, not the day that failed.
            QVERIFY(env.roster.requests("PUT")[0].body.startsWith(R"({"sessionDate":"2024-10-07",)"));
            QTRY_VERIFY(!page->isSaving());
        }

        // Jalali 1403/07/23 gives the 2024-10-14 request.
        pickDate(*env.app, page, 1403, 7, 23);
        QTRY_VERIFY(cardOf(page, 9));
        QTRY_VERIFY(!page->isLoading());
        QCOMPARE(page->dateKey(), QStringLiteral("2024-10-14"));
        QCOMPARE(textIn(page, "sessionDateLabel"), QStringLiteral("جلسه ۱۴۰۳/۰۷/۲۳"));
        QCOMPARE(page->cards().size(), 1);
        QCOMPARE(textIn(cardOf(page, 9), "statusText"), readOnly ? QStringLiteral("غایب") : QStringLiteral("<none>"));
        if (!readOnly)
            QVERIFY(lateField(cardOf(page, 9), "2024-10-14", 9));
    }

    // While the roster is being saved the page cannot be left and nothing can be changed; once
    // the save and its reload are done, back closes the page.
    void backRefusedWhileSaving()
    {
        AttendanceEnvironment env;
        // The PUT answer is held back until releaseHeld is called.
        env.roster.answerSave(FakeResponse::held(R"({"isSuccess": true})", 0, true, "application/json"));
        AttendancePage *page = env.open();
        saveButton(page)->click();
        // Waiting for the PUT makes sure the page is mid-save before the checks.
        QTRY_COMPARE(env.roster.requests("PUT").size(), 1);
        QVERIFY(page->isSaving());
        QCOMPARE(textIn(page, "saveAttendanceText"), QStringLiteral("در حال ثبت..."));
        QVERIFY(findNamed<QWidget>(page, "saveAttendanceProgress")->isVisible());
        QVERIFY(!saveButton(page)->isEnabled());
        QVERIFY(!findButton(page, "chooseDateButton")->isEnabled());
        QVERIFY(!findButton(cardOf(page, 7), "choiceAbsent")->isEnabled());
        QVERIFY(!lateField(cardOf(page, 8), "2024-10-07", 8)->isEnabled());

        // Back is refused while saving, so the page stays on top.
        env.app->navigator()->maybePop();
        QCOMPARE(env.app->navigator()->topPage(), page);

        env.roster.server->releaseHeld();
        QTRY_COMPARE(env.app->successToasts(), QStringList{"حضور و غیاب ثبت شد"});
        QTRY_VERIFY(!page->isSaving());
        // The success reloaded the day, giving a second GET.
        QCOMPARE(env.roster.requests("GET").size(), 2);
        // Guarded, since the pop below may delete the page.
        QPointer<AttendancePage> guard(page);
        env.app->navigator()->maybePop();
        QTRY_VERIFY(env.app->navigator()->topPage() != guard.data());
    }

    // A page closed while its roster is on the way is left alone when the answer comes.
    void closedWhileLoading()
    {
        AttendanceEnvironment env;
        env.roster.answerRoster(FakeResponse::held(JsonText::dump(twoStudents()), 0, true, "application/json"));
        // Opened without waiting, because the held roster keeps the page loading.
        AttendancePage *page = env.open(QStringLiteral("2024-10-07"), false, false);
        QTRY_COMPARE(env.roster.requests("GET").size(), 1);
        QPointer<AttendancePage> guard(page);
        env.app->navigator()->maybePop();
        // The page is deleted before the held answer is released.
        QTRY_VERIFY(!guard);
        // Counts log lines that start with "GET " and the roster path; such a line marks that the
        // held answer has been delivered.
        const AnswerLog answers(QStringLiteral("GET ") + RosterPath);
        env.roster.server->releaseHeld();
        QTRY_COMPARE(answers.count(), 1);
        // Lets any queued handlers run before the check that no toast appeared.
        QCoreApplication::processEvents();
        QVERIFY(env.app->toasts().isEmpty());
    }

    // The class hub opens the page through the link table with its inputs.
    void linkOpensThePage()
    {
        AttendanceEnvironment env;
        auto classItem = std::make_shared<ClassList>();
        classItem->classId = 31;
        classItem->name = QStringLiteral("کلاس مکالمه");
        // The final true asks for the read-only form.
        const Links::PageLink link = Links::attendancePage(classItem, QStringLiteral("2025-03-05"), true);
        QVERIFY(link);
        auto *opener = new QWidget;
        env.app->setPage(opener);
        Links::open(link, opener);
        QTRY_COMPARE(topPageName(env.app->navigator()), QStringLiteral("AttendancePage"));
        auto *page = static_cast<AttendancePage *>(env.app->navigator()->topPage());
        // Stored in env.page so the destructor waits on this page too.
        env.page = page;
        QVERIFY(page->readOnly);
        QCOMPARE(page->classItem->classId, 31);
        QTRY_COMPARE(env.roster.requests("GET").size(), 1);
        QCOMPARE(env.roster.requests("GET")[0].rawQuery, QStringLiteral("sessionDate=2025-03-05"));
        // The title joins a fixed prefix and the class name.
        QCOMPARE(page->findChild<AppBarWidget *>()->inputs().title, QStringLiteral("حضور و غیاب • کلاس مکالمه"));
    }
};

// Generates main, which creates the application and runs every private slot; each _data slot feeds
// the slot of the same name.
QTEST_MAIN(AttendanceTest)
#include "tst_attendance.moc"
