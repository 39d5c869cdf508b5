/*
 * Runs the courses screens end to end against a fake server, from the hub's courses card through
 * listing, adding a course with two files, editing its title, opening its page, downloading and
 * launching one file, adding a third file, removing one, and deleting the course. CourseStore
 * registers handlers that keep courses and files as JSON arrays behind one mutex, so the app's
 * requests change state that later steps read back. The test waits with QTRY macros for each page
 * it expects on top of the navigator, so the steps depend on their order. Before each pick button
 * is clicked, pickInto queues the file the picker will return.
 */
#include "CoursesFixture.h"

#include <mutex>

#include "Activity/ShowMenuListPage.h"
#include "Component/LearningFileTile.h"
#include "Platform/PrivateFiles.h"
#include "TestLauncher.h"

namespace {
// Courses and their files as a server keeps them, reached from the server's threads.
class CourseStore
{
public:
    // Registers every route on the server. The handlers capture this, so the store must stay alive
    // for as long as the server can still call them.
    void install(FakeServer &server)
    {
        // The branch and employee lists are fixed, one entry each, and the add form's two choice
        // lists are later expected to hold exactly these names.
        server.on("GET", "/api/InstituteBranches/filter", FakeResponse::json(Json::array({branchJson(3, "مرکزی")})));
        server.on("GET", "/api/Employees/filter", FakeResponse::json(Json::array({employeeJson(5, "مریم", "کریمی")})));
        // Attaches the same employee object to each course when the list is read, without storing
        // it.
        server.on("GET", "/api/InstituteBranchCourses/filter", [this](const FakeRequest &) {
            std::lock_guard lock(_mutex);
            Json list = Json::array();
            // Iterates by copy so that adding the employee field leaves the stored course
            // unchanged.
            for (Json course : _courses) {
                course["employee"] = employeeJson(5, "مریم", "کریمی");
                list.push_back(course);
            }
            return FakeResponse::json(list);
        });
        // Reads the multipart form. Course ids come from ++_lastCourse, so the first course gets
        // id 1.
        server.on("POST", "/api/InstituteBranchCourses/add", [this](const FakeRequest &request) {
            std::lock_guard lock(_mutex);
            Json course =
                courseJson(++_lastCourse, text(request, "Items[0].Title"), text(request, "Items[0].Description"));
            // The branch id arrives as text; QString::toInt yields 0 when it is not a number.
            course["instituteBranchId"] = text(request, "Items[0].InstituteBranchId").toInt();
            _courses.push_back(course);
            // Walks file entries from index 0 until the first index with no File part, so a gap in
            // the numbering ends the loop there.
            for (int i = 0; request.part(QStringLiteral("Items[0].InstituteBranchCourseFiles[%1].File").arg(i)); ++i) {
                const QString prefix = QStringLiteral("Items[0].InstituteBranchCourseFiles[%1]").arg(i);
                addFile(_lastCourse, text(request, prefix + ".Title"), *request.part(prefix + ".File"));
            }
            return FakeResponse::json({{"isSuccess", true}});
        });
        // Changes only the title of the courses whose id matches the first item of the JSON body.
        // An unknown id changes nothing but still reports success.
        server.on("PUT", "/api/InstituteBranchCourses/update", [this](const FakeRequest &request) {
            std::lock_guard lock(_mutex);
            const Json item = request.json()["items"][0];
            for (Json &course : _courses)
                if (course["instituteBranchCourseId"] == item["instituteBranchCourseId"])
                    course["title"] = item["title"];
            return FakeResponse::json({{"isSuccess", true}});
        });
        server.on("DELETE", "/api/InstituteBranchCourses/delete", [this](const FakeRequest &request) {
            std::lock_guard lock(_mutex);
            // Only the first id in the request is used. Every stored course with that id is
            // erased.
            const Json id = request.json()["instituteBranchCourseIds"][0];
            _courses.erase(std::remove_if(_courses.begin(), _courses.end(),
                                          [&id](const Json &c) { return c["instituteBranchCourseId"] == id; }),
                           _courses.end());
            return FakeResponse::json({{"isSuccess", true}});
        });
        // The first capture group is the course id. The title and teacher name in the reply are
        // fixed. Files are filtered by that id, and each gets a download path for the route below;
        // course 1, file 2 gives "/api/portal/courses/1/files/2/download".
        server.onMatch("GET", QRegularExpression("/api/portal/courses/([0-9]+)"), [this](const FakeRequest &request) {
            std::lock_guard lock(_mutex);
            const int id = request.captures.value(0).toInt();
            Json files = Json::array();
            for (const Json &file : _files)
                if (file["courseId"] == id)
                    files.push_back({{"instituteBranchCourseFileId", file["id"]},
                                     {"title", file["title"]},
                                     {"fileName", file["fileName"]},
                                     {"file", "/api/portal/courses/" + std::to_string(id) + "/files/" +
                                                  std::to_string(file["id"].get<int>()) + "/download"}});
            return FakeResponse::json({{"title", "دوره"}, {"teacherName", "مریم کریمی"}, {"files", files}});
        });
        server.onMatch("GET", QRegularExpression("/api/portal/courses/[0-9]+/files/([0-9]+)/download"),
                       [this](const FakeRequest &request) {
                           std::lock_guard lock(_mutex);
                           // The download must carry the bearer token "tok" or it gets 401. The
                           // file is found by its id alone; the course id in the path is not
                           // compared.
                           if (request.header("Authorization") != "Bearer tok")
                               return FakeResponse::json({{"message", "no"}}, 401);
                           for (const Json &file : _files)
                               if (file["id"] == request.captures.value(0).toInt())
                                   return FakeResponse::bytes(
                                       QByteArray::fromStdString(file["content"].get<std::string>()));
                           return FakeResponse::json({{"message", "none"}}, 404);
                       });
        // Adds one file to a course that already exists, with the course id taken from the form
        // text.
        server.on("POST", "/api/instituteBranchCourseFiles/add", [this](const FakeRequest &request) {
            std::lock_guard lock(_mutex);
            addFile(text(request, "Items[0].InstituteBranchCourseId").toInt(), text(request, "Items[0].Title"),
                    *request.part("Items[0].File"));
            return FakeResponse::json({{"isSuccess", true}});
        });
        server.on("DELETE", "/api/instituteBranchCourseFiles/delete", [this](const FakeRequest &request) {
            std::lock_guard lock(_mutex);
            // Uses only the first file id in the request and erases every stored file with that
            // id.
            const Json id = request.json()["instituteBranchCourseFileIds"][0];
            _files.erase(std::remove_if(_files.begin(), _files.end(), [&id](const Json &f) { return f["id"] == id; }),
                         _files.end());
            return FakeResponse::json({{"isSuccess", true}});
        });
    }

private:
    // Dereferences the part without checking it, so the named field must be present in the
    // request.
    static QString text(const FakeRequest &request, const QString &name)
    {
        return QString::fromUtf8(request.part(name)->content);
    }
    // File ids come from ++_lastFile and are shared across all courses. A part with no file name
    // is stored as "file". The content is kept as a string so that the download route can return
    // it byte for byte.
    void addFile(int courseId, const QString &title, const FakePart &part)
    {
        _files.push_back({{"id", ++_lastFile},
                          {"courseId", courseId},
                          {"title", title.toStdString()},
                          {"fileName", part.fileName.value_or("file").toStdString()},
                          {"content", part.content.toStdString()}});
    }

