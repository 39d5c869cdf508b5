/*
 * Tests the record types' JSON reading and writing and the Instant date parser. Each record is
 * read with fromJson and written with toJson; full builds a complete fixture per record name and
 * roundTripOf picks the matching round trip, both keyed by the same ten names. The data tables
 * edit one key of a fixture, removing it, nulling it or giving it another type or range, and
 * expect either a FormatFailure or what toJson then writes under that key. init installs a fixed
 * wall clock for every test and row, so fields that default to the current time write a known
 * value.
 */
#include <QtTest>

#include <cstdint>
#include <functional>
#include <limits>

#include "TuningScope.h"
#include "ListItem/ClassList.h"
#include "ListItem/EmployeeList.h"
#include "ListItem/InstituteBranchCourseFileList.h"
#include "ListItem/InstituteBranchCourseList.h"
#include "ListItem/InstituteBranchList.h"
#include "ListItem/LevelList.h"
#include "ListItem/StudentList.h"
#include "Platform/Clock.h"

namespace {

// Reads the object into T and writes it back; a FormatFailure thrown by fromJson passes straight
// out to the caller.
template <typename T> Json viaRecord(const Json &object)
{
    return T::fromJson(object).toJson();
}

using RoundTrip = std::function<Json(const Json &)>;

// A name missing from the table yields an empty std::function, and calling it throws
// std::bad_function_call.
RoundTrip roundTripOf(const QString &record)
{
    // Built once on first use; the names must match those in full and in
    // everyFieldRoundTrips_data.
    static const QHash<QString, RoundTrip> trips = {
        {"EmployeeList", viaRecord<EmployeeList>},
        {"StudentList", viaRecord<StudentList>},
        {"InstituteBranchList", viaRecord<InstituteBranchList>},
        {"LevelList", viaRecord<LevelList>},
        {"InstituteBranchCourseList", viaRecord<InstituteBranchCourseList>},
        {"InstituteBranchCourseFileList", viaRecord<InstituteBranchCourseFileList>},
        {"ClassList", viaRecord<ClassList>},
        {"ClassTimeList", viaRecord<ClassTimeList>},
        {"ClassStudentList", viaRecord<ClassStudentList>},
        {"ClassFileList", viaRecord<ClassFileList>},
    };
    return trips.value(record);
}

// Every field present, in field order, dates in the form toJson writes: reading and writing
// one must give it back unchanged.
Json level()
{
    return Json::parse(R"({"levelId":3,"instituteId":1,"name":"مقدماتی",
        "createDate":"2024-05-01T10:20:30.000Z","updateDate":"2024-05-02T08:00:00.000"})");
}
Json student()
{
    // Covers microseconds with Z in createDate and a local time in updateDate, so both forms must
    // survive the round trip.
    return Json::parse(R"({"studentId":7,"instituteBranchId":2,"name":"سارا","lastName":"رضایی","userName":"sara",
        "password":"secret-1","mobile":"09120000000","codePosti":"1234567890","address":"تهران",
        "createDate":"2024-05-01T10:20:30.123456Z","updateDate":"2024-05-02T08:00:00.000","code":4,"codemeli":"0012345678"})");
}
Json employee()
{
    // updateDate carries a single microsecond, and the nested lists are present but empty.
    return Json::parse(R"({"employeeId":5,"instituteId":1,"code":2,"name":"علی","lastName":"احمدی","userName":"ali",
        "password":"secret-2","mobile":"0912","salt":"s4lt","codemeli":"001","typeEmployee":1,
        "createDate":"2024-05-01T10:20:30.000Z","updateDate":"2024-05-02T08:00:00.000001",
        "instituteBranchCourses":[],"classes":[]})");
}
Json courseFile()
{
    return Json::parse(R"({"instituteBranchCourseFileId":9,"instituteBranchCourseId":8,"file":"/f/1.pdf","title":"t",
        "description":"d","createDate":"2024-05-01T10:20:30.000Z","updateDate":"2024-05-02T08:00:00.000"})");
}
Json branch()
{
    Json json = Json::parse(R"({"instituteBranchId":2,"instituteId":1,"name":"شعبه","address":"a","phone":"021",
        "codePosti":"123","createDate":"2024-05-01T10:20:30.000Z","updateDate":"2024-05-02T08:00:00.000"})");
    // The nested lists are added after parsing so the employee and student fixtures are reused;
    // each list holds one record that must itself round-trip.
    json["instituteBranchCourses"] = Json::array();
    json["employees"] = Json::array({employee()});
    json["students"] = Json::array({student()});
    json["classes"] = Json::array();
    return json;
}
Json course()
{
    Json json = Json::parse(R"({"instituteBranchCourseId":8,"employeeId":5,"instituteBranchId":2,"title":"ریاضی",
        "description":"d","priceTotal":1500000,"createDate":"2024-05-01T10:20:30.000Z","updateDate":"2024-05-02T08:00:00.000"})");
    json["employee"] = employee();
    // A nested record given as null must be written back as null, not dropped.
    json["instituteBranch"] = nullptr;
    json["instituteBranchCourseFiles"] = Json::array({courseFile()});
    return json;
}
Json classTime()
{
    return Json::parse(R"({"classTimeId":1,"classId":4,"day":"سه شنبه","fromTime":"16:00","toTime":"17:30",
        "createDate":"2024-05-01T10:20:30.000Z","updateDate":"2024-05-02T08:00:00.000"})");
}
Json classStudent()
{
    // Marks are text, and an empty quiz string must be kept as empty text.
    Json json = Json::parse(R"({"classStudentId":1,"classId":4,"studentId":7,"mark":"18","final":"19.5","quiz":"",
        "homework":"20","activity":"A","createDate":"2024-05-01T10:20:30.000Z","updateDate":"2024-05-02T08:00:00.000"})");
    json["student"] = student();
    return json;
}
Json classFile()
{
    return Json::parse(R"({"classFileId":3,"classId":4,"file":"/x.pdf","classFileType":1,"title":"t","description":"d",
        "createDate":"2024-05-01T10:20:30.000Z","updateDate":"2024-05-02T08:00:00.000"})");
}
Json classItem()
{
    Json json =
        Json::parse(R"({"classId":4,"instituteBranchId":2,"levelId":3,"name":"کلاس","employeeId":5,"classStatus":2,
        "startDate":"1403/02/01","endDate":"1403/05/01","createDate":"2024-05-01T10:20:30.000Z","updateDate":"2024-05-02T08:00:00.000"})");
    json["classTimes"] = Json::array({classTime()});
    json["classStudents"] = Json::array({classStudent()});
    json["classFiles"] = Json::array({classFile()});
    json["level"] = level();
    json["employee"] = employee();
    json["instituteBranch"] = nullptr;
    return json;
}

