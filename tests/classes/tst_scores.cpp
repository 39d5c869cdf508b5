/*
 * Qt Test suite that drives EditStudentScorePage against a fake server owned by HubEnvironment,
 * which is rebuilt before every test function and every data row. Most tests follow one path. They
 * push the page onto the navigator, open one of its score sections by clicking the section head,
 * and tap a row's edit button. The score sheet then appears as the navigator's top overlay, and
 * the test types into its field. Each test then checks the PUT body, the toasts, the row labels
 * and the shared class record. The `_data` slots feed rows into the test slot of the same name,
 * and the helpers find widgets by object name.
 */
#include "ClassHubFixture.h"

#include <QStackedWidget>

#include "Component/ClassLearning.h"
#include "Activity/EditStudentScorePage.h"
#include "Component/ClampedLabel.h"

// Registers FakeResponse with the meta-type system so it can be a QTest data column and be read
// back with QFETCH.
Q_DECLARE_METATYPE(FakeResponse)

namespace {
// Saves go here as PUT requests, and a refresh reads the class students from FilterPath with GET.
const QString UpdatePath = QStringLiteral("/api/ClassStudents/update");
const QString FilterPath = QStringLiteral("/api/ClassStudents/filter");

// Two class-student rows for the default class. The first has names padded with spaces and the
// stored score 17, which the quiz section (index 2) shows. The second has no names, so its student
// is shown by the fallback label built from student id 5.
Json twoStudents()
{
    return Json::array(
        {classStudentJson(11, 1, "  سارا ", " کریمی", "17"), classStudentJson(12, 5, QString(), QString())});
}

// Sections are taken in the order findChildren returns them. value() gives nullptr for an index
// past the end, and callers dereference the result, so the index must exist.
QWidget *section(EditStudentScorePage *page, int index)
{
    return page->findChildren<QWidget *>("scoreSection").value(index);
}

// One text per studentScore label in the section, in row order. Callers use value(row), so a
// missing row yields an empty string and not a crash.
QStringList shownScores(EditStudentScorePage *page, int index)
{
    QStringList scores;
    for (QLabel *score : section(page, index)->findChildren<QLabel *>("studentScore"))
        scores << score->text();
    return scores;
}

// Sends each character as its own key click with Key_unknown and the character as text, so the
// field's per-key handling runs on every character; setText would skip it.
void typeKey(QLineEdit *field, const QString &text)
{
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::KeyAction::Click, field, Qt::Key_unknown, QString(c), Qt::NoModifier);
}
} // namespace

// Each private slot is one test. `env` holds the app and the fake server, and it lives only from
// init() to cleanup().
class ScoresTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<HubEnvironment> env;

    // The default record has no entries in its first list and holds twoStudents(). Because the
    // record is shared, a test can keep its own pointer and see the scores the page writes back
    // into it.
    EditStudentScorePage *open(std::shared_ptr<ClassList> record = hubClass(Json::array(), twoStudents()))
    {
        auto *page = new EditStudentScorePage(std::move(record));
        env->push(page);
        return page;
    }

    // Opens the sheet of `row` in section `index`; answers its field.
    QLineEdit *openSheet(EditStudentScorePage *page, int index, int row)
    {
        // The head is clicked only when the section is not already open, because a click on an
        // open head closes it.
        if (page->openSection() != index)
            QTest::mouseClick(section(page, index)->findChild<QWidget *>("sectionHead"), Qt::LeftButton, {},
                              QPoint(20, 20));
        // If the click did not open the section, nullptr lets the caller's QVERIFY(field) fail
        // cleanly instead of crashing on a null row button.
        if (page->openSection() != index)
            return nullptr;
        // Tapping a row's edit button puts the sheet on top of the navigator. With no overlay
        // there is no field to answer.
        section(page, index)->findChildren<QAbstractButton *>("editScoreButton").value(row)->click();
        QWidget *sheet = env->app->navigator()->topOverlay();
        return sheet ? sheet->findChild<QLineEdit *>("scoreField") : nullptr;
    }

    QAbstractButton *sheetButton(const char *name) { return overlayButton(*env->app, name); }

