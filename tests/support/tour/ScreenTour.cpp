#include "ScreenTour.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QSet>
#include <QTabBar>
#include <QTest>
#include <QTextDocumentFragment>

#include <memory>

#include "Activity/ClassSessionsPage.h"
#include "Activity/FirstPages.h"
#include "Activity/LegalDocument.h"
#include "Activity/Links.h"
#include "Activity/RegisterInstitutePage.h"
#include "Activity/ShowAllClassesPage.h"
#include "Component/ClampedLabel.h"
#include "Component/ClassTimeDialog.h"
#include "Component/FormDialog.h"
#include "Component/OpenerMark.h"
#include "Component/StudentSelectorDialog.h"
#include "Component/TimePicker.h"
#include "DemoHandlers.h"
#include "FakeServer.h"
#include "ListItem/ClassList.h"
#include "ListItem/EmployeeList.h"
#include "ListItem/InstituteBranchCourseList.h"
#include "ListItem/InstituteBranchList.h"
#include "ListItem/LevelList.h"
#include "ListItem/StudentList.h"
#include "Message/CircularProgress.h"
#include "Message/LoadingWidget.h"
#include "Server/Addresses.h"
#include "Server/GetData.h"
#include "TestApp.h"
#include "TestClipboard.h"
#include "TestFilePicker.h"
#include "TestLauncher.h"
#include "TestShareFacility.h"

namespace ScreenTour {
namespace {

constexpr int SettleMs = 15000;

Json readSeed()
{
    QFile file(QStringLiteral(DEMO_SEED_FILE));
    if (!file.open(QIODevice::ReadOnly))
        return Json::object();
    return JsonText::parse(file.readAll());
}

// The seed with no records: every list of the administrator shows its empty state.
Json emptied(Json seed)
{
    for (const char *collection :
         {"InstituteBranches", "Employees", "Levels", "Students", "Classes", "ClassTimes", "ClassStudents",
          "Attendance", "ClassFiles", "InstituteBranchCourses", "InstituteBranchCourseFiles",
          "InstituteBranchEmployees", "ClassFileContents", "SessionTasks", "HomeworkFinals"})
        seed[collection] = Json::array();
    return seed;
}

// A class as the server lists it: with its students (each with the student's record) and its
// weekly times, so that the pages opened from it show them.
Json servedClass(const Json &seed, qsizetype index)
{
    Json record = seed["Classes"][index];
    const Json id = record.value("classId", Json());
    const auto children = [&](const char *collection) {
        Json list = Json::array();
        for (const Json &child : seed[collection])
            if (child.value("classId", Json()) == id)
                list.push_back(child);
        return list;
    };
    record["classTimes"] = children("ClassTimes");
    record["classStudents"] = children("ClassStudents");
    for (Json &member : record["classStudents"])
        for (const Json &student : seed["Students"])
            if (student.value("studentId", Json()) == member.value("studentId", Json()))
                member["student"] = student;
    return record;
}

bool loading(QWidget *window)
{
    for (QWidget *each : window->findChildren<QWidget *>()) {
        if ((qobject_cast<LoadingWidget *>(each) || qobject_cast<CircularProgress *>(each)) && each->isVisible())
            return true;
    }
    return false;
}

class Walk
{
public:
    Walk(const Visit &visit, QSize size, QStringList &problems) : _visit(visit), _size(size), _problems(problems) {}

    // A demo institute on its own server for the next windows.
    void serve(Json seed)
    {
        _app.reset();
        JsonHttpClient::network().clearConnectionCache();
        _server = std::make_unique<FakeServer>();
        _store = std::make_unique<DemoStore>(std::move(seed));
        registerAllHandlers(*_server, *_store);
        Addresses::setBaseUrlForTests(_server->baseUrl());
    }

    void finish()
    {
        _app.reset();
        JsonHttpClient::network().clearConnectionCache();
        QCoreApplication::processEvents();
        _server.reset();
    }

    // A new window on the sign-in page: nothing stored, as on a first start.
    void openWindow()
    {
        _app.reset();
        _app = std::make_unique<TestApp>(_size);
        // Opened as on a screen that leaves exactly this size free: a small one too.
        _app->window()->openWithin(QRect(QPoint(), _size + MyApp::FrameAllowance));
        // Nothing leaves the window: no browser, no file dialog, no share sheet.
        TestLauncher::install();
        TestFilePicker::install();
        _share = TestShareFacility::install();
        _clipboard = TestClipboard::install();
        _app->setPage(FirstPages::loginPage());
        _seen.clear();
        settle(QStringLiteral("login"));
    }