// Like roundTripOf, an unknown name calls an empty std::function and throws
// std::bad_function_call.
Json full(const QString &record)
{
    static const QHash<QString, std::function<Json()>> objects = {
        {"EmployeeList", employee},
        {"StudentList", student},
        {"InstituteBranchList", branch},
        {"LevelList", level},
        {"InstituteBranchCourseList", course},
        {"InstituteBranchCourseFileList", courseFile},
        {"ClassList", classItem},
        {"ClassTimeList", classTime},
        {"ClassStudentList", classStudent},
        {"ClassFileList", classFile},
    };
    return objects.value(record)();
}

// Markers compared by value in fieldRules and classFileIsLenient: a value equal to Remove erases
// the key, and an expected value equal to Fails demands a FormatFailure.
const Json Remove = Json::parse(R"({"remove":true})");
const Json Fails = Json::parse(R"({"fails":true})");

} // namespace

// Lets Json serve as a QTest data column and pass through QFETCH.
Q_DECLARE_METATYPE(Json)

class Records : public QObject
{
    Q_OBJECT

    std::optional<TuningScope> clock;

private Q_SLOTS:
    // QTest calls init before each test function and before each data row, so every row starts
    // with a fresh TuningScope.
    void init()
    {
        clock.emplace();
        // "Now" for the fields that default to the current time.
        (*clock)->wallClock = [] { return QDateTime(QDate(2024, 6, 1), QTime(9, 30, 15, 250), Qt::LocalTime); };
    }
    // Ends the scope after each row, so the fixed clock never outlives its test.
    void cleanup() { clock.reset(); }

