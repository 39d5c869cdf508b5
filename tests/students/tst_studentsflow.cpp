#include "StudentsFixture.h"

#include <mutex>

#include "Activity/ShowMenuListPage.h"

namespace {
// The students resource as a server keeps it, reached from the server's threads.
class StudentStore
{
public:
    void install(FakeServer &server)
    {
        server.on("GET", "/api/InstituteBranches/filter",
                  FakeResponse::json(Json::array({branchJson(5, "مرکزی", "")})));
        server.on("GET", "/api/Students/Filter", [this](const FakeRequest &) {
            std::lock_guard lock(_mutex);
            return FakeResponse::json(_students);
        });
        server.on("POST", "/api/Students/add", [this](const FakeRequest &request) {
            std::lock_guard lock(_mutex);
            const Json item = request.json()["items"][0];
            Json student = studentJson(++_lastId, QString::fromStdString(item["name"].get<std::string>()),
                                       QString::fromStdString(item["lastName"].get<std::string>()),
                                       QString::fromStdString(item["userName"].get<std::string>()),
                                       item["instituteBranchId"].get<int>());
            _students.push_back(student);
            return FakeResponse::json({{"isSuccess", true}});
        });
        server.on("PUT", "/api/Students/update", [this](const FakeRequest &request) {
            std::lock_guard lock(_mutex);
            const Json item = request.json()["items"][0];
            for (Json &student : _students)
                if (student["studentId"] == item["studentId"])
                    student["lastName"] = item["lastName"];
            return FakeResponse::json({{"isSuccess", true}});
        });
        server.on("DELETE", "/api/Students/Delete", [this](const FakeRequest &request) {
            std::lock_guard lock(_mutex);
            const Json id = request.json()["studentIds"][0];
            Json kept = Json::array();
            for (const Json &student : _students)
                if (student["studentId"] != id)
                    kept.push_back(student);
            _students = kept;
            return FakeResponse::json({{"isSuccess", true}});
        });
    }

private:
    std::mutex _mutex;
    Json _students = Json::array();
    int _lastId = 0;
};
} // namespace

class StudentsFlowTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void addEditAndDeleteFromTheHub()
    {
        StudentsEnvironment env;
        StudentStore store;
        store.install(*env.server);
        auto *hub = new ShowMenuListPage(3);
        env.app->setPage(hub);

        findButton(hub->findChild<QWidget *>("studentsCard"), "viewButton")->click();
        QTRY_COMPARE(topPageName(env.app->navigator()), QStringLiteral("ShowAllStudentsPage"));
        auto *list = static_cast<ShowAllStudentsPage *>(env.app->navigator()->topPage());
        QCOMPARE(list->branchId, 0);
        QTRY_COMPARE(requestsTo(*env.server, "GET", "/api/Students/Filter").size(), 1);
        QTRY_COMPARE(bodyShown(list), ListBody::Shown::Empty);

        findButton(list, "addStudentButton")->click();
        QTRY_COMPARE(topPageName(env.app->navigator()), QStringLiteral("StudentBranchPickerPage"));
        QWidget *picker = env.app->navigator()->topPage();
        QTRY_VERIFY(picker->findChild<QAbstractButton *>("branchCard"));
        picker->findChild<QAbstractButton *>("branchCard")->click();
        QTRY_COMPARE(topPageName(env.app->navigator()), QStringLiteral("AddStudentPage"));
        QWidget *add = env.app->navigator()->topPage();
        typeInto(add, "nameField", QStringLiteral("سارا"));
        typeInto(add, "lastNameField", QStringLiteral("کریمی"));
        typeInto(add, "mobileField", QStringLiteral("09121111111"));
        typeInto(add, "codeMeliField", QStringLiteral("0011111111"));
        typeInto(add, "userNameField", QStringLiteral("sara"));
        typeInto(add, "passwordField", QStringLiteral("secret1"));
        findButton(add, "saveButton")->click();
        QTRY_COMPARE(topPageName(env.app->navigator()), QStringLiteral("ShowAllStudentsPage"));
        QTRY_COMPARE(cardNames(list), QStringList{"سارا کریمی"});

        findButton(list, "editButton")->click();
        QTRY_COMPARE(topPageName(env.app->navigator()), QStringLiteral("EditStudentPage"));
        QWidget *edit = env.app->navigator()->topPage();
        QCOMPARE(findField(edit, "nameField")->text(), QStringLiteral("سارا"));
        typeInto(edit, "lastNameField", QStringLiteral("کریمی‌پور"));
        findButton(edit, "saveButton")->click();
        QTRY_COMPARE(topPageName(env.app->navigator()), QStringLiteral("ShowAllStudentsPage"));
        QTRY_COMPARE(cardNames(list), QStringList{"سارا کریمی‌پور"});

        findButton(list, "deleteButton")->click();
        QTRY_VERIFY(overlayButton(*env.app, "confirmAccept"));
        overlayButton(*env.app, "confirmAccept")->click();
        QTRY_COMPARE(bodyShown(list), ListBody::Shown::Empty);
        QCOMPARE(
            env.app->successToasts(),
            (QStringList{"هنرجو با موفقیت اضافه شد", "دانش\u200Cآموز با موفقیت ویرایش شد", "هنرجو با موفقیت حذف شد"}));
        QVERIFY(env.app->errorToasts().isEmpty());
    }

    // A branch administrator's hub adds to its own branch without the picker.
    void branchHubAddsStraightToTheForm()
    {
        StudentsEnvironment env;
        auto *hub = new ShowMenuListPage(3, 5, true);
        env.app->setPage(hub);
        findButton(hub->findChild<QWidget *>("studentsCard"), "addButton")->click();
        QTRY_COMPARE(topPageName(env.app->navigator()), QStringLiteral("AddStudentPage"));
        QCOMPARE(static_cast<AddStudentPage *>(env.app->navigator()->topPage())->branchId, 5);
    }
};

QTEST_MAIN(StudentsFlowTest)
#include "tst_studentsflow.moc"