    // Waits until nothing loads and no request has come in for a few rounds of events.
    bool settle(const QString &where)
    {
        qsizetype last = -1;
        int calm = 0;
        const bool settled = QTest::qWaitFor(
            [&] {
                const qsizetype count = _server->requestCount();
                if (loading(_app->window()) || count != last) {
                    last = count;
                    calm = 0;
                    return false;
                }
                return ++calm >= 5;
            },
            SettleMs);
        if (!settled)
            _problems << where + QStringLiteral(": never settled");
        return settled;
    }

    void see(const QString &name)
    {
        QCoreApplication::processEvents();
        if (_shown.contains(name))
            return;
        _shown.insert(name);
        _visit(name, kindInFront(), _app->window());
    }

    // The class of what the user looks at: the dialog on top (a form dialog's body), else the
    // page on top, or the page-sized part of it that stands in its place (a gate before a form).
    QString kindInFront() const
    {
        if (QWidget *overlay = _app->navigator()->topOverlay()) {
            QWidget *shown = overlay;
            if (auto *form = qobject_cast<FormDialog *>(overlay); form && form->body())
                shown = form->body();
            const QString kind = QString::fromLatin1(shown->metaObject()->className());
            // A dialog built of plain widgets goes by its name.
            return kind.startsWith(QLatin1Char('Q')) && !shown->objectName().isEmpty() ? shown->objectName() : kind;
        }
        QWidget *page = top();
        if (!page)
            return {};
        QString kind = QString::fromLatin1(page->metaObject()->className());
        const int area = page->width() * page->height();
        for (QWidget *part : page->findChildren<QWidget *>()) {
            const QString name = QString::fromLatin1(part->metaObject()->className());
            // A page of its own in place of the page (the consent before the registration form);
            // the list component of every list page is not one.
            if (part->isVisible() && name.endsWith(QLatin1String("Page")) && name != QLatin1String("RecordListPage") &&
                part->width() * part->height() * 5 >= area * 4)
                kind = name;
        }
        return kind;
    }

    // Presses `button` on `root`, shows the dialog it opens as `name`, and closes it.
    void dialog(QWidget *root, const char *button, const QString &name)
    {
        Navigator *navigator = _app->navigator();
        const int before = navigator->overlayCount();
        if (!press(root, button))
            return;
        if (!QTest::qWaitFor([&] { return navigator->overlayCount() > before; }, SettleMs)) {
            _problems << name + QStringLiteral(": no dialog opened");
            return;
        }
        settle(name);
        see(name);
        while (navigator->overlayCount() > before)
            navigator->closeOverlay(navigator->topOverlay());
        settle(name);
    }

    QWidget *top() const { return _app->navigator()->topPage(); }

    bool type(const char *field, const QString &text)
    {
        auto *edit = top()->findChild<QLineEdit *>(QString::fromLatin1(field));
        if (!edit) {
            for (QWidget *holder : top()->findChildren<QWidget *>(QString::fromLatin1(field)))
                if ((edit = holder->findChild<QLineEdit *>()))
                    break;
        }
        if (!edit) {
            _problems << top()->objectName() + QStringLiteral(": no field ") + QString::fromLatin1(field);
            return false;
        }
        edit->setFocus();
        edit->setText(text);
        Q_EMIT edit->textEdited(text);
        return true;
    }

    bool press(QWidget *root, const char *name)
    {
        QAbstractButton *button = nullptr;
        if (root) {
            for (QAbstractButton *each : root->findChildren<QAbstractButton *>(QString::fromLatin1(name)))
                if (!button || (each->isVisible() && !button->isVisible()))
                    button = each;
        }
        if (!button || !button->isEnabled()) {
            _problems << (root ? root->objectName() : QString()) + QStringLiteral(": no button ") +
                             QString::fromLatin1(name);
            return false;
        }
        button->click();
        return true;
    }