    void everyFieldRoundTrips_data()
    {
        QTest::addColumn<QString>("record");
        // Each row's name is also the record name looked up in both tables.
        for (const char *name :
             {"EmployeeList", "StudentList", "InstituteBranchList", "LevelList", "InstituteBranchCourseList",
              "InstituteBranchCourseFileList", "ClassList", "ClassTimeList", "ClassStudentList", "ClassFileList"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }
    // Keys in field order, UTC and local dates, microseconds, nested records and lists.
    void everyFieldRoundTrips()
    {
        QFETCH(QString, record);
        const Json object = full(record);
        // Comparing the dumped text makes key order and number formatting count, not only equal
        // values.
        QCOMPARE(QString::fromStdString(roundTripOf(record)(object).dump()), QString::fromStdString(object.dump()));
    }

    void fieldRules_data()
    {
        QTest::addColumn<QString>("record");
        QTest::addColumn<QString>("key");
        QTest::addColumn<Json>("value");    // Remove: the key is taken out
        QTest::addColumn<Json>("expected"); // Fails, or what toJson then writes under the key

        // Matches the fixed wall clock of init as toIso writes it: milliseconds, no Z.
        const Json now = "2024-06-01T09:30:15.250";
        auto row = [](const char *name, const char *record, const char *key, Json value, Json expected) {
            QTest::newRow(name) << QString::fromLatin1(record) << QString::fromLatin1(key) << value << expected;
        };
        // A missing employee code, salt or typeEmployee is written as its empty default, 0 or "".
        row("employee without code", "EmployeeList", "code", Remove, 0);
        row("employee without salt", "EmployeeList", "salt", Remove, "");
        row("employee without typeEmployee", "EmployeeList", "typeEmployee", Remove, 0);
        row("employee name null", "EmployeeList", "name", nullptr, "");
        // Unlike a student's, an employee's createDate has no default: missing or null fails.
        row("employee without createDate", "EmployeeList", "createDate", Remove, Fails);
        row("employee createDate null", "EmployeeList", "createDate", nullptr, Fails);
        // The id must be a JSON integer: 12.0, "12" and true all fail even though each could stand
        // for a number.
        row("employee id 12.0", "EmployeeList", "employeeId", 12.0, Fails);
        row("employee id as text", "EmployeeList", "employeeId", "12", Fails);
        row("employee id true", "EmployeeList", "employeeId", true, Fails);
        // 2147483648 is one past the largest 32-bit int and -2147483649 one below the smallest;
        // both fail, while 2147483647 is written back unchanged.
        row("employee id above int", "EmployeeList", "employeeId", 2147483648LL, Fails);
        row("employee id below int", "EmployeeList", "employeeId", -2147483649LL, Fails);
        row("employee id largest int", "EmployeeList", "employeeId", 2147483647, 2147483647);
        row("employee name a number", "EmployeeList", "name", 5, Fails);
        // A null list is written as an empty array, but an object in its place fails.
        row("employee classes null", "EmployeeList", "classes", nullptr, Json::array());
        row("employee classes an object", "EmployeeList", "classes", Json::object(), Fails);
        // One bad element fails the whole employee, even after a valid class.
        row("employee class element bad", "EmployeeList", "classes", Json::array({classItem(), Json::object()}), Fails);
        row("employee class element not an object", "EmployeeList", "classes", Json::array({1}), Fails);

        // A student's missing or null date defaults to the fixed now, yet an unreadable or numeric
        // one still fails.
        row("student without createDate", "StudentList", "createDate", Remove, now);
        row("student updateDate null", "StudentList", "updateDate", nullptr, now);
        row("student createDate unreadable", "StudentList", "createDate", "yesterday", Fails);
        row("student createDate a number", "StudentList", "createDate", 5, Fails);
        // A missing or null student code is written as 0.
        row("student without code", "StudentList", "code", Remove, 0);
        row("student code null", "StudentList", "code", nullptr, 0);
        row("student password a number", "StudentList", "password", 12345, Fails);

        // A branch's phone may not be null, though an employee's name may.
        row("branch phone null", "InstituteBranchList", "phone", nullptr, Fails);
        row("branch without name", "InstituteBranchList", "name", Remove, Fails);
        row("branch id 2.0", "InstituteBranchList", "instituteBranchId", 2.0, Fails);
        row("branch without employees", "InstituteBranchList", "employees", Remove, Json::array());
        // A student whose id is text fails the whole branch.
        row("branch student element bad", "InstituteBranchList", "students",
            Json::array({student(), Json::parse(R"({"studentId":"x"})")}), Fails);

        row("level without levelId", "LevelList", "levelId", Remove, Fails);
        row("level name null", "LevelList", "name", nullptr, Fails);
        row("level instituteId null", "LevelList", "instituteId", nullptr, Fails);
        // 23:30 at offset -01:00 is 00:30 on the first day of year 10000 in UTC, past the last
        // instant, so the record fails.
        row("level createDate past year 9999 by its offset", "LevelList", "createDate", "9999-12-31T23:30:00-01:00",
            Fails);
        // 22:59:59.999999 at -01:00 is 23:59:59.999999 in UTC, the last instant, written with Z.
        row("level createDate at the last instant by its offset", "LevelList", "createDate",
            "9999-12-31T22:59:59.999999-01:00", "9999-12-31T23:59:59.999999Z");

        // A nested employee or branch that is null or missing is written as null.
        row("course employee null", "InstituteBranchCourseList", "employee", nullptr, nullptr);
        row("course without branch", "InstituteBranchCourseList", "instituteBranch", Remove, nullptr);
        row("course employee a number", "InstituteBranchCourseList", "employee", 5, Fails);
        // A nested record without its required createDate fails the outer course.
        row("course nested employee without createDate", "InstituteBranchCourseList", "employee",
            Json::parse(R"({"employeeId":5,"updateDate":"2024-05-01"})"), Fails);
        row("course price 1.5", "InstituteBranchCourseList", "priceTotal", 1.5, Fails);
        // One past the largest qint64, given as an unsigned value, fails; both 64-bit extremes are
        // written back unchanged.
        row("course price past 64 bits", "InstituteBranchCourseList", "priceTotal",
            std::uint64_t(std::numeric_limits<qint64>::max()) + 1, Fails);
        row("course price largest", "InstituteBranchCourseList", "priceTotal", std::numeric_limits<qint64>::max(),
            std::numeric_limits<qint64>::max());
        row("course price smallest", "InstituteBranchCourseList", "priceTotal", std::numeric_limits<qint64>::min(),
            std::numeric_limits<qint64>::min());
        // A null date inside one course-file element fails the course.
        row("course file element with null date", "InstituteBranchCourseList", "instituteBranchCourseFiles",
            Json::parse(R"([{"createDate":null,"updateDate":"2024-05-01"}])"), Fails);

        row("course file without updateDate", "InstituteBranchCourseFileList", "updateDate", Remove, Fails);
        row("course file path a number", "InstituteBranchCourseFileList", "file", 3, Fails);

        // 2 is accepted and written back, while 3, -1 and the text "1" fail; a missing status is
        // written as 0.
        row("class status 2", "ClassList", "classStatus", 2, 2);
        row("class status 3", "ClassList", "classStatus", 3, Fails);
        row("class status -1", "ClassList", "classStatus", -1, Fails);
        row("class status as text", "ClassList", "classStatus", "1", Fails);
        row("class without status", "ClassList", "classStatus", Remove, 0);
        // A missing startDate is written as empty text rather than failing.
        row("class without startDate", "ClassList", "startDate", Remove, "");
        row("class level null", "ClassList", "level", nullptr, nullptr);
        row("class createDate unreadable", "ClassList", "createDate", "not a date", Fails);
        // A class time missing toTime fails the whole class, not just that element.
        row("class time element without toTime", "ClassList", "classTimes",
            Json::parse(R"([{"classTimeId":1,"classId":4,"day":"شنبه","fromTime":"10:00",
                "createDate":"2024-05-01","updateDate":"2024-05-01"}])"),
            Fails);

        row("class time without toTime", "ClassTimeList", "toTime", Remove, Fails);
        row("class time day null", "ClassTimeList", "day", nullptr, Fails);

        // Marks must be text: the number 18 fails, while a missing or null mark is written as "".
        row("class student mark a number", "ClassStudentList", "mark", 18, Fails);
        row("class student without mark", "ClassStudentList", "mark", Remove, "");
        row("class student final null", "ClassStudentList", "final", nullptr, "");
        row("class student without studentId", "ClassStudentList", "studentId", Remove, Fails);
        row("class student student null", "ClassStudentList", "student", nullptr, nullptr);
    }
    void fieldRules()
    {
        QFETCH(QString, record);
        QFETCH(QString, key);
        QFETCH(Json, value);
        QFETCH(Json, expected);

        Json object = full(record);
        // Remove erases the key; any other value adds or replaces it.
        if (value == Remove)
            object.erase(key.toStdString());
        else
            object[key.toStdString()] = value;

        // A failing row checks only that FormatFailure is thrown, then stops.
        if (expected == Fails) {
            QVERIFY_THROWS_EXCEPTION(FormatFailure, roundTripOf(record)(object));
            return;
        }
        const Json written = roundTripOf(record)(object);
        // Only the edited key is checked, so rows stay independent of the rest of the written
        // object.
        QCOMPARE(QString::fromStdString(written.at(key.toStdString()).dump()), QString::fromStdString(expected.dump()));
    }

