/*
 * Exercises the add and edit branch forms side by side. openForm pushes either
 * AddInstituteBranchPage for institute 12 or EditInstituteBranchPage for a branch record with id
 * 5, and fill types four texts in FieldNames order. Data-driven tests run the same steps over both
 * forms. They check which blank field is reported first, what body goes to the add or update
 * route, how a refusal leaves the form, and that a save during a pending one sends nothing. Each
 * test builds its own BranchesEnvironment, so routes and toasts do not carry over between tests.
 */
#include "BranchesFixture.h"

#include "Activity/AddInstituteBranchPage.h"

namespace {
// Field order used by fill, by the validation rows' field index and by the focus check; index 0 is
// the name.
const char *const FieldNames[4] = {"branchNameField", "branchAddressField", "branchPhoneField",
                                   "branchPostalCodeField"};

QWidget *openForm(BranchesEnvironment &env, bool edit)
{
    if (edit) {
        // Address, phone and codePosti are set after fromJson; editStartsFromTheRecord expects
        // exactly these values in the fields.
        InstituteBranchList branch = InstituteBranchList::fromJson(branchJson(5, "مرکزی", 12));
        branch.address = QStringLiteral("خیابان");
        branch.phone = QStringLiteral("021");
        branch.codePosti = QStringLiteral("99");
        return env.push(new EditInstituteBranchPage(branch));
    }
    return env.push(new AddInstituteBranchPage(12));
}

// texts must hold at least four entries, since texts.at(i) is read for i up to 3.
void fill(QWidget *page, const QStringList &texts)
{
    for (int i = 0; i < 4; ++i)
        typeInto(page, FieldNames[i], texts.at(i));
}
} // namespace

class BranchFormsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The first blank field (in field order) is toasted and marked; nothing is sent.
    void validation_data()
    {
        QTest::addColumn<bool>("edit");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<QString>("errorLine");
        const QStringList blank{"", "", "", ""};
        // Rows shared by both forms. The phone toast is worded differently on add and edit, so
        // those rows are added separately below.
        for (const bool edit : {false, true}) {
            const QByteArray page = edit ? "edit: " : "add: ";
            QTest::newRow(page + "all empty") << edit << blank << 0 << QStringLiteral("لطفاً نام شعبه را وارد کنید")
                                              << QStringLiteral("نام شعبه را وارد کنید");
            // A name of three spaces counts as blank, so these forms trim before checking.
            QTest::newRow(page + "name of blanks")
                << edit << QStringList{"   ", "a", "b", "c"} << 0 << QStringLiteral("لطفاً نام شعبه را وارد کنید")
                << QStringLiteral("نام شعبه را وارد کنید");
            // The address of one space is field 1; the name before it is valid.
            QTest::newRow(page + "address")
                << edit << QStringList{"n", " ", "b", "c"} << 1 << QStringLiteral("لطفاً آدرس را وارد کنید")
                << QStringLiteral("آدرس را وارد کنید");
            QTest::newRow(page + "postal code")
                << edit << QStringList{"n", "a", "b", ""} << 3 << QStringLiteral("لطفاً کد پستی را وارد کنید")
                << QStringLiteral("کد پستی را وارد کنید");
        }
        QTest::newRow("add: phone") << false << QStringList{"n", "a", "", "c"} << 2
                                    << QStringLiteral("لطفاً شماره تلفن را وارد کنید")
                                    << QStringLiteral("شماره تلفن را وارد کنید");
        QTest::newRow("edit: phone") << true << QStringList{"n", "a", "", "c"} << 2
                                     << QStringLiteral("لطفاً تلفن را وارد کنید") << QStringLiteral("تلفن را وارد کنید");
    }

    void validation()
    {
        QFETCH(bool, edit);
        QFETCH(QStringList, texts);
        QFETCH(int, field);
        QFETCH(QString, toast);
        QFETCH(QString, errorLine);
        BranchesEnvironment env;
        QWidget *page = openForm(env, edit);
        fill(page, texts);
        findButton(page, "saveButton")->click();
        QTRY_COMPARE(env.app->errorToasts(), QStringList{toast});
        // Only the failing field shows its error line; every other field must show an empty one.
        for (int i = 0; i < 4; ++i)
            QCOMPARE(findField(page, FieldNames[i])->shownError(), i == field ? errorLine : QString());
        QVERIFY(waitForRoadsIdle());
        // Checked after idle: no request at all went out.
        QCOMPARE(env.server->requestCount(), 0);
    }

    void sentBodies_data()
    {
        QTest::addColumn<bool>("edit");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QStringList>("typed");
        // Spaces and a tab around the texts must be gone in the body: "  مرکزی " is sent as
        // "مرکزی" and "\t1234" as "1234".
        const QStringList typed{QStringLiteral("  مرکزی "), QStringLiteral(" خیابان یک"), QStringLiteral("021-55 "),
                                QStringLiteral("\t1234")};
        // The add body names the institute as InstituteId with a capital I. The edit body below
        // names the branch by instituteBranchId 5 and carries no institute id.
        const QByteArray added(R"({"items":[{"InstituteId":12,"name":"مرکزی","address":"خیابان )"
                               R"(یک","phone":"021-55","codePosti":"1234"}]})");
        QTest::newRow("add") << false << "POST"
                             << "/api/InstituteBranches/add" << added << typed;
        QTest::newRow("edit") << true << "PUT"
                              << "/api/InstituteBranches/update"
                              << QByteArray(R"({"items":[{"instituteBranchId":5,"name":"مرکزی","address":"خیابان )"
                                            R"(یک","phone":"021-55","codePosti":"1234"}]})")
                              << typed;
        // Numbers in ASCII digits whichever the keyboard typed.
        QTest::newRow("add: Persian and Arabic-Indic digits")
            << false << "POST"
            << "/api/InstituteBranches/add" << added
            << QStringList{QStringLiteral("  مرکزی "), QStringLiteral(" خیابان یک"), QStringLiteral("۰۲1-٥٥ "),
                           QStringLiteral("\t١۲٣4")};
    }

    // Trimmed texts in the table's key order; the add names the institute, the edit the branch.
    void sentBodies()
    {
        QFETCH(bool, edit);
        QFETCH(QString, method);
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        QFETCH(QStringList, typed);
        BranchesEnvironment env;
        env.server->on(method, path, FakeResponse::json({{"isSuccess", true}}));
        QWidget *page = openForm(env, edit);
        fill(page, typed);
        findButton(page, "saveButton")->click();
        // qsizetype matches requestCount's type, which QCOMPARE requires.
        QTRY_COMPARE(env.server->requestCount(), qsizetype(1));
        // The digits row types "۰۲1-٥٥ " and "\t١۲٣4" yet expects the same added body, so after
        // trimming each digit is sent in ASCII: "021-55" and "1234".
        QCOMPARE(env.server->lastRequest().body, body);
        // A successful save takes the form off the top of the navigator.
        QTRY_VERIFY(env.app->navigator()->topPage() != page);
        QCOMPARE(env.app->successToasts(), QStringList{edit ? QStringLiteral("شعبه با موفقیت ویرایش شد")
                                                            : QStringLiteral("شعبه با موفقیت اضافه شد")});
    }

    void refusedSaveKeepsTheForm_data()
    {
        QTest::addColumn<bool>("edit");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("toast");
        // The string "true" is not success, so the generic add failure toast appears.
        QTest::newRow("add: true as text")
            << false << QByteArray(R"({"isSuccess": "true"})") << QStringLiteral("خطا در ثبت شعبه");
        QTest::newRow("edit: refused") << true << QByteArray(R"({"isSuccess": false})")
                                       << QStringLiteral("خطا در ویرایش شعبه");
        // A refusal carrying a message shows that message instead of the generic toast.
        QTest::newRow("add: message") << false << QByteArray(R"({"isSuccess": false, "message": "تکراری"})")
                                      << QStringLiteral("تکراری");
    }

    void refusedSaveKeepsTheForm()
    {
        QFETCH(bool, edit);
        QFETCH(QByteArray, answer);
        QFETCH(QString, toast);
        BranchesEnvironment env;
        env.server->on(edit ? "PUT" : "POST", edit ? "/api/InstituteBranches/update" : "/api/InstituteBranches/add",
                       FakeResponse::text(answer, 200, "application/json"));
        QWidget *page = openForm(env, edit);
        fill(page, {"n", "a", "p", "c"});
        findButton(page, "saveButton")->click();
        QTRY_COMPARE(env.app->errorToasts(), QStringList{toast});
        // The save button visible again marks the end of loading.
        QTRY_VERIFY(findButton(page, "saveButton")->isVisible());
        QCOMPARE(env.app->navigator()->topPage(), page);
        // The typed texts survive the refusal.
        QCOMPARE(findField(page, "branchNameField")->text(), QStringLiteral("n"));
        QCOMPARE(findField(page, "branchPostalCodeField")->text(), QStringLiteral("c"));
    }

    // A form opens with its first field focused, also when it opens over another page.
    void opensWithTheFirstFieldFocused()
    {
        BranchesEnvironment env;
        QWidget *page = openForm(env, false);
        // Focus is compared with the QLineEdit inside the first field, not with the field itself.
        QTRY_COMPARE(env.app->window()->focusWidget(), findField(page, FieldNames[0])->lineEdit());
    }

    void editStartsFromTheRecord()
    {
        BranchesEnvironment env;
        QWidget *page = openForm(env, true);
        QCOMPARE(findField(page, "branchNameField")->text(), QStringLiteral("مرکزی"));
        QCOMPARE(findField(page, "branchAddressField")->text(), QStringLiteral("خیابان"));
        QCOMPARE(findField(page, "branchPhoneField")->text(), QStringLiteral("021"));
        QCOMPARE(findField(page, "branchPostalCodeField")->text(), QStringLiteral("99"));
    }

    // A press while the save runs sends nothing more, on either form.
    void secondPressWhileSavingSendsNothing_data()
    {
        QTest::addColumn<bool>("edit");
        QTest::newRow("add") << false;
        QTest::newRow("edit") << true;
    }

    void secondPressWhileSavingSendsNothing()
    {
        QFETCH(bool, edit);
        BranchesEnvironment env;
        // The answer is a refusal delayed 300 ms; its single error toast marks the end of the
        // pending save.
        env.server->on(edit ? "PUT" : "POST", edit ? "/api/InstituteBranches/update" : "/api/InstituteBranches/add",
                       FakeResponse::json({{"isSuccess", false}}).withDelay(300));
        QWidget *page = openForm(env, edit);
        fill(page, {"n", "a", "p", "c"});
        auto *save = findButton(page, "saveButton");
        save->click();
        auto *form = page->findChild<RecordForm *>();
        QTRY_VERIFY(form->isLoading());
        // Both a second click and a direct save() happen while loading, and exactly one request
        // may reach the server.
        save->click();
        form->save();
        QTRY_COMPARE(env.app->errorToasts().size(), 1);
        QCOMPARE(env.server->requestCount(), qsizetype(1));
    }
};

QTEST_MAIN(BranchFormsTest)
#include "tst_branchforms.moc"