    // Signs in through the sign-in page, as the user does.
    bool signIn(const char *userName)
    {
        if (!type("userNameField", QString::fromLatin1(userName)) ||
            !type("passwordField", QStringLiteral("demo1234")) || !press(top(), "loginButton"))
            return false;
        const bool home =
            QTest::qWaitFor([this] { return top()->objectName() != QLatin1String("LoginPage"); }, SettleMs);
        if (!home)
            _problems << QStringLiteral("sign-in as ") + QString::fromLatin1(userName) + QStringLiteral(" failed");
        return home && settle(top()->objectName());
    }

    // Back to `page`: the overlays close, the pages above it go.
    void backTo(QWidget *page)
    {
        Navigator *navigator = _app->navigator();
        navigator->closeAllOverlays();
        while (navigator->topPage() && navigator->topPage() != page && navigator->holds(page)) {
            if (!navigator->close(navigator->topPage())) {
                _problems << navigator->topPage()->objectName() + QStringLiteral(": would not close");
                break;
            }
        }
        settle(page->objectName());
    }

    // Shows `page`, then every screen its openers (the buttons that carry Links::OpensPage) lead
    // to, `depth` steps deep, each kind of page once.
    void explore(const QString &prefix, int depth)
    {
        QWidget *page = top();
        _seen.insert(page->objectName());
        see(prefix + page->objectName());
        extras(prefix, page);
        if (depth == 0)
            return;
        QList<QPointer<QAbstractButton>> openers;
        for (QAbstractButton *button : page->findChildren<QAbstractButton *>())
            if (button->property(Links::OpensPage).toBool() && button->isEnabled())
                openers << button;
        for (const QPointer<QAbstractButton> &button : openers) {
            if (!button || !button->isEnabled())
                continue;
            button->click();
            settle(page->objectName() + QLatin1Char('/') + button->objectName());
            if (_app->navigator()->overlayCount() == 0 && top() != page && !_seen.contains(top()->objectName()))
                explore(prefix, depth - 1);
            backTo(page);
        }
    }

    // The screens a page has beside its openers: a form with its errors, a confirmation,
    // a class's hub and conversation.
    void extras(const QString &prefix, QWidget *page)
    {
        const QString name = page->objectName();
        if (name == QLatin1String("AddInstituteBranchPage") && press(page, "saveButton")) {
            settle(name);
            see(prefix + name + QStringLiteral("-errors"));
        } else if (name == QLatin1String("ShowAllBranchesPage")) {
            auto *remove = page->findChild<QAbstractButton *>(QStringLiteral("deleteButton"));
            if (remove) {
                remove->click();
                if (QTest::qWaitFor([this] { return _app->navigator()->overlayCount() > 0; }, SettleMs))
                    see(prefix + name + QStringLiteral("-confirm"));
                else
                    _problems << name + QStringLiteral(": no confirmation opened");
                _app->navigator()->closeAllOverlays();
            }
        } else if (auto *sessions = qobject_cast<ClassSessionsPage *>(page)) {
            sessionsExtras(prefix, sessions);
        } else if (name == QLatin1String("AddClassPage")) {
            dialog(page, "startDateButton", prefix + name + QStringLiteral("-JalaliDateDialog"));
            press(page, "addTimeButton");
            settle(name);
            if (press(page, "saveButton")) {
                settle(name);
                see(prefix + name + QStringLiteral("-errors"));
            }
        } else if (name == QLatin1String("AttendancePage")) {
            dialog(page, "chooseDateButton", prefix + name + QStringLiteral("-JalaliDateDialog"));
        } else if (name == QLatin1String("ShowOneInstituteBranchCoursePage") &&
                   !_seen.contains(QStringLiteral("CourseFileFormPage"))) {
            // A course's new file, whatever depth the course was reached at.
            if (press(page, "addFileButton")) {
                settle(name);
                if (top() != page)
                    explore(prefix, 0);
                backTo(page);
            }
        } else if (name == QLatin1String("CourseFileFormPage") && press(page, "saveButton")) {
            settle(name);
            see(prefix + name + QStringLiteral("-errors"));
        } else if (name == QLatin1String("EditStudentScorePage")) {
            // One score's sheet, from the open section's students.
            dialog(page, "editScoreButton", prefix + name + QStringLiteral("-sheet"));
        } else if (name == QLatin1String("AccountCenterPage") && !_copyShown) {
            // Sharing the client where neither the system's share sheet nor the clipboard takes
            // the text: the text in a dialog of its own, to copy by hand.
            _share->setAnswer(TestShareFacility::Answer::Fails);
            _clipboard->setAnswer(false);
            dialog(page, "shareTile", prefix + name + QStringLiteral("-copyDialog"));
            _share->setAnswer(TestShareFacility::Answer::Shares);
            _clipboard->setAnswer(true);
            _copyShown = true;
        } else if (name == QLatin1String("DirectChatsPage") && !_seen.contains(QStringLiteral("DirectChatPage"))) {
            // A conversation with the first one listed.
            if (press(page, "recipientCard")) {
                settle(name);
                if (top() != page)
                    explore(prefix, 0);
                backTo(page);
            }
        } else if (auto *classes = qobject_cast<ShowAllClassesPage *>(page);
                   classes && !classes->classes().isEmpty() && !_seen.contains(QStringLiteral("ClassChatPage"))) {
            const std::shared_ptr<ClassList> first = classes->classes().first();
            _app->navigator()->push(Links::classChatPage(first->classId, first->name)());
            settle(QStringLiteral("ClassChatPage"));
            _seen.insert(QStringLiteral("ClassChatPage"));
            see(prefix + QStringLiteral("ClassChatPage"));
            if (top()->findChild<QAbstractButton *>(QStringLiteral("membersButton")))
                dialog(top(), "membersButton", prefix + QStringLiteral("ChatMembersSheet"));
            backTo(page);
        }
    }