    // Guards all four fields below, because the handlers run on the server's threads while the
    // test reads nothing directly.
    std::mutex _mutex;
    Json _courses = Json::array();
    Json _files = Json::array();
    int _lastCourse = 0;
    int _lastFile = 0;
};

// Queues a file with the given name and bytes as the next one the picker returns. It must be
// called before the click that opens the picker.
void pickInto(CoursesEnvironment &env, const QString &name, const QByteArray &bytes)
{
    env.picker->setNextFile(env.file(name, bytes));
}
} // namespace

class CoursesFlowTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void createEditOpenDownloadAndDeleteFromTheHub()
    {
        CoursesEnvironment env;
        CourseStore store;
        store.install(*env.server);
        // Redirects private files into the test folder, so the downloaded file lands where the
        // test can read it.
        PrivateFiles::setTemporaryRootForTests(env.folder->path());
        // Replaces the launcher so that opening a file is recorded in launches() instead of
        // starting another program.
        TestLauncher *launcher = TestLauncher::install();
        // Logs in as a non-teacher of institute 12, the same id the hub page is built with below.
        env.app->preferences().values = {{"isLogin", "true"}, {"isTeacher", "false"}, {"instituteId", "12"}};
        auto *hub = new ShowMenuListPage(12);
        env.app->setPage(hub);

        QWidget *card = hub->findChild<QWidget *>("coursesCard");
        QVERIFY(findButton(card, "viewButton")->isEnabled());
        findButton(card, "viewButton")->click();
        QTRY_VERIFY(env.top<ShowAllInstituteBranchCoursePage>());
        auto *list = env.top<ShowAllInstituteBranchCoursePage>();
        // Waits for manages() before reading the body. The store starts with no courses, so the
        // list must show its empty state.
        QTRY_VERIFY(list->manages());
        QTRY_COMPARE(bodyShown(list), ListBody::Shown::Empty);

        // A new course with two files.
        findButton(list, "addCourseButton")->click();
        QTRY_VERIFY(env.top<AddInstituteBranchCoursePage>());
        auto *add = env.top<AddInstituteBranchCoursePage>();
        QTRY_COMPARE(choices(add, "branchChoice"), QStringList{"مرکزی"});
        QTRY_COMPARE(choices(add, "teacherChoice"), QStringList{"مریم کریمی"});
        choose(add, "branchChoice", 0);
        choose(add, "teacherChoice", 0);
        typeInto(add, "courseTitleField", QStringLiteral("مکالمه"));
        typeInto(add, "courseDescriptionField", QStringLiteral("روزهای زوج"));
        typeInto(add, "coursePriceField", QStringLiteral("2500000"));
        const QList<std::pair<QString, QString>> picked{{"lesson.pdf", "جزوه"}, {"chart.png", "نمودار"}};
        for (const auto &[name, title] : picked) {
            // Records the row count first and then waits for exactly one more, so each pick adds
            // one row whose name is checked.
            const qsizetype before = add->files().size();
            // The content "content of lesson.pdf" is what the later download must read back.
            pickInto(env, name, "content of " + name.toUtf8());
            findButton(add, "addFileButton")->click();
            QTRY_COMPARE(add->files().size(), before + 1);
            QCOMPARE(add->files().last()->name, name);
            typeInto(add->files().last()->row, "fileTitleField", title);
            typeInto(add->files().last()->row, "fileDescriptionField", QStringLiteral("فصل"));
        }
        // Marks one debug message, of any text, as expected, so debug output from the save does
        // not fail the test.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(".*"));
        findButton(add, "saveButton")->click();
        // Saving returns to the same list instance. The card text is a fixed prefix followed by
        // the typed title.
        QTRY_COMPARE(env.top<ShowAllInstituteBranchCoursePage>(), list);
        QTRY_COMPARE(cardTitles(list), QStringList{"دوره مکالمه"});

        // Its title changed.
        findButton(list->findChild<ListBody *>()->card(0), "editButton")->click();
        QTRY_VERIFY(env.top<EditInstituteBranchCoursePage>());
        auto *edit = env.top<EditInstituteBranchCoursePage>();
        // Waits until the edit form has selected the teacher before the title is typed and saved.
        QTRY_COMPARE(edit->findChild<QComboBox *>("teacherChoice")->currentIndex(), 0);
        typeInto(edit, "courseTitleField", QStringLiteral("مکالمه پیشرفته"));
        findButton(edit, "saveButton")->click();
        QTRY_COMPARE(env.top<ShowAllInstituteBranchCoursePage>(), list);
        QTRY_COMPARE(cardTitles(list), QStringList{"دوره مکالمه پیشرفته"});

        // Its page: the two files, one downloaded and opened.
        findButton(list->findChild<ListBody *>()->card(0), "viewButton")->click();
        QTRY_VERIFY(env.top<ShowOneInstituteBranchCoursePage>());
        auto *course = env.top<ShowOneInstituteBranchCoursePage>();
        // The portal reply lists the two files of this course, one tile each.
        QTRY_COMPARE(course->findChildren<LearningFileTile *>().size(), 2);
        LearningFileTile *tile = course->findChildren<LearningFileTile *>().first();
        // The tile must be shown and laid out taller than 20 pixels so that the click at y = 10
        // lands inside it.
        QTRY_VERIFY(tile->isVisible() && tile->height() > 20);
        QTest::mouseClick(tile, Qt::LeftButton, {}, QPoint(tile->width() / 2, 10));
        // Waits for either outcome, a launch or an error toast. The next line then requires that
        // it was not an error.
        QTRY_COMPARE(launcher->launches().size() + env.app->errorToasts().size(), 1);
        QCOMPARE(env.app->errorToasts(), QStringList{});
        // Reading the launched local file proves the download sent the bearer token and saved the
        // bytes that pickInto supplied.
        QFile opened(launcher->launches().first().toLocalFile());
        QVERIFY(opened.open(QIODevice::ReadOnly));
        QCOMPARE(opened.readAll(), QByteArray("content of lesson.pdf"));

        // A third file added, then the first removed.
        findButton(course, "addFileButton")->click();
        QTRY_VERIFY(env.top<CourseFileFormPage>());
        auto *form = env.top<CourseFileFormPage>();
        typeInto(form, "fileTitleField", QStringLiteral("تمرین"));
        typeInto(form, "fileDescriptionField", QStringLiteral("هفته دوم"));
        // The picker is primed before pickFileButton is clicked, and the test waits for
        // pickedFile() before saving.
        pickInto(env, "drill.docx", "drill");
        findButton(form, "pickFileButton")->click();
        QTRY_VERIFY(form->pickedFile());
        findButton(form, "saveButton")->click();
        QTRY_COMPARE(env.top<ShowOneInstituteBranchCoursePage>(), course);
        QTRY_COMPARE(course->findChildren<LearningFileTile *>().size(), 3);
        // findButton returns the first remove button. The removal only goes ahead after the
        // overlay's accept button is clicked.
        findButton(course, "removeFileButton")->click();
        QTRY_VERIFY(overlayButton(*env.app, "confirmAccept"));
        overlayButton(*env.app, "confirmAccept")->click();
        QTRY_COMPARE(course->findChildren<LearningFileTile *>().size(), 2);
        // Waits until the page is no longer busy, so that its request finishes before the test
        // navigates away.
        QTRY_VERIFY(!course->isBusy());

        // Back on the list, the course deleted.
        env.app->navigator()->maybePop();
        QTRY_COMPARE(env.top<ShowAllInstituteBranchCoursePage>(), list);
        findButton(list->findChild<ListBody *>()->card(0), "deleteButton")->click();
        QTRY_VERIFY(overlayButton(*env.app, "confirmAccept"));
        overlayButton(*env.app, "confirmAccept")->click();
        // Deleting the only course brings back the empty state, and no error toast has appeared
        // during the whole run.
        QTRY_COMPARE(bodyShown(list), ListBody::Shown::Empty);
        QCOMPARE(env.app->errorToasts(), QStringList{});
    }
};

// QTEST_MAIN supplies main(). Including the .moc is needed because the Q_OBJECT class is declared
// in this .cpp file.
QTEST_MAIN(CoursesFlowTest)
#include "tst_coursesflow.moc"