private Q_SLOTS:
    // Runs before each test function and data row, so no server route, request log or toast
    // carries over.
    void init() { env = std::make_unique<HubEnvironment>(); }
    void cleanup() { env.reset(); }

    // Index 3 is left out because the homework section opens its own dialog.
    // homeworkOpensItsOwnDialog tests that section.
    void eachSectionSavesUnderItsKey_data()
    {
        QTest::addColumn<int>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("title");
        QTest::newRow("total") << 0 << "mark"
                               << "نمره کل";
        QTest::newRow("final exam") << 1 << "final"
                                    << "نمره امتحان پایانی";
        QTest::newRow("quiz") << 2 << "quiz"
                              << "نمره کوییز";
        QTest::newRow("activity") << 4 << "activity"
                                  << "نمره فعالیت";
    }

    // Edits row 1 (student 5, no name) in the given section. The title must be the fixed prefix
    // plus the section's title, and the student label is the fallback with the number in Persian
    // digits.
    void eachSectionSavesUnderItsKey()
    {
        QFETCH(int, section);
        QFETCH(QString, key);
        QFETCH(QString, title);
        env->server->on("PUT", UpdatePath, FakeResponse::json({{"isSuccess", true}}));
        const auto record = hubClass(Json::array(), twoStudents());
        auto *page = open(record);
        QLineEdit *field = openSheet(page, section, 1);
        QVERIFY(field);
        QCOMPARE(label(env->app->navigator()->topOverlay(), "sheetTitle")->text(), QStringLiteral("ویرایش ") + title);
        QCOMPARE(label(env->app->navigator()->topOverlay(), "sheetStudent")->text(),
                 QStringLiteral("بدون نام (شمارهٔ ۵)"));
        // Selecting first makes the typed "15" replace the stored value instead of being added to
        // it.
        field->selectAll();
        typeKey(field, QStringLiteral("15"));
        sheetButton("sheetSave")->click();
        // The sheet closes only after a successful answer, so its absence means the save finished.
        QTRY_VERIFY(!env->app->navigator()->topOverlay());
        const QList<FakeRequest> sent = requestsTo(*env->server, "PUT", UpdatePath);
        QCOMPARE(sent.size(), 1);
        // The body holds only the edited key beside the three ids. For example, in the quiz row it
        // is {"items":[{"classStudentId":12,"classId":9,"studentId":5,"quiz":"15"}]}, and classId
        // 9 comes from hubClass.
        Json item{{"classStudentId", 12}, {"classId", 9}, {"studentId", 5}};
        item[key.toStdString()] = "15";
        QCOMPARE(sent[0].json(), (Json{{"items", Json::array({item})}}));
        QCOMPARE(env->app->successToasts(), QStringList{EditStudentScorePage::SavedText});
        QCOMPARE(shownScores(page, section).value(1), QStringLiteral("نمره: ۱۵"));
        // The hub's record holds the saved score too.
        const ClassStudentList &saved = record->classStudents.at(1);
        // Reads whichever field of the shared record matches the section's key.
        const QString stored = key == "mark"    ? saved.mark
                               : key == "final" ? saved.final
                               : key == "quiz"  ? saved.quiz
                                                : saved.activity;
        QCOMPARE(stored, QStringLiteral("15"));
    }

    // `sent` is both the field's text after typing and the exact string in the request.
    // Arabic-Indic digits become Persian digits. ASCII digits stay as they are, so the mixed row
    // keeps its "5". A slash after a digit becomes the decimal sign of that digit's script: "۱/۵"
    // gives "۱٫۵", "18/25" gives "18.25", and "١/٥" gives "۱٫۵". Out-of-range values such as 99
    // are not refused while typing.
    void scoresTravelAsTyped_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("sent");
        QTest::newRow("Persian digits and separator") << "۱۸٫۵"
                                                      << "۱۸٫۵";
        // Several Persian keyboards type Arabic-Indic digits: they are the Persian digits of the same value.
        QTest::newRow("Arabic-Indic digits") << "١٧.٥"
                                             << "۱۷.۵";
        QTest::newRow("every digit form mixed") << "۱٧.5"
                                                << "۱۷.5";
        QTest::newRow("out of range") << "99"
                                      << "99";
        // A slash after a digit is the decimal sign in the digits' own script, never dropped.
        QTest::newRow("a slash after a Persian digit") << "۱/۵"
                                                       << "۱٫۵";
        QTest::newRow("a slash after an ASCII digit") << "18/25"
                                                      << "18.25";
        QTest::newRow("a slash after an Arabic-Indic digit") << "١/٥"
                                                             << "۱٫۵";
    }

    // Uses the quiz section, row 0, which starts at the stored 17. The field is cleared, so only
    // the typed text reaches the request.
    void scoresTravelAsTyped()
    {
        QFETCH(QString, typed);
        QFETCH(QString, sent);
        env->server->on("PUT", UpdatePath, FakeResponse::json({{"isSuccess", true}}));
        auto *page = open();
        QLineEdit *field = openSheet(page, 2, 0);
        QVERIFY(field);
        QCOMPARE(field->text(), QStringLiteral("17"));
        field->clear();
        typeKey(field, typed);
        QCOMPARE(field->text(), sent);
        sheetButton("sheetSave")->click();
        QTRY_COMPARE(requestsTo(*env->server, "PUT", UpdatePath).size(), 1);
        QCOMPARE(requestsTo(*env->server, "PUT", UpdatePath)[0].json()["items"][0]["quiz"].get<std::string>(),
                 sent.toStdString());
    }

    // A refused key leaves the field showing another number than the one typed: the sheet says
    // so and saves nothing until the user takes something away.
    void aRefusedKeyHoldsTheSave_data()
    {
        // `shown` is what is left after the field drops the refused key: a letter, a second
        // separator or slash, a comma, or a slash with no digit before it. For example, "1.2.3"
        // leaves "1.23".
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("a letter") << "1a2"
                                  << "12";
        QTest::newRow("a second separator") << "1.2.3"
                                            << "1.23";
        QTest::newRow("a second slash") << "۱/۲/۳"
                                        << "۱٫۲۳";
        QTest::newRow("a comma") << "18,5"
                                 << "185";
        QTest::newRow("a leading slash") << "/5"
                                         << "5";
    }
    void aRefusedKeyHoldsTheSave()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        env->server->on("PUT", UpdatePath, FakeResponse::json({{"isSuccess", true}}));
        auto *page = open();
        QLineEdit *field = openSheet(page, 2, 0);
        QVERIFY(field);
        QWidget *sheet = env->app->navigator()->topOverlay();
        field->clear();
        typeKey(field, typed);
        QCOMPARE(field->text(), shown);
        // The error label appears as soon as a key is refused, before any save is tried.
        QVERIFY(label(sheet, "scoreError")->isVisible());
        QCOMPARE(label(sheet, "scoreError")->text(), ScoreSheet::RefusedText);
        // Neither the save button nor Return sends anything while the error shows, and the sheet
        // stays on top.
        sheetButton("sheetSave")->click();
        QTest::keyClick(field, Qt::Key_Return);
        QVERIFY(waitForRoadsIdle());
        QCOMPARE(requestsTo(*env->server, "PUT", UpdatePath).size(), 0);
        QCOMPARE(env->app->navigator()->topOverlay(), sheet);
        // Taken away and typed again, the number is the one meant.
        QTest::keyClick(field, Qt::Key_Backspace);
        QVERIFY(!label(sheet, "scoreError")->isVisible());
        typeKey(field, QStringLiteral("7"));
        sheetButton("sheetSave")->click();
        QTRY_COMPARE(requestsTo(*env->server, "PUT", UpdatePath).size(), 1);
        // The saved value is `shown` minus its last character plus 7. For example, "1.23" becomes
        // "1.2" and then "1.27", and "5" becomes "" and then "7".
        QCOMPARE(requestsTo(*env->server, "PUT", UpdatePath)[0].json()["items"][0]["quiz"].get<std::string>(),
                 (shown.chopped(1) + QStringLiteral("7")).toStdString());
        QTRY_VERIFY(!env->app->navigator()->topOverlay());
    }

    // A stored score is free text: it can still be shortened, but nothing foreign is added.
    void aStoredFreeTextCanBeEdited()
    {
        // The quiz score is stored as "A+", which the input rules would not accept if typed.
        auto *page = open(hubClass(Json::array(), Json::array({classStudentJson(11, 1, "سارا", "", "A+")})));
        QLineEdit *field = openSheet(page, 2, 0);
        QVERIFY(field);
        QCOMPARE(field->text(), QStringLiteral("A+"));
        // Moves the cursor to the end without selecting, so Backspace removes the "+".
        field->end(false);
        QTest::keyClick(field, Qt::Key_Backspace);
        QCOMPARE(field->text(), QStringLiteral("A"));
        // insert() is checked by the field like a key press: the foreign "b" is refused, while
        // replacing the whole text with Persian digits is accepted.
        field->insert(QStringLiteral("b"));
        QCOMPARE(field->text(), QStringLiteral("A"));
        field->selectAll();
        field->insert(QStringLiteral("۱۹"));
        QCOMPARE(field->text(), QStringLiteral("۱۹"));
    }

    // No route is registered, so any request would show up in requestCount.
    void anEmptyScoreIsNotSent()
    {
        auto *page = open();
        QLineEdit *field = openSheet(page, 2, 0);
        QVERIFY(field);
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Delete);
        QCOMPARE(field->text(), QString());
        sheetButton("sheetSave")->click();
        QCoreApplication::processEvents();
        QWidget *sheet = env->app->navigator()->topOverlay();
        QVERIFY(sheet);
        // An empty field shows EmptyText, and the field's style sheet carries the red error
        // colour.
        QVERIFY(label(sheet, "scoreError")->isVisible());
        QCOMPARE(label(sheet, "scoreError")->text(), ScoreSheet::EmptyText);
        QVERIFY(field->styleSheet().contains(QStringLiteral("#D32F2F")));
        QVERIFY(waitForRoadsIdle());
        QTRY_COMPARE(env->server->requestCount(), 0);
    }

    // A refusal's toast is taken from `message`, from a failed status's `title`, or falls back to
    // SaveFailedText.
    void aRefusedSaveKeepsSheetAndRow_data()
    {
        QTest::addColumn<FakeResponse>("answer");
        QTest::addColumn<QString>("toast");
        QTest::newRow("with a message") << FakeResponse::json({{"isSuccess", false}, {"message", "مجاز نیست"}})
                                        << "مجاز نیست";
        QTest::newRow("without") << FakeResponse::json({{"isSuccess", false}}) << EditStudentScorePage::SaveFailedText;
        QTest::newRow("server error") << FakeResponse::json({{"title", "خطای سرور"}}, 500) << "خطای سرور";
    }

    // After a refused save the sheet stays open with the typed 20, and the row keeps the stored 17
    // because nothing is written back.
    void aRefusedSaveKeepsSheetAndRow()
    {
        QFETCH(FakeResponse, answer);
        QFETCH(QString, toast);
        env->server->on("PUT", UpdatePath, answer);
        auto *page = open();
        QLineEdit *field = openSheet(page, 2, 0);
        QVERIFY(field);
        field->selectAll();
        typeKey(field, QStringLiteral("20"));
        sheetButton("sheetSave")->click();
        QTRY_COMPARE(env->app->errorToasts(), QStringList{toast});
        QTRY_VERIFY(!page->isLoading());
        QVERIFY(env->app->navigator()->topOverlay());
        QCOMPARE(field->text(), QStringLiteral("20"));
        QCOMPARE(shownScores(page, 2).value(0), QStringLiteral("نمره: ۱۷"));
    }

    // The answer is held back for 300 ms. The second click and the Return arrive while the save is
    // pending, and exactly one PUT is sent. The unchanged 17 is saved.
    void aSecondPressWhileSavingSendsNothing()
    {
        env->server->on("PUT", UpdatePath, FakeResponse::json({{"isSuccess", true}}).withDelay(300));
        auto *page = open();
        QLineEdit *field = openSheet(page, 2, 0);
        QVERIFY(field);
        QAbstractButton *save = sheetButton("sheetSave");
        save->click();
        save->click();
        QTest::keyClick(field, Qt::Key_Return);
        QTRY_VERIFY(!env->app->navigator()->topOverlay());
        QVERIFY(waitForRoadsIdle());
        QTRY_COMPARE(requestsTo(*env->server, "PUT", UpdatePath).size(), 1);
    }

    // Cancel closes the sheet while the PUT is still pending, yet the later success still updates
    // row 0 to 19.
    void cancelClosesEvenWhileSaving()
    {
        env->server->on("PUT", UpdatePath, FakeResponse::json({{"isSuccess", true}}).withDelay(300));
        auto *page = open();
        QLineEdit *field = openSheet(page, 2, 0);
        QVERIFY(field);
        field->selectAll();
        typeKey(field, QStringLiteral("19"));
        sheetButton("sheetSave")->click();
        sheetButton("sheetCancel")->click();
        QTRY_VERIFY(!env->app->navigator()->topOverlay());
        // The answer still reaches the page.
        QTRY_COMPARE(shownScores(page, 2).value(0), QStringLiteral("نمره: ۱۹"));
    }

    // An expired session mid-save signs out; the sheet and the page go with it.
    void anExpiredSessionMidSaveSignsOut()
    {
        // A 401 held back 200 ms. After it arrives the navigator's top page is LoginPage, no
        // overlays remain, the page is deleted (the QPointer goes null) and the stored credentials
        // are empty.
        env->server->on("PUT", UpdatePath, FakeResponse::json({{"message", "expired"}}, 401).withDelay(200));
        auto *page = open();
        QPointer<EditStudentScorePage> guard(page);
        QVERIFY(openSheet(page, 2, 0));
        sheetButton("sheetSave")->click();
        QTRY_COMPARE(topPageName(env->app->navigator()), QStringLiteral("LoginPage"));
        QCOMPARE(env->app->navigator()->overlayCount(), 0);
        QTRY_VERIFY(!guard);
        QVERIFY(env->app->credentials().values.isEmpty());
    }

    // `rows` has one valid student and a plain string, and the string is skipped. A list is read
    // bare, under `items`, or under `value` when `items` is null. A `message` keeps the old rows
    // and toasts that message. When `items` is not a list, LoadFailedText is used even if `value`
    // is good, and the same text is used for a scalar. A row with a non-numeric id gives
    // FormatFailure::Text. Every failure keeps the two old students.
    void refreshReadsEveryShape_data()
    {
        QTest::addColumn<FakeResponse>("answer");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("toast");
        const Json rows = Json::array({classStudentJson(21, 8, "مینا", "نوری"), "skipped"});
        const QStringList old{"سارا کریمی", "بدون نام (شمارهٔ ۵)"};
        QTest::newRow("bare list") << FakeResponse::json(rows) << QStringList{"مینا نوری"} << "";
        QTest::newRow("items") << FakeResponse::json({{"items", rows}}) << QStringList{"مینا نوری"} << "";
        QTest::newRow("value") << FakeResponse::json({{"items", nullptr}, {"value", rows}}) << QStringList{"مینا نوری"}
                               << "";
        QTest::newRow("message") << FakeResponse::json({{"message", "نشد"}}) << old << "نشد";
        QTest::newRow("items not a list")
            << FakeResponse::json({{"items", 3}, {"value", rows}}) << old << EditStudentScorePage::LoadFailedText;
        QTest::newRow("scalar") << FakeResponse::json("x") << old << EditStudentScorePage::LoadFailedText;
        QTest::newRow("a bad row") << FakeResponse::json(Json::array({Json{{"classStudentId", "x"}}})) << old
                                   << FormatFailure::Text;
    }

    // Opening the page sends no request, so the page starts from the record's students. Only the
    // refresh button sends the GET.
    void refreshReadsEveryShape()
    {
        QFETCH(FakeResponse, answer);
        QFETCH(QStringList, names);
        QFETCH(QString, toast);
        env->server->on("GET", FilterPath, answer);
        const auto record = hubClass(Json::array(), twoStudents());
        auto *page = open(record);
        QVERIFY(waitForRoadsIdle());
        QTRY_COMPARE(env->server->requestCount(), 0);
        QTest::mouseClick(findNamed<QAbstractButton>(page, "appBarRefresh"), Qt::LeftButton);
        QTRY_COMPARE(requestsTo(*env->server, "GET", FilterPath).size(), 1);
        QTRY_VERIFY(!page->isLoading());
        QStringList shown;
        // Hidden name labels are skipped, so only rows actually shown are counted.
        for (auto *name : section(page, 0)->findChildren<ClampedLabel *>("studentName"))
            if (!name->isHidden())
                shown << name->text();
        QTRY_COMPARE(shown.size(), names.size());
        // The refresh filters by the record's class id, 9, sent as the classIds query value.
        QCOMPARE(requestsTo(*env->server, "GET", FilterPath)[0].queryValues("classIds"), QStringList{"9"});
        QStringList held;
        for (const ClassStudentList &row : page->students())
            held << EditStudentScorePage::_studentName(row);
        QCOMPARE(held, names);
        // On success the shared record's list is replaced too, and on failure it keeps its two
        // rows.
        QCOMPARE(record->classStudents.size(), names.size());
        QTRY_COMPARE(env->app->errorToasts(), toast.isEmpty() ? QStringList{} : QStringList{toast});
        // Section 0 is open after the refresh, whatever the answer.
        QCOMPARE(page->openSection(), 0);
    }

    // The overview decides whether the dialog opens. It opens when canEdit is true and a summary
    // exists for student 5. If canEdit is false the toast is NotTeacherText, if there are no
    // summaries it is NoStudentText, and if the server refuses it is the server's message.
    void homeworkOpensItsOwnDialog_data()
    {
        QTest::addColumn<FakeResponse>("overview");
        QTest::addColumn<QString>("toast");
        const Json summary{
            {"studentId", 5}, {"name", ""}, {"lastName", ""}, {"finalScore", nullptr}, {"suggestedAverage", nullptr}};
        QTest::newRow("saved") << FakeResponse::json({{"canEdit", true}, {"studentSummaries", {summary}}}) << "";
        QTest::newRow("not the teacher") << FakeResponse::json({{"canEdit", false}, {"studentSummaries", {summary}}})
                                         << FinalGradeDialog::NotTeacherText;
        QTest::newRow("student missing") << FakeResponse::json({{"canEdit", true}, {"studentSummaries", Json::array()}})
                                         << FinalGradeDialog::NoStudentText;
        QTest::newRow("overview refused") << FakeResponse::json({{"message", "کلاس بسته است"}}, 403) << "کلاس بسته است";
    }

    // Homework is section 3. Tapping row 1 first loads the class's sessions overview, and the page
    // shows loading while it waits.
    void homeworkOpensItsOwnDialog()
    {
        QFETCH(FakeResponse, overview);
        QFETCH(QString, toast);
        env->server->on("GET", "/api/learning/classes/9/sessions", overview);
        env->server->on("PUT", "/api/learning/classes/9/homework-final", FakeResponse::json({{"isSuccess", true}}));
        Json reloaded = twoStudents();
        reloaded[1]["homework"] = "18";
        env->server->on("GET", FilterPath, FakeResponse::json(reloaded));
        auto *page = open();
        QTest::mouseClick(section(page, 3)->findChild<QWidget *>("sectionHead"), Qt::LeftButton, {}, QPoint(20, 20));
        QAbstractButton *edit = section(page, 3)->findChildren<QAbstractButton *>("editScoreButton").value(1);
        edit->click();
        QTRY_VERIFY(page->isLoading());
        // A second tap while it opens opens nothing more.
        edit->click();
        if (toast.isEmpty()) {
            QTRY_VERIFY(env->app->navigator()->topOverlay() &&
                        env->app->navigator()->topOverlay()->findChild<FinalGradeDialog *>());
            QWidget *dialog = env->app->navigator()->topOverlay();
            // Saving the dialog PUTs homework-final, and then the page reloads the students from
            // FilterPath. The reloaded row 1 carries homework 18, which the row then shows.
            typeInto(dialog, "finalScoreField", QStringLiteral("18"));
            QTest::mouseClick(findButton(dialog, "saveButton"), Qt::LeftButton);
            QTRY_COMPARE(requestsTo(*env->server, "GET", FilterPath).size(), 1);
            QTRY_COMPARE(shownScores(page, 3).value(1), QStringLiteral("نمره: ۱۸"));
            QVERIFY(waitForRoadsIdle());
            QTRY_COMPARE(requestsTo(*env->server, "GET", "/api/learning/classes/9/sessions").size(), 1);
            QVERIFY(env->app->errorToasts().isEmpty());
        } else {
            QTRY_COMPARE(env->app->errorToasts(), QStringList{toast});
            QVERIFY(!env->app->navigator()->topOverlay());
            QVERIFY(waitForRoadsIdle());
            QTRY_COMPARE(requestsTo(*env->server, "GET", FilterPath).size(), 0);
        }
        QTRY_VERIFY(!page->isLoading());
        // The homework section never opens the score sheet.
        QVERIFY(!env->app->navigator()->findChild<ScoreSheet *>());
    }

    // hubClass() with no arguments has no students, and every section still exists, five in all.
    void sectionsOpenOneAtATime()
    {
        auto *page = open(hubClass());
        QCOMPARE(page->findChildren<QWidget *>("scoreSection").size(), 5);
        QVERIFY(label(section(page, 0), "noStudents")->isVisible());
        QCOMPARE(label(section(page, 0), "noStudents")->text(), EditStudentScorePage::NoStudentsText);
        auto *head = section(page, 0)->findChild<QWidget *>("sectionHead");
        // The click on section 0's head leaves no section open, while the same click on section 3
        // opens it. Opening one section hides the rows of the others.
        QTest::mouseClick(head, Qt::LeftButton, {}, QPoint(20, 20));
        QCOMPARE(page->openSection(), -1);
        QTest::mouseClick(section(page, 3)->findChild<QWidget *>("sectionHead"), Qt::LeftButton, {}, QPoint(20, 20));
        QCOMPARE(page->openSection(), 3);
        QVERIFY(section(page, 3)->findChild<QWidget *>("sectionRows")->isVisible());
        QVERIFY(!section(page, 0)->findChild<QWidget *>("sectionRows")->isVisible());
    }

    // A section's heading takes the focus and opens on Space, closes on Enter; its rows' edit
    // buttons are read with their students.
    void aSectionOpensFromTheKeyboard()
    {
        // The head takes focus with the Tab reason. Space opens section 1 and Return closes it
        // again.
        auto *page = open();
        auto *head = section(page, 1)->findChild<QWidget *>("sectionHead");
        head->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(head->hasFocus());
        QTest::keyClick(head, Qt::Key_Space);
        QCOMPARE(page->openSection(), 1);
        QStringList names;
        // Each row's edit button has its own accessible name, so two rows give two different
        // names.
        for (QAbstractButton *edit : section(page, 1)->findChildren<QAbstractButton *>("editScoreButton"))
            names << edit->accessibleName();
        QCOMPARE(names.size(), 2);
        QVERIFY2(names[0] != names[1], qPrintable(names.join(QLatin1Char('|'))));
        QTest::keyClick(head, Qt::Key_Return);
        QCOMPARE(page->openSection(), -1);
    }
};

// QTEST_MAIN creates the application and runs the slots. The moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(ScoresTest)
#include "tst_scores.moc"