    // The sessions of a date with tasks: its dialogs, then its attendance and final grades.
    void sessionsExtras(const QString &prefix, ClassSessionsPage *page)
    {
        const QString name = page->objectName();
        page->select(QStringLiteral("2025-01-18"));
        settle(name);
        see(prefix + name + QStringLiteral("-tasks"));
        dialog(page, "addTaskButton", prefix + QStringLiteral("SessionTaskDialog"));
        dialog(page, "gradeButton", prefix + QStringLiteral("TaskGradesDialog"));
        page->setSection(1);
        settle(name);
        see(prefix + name + QStringLiteral("-attendance"));
        if (press(page, "attendanceButton")) {
            settle(name);
            if (top() != page && !_seen.contains(top()->objectName()))
                explore(prefix, 0);
            backTo(page);
        }
        page->setSection(2);
        settle(name);
        see(prefix + name + QStringLiteral("-finals"));
        if (page->findChild<QAbstractButton *>(QStringLiteral("finalEditButton")))
            dialog(page, "finalEditButton", prefix + QStringLiteral("FinalGradeDialog"));
        page->setSection(0);
    }

    // Shows the dialog `open` opens as `name`, and closes it.
    void opened(const QString &name, const std::function<void()> &open)
    {
        Navigator *navigator = _app->navigator();
        const int before = navigator->overlayCount();
        open();
        if (!QTest::qWaitFor([&] { return navigator->overlayCount() > before; }, SettleMs)) {
            _problems << name + QStringLiteral(": no dialog opened");
            return;
        }
        settle(name);
        see(name);
        while (navigator->overlayCount() > before)
            navigator->closeOverlay(navigator->topOverlay());
        settle(name);
    }

    // The dialogs of the class forms that stand alone: the students to choose, a weekly time,
    // a time of day.
    void classDialogs(const QString &prefix)
    {
        QList<StudentList> students;
        for (const Json &row : _seed["Students"])
            students << StudentList::fromJson(row);
        opened(prefix + QStringLiteral("StudentSelectorDialog"), [&] {
            StudentSelectorDialog::open({StudentSelectorDialog::Mode::Many, students, {}});
        });
        // One student to add to an existing class: its members greyed, a press on another picks it.
        QList<StudentList> members;
        const Json served = servedClass(_seed, 0);
        for (const Json &row : served["classStudents"])
            if (row.contains("student"))
                members << StudentList::fromJson(row["student"]);
        opened(prefix + QStringLiteral("StudentSelectorDialog-one"), [&] {
            StudentSelectorDialog::open({StudentSelectorDialog::Mode::One, students, members});
        });
        opened(prefix + QStringLiteral("ClassTimeDialog"), [] {
            ClassTimeDialog::open(ClassTimeDialog::Mode::Add, QStringLiteral("شنبه"), QTime(16, 0), QTime(17, 30));
        });
        opened(prefix + QStringLiteral("TimePicker"), [this] { showTimePicker(top(), QTime(16, 0)); });
    }