    // ClassFileList reads some fields leniently: classFileType never fails and falls back to 0,
    // and unreadable, missing or null dates default to now.
    void classFileIsLenient_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<Json>("value");
        QTest::addColumn<Json>("expected");

        const Json now = "2024-06-01T09:30:15.250";
        auto row = [](const char *name, const char *key, Json value, Json expected) {
            QTest::newRow(name) << QString::fromLatin1(key) << value << expected;
        };
        // Text with a number, even padded with blanks or too big for 64 bits, is read; these rows
        // and 7 and the largest unsigned 64-bit value all give 1.
        row("type text 1", "classFileType", "1", 1);
        row("type text with blanks", "classFileType", " 1 ", 1);
        row("type 7", "classFileType", 7, 1);
        row("type huge", "classFileType", 18446744073709551615ULL, 1);
        row("type text of a huge number", "classFileType", "99999999999999999999999", 1);
        // -2, text without a number, 1.0, null, a missing key and an object all give 0.
        row("type -2", "classFileType", -2, 0);
        row("type text without a number", "classFileType", "train", 0);
        row("type 1.0", "classFileType", 1.0, 0);
        row("type null", "classFileType", nullptr, 0);
        row("type missing", "classFileType", Remove, 0);
        row("type an object", "classFileType", Json::object(), 0);
        row("createDate not a date", "createDate", "no date", now);
        row("createDate missing", "createDate", Remove, now);
        row("updateDate null", "updateDate", nullptr, now);
        // The lenience has limits: a numeric date and a fractional id still fail.
        row("createDate the number 5", "createDate", 5, Fails);
        row("classFileId 1.5", "classFileId", 1.5, Fails);
    }
    void classFileIsLenient()
    {
        QFETCH(QString, key);
        QFETCH(Json, value);
        QFETCH(Json, expected);

        Json object = classFile();
        if (value == Remove)
            object.erase(key.toStdString());
        else
            object[key.toStdString()] = value;
        if (expected == Fails) {
            QVERIFY_THROWS_EXCEPTION(FormatFailure, ClassFileList::fromJson(object));
            return;
        }
        QCOMPARE(QString::fromStdString(ClassFileList::fromJson(object).toJson().at(key.toStdString()).dump()),
                 QString::fromStdString(expected.dump()));
    }

    void enumsHaveTheirTextForms()
    {
        // The classItem fixture has status 2, whose text form is ClassStatus.finish; the classFile
        // fixture's type 1 is ClassFileType.train.
        QCOMPARE(classStatusName(ClassList::fromJson(classItem()).classStatus), QStringLiteral("ClassStatus.finish"));
        QCOMPARE(classStatusName(ClassStatus::hold), QStringLiteral("ClassStatus.hold"));
        QCOMPARE(classStatusName(ClassStatus::cancel), QStringLiteral("ClassStatus.cancel"));
        QCOMPARE(classFileTypeName(ClassFileList::fromJson(classFile()).classFileType),
                 QStringLiteral("ClassFileType.train"));
        QCOMPARE(classFileTypeName(ClassFileType::homework), QStringLiteral("ClassFileType.homework"));
    }

    // The user sees the fixed text; the detail names the field and never carries the value.
    void failureShowsTheFixedTextAndNoValue()
    {
        Json object = student();
        // A number where text is required makes fromJson fail on the password field.
        object["password"] = 987654;
        try {
            StudentList::fromJson(object);
            QFAIL("a numeric password was accepted");
        } catch (const FormatFailure &failure) {
            // what() carries the fixed message the user sees, the same whatever field failed.
            QCOMPARE(QString::fromUtf8(failure.what()), QStringLiteral("پاسخ سرور قابل خواندن نبود."));
            QVERIFY(QString::fromStdString(failure.detail()).contains(QLatin1String("password")));
            // The detail must not repeat the offending value, here the numeric password.
            QVERIFY(!QString::fromStdString(failure.detail()).contains(QLatin1String("987654")));
        }
    }

    void listAnswersFailAsAWhole()
    {
        const Json answer = Json::array({level(), level()});
        // An empty array reads as an empty list rather than failing.
        QCOMPARE(LevelList::listFromJson(answer).size(), 2);
        QCOMPARE(LevelList::listFromJson(Json::array()).size(), 0);

        Json withBad = answer;
        // An element holding only levelId lacks required fields, so the whole list fails and no
        // partial list is returned.
        withBad.push_back(Json::parse(R"({"levelId":1})"));
        QVERIFY_THROWS_EXCEPTION(FormatFailure, LevelList::listFromJson(withBad));
        // An object in place of an array, a null element and a string in place of an object all
        // fail.
        QVERIFY_THROWS_EXCEPTION(FormatFailure, LevelList::listFromJson(Json::object()));
        QVERIFY_THROWS_EXCEPTION(FormatFailure, LevelList::listFromJson(Json::array({nullptr})));
        QVERIFY_THROWS_EXCEPTION(FormatFailure, LevelList::fromJson(Json("text")));
    }

    // A class's teacher holds classes whose teacher holds classes... a hostile answer nested
    // thousands deep fails instead of exhausting the stack.
    void deepNestingFails()
    {
        // Each class nests an employee whose classes list holds the next class, so every level
        // adds a class and an employee object plus an array.
        const std::string dates = R"("createDate":"2024-05-01","updateDate":"2024-05-01")";
        std::string text;
        const int depth = 3000;
        for (int i = 0; i < depth; ++i)
            text += "{" + dates + R"(,"employee":{)" + dates + R"(,"classes":[)";
        text += "{" + dates + "}";
        for (int i = 0; i < depth; ++i)
            text += "]}}";
        // The text is parsed whole first, so the limit under test is the record reader's, not the
        // parser's.
        const Json deep = Json::parse(text);
        try {
            ClassList::fromJson(deep);
            QFAIL("a nesting thousands deep was read");
        } catch (const FormatFailure &failure) {
            // The detail names the nesting as the cause of failure.
            QVERIFY(QString::fromStdString(failure.detail()).contains(QLatin1String("nested")));
        }

        // A realistic nesting still reads.
        Json teacher = employee();
        teacher["classes"] = Json::array({classItem()});
        Json shallow = classItem();
        shallow["employee"] = teacher;
        // One class inside its teacher's classes, which is nested two levels, still reads.
        QCOMPARE(ClassList::fromJson(shallow).employee->classes.size(), 1);
    }

    void instantsReadAndWrite_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("written"); // empty: unreadable

        // A date alone is read as local midnight and written without Z.
        QTest::newRow("date alone is local midnight") << "2024-05-01"
                                                      << "2024-05-01T00:00:00.000";
        QTest::newRow("blank separator, Z") << "2024-05-01 10:20:30Z"
                                            << "2024-05-01T10:20:30.000Z";
        QTest::newRow("fraction of one digit") << "2024-05-01T10:20:30.5"
                                               << "2024-05-01T10:20:30.500";
        QTest::newRow("microseconds kept") << "2024-05-01T10:20:30.123456Z"
                                           << "2024-05-01T10:20:30.123456Z";
        // A seventh fraction digit is dropped, not rounded.
        QTest::newRow("below a microsecond dropped") << "2024-05-01T10:20:30.1234567"
                                                     << "2024-05-01T10:20:30.123456";
        // 01:00 at +03:30 is 21:30 on the previous day in UTC.
        QTest::newRow("offset becomes UTC") << "2024-05-01T01:00:00+03:30"
                                            << "2024-04-30T21:30:00.000Z";
        // 23:00 at -01:00 is midnight of the next day in UTC, and the offset may omit its colon.
        QTest::newRow("negative offset") << "2024-05-01T23:00:00-0100"
                                         << "2024-05-02T00:00:00.000Z";
        QTest::newRow("minutes without seconds") << "2024-05-01T10:20"
                                                 << "2024-05-01T10:20:00.000";
        QTest::newRow("basic form") << "20240501T102030"
                                    << "2024-05-01T10:20:30.000";
        QTest::newRow("hour alone") << "2024-05-01T10"
                                    << "2024-05-01T10:00:00.000";
        // A blank may precede the offset: 10:20 at +03:30 is 06:50 in UTC.
        QTest::newRow("blank before the offset") << "2024-05-01 10:20 +0330"
                                                 << "2024-05-01T06:50:00.000Z";
        // Every separator must be followed by its digits, and minutes need two digits.
        QTest::newRow("colon without minutes") << "2024-05-01T10:"
                                               << "";
        QTest::newRow("point without fraction") << "2024-05-01T10:20:30."
                                                << "";
        QTest::newRow("colon without seconds") << "2024-05-01T10:20:"
                                               << "";
        QTest::newRow("one digit of minutes") << "2024-05-01T10:2"
                                              << "";
        QTest::newRow("fraction after minutes") << "2024-05-01T10:20.5"
                                                << "";
        QTest::newRow("offset colon without minutes") << "2024-05-01T10:20:30+03:"
                                                      << "";
        // An offset of hours alone is read: 10:20:30 at +03 is 07:20:30 in UTC.
        QTest::newRow("offset of hours alone") << "2024-05-01T10:20:30+03"
                                               << "2024-05-01T07:20:30.000Z";
        QTest::newRow("text after the zone") << "2024-05-01T10:20:30Zx"
                                             << "";
        QTest::newRow("offset without hours") << "2024-05-01T10:20:30+3"
                                              << "";
        // Values outside the calendar, a 25th hour and a 24-hour offset all fail.
        QTest::newRow("month 13") << "2024-13-01"
                                  << "";
        QTest::newRow("30 February") << "2024-02-30"
                                     << "";
        QTest::newRow("hour 25") << "2024-05-01T25:00:00"
                                 << "";
        QTest::newRow("offset of 24 hours") << "2024-05-01T10:00:00+24:00"
                                            << "";
        QTest::newRow("words") << "tomorrow"
                               << "";
        QTest::newRow("empty") << ""
                               << "";
        // A date with slashes is not read as an instant.
        QTest::newRow("Jalali slashes") << "1403/02/12"
                                        << "";
        // The calendar's edges hold once the offset is applied.
        QTest::newRow("offset pushes before year 1") << "0001-01-01T00:00:00+03:30"
                                                     << "";
        QTest::newRow("offset lands on the first instant") << "0001-01-01T03:30:00+03:30"
                                                           << "0001-01-01T00:00:00.000Z";
        // One microsecond short of that instant fails too, showing the edge is exact.
        QTest::newRow("offset stops a microsecond short of year 1") << "0001-01-01T03:29:59.999999+03:30"
                                                                    << "";
        QTest::newRow("first instant, local") << "0001-01-01T00:00:00"
                                              << "0001-01-01T00:00:00.000";
        QTest::newRow("offset pushes past year 9999") << "9999-12-31T23:30:00-01:00"
                                                      << "";
        QTest::newRow("offset lands on the last instant") << "9999-12-31T22:59:59.999999-01:00"
                                                          << "9999-12-31T23:59:59.999999Z";
        // Seven fraction digits are cut to six; rounding would carry past the last instant.
        QTest::newRow("last instant, UTC") << "9999-12-31T23:59:59.9999999Z"
                                           << "9999-12-31T23:59:59.999999Z";
    }
    void instantsReadAndWrite()
    {
        QFETCH(QString, text);
        QFETCH(QString, written);
        // parseIso returns an empty result for unreadable text instead of throwing.
        const auto instant = Instant::parseIso(text);
        if (written.isEmpty()) {
            QVERIFY(!instant);
            return;
        }
        QVERIFY(instant);
        QCOMPARE(instant->toIso(), written);
        // An instant is UTC exactly when its written form ends in Z.
        QCOMPARE(instant->isUtc(), written.endsWith(QLatin1Char('Z')));
        // What was written reads back as the same instant.
        QCOMPARE(Instant::parseIso(written), instant);
    }

    void instantsConvertForDisplay()
    {
        // toDateTime keeps milliseconds only: 30.999999 becomes 30.999, cut rather than rounded up
        // to 31.
        const QDateTime utc = Instant::parseIso("2024-05-01T10:20:30.999999Z")->toDateTime();
        QCOMPARE(utc.timeSpec(), Qt::UTC);
        QCOMPARE(utc, QDateTime(QDate(2024, 5, 1), QTime(10, 20, 30, 999), Qt::UTC));
        const QDateTime local = Instant::parseIso("2024-05-01T10:20:30")->toDateTime();
        QCOMPARE(local.timeSpec(), Qt::LocalTime);
        QCOMPARE(local.time(), QTime(10, 20, 30));
        // Going back through QDateTime keeps the lost microseconds lost: 30.999999 returns as
        // 30.999Z.
        QCOMPARE(Instant::fromDateTime(utc).toIso(), QStringLiteral("2024-05-01T10:20:30.999Z"));
        QCOMPARE(Instant::fromDateTime(local).toIso(), QStringLiteral("2024-05-01T10:20:30.000"));
    }
};

// A GUI-less main suffices, as these tests draw nothing.
QTEST_GUILESS_MAIN(Records)
#include "tst_records.moc"
