/*
 * Tests ShowOneInstituteBranchCoursePage, the single-course view with its learning files, and the
 * CourseFileFormPage it opens, all against the fake server. openCourse registers the answer for
 * course 9 before it builds the page. The helpers read a label's text, the titles of the file
 * tiles in order, and the current view of the page's QStackedWidget, which the tests see switch
 * between the loading, content and retry views. The tests cover defaults for sparse answers,
 * failures that keep earlier content, confirmed removal with a busy state, dropping an answer that
 * arrives out of order, and the add-file form's checks, upload and reload.
 */
#include "CoursesFixture.h"

#include <QProgressBar>
#include <QStackedWidget>

#include <atomic>
#include <mutex>

#include "Component/AppBarWidget.h"
#include "Component/LearningFileTile.h"
#include "Platform/BidiText.h"

namespace {
// Only the course route carries the id; it matches the 9 that every test passes to the page's
// constructor.
const QString CoursePath = QStringLiteral("/api/portal/courses/9");
const QString RemovePath = QStringLiteral("/api/instituteBranchCourseFiles/delete");
const QString AddPath = QStringLiteral("/api/instituteBranchCourseFiles/add");

// A null id leaves instituteBranchCourseFileId out, giving a file that has no remove button. id is
// a Json value, so both numeric and string ids can be tested.
Json fileJson(const Json &id, const QString &title)
{
    Json file{{"title", title.toStdString()},
              {"description", "فصل"},
              {"createDate", "2024-03-01T10:00:00"},
              {"fileName", "a.pdf"},
              {"file", "/api/portal/courses/9/files/1/download"}};
    if (!id.is_null())
        file["instituteBranchCourseFileId"] = id;
    return file;
}

ShowOneInstituteBranchCoursePage *openCourse(CoursesEnvironment &env, FakeResponse answer)
{
    // The answer is taken by value and moved into the route registration.
    env.server->on("GET", CoursePath, std::move(answer));
    auto *page = new ShowOneInstituteBranchCoursePage(9, QStringLiteral("عنوان کارت"));
    env.app->setPage(page);
    return page;
}

QString labelText(QWidget *page, const char *name)
{
    // Returns an empty string when the label is missing, so a check fails on its value instead of
    // crashing on null.
    auto *label = page->findChild<QLabel *>(QString::fromLatin1(name));
    return label ? label->text() : QString();
}

QStringList tileTitles(QWidget *page)
{
    QStringList titles;
    // The collected titles are compared in order against the expected list.
    for (LearningFileTile *tile : page->findChildren<LearningFileTile *>())
        titles << QString::fromStdString(tile->file.value("title", ""));
    return titles;
}

QWidget *shownView(QWidget *page)
{
    // Uses the first QStackedWidget under the page. Tests compare its current widget's objectName
    // to tell which view is shown.
    return page->findChild<QStackedWidget *>()->currentWidget();
}
} // namespace

class CoursePageTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void showsTheAnswerOrItsDefaults_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("heading");
        QTest::addColumn<QString>("teacher");
        QTest::addColumn<QStringList>("tiles");
        // An empty body, an empty object, null files and an empty files array all fall back to the
        // card title as the heading and a dash for the teacher, with no tiles.
        QTest::newRow("empty body") << QByteArray() << "عنوان کارت"
                                    << "استاد: —" << QStringList{};
        QTest::newRow("empty object") << QByteArray("{}") << "عنوان کارت"
                                      << "استاد: —" << QStringList{};
        // A title containing markup is shown as given, because the heading label is plain text.
        QTest::newRow("files null") << QByteArray(
                                           R"({"title": "<i>دوره</i>", "teacherName": "مریم کریمی", "files": null})")
                                    << "<i>دوره</i>"
                                    << "استاد: مریم کریمی" << QStringList{};
        QTest::newRow("files empty") << QByteArray(R"({"title": null, "files": []})") << "عنوان کارت"
                                     << "استاد: —" << QStringList{};
        // Only the first file has an id, so exactly one remove button is expected.
        QTest::newRow("two files")
            << QByteArray(
                   R"({"title": "مکالمه", "files": [{"instituteBranchCourseFileId": 1, "title": "یک"}, {"title": "دو"}]})")
            << "مکالمه"
            << "استاد: —" << QStringList{"یک", "دو"};
    }
    void showsTheAnswerOrItsDefaults()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QString, heading);
        QFETCH(QString, teacher);
        QFETCH(QStringList, tiles);
        CoursesEnvironment env;
        auto *page = openCourse(env, FakeResponse::text(answer, 200, "application/json"));
        // Before the answer arrives, the loading view is current.
        QCOMPARE(shownView(page)->objectName(), QStringLiteral("courseLoading"));
        QTRY_VERIFY(page->course());
        QCOMPARE(shownView(page)->objectName(), QStringLiteral("courseScroll"));
        // The course is requested without any query string.
        QCOMPARE(requestsTo(*env.server, "GET", CoursePath).first().rawQuery, QString());
        QCOMPARE(labelText(page, "courseHeading"), heading);
        QCOMPARE(page->findChild<QLabel *>("courseHeading")->textFormat(), Qt::PlainText);
        QCOMPARE(labelText(page, "courseTeacher"), teacher);
        // The app bar keeps the title passed to the constructor even when the answer brings
        // another heading.
        QCOMPARE(page->findChild<AppBarWidget *>()->inputs().title, QStringLiteral("عنوان کارت"));
        QCOMPARE(tileTitles(page), tiles);
        QCOMPARE(bool(page->findChild<QLabel *>("noFiles")), tiles.isEmpty());
        // A file without its id cannot be removed: it has no button.
        QCOMPARE(page->findChildren<QAbstractButton *>("removeFileButton").size(), tiles.isEmpty() ? 0 : 1);
        QVERIFY(findButton(page, "addFileButton")->isEnabled());
    }

    // A failed first load leaves only the retry; a failed reload brings the earlier content back.
    void failuresKeepWhatWasThere()
    {
        CoursesEnvironment env;
        // A 500 answer with a message shows that message as a toast and leaves only the retry
        // view.
        auto *page = openCourse(env, FakeResponse::json({{"message", "خطای سرور"}}, 500));
        QTRY_COMPARE(shownView(page)->objectName(), QStringLiteral("retryView"));
        QCOMPARE(env.app->errorToasts(), QStringList{"خطای سرور"});
        QVERIFY(findButton(page, "retryButton")->isVisible());

        // The retry gets a valid answer with one file.
        env.server->on("GET", CoursePath,
                       FakeResponse::json({{"title", "مکالمه"}, {"files", Json::array({fileJson(1, "یک")})}}));
        findButton(page, "retryButton")->click();
        QTRY_COMPARE(tileTitles(page), QStringList{"یک"});

        // "files" of the wrong form fails the load; the earlier content stays.
        env.server->on("GET", CoursePath, FakeResponse::json({{"title", "دیگر"}, {"files", Json::array({1})}}));
        page->findChild<AppBarWidget *>()->inputs().onRefresh();
        // The second error toast belongs to the failed reload.
        QTRY_COMPARE(env.app->errorToasts().size(), 2);
        QTRY_COMPARE(shownView(page)->objectName(), QStringLiteral("courseScroll"));
        QCOMPARE(labelText(page, "courseHeading"), QStringLiteral("مکالمه"));
        QCOMPARE(tileTitles(page), QStringList{"یک"});
    }

    // loads is the number of course GETs expected in total. It is 2 when the removal succeeds and
    // a reload follows, and 1 for a cancel or a refusal. A missing isSuccess counts as success.
    void removal_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QStringList>("errors");
        QTest::addColumn<QStringList>("successes");
        QTest::addColumn<int>("loads");
        QTest::newRow("cancelled") << false << QByteArray() << QStringList{} << QStringList{} << 1;
        QTest::newRow("done without isSuccess")
            << true << QByteArray("{}") << QStringList{} << QStringList{"فایل حذف شد"} << 2;
        QTest::newRow("done") << true << QByteArray(R"({"isSuccess": true})") << QStringList{}
                              << QStringList{"فایل حذف شد"} << 2;
        QTest::newRow("refused") << true << QByteArray(R"({"isSuccess": false})") << QStringList{"خطا در حذف فایل"}
                                 << QStringList{} << 1;
        QTest::newRow("refused with message")
            << true << QByteArray(R"({"isSuccess": false, "message": "x"})") << QStringList{"x"} << QStringList{} << 1;
    }
    // The id goes back as received; the busy flag holds from the confirmation to the end of the
    // reload and keeps the add and remove buttons away meanwhile.
    void removal()
    {
        QFETCH(bool, confirm);
        QFETCH(QByteArray, answer);
        QFETCH(QStringList, errors);
        QFETCH(QStringList, successes);
        QFETCH(int, loads);
        CoursesEnvironment env;
        // The 300 ms delay keeps the DELETE in flight long enough for the busy state to be
        // observed.
        env.server->on("DELETE", RemovePath, FakeResponse::text(answer, 200, "application/json").withDelay(300));
        // The string id "f-77" and the title markup are checked later in the request body and in
        // the confirm message.
        auto *page = openCourse(env, FakeResponse::json({{"files", Json::array({fileJson("f-77", "<b>جزوه</b>")})}}));
        QTRY_COMPARE(tileTitles(page), QStringList{"<b>جزوه</b>"});
        findButton(page, "removeFileButton")->click();
        QTRY_VERIFY(overlayButton(*env.app, "confirmAccept"));
        QCOMPARE(env.app->navigator()->findChild<QLabel *>("confirmTitle")->text(), QStringLiteral("حذف فایل آموزشی"));
        QCOMPARE(BidiText::withoutIsolates(env.app->navigator()->findChild<QLabel *>("confirmMessage")->text()),
                 QStringLiteral("فایل «<b>جزوه</b>» حذف شود؟"));
        overlayButton(*env.app, confirm ? "confirmAccept" : "confirmCancel")->click();
        if (confirm) {
            QTRY_VERIFY(page->isBusy());
            QVERIFY(!findButton(page, "addFileButton")->isEnabled());
            QVERIFY(!findButton(page, "removeFileButton")->isEnabled());
            QVERIFY(page->findChild<QProgressBar *>("busyBar")->isVisible());
            QTRY_COMPARE(requestsTo(*env.server, "DELETE", RemovePath).size(), 1);
            QCOMPARE(requestsTo(*env.server, "DELETE", RemovePath).first().json(),
                     Json::parse(R"({"instituteBranchCourseFileIds": ["f-77"]})"));
        }
        // In the cancelled row the page never becomes busy, so this check passes at once.
        QTRY_VERIFY(!page->isBusy());
        QCOMPARE(env.app->errorToasts(), errors);
        QCOMPARE(env.app->successToasts(), successes);
        QTRY_COMPARE(requestsTo(*env.server, "GET", CoursePath).size(), loads);
        QTRY_VERIFY(!page->isLoading());
        QVERIFY(findButton(page, "addFileButton")->isEnabled());
    }

    // A refresh sent before a removal must not bring the file back after the removal's reload.
    void anOlderAnswerNeverReplacesANewerOne()
    {
        CoursesEnvironment env;
        // The mutex guards files, which the GET and DELETE handlers share.
        std::mutex mutex;
        std::atomic<int> gets = 0;
        Json files = Json::array({fileJson(1, "یک"), fileJson(2, "دو")});
        // The answer is built before the delay is applied, so the slow second GET carries both
        // files even though it arrives after the removal.
        env.server->on("GET", CoursePath, [&](const FakeRequest &) {
            std::lock_guard lock(mutex);
            FakeResponse answer = FakeResponse::json({{"files", files}});
            return ++gets == 2 ? std::move(answer).withDelay(1200) : answer;
        });
        env.server->on("DELETE", RemovePath, [&](const FakeRequest &) {
            std::lock_guard lock(mutex);
            files.erase(0);
            return FakeResponse::json({{"isSuccess", true}});
        });
        auto *page = new ShowOneInstituteBranchCoursePage(9, QStringLiteral("دوره"));
        env.app->setPage(page);
        QTRY_COMPARE(tileTitles(page), (QStringList{"یک", "دو"}));
        page->load(); // slow: answers with both files, after the removal
        // Waiting for the second GET makes sure the slow refresh is already in flight before the
        // removal starts.
        QTRY_COMPARE(gets.load(), 2);
        page->removeFile(fileJson(1, "یک"));
        QTRY_VERIFY(overlayButton(*env.app, "confirmAccept"));
        overlayButton(*env.app, "confirmAccept")->click();
        // The third GET is the removal's reload, and it answers with only the second file.
        QTRY_COMPARE(gets.load(), 3);
        // The explicit timeout covers the 1200 ms delayed answer, which must arrive and be
        // dropped.
        QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading(), 5000);
        QCOMPARE(tileTitles(page), QStringList{"دو"});
    }

    // Both field checks show at once without a toast; then the file is asked for; the upload
    // holds the page until it answers, and a failure lets it go again.
    void fileFormChecksAndHoldsWhileSaving()
    {
        CoursesEnvironment env;
        // An empty course object is enough here: the form only needs the page to have loaded.
        env.server->on("GET", CoursePath, FakeResponse::json(Json::object()));
        // A 400 answer carrying a message, delayed 600 ms so the form's saving state can be
        // observed.
        env.server->on("POST", AddPath, FakeResponse::json({{"message", "فایل بزرگ است"}}, 400).withDelay(600));
        auto *page = new ShowOneInstituteBranchCoursePage(9, QStringLiteral("دوره"));
        env.app->setPage(page);
        QTRY_VERIFY(page->course());
        findButton(page, "addFileButton")->click();
        QTRY_VERIFY(env.top<CourseFileFormPage>());
        auto *form = env.top<CourseFileFormPage>();

        // Saving with both fields empty shows both field errors together. After the idle wait, no
        // toast at all has been shown.
        findButton(form, "saveButton")->click();
        QCOMPARE(findField(form, "fileTitleField")->shownError(), QStringLiteral("عنوان را وارد کنید"));
        QCOMPARE(findField(form, "fileDescriptionField")->shownError(), QStringLiteral("توضیحات را وارد کنید"));
        QVERIFY(waitForRoadsIdle());
        QVERIFY(env.app->toasts().isEmpty());

        // The title has spaces at both ends. The request sends it trimmed, but the field keeps its
        // spaces.
        typeText(findField(form, "fileTitleField"), QStringLiteral(" جزوه "));
        typeText(findField(form, "fileDescriptionField"), QStringLiteral("فصل یک"));
        findButton(form, "saveButton")->click();
        // With both fields valid, the missing file is reported as a toast instead of a field
        // error.
        QTRY_COMPARE(env.app->errorToasts(), QStringList{"فایل را انتخاب کنید"});

        env.picker->setNextFile(env.file("tool.exe", "MZ"));
        findButton(form, "pickFileButton")->click();
        QTRY_COMPARE(findButton(form, "pickFileButton")->text(), QStringLiteral("tool.exe"));
        // The picker is asked with an empty extension list, so any file type can be chosen, and an
        // .exe is accepted.
        QCOMPARE(env.picker->requests().first().extensions, QStringList{});
        findButton(form, "saveButton")->click();
        QTRY_VERIFY(form->isSaving());
        QVERIFY(!findField(form, "fileTitleField")->isEnabled());
        QVERIFY(!findButton(form, "pickFileButton")->isEnabled());
        // Neither the navigator's pop nor the app bar's back action closes the form while it is
        // saving.
        env.app->navigator()->maybePop();
        form->findChild<AppBarWidget *>()->inputs().onBack();
        QCOMPARE(env.top<CourseFileFormPage>(), form);

        QTRY_COMPARE(env.app->errorToasts().last(), QStringLiteral("فایل بزرگ است"));
        QTRY_VERIFY(!form->isSaving());
        const FakeRequest sent = requestsTo(*env.server, "POST", AddPath).first();
        // The upload has four multipart parts, all indexed as Items[0]. The course id 9 goes as a
        // text part, and the file keeps its picked name.
        QCOMPARE(sent.parts.size(), 4);
        QCOMPARE(sent.parts[0].name, QStringLiteral("Items[0].InstituteBranchCourseId"));
        QCOMPARE(sent.parts[0].content, QByteArray("9"));
        QCOMPARE(sent.parts[1].name, QStringLiteral("Items[0].Title"));
        QCOMPARE(QString::fromUtf8(sent.parts[1].content), QStringLiteral("جزوه"));
        QCOMPARE(sent.parts[2].name, QStringLiteral("Items[0].Description"));
        QCOMPARE(sent.parts[3].name, QStringLiteral("Items[0].File"));
        QCOMPARE(sent.parts[3].fileName, std::optional<QString>(QStringLiteral("tool.exe")));
        QCOMPARE(findField(form, "fileTitleField")->text(), QStringLiteral(" جزوه "));

        // Back works again, and closing without a result does not reload the course.
        env.app->navigator()->maybePop();
        QTRY_COMPARE(env.top<ShowOneInstituteBranchCoursePage>(), page);
        QVERIFY(waitForRoadsIdle());
        // Only the first course GET exists, so the failed upload did not trigger a reload.
        QCOMPARE(requestsTo(*env.server, "GET", CoursePath).size(), 1);
    }

    // A missing isSuccess counts as saved. An explicit false is a refusal.
    void fileFormSavedReloadsTheCourse_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<bool>("saved");
        QTest::newRow("no isSuccess") << QByteArray(R"({})") << true;
        QTest::newRow("isSuccess true") << QByteArray(R"({"isSuccess": true})") << true;
        QTest::newRow("refused") << QByteArray(R"({"isSuccess": false})") << false;
    }
    void fileFormSavedReloadsTheCourse()
    {
        QFETCH(QByteArray, answer);
        QFETCH(bool, saved);
        CoursesEnvironment env;
        env.server->on("GET", CoursePath, FakeResponse::json(Json::object()));
        env.server->on("POST", AddPath, FakeResponse::text(answer, 200, "application/json"));
        auto *page = new ShowOneInstituteBranchCoursePage(9, QStringLiteral("دوره"));
        env.app->setPage(page);
        QTRY_VERIFY(page->course());
        findButton(page, "addFileButton")->click();
        QTRY_VERIFY(env.top<CourseFileFormPage>());
        auto *form = env.top<CourseFileFormPage>();
        typeText(findField(form, "fileTitleField"), QStringLiteral("جزوه"));
        typeText(findField(form, "fileDescriptionField"), QStringLiteral("فصل"));
        env.picker->setNextFile(env.file("a.pdf", "%PDF"));
        findButton(form, "pickFileButton")->click();
        QTRY_VERIFY(form->pickedFile());
        findButton(form, "saveButton")->click();
        if (saved) {
            // On success the form closes back to the course page, which loads the course a second
            // time.
            QTRY_COMPARE(env.app->successToasts(), QStringList{"فایل ثبت شد"});
            QTRY_COMPARE(env.top<ShowOneInstituteBranchCoursePage>(), page);
            QTRY_COMPARE(requestsTo(*env.server, "GET", CoursePath).size(), 2);
        } else {
            // On a refusal the page's own error text is shown, and the form stays open with the
            // entered title.
            QTRY_COMPARE(env.app->errorToasts(), QStringList{"خطا در ثبت فایل"});
            QTRY_VERIFY(!form->isSaving());
            QCOMPARE(env.top<CourseFileFormPage>(), form);
            QCOMPARE(findField(form, "fileTitleField")->text(), QStringLiteral("جزوه"));
        }
    }
};

// QTEST_MAIN supplies main. The moc include is needed because the Q_OBJECT class is declared in
// this .cpp.
QTEST_MAIN(CoursePageTest)
#include "tst_coursepage.moc"