    // A class's hub and everything it opens.
    void classHub(const QString &prefix)
    {
        QWidget *home = top();
        const auto classItem = std::make_shared<ClassList>(ClassList::fromJson(servedClass(_seed, 0)));
        _app->navigator()->push(Links::showOneClassPage(classItem)());
        settle(QStringLiteral("ShowOneClassPage"));
        _seen.remove(QStringLiteral("ShowOneClassPage"));
        explore(prefix, 1);
        backTo(home);
    }

    // Pages no opener of the home reaches in this window (they open from the app bar).
    // `again`: shown even when a page of its kind was (an empty list after the full one).
    void pushAndSee(const QString &prefix, const Links::PageLink &link, bool again = false)
    {
        QWidget *home = top();
        _app->navigator()->push(link());
        settle(top()->objectName());
        if (again)
            _seen.remove(top()->objectName());
        if (!_seen.contains(top()->objectName()))
            explore(prefix, 0);
        backTo(home);
    }

    void signedOut()
    {
        openWindow();
        see(QStringLiteral("signed-out-LoginPage"));
        press(top(), "loginButton");
        settle(QStringLiteral("login errors"));
        see(QStringLiteral("signed-out-LoginPage-errors"));
        QWidget *login = top();
        press(login, "registerButton");
        settle(QStringLiteral("registration"));
        see(QStringLiteral("signed-out-") + top()->objectName());
        registration();
        backTo(login);
        press(login, "recoverButton");
        settle(QStringLiteral("recovery"));
        see(QStringLiteral("signed-out-") + top()->objectName());
        if (type("userNameField", QStringLiteral("admin")) && type("mobileField", QStringLiteral("09121236789")) &&
            press(top(), "sendCodeButton")) {
            settle(QStringLiteral("recovery code"));
            see(QStringLiteral("signed-out-") + top()->objectName() + QStringLiteral("-code"));
        }
        backTo(login);
    }

    // The registration form past its consent gate: empty and refused, then filled in until the
    // code is sent.
    void registration()
    {
        auto *page = qobject_cast<RegisterInstitutePage *>(top());
        if (!page) {
            _problems << QStringLiteral("registration: no registration page");
            return;
        }
        const QString name = QStringLiteral("signed-out-") + page->objectName();
        page->acceptPolicies();
        settle(name);
        see(name + QStringLiteral("-form"));
        if (!press(page, "sendCodeButton"))
            return;
        settle(name);
        see(name + QStringLiteral("-form-errors"));
        if (type("mobileField", QStringLiteral("09351112233")) &&
            type("instituteNameField", QStringLiteral("آموزشگاه نمونه")) &&
            type("userNameField", QStringLiteral("sample")) && type("passwordField", QStringLiteral("sample1234")) &&
            type("nationalCodeField", QStringLiteral("0010350829")) && press(page, "sendCodeButton")) {
            settle(name);
            if (page->codeStep())
                see(name + QStringLiteral("-code"));
            else
                _problems << name + QStringLiteral(": the code step did not come");
        }
    }

    void role(const char *userName, const QString &prefix)
    {
        openWindow();
        if (!signIn(userName))
            return;
        explore(prefix, 2);
        for (const Links::PageLink &link :
             {Links::accountCenterPage(), Links::instituteProfilePage(), Links::changePasswordPage(),
              Links::usageGuidePage(), Links::teacherNotificationsPage(), Links::communicationCenterPage(),
              Links::directChatsPage()})
            if (link)
                pushAndSee(prefix, link);
    }

    // The administrator's pages that open from a record of another page.
    void adminRecords(const QString &prefix)
    {
        const Json &branch = _seed["InstituteBranches"][0];
        const int branchId = branch.value("instituteBranchId", 1);
        const QString branchName = QString::fromStdString(branch.value("name", std::string()));
        const ClassList classItem = ClassList::fromJson(servedClass(_seed, 0));
        const EmployeeList employee = EmployeeList::fromJson(_seed["Employees"][0]);
        classHub(prefix);
        classDialogs(prefix);
        for (const Links::PageLink &link :
             {Links::editClassPage(classItem, 1), Links::excelImportPage(),
              Links::branchEmployeesPage(branchId, branchName), Links::addBranchEmployeePage(branchId, branchName),
              Links::editEmployeePage(employee), Links::legalDocumentPage(LegalDocument::terms(), false),
              Links::attendanceReportPage(), Links::editLevelPage(LevelList::fromJson(_seed["Levels"][0])),
              Links::editInstituteBranchPage(InstituteBranchList::fromJson(branch)),
              Links::editInstituteBranchCoursePage(
                  InstituteBranchCourseList::fromJson(_seed["InstituteBranchCourses"][0])),
              // The student without a name: the form and its title as such a record shows them.
              Links::editStudentPage(StudentList::fromJson(_seed["Students"].back()))})
            pushAndSee(prefix, link);
    }

    // Lists an empty institute reaches through no opener (the branch picker has nothing to pick).
    void emptyLists(const QString &prefix)
    {
        for (const Links::PageLink &link : {Links::showAllBranchesPage(1), Links::showAllClassesPage(1, 1, 0)})
            pushAndSee(prefix, link, true);
    }

    void setSeed(const Json &seed) { _seed = seed; }

private:
    const Visit &_visit;
    QSize _size;
    QStringList &_problems;
    std::unique_ptr<FakeServer> _server;
    std::unique_ptr<DemoStore> _store;
    std::unique_ptr<TestApp> _app;
    QSet<QString> _seen;
    QSet<QString> _shown;
    Json _seed;
    TestShareFacility *_share = nullptr;
    TestClipboard *_clipboard = nullptr;
    bool _copyShown = false; // once a walk: it is the same dialog for every role
};

} // namespace

QWidget *inFront(QWidget *window)
{
    auto *app = qobject_cast<MyApp *>(window);
    Navigator *navigator = app ? app->navigator() : nullptr;
    if (!navigator)
        return window;
    if (QWidget *overlay = navigator->topOverlay())
        return overlay->parentWidget();
    return navigator->topPage();
}

QStringList shownTexts(QWidget *widget)
{
    if (auto *label = qobject_cast<QLabel *>(widget)) {
        const bool rich = label->textFormat() == Qt::RichText ||
                          (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
        return {rich ? QTextDocumentFragment::fromHtml(label->text()).toPlainText() : label->text()};
    }
    if (auto *clamped = qobject_cast<ClampedLabel *>(widget))
        return {clamped->text()};
    if (auto *button = qobject_cast<QAbstractButton *>(widget))
        return {button->text()};
    if (auto *tabs = qobject_cast<QTabBar *>(widget)) {
        QStringList texts;
        for (int i = 0; i < tabs->count(); ++i)
            texts << tabs->tabText(i);
        return texts;
    }
    if (auto *box = qobject_cast<QComboBox *>(widget))
        return {box->currentText()};
    if (auto *edit = qobject_cast<QLineEdit *>(widget); edit && edit->text().isEmpty())
        return {edit->placeholderText()};
    return {};
}

QStringList walk(const Visit &visit, QSize size)
{
    // Right to left as the client starts: a painter takes its text direction from the
    // application, not from the widget, so buttons and check boxes would lay out their texts
    // left to right otherwise.
    const Qt::LayoutDirection direction = QGuiApplication::layoutDirection();
    QGuiApplication::setLayoutDirection(Qt::RightToLeft);
    QStringList problems;
    Walk walk(visit, size, problems);
    const Json seed = readSeed();
    walk.setSeed(seed);
    walk.serve(seed);
    walk.signedOut();
    walk.role("admin", QStringLiteral("admin-"));
    walk.adminRecords(QStringLiteral("admin-"));
    walk.role("branch", QStringLiteral("branch-"));
    walk.role("teacher", QStringLiteral("teacher-"));
    // The teacher's own class: the attendance to take, the grades to give.
    walk.classHub(QStringLiteral("teacher-"));
    walk.serve(emptied(seed));
    walk.role("admin", QStringLiteral("admin-empty-"));
    walk.emptyLists(QStringLiteral("admin-empty-"));
    walk.finish();
    QGuiApplication::setLayoutDirection(direction);
    return problems;
}

} // namespace ScreenTour
