/*
 * Tests the add and edit course pages against a FakeServer. This covers whole-number parsing, the
 * order in which validation stops, the order and contents of the multipart parts, how prices are
 * encoded, the page staying open on a refusal or an unreadable file, the teacher chosen on edit,
 * and the exact update body. openAdd registers the employee and branch lists before building the
 * page, so the lists it loads are answered. addRow has the picker return a new file, clicks the
 * add-file button, and fills the new row's two fields.
 */
#include "CoursesFixture.h"

#include "Component/FormBody.h"

namespace {
// A branchId of 0 shows a branch choice; any other value fixes the branch.
AddInstituteBranchCoursePage *openAdd(CoursesEnvironment &env, int branchId)
{
    env.server->on(
        "GET", "/api/Employees/filter",
        FakeResponse::json(Json::array({employeeJson(5, "مریم", "کریمی"), employeeJson(6, "رضا", "نوری", 1)})));
    env.server->on("GET", "/api/InstituteBranches/filter",
                   FakeResponse::json(Json::array({branchJson(3, "مرکزی"), branchJson(4, "غرب")})));
    // The second argument is the institute, 12, which shows up as instituteId=12 in the employee
    // query.
    auto *page = new AddInstituteBranchCoursePage(branchId, 12);
    env.open(page);
    return page;
}

void addRow(CoursesEnvironment &env, AddInstituteBranchCoursePage *page, const QString &name, const QString &title,
            const QString &description)
{
    // Adding a file completes asynchronously, so the count before the click is what QTRY waits
    // against.
    const qsizetype before = page->files().size();
    // Each file holds "bytes of " plus its name, which the sent parts are checked against.
    env.picker->setNextFile(env.file(name, "bytes of " + name.toUtf8()));
    findButton(page, "addFileButton")->click();
    QTRY_COMPARE(page->files().size(), before + 1);
    // The newest row is the last entry.
    QWidget *row = page->files().last()->row;
    typeText(findField(row, "fileTitleField"), title);
    typeText(findField(row, "fileDescriptionField"), description);
}

QStringList partNames(const FakeRequest &request)
{
    // The part names in the order they were sent.
    QStringList names;
    for (const FakePart &part : request.parts)
        names << part.name;
    return names;
}
} // namespace

class CourseFormsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void wholeNumbers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<qint64>("value");
        // A leading zero does not switch to octal: "015" is fifteen.
        QTest::newRow("leading zero is decimal") << "015" << true << qint64(15);
        QTest::newRow("negative") << "-5" << true << qint64(-5);
        QTest::newRow("plus") << "+7" << true << qint64(7);
        QTest::newRow("hex") << "0x1F" << true << qint64(31);
        // 2^63 - 1 and -2^63 are the edges of qint64; one past the top, or a hex value needing the
        // 64th bit, is refused.
        QTest::newRow("largest") << "9223372036854775807" << true << std::numeric_limits<qint64>::max();
        QTest::newRow("smallest") << "-9223372036854775808" << true << std::numeric_limits<qint64>::min();
        QTest::newRow("2^63") << "9223372036854775808" << false << qint64(0);
        QTest::newRow("hex past 63 bits") << "0x8000000000000000" << false << qint64(0);
        // Only ASCII digits are accepted.
        QTest::newRow("persian digits") << "۱۵" << false << qint64(0);
        QTest::newRow("fraction") << "12.5" << false << qint64(0);
        QTest::newRow("separator") << "1,000" << false << qint64(0);
        QTest::newRow("sign alone") << "-" << false << qint64(0);
        QTest::newRow("0x alone") << "0x" << false << qint64(0);
        QTest::newRow("inner blank") << "1 000" << false << qint64(0);
    }
    void wholeNumbers()
    {
        QFETCH(QString, text);
        QFETCH(bool, accepted);
        QFETCH(qint64, value);
        const std::optional<qint64> read = parseWholeNumber(text);
        QCOMPARE(read.has_value(), accepted);
        if (accepted)
            QCOMPARE(*read, value);
    }

    // The first failing check toasts, marks its field and sends nothing.
    void validationStopsAtTheFirstFailure_data()
    {
        // failAt is how many steps of the form are filled in before saving: branch, teacher,
        // title, description, price, whole price, files. The form fails at step failAt.
        QTest::addColumn<int>("failAt");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<QString>("marked"); // the field showing its error, "" = none
        // Branch and teacher failures mark no text field.
        QTest::newRow("branch") << 1 << "شعبه را انتخاب کنید"
                                << "";
        QTest::newRow("teacher") << 2 << "مدرس را انتخاب کنید"
                                 << "";
        QTest::newRow("title blank") << 3 << "لطفاً عنوان دوره را وارد کنید"
                                     << "courseTitleField";
        QTest::newRow("description") << 4 << "لطفاً توضیحات دوره را وارد کنید"
                                     << "courseDescriptionField";
        QTest::newRow("price") << 5 << "لطفاً هزینه دوره را وارد کنید"
                               << "coursePriceField";
        QTest::newRow("price not whole") << 6 << "هزینه دوره صحیح نیست"
                                         << "coursePriceField";
        QTest::newRow("no files") << 7 << "حداقل یک فایل برای دوره انتخاب کنید"
                                  << "";
        // At 9 the files are added; the second row's description is only a blank, and it fails
        // before the empty third one is reached.
        QTest::newRow("file 2 description") << 9 << "توضیحات فایل شماره ۲ را وارد کنید"
                                            << "row2";
    }
    void validationStopsAtTheFirstFailure()
    {
        QFETCH(int, failAt);
        QFETCH(QString, toast);
        QFETCH(QString, marked);
        CoursesEnvironment env;
        auto *page = openAdd(env, 0);
        QTRY_COMPARE(choices(page, "branchChoice").size(), 2);
        QTRY_COMPARE(choices(page, "teacherChoice"), (QStringList{"مریم کریمی", "رضا نوری"}));
        // Each later step is taken only if the failure comes after it.
        if (failAt > 1)
            choose(page, "branchChoice", 1);
        if (failAt > 2)
            choose(page, "teacherChoice", 0);
        // The title is always typed, but as blanks alone when it is meant to fail, so blanks count
        // as missing.
        typeText(findField(page, "courseTitleField"), failAt > 3 ? QStringLiteral("مکالمه") : QStringLiteral("   "));
        if (failAt > 4)
            typeText(findField(page, "courseDescriptionField"), QStringLiteral("توضیح"));
        if (failAt > 5)
            typeText(findField(page, "coursePriceField"), failAt > 6 ? QStringLiteral("100") : QStringLiteral("۱۵"));
        // Below 8 no files are added, so step 7 fails on "no files".
        if (failAt > 7) {
            addRow(env, page, "a.pdf", "یک", "توضیح یک");
            addRow(env, page, "b.pdf", "دو", " ");
            addRow(env, page, "c.pdf", "سه", "");
        }
        findButton(page, "saveButton")->click();
        QTRY_COMPARE(env.app->errorToasts(), QStringList{toast});
        // "row2" means the second file row's description field; an empty name means no field is
        // marked.
        InputStyles *field = marked == "row2"   ? page->files().at(1)->descriptionKey.data()
                             : marked.isEmpty() ? nullptr
                                                : findField(page, marked.toLatin1().constData());
        // Exactly one field shows an error, the marked one, or none at all.
        for (InputStyles *each : page->findChildren<InputStyles *>())
            QCOMPARE(each->shownError().isEmpty(), each != field);
        if (field && marked == "row2")
            QCOMPARE(field->shownError(), QStringLiteral("توضیحات فایل را وارد کنید"));
        // A QTRY for a zero count would pass at once, so the test first waits until no requests
        // are in flight.
        QVERIFY(waitForRoadsIdle());
        QTRY_COMPARE(requestsTo(*env.server, "POST", "/api/InstituteBranchCourses/add").size(), 0);
    }

    // Text fields in their order, then the files streamed from their paths; the removed first row
    // takes its own file and texts, and the one left is file 1.
    void sendsThePartsInOrder()
    {
        CoursesEnvironment env;
        env.server->on("POST", "/api/InstituteBranchCourses/add", FakeResponse::json({{"isSuccess", true}}));
        auto *page = openAdd(env, 0);
        QTRY_COMPARE(choices(page, "branchChoice").size(), 2);
        QTRY_COMPARE(choices(page, "teacherChoice").size(), 2);
        choose(page, "branchChoice", 1);
        choose(page, "teacherChoice", 1);
        // The blanks around the title are trimmed before sending.
        typeText(findField(page, "courseTitleField"), QStringLiteral(" مکالمه "));
        typeText(findField(page, "courseDescriptionField"), QStringLiteral("روزهای زوج"));
        // " 015 " is trimmed and read as decimal, so "15" is sent.
        typeText(findField(page, "coursePriceField"), QStringLiteral(" 015 "));
        // A name with a blank and double quotes, to check it comes back in the file part
        // unchanged.
        const QString second = fileNameHere(QStringLiteral("second \"q\".png"));
        addRow(env, page, "first.pdf", "اول", "حذف می‌شود");
        addRow(env, page, second, " دوم ", " تصویر ");
        addRow(env, page, "third.zip", "سوم", "فشرده");
        // The picker is asked for exactly these extensions.
        QCOMPARE(env.picker->requests().first().extensions,
                 (QStringList{"pdf", "doc", "docx", "zip", "jpg", "jpeg", "png"}));
        QCOMPARE(page->findChild<QLabel *>("fileCount")->text(), QStringLiteral("۳ فایل"));

        // Removing the first row renumbers the rest, so the second file becomes number one and the
        // count drops to two.
        findButton(page->files().first()->row, "removeFileButton")->click();
        QCOMPARE(page->files().size(), 2);
        QCOMPARE(page->files().first()->name, second);
        QCOMPARE(page->files().first()->number->text(), QStringLiteral("فایل شماره ۱"));
        QCOMPARE(page->findChild<QLabel *>("fileCount")->text(), QStringLiteral("۲ فایل"));
        QCOMPARE(findField(page->files().first()->row, "fileTitleField")->text(), QStringLiteral(" دوم "));

        findButton(page, "saveButton")->click();
        QTRY_COMPARE(requestsTo(*env.server, "POST", "/api/InstituteBranchCourses/add").size(), 1);
        const FakeRequest sent = requestsTo(*env.server, "POST", "/api/InstituteBranchCourses/add").first();
        // The course fields come first, then the title and description of each file, and all file
        // contents come last.
        QCOMPARE(partNames(sent), (QStringList{"Items[0].EmployeeId", "Items[0].InstituteBranchId", "Items[0].Title",
                                               "Items[0].Description", "Items[0].PriceTotal",
                                               "Items[0].InstituteBranchCourseFiles[0].Title",
                                               "Items[0].InstituteBranchCourseFiles[0].Description",
                                               "Items[0].InstituteBranchCourseFiles[1].Title",
                                               "Items[0].InstituteBranchCourseFiles[1].Description",
                                               "Items[0].InstituteBranchCourseFiles[0].File",
                                               "Items[0].InstituteBranchCourseFiles[1].File"}));
        // The teacher at index 1 is employee 6 and the branch at index 1 is branch 4, in the order
        // openAdd served them.
        QCOMPARE(sent.part("Items[0].EmployeeId")->content, QByteArray("6"));
        QCOMPARE(sent.part("Items[0].InstituteBranchId")->content, QByteArray("4"));
        QCOMPARE(QString::fromUtf8(sent.part("Items[0].Title")->content), QStringLiteral("مکالمه"));
        QCOMPARE(sent.part("Items[0].PriceTotal")->content, QByteArray("15"));
        // The file texts are trimmed as well.
        QCOMPARE(QString::fromUtf8(sent.part("Items[0].InstituteBranchCourseFiles[0].Title")->content),
                 QStringLiteral("دوم"));
        QCOMPARE(QString::fromUtf8(sent.part("Items[0].InstituteBranchCourseFiles[0].Description")->content),
                 QStringLiteral("تصویر"));
        const FakePart *file = sent.part("Items[0].InstituteBranchCourseFiles[0].File");
        QCOMPARE(file->fileName, std::optional<QString>(second));
        // The content is read from the path at send time.
        QCOMPARE(file->content, "bytes of " + second.toUtf8());
        QCOMPARE(sent.part("Items[0].InstituteBranchCourseFiles[1].File")->content, QByteArray("bytes of third.zip"));
        QTRY_COMPARE(env.app->successToasts(), QStringList{"دوره با موفقیت اضافه شد"});
        // After success the form closes, leaving the base page on top.
        QTRY_VERIFY(!env.top<AddInstituteBranchCoursePage>());
    }

    void prices_data()
    {
        QTest::addColumn<QString>("price");
        QTest::addColumn<QByteArray>("sent");
        QTest::newRow("negative") << "-5" << QByteArray("-5");
        // The sign and hex forms are sent as plain decimal, and a value beyond 32 bits is sent
        // whole.
        QTest::newRow("plus") << "+7" << QByteArray("7");
        QTest::newRow("hex") << "0x1F" << QByteArray("31");
        QTest::newRow("past 32 bits") << "5000000000" << QByteArray("5000000000");
    }
    // Opened for a branch: no branch request, no branch choice, the branch sent as given.
    void prices()
    {
        QFETCH(QString, price);
        QFETCH(QByteArray, sent);
        CoursesEnvironment env;
        env.server->on("POST", "/api/InstituteBranchCourses/add", FakeResponse::json({{"isSuccess", true}}));
        auto *page = openAdd(env, 3);
        QTRY_COMPARE(choices(page, "teacherChoice").size(), 2);
        QVERIFY(!page->findChild<QComboBox *>("branchChoice"));
        // With no request in flight, the branch list is known never to have been asked for.
        QVERIFY(waitForRoadsIdle());
        QTRY_COMPARE(requestsTo(*env.server, "GET", "/api/InstituteBranches/filter").size(), 0);
        QCOMPARE(requestsTo(*env.server, "GET", "/api/Employees/filter").first().rawQuery,
                 QStringLiteral("instituteId=12"));
        choose(page, "teacherChoice", 0);
        typeText(findField(page, "courseTitleField"), QStringLiteral("دوره"));
        typeText(findField(page, "courseDescriptionField"), QStringLiteral("توضیح"));
        typeText(findField(page, "coursePriceField"), price);
        addRow(env, page, "a.pdf", "یک", "توضیح");
        findButton(page, "saveButton")->click();
        QTRY_COMPARE(requestsTo(*env.server, "POST", "/api/InstituteBranchCourses/add").size(), 1);
        const FakeRequest request = requestsTo(*env.server, "POST", "/api/InstituteBranchCourses/add").first();
        QCOMPARE(request.part("Items[0].PriceTotal")->content, sent);
        // The branch given to the page is sent, with no branch choice involved.
        QCOMPARE(request.part("Items[0].InstituteBranchId")->content, QByteArray("3"));
    }

    // A refusal keeps the page open with everything typed still in its fields; a file that went
    // from the disk is told as such, and nothing is sent.
    void refusedOrUnreadableKeepsTheForm()
    {
        CoursesEnvironment env;
        // The server answers, but with isSuccess false.
        env.server->on("POST", "/api/InstituteBranchCourses/add", FakeResponse::json({{"isSuccess", false}}));
        auto *page = openAdd(env, 3);
        QTRY_COMPARE(choices(page, "teacherChoice").size(), 2);
        choose(page, "teacherChoice", 0);
        typeText(findField(page, "courseTitleField"), QStringLiteral("دوره"));
        typeText(findField(page, "courseDescriptionField"), QStringLiteral("توضیح"));
        typeText(findField(page, "coursePriceField"), QStringLiteral("10"));
        addRow(env, page, "a.pdf", "یک", "توضیح");
        // This matches any debug message; at least one must be logged, or the test fails.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(".*"));
        findButton(page, "saveButton")->click();
        QTRY_COMPARE(env.app->errorToasts(), QStringList{"خطا در ثبت دوره"});
        // Loading must end before the fields are read, so the check sees the state after the
        // refusal.
        QTRY_VERIFY(!page->isLoading());
        QCOMPARE(env.top<AddInstituteBranchCoursePage>(), page);
        QCOMPARE(findField(page, "courseTitleField")->text(), QStringLiteral("دوره"));
        QCOMPARE(findField(page->files().first()->row, "fileTitleField")->text(), QStringLiteral("یک"));

        // The picked file is deleted from disk; the next save must fail while reading it, before
        // anything is sent.
        QVERIFY(QFile::remove(page->files().first()->file));
        findButton(page, "saveButton")->click();
        QTRY_COMPARE(env.app->errorToasts().size(), 2);
        QCOMPARE(env.app->errorToasts().last(), JsonHttpClient::FileUnreadableText);
        QVERIFY(waitForRoadsIdle());
        // Still only the first refused POST.
        QTRY_COMPARE(requestsTo(*env.server, "POST", "/api/InstituteBranchCourses/add").size(), 1);
        QCOMPARE(env.top<AddInstituteBranchCoursePage>(), page);
    }

    // The course's own teacher stays offered when the teacher query leaves them out.
    void editChoosesTheCoursesTeacher_data()
    {
        QTest::addColumn<bool>("nested");
        QTest::addColumn<QStringList>("offered");
        QTest::addColumn<int>("chosen");
        // With a nested teacher who is not in the loaded list, that teacher is appended last and
        // chosen.
        QTest::newRow("teacher not loaded, kept last") << true << QStringList{"رضا نوری", "مدیر شعبه"} << 1;
        // Without one, employee 5 is never offered, nothing is chosen, and saving is refused.
        QTest::newRow("no nested teacher, none loaded") << false << QStringList{"رضا نوری"} << -1;
    }
    void editChoosesTheCoursesTeacher()
    {
        QFETCH(bool, nested);
        QFETCH(QStringList, offered);
        QFETCH(int, chosen);
        CoursesEnvironment env;
        env.server->on("GET", "/api/Employees/filter",
                       FakeResponse::json(Json::array({employeeJson(6, "رضا", "نوری")})));
        Json record = courseJson(9, "مکالمه");
        if (nested)
            record["employee"] = employeeJson(5, "مدیر", "شعبه", 1);
        auto *page = new EditInstituteBranchCoursePage(InstituteBranchCourseList::fromJson(record));
        env.app->setPage(page);
        // The edit page filters employees by typeEmployee=0, while the add page filters by
        // instituteId.
        QTRY_COMPARE(requestsTo(*env.server, "GET", "/api/Employees/filter").size(), 1);
        QCOMPARE(requestsTo(*env.server, "GET", "/api/Employees/filter").first().rawQuery,
                 QStringLiteral("typeEmployee=0"));
        QTRY_COMPARE(choices(page, "teacherChoice"), offered);
        QCOMPARE(page->findChild<QComboBox *>("teacherChoice")->currentIndex(), chosen);
        if (chosen < 0) {
            QCOMPARE(page->findChild<QComboBox *>("teacherChoice")->placeholderText(), QStringLiteral("انتخاب مدرس"));
            findButton(page, "saveButton")->click();
            QTRY_COMPARE(env.app->errorToasts(), QStringList{"لطفاً مدرس را انتخاب کنید"});
        }
    }

    // A course without a nested teacher finds its teacher in the loaded list; the update goes in
    // the fixed key order with the price as a number and no branch.
    void editSendsTheExactBody()
    {
        CoursesEnvironment env;
        env.server->on(
            "GET", "/api/Employees/filter",
            FakeResponse::json(Json::array({employeeJson(6, "رضا", "نوری"), employeeJson(5, "مریم", "کریمی")})));
        env.server->on("PUT", "/api/InstituteBranchCourses/update", FakeResponse::json({{"isSuccess", true}}));
        auto *page = new EditInstituteBranchCoursePage(InstituteBranchCourseList::fromJson(courseJson(9, "مکالمه")));
        env.open(page);
        // Employee 5 is second in the loaded list, so the course's employeeId selects index 1.
        QTRY_COMPARE(page->findChild<QComboBox *>("teacherChoice")->currentIndex(), 1);
        QCOMPARE(findField(page, "coursePriceField")->text(), QStringLiteral("1500000"));

        // On the edit page a non-whole price gets its own toast, and the field shows its own error
        // text.
        typeText(findField(page, "coursePriceField"), QStringLiteral("12.5"));
        findButton(page, "saveButton")->click();
        QTRY_COMPARE(env.app->errorToasts(), QStringList{"هزینه دوره باید عدد باشد"});
        QCOMPARE(findField(page, "coursePriceField")->shownError(), QStringLiteral("هزینه دوره را وارد کنید"));
        QVERIFY(waitForRoadsIdle());
        QTRY_COMPARE(requestsTo(*env.server, "PUT", "/api/InstituteBranchCourses/update").size(), 0);

        // The price is beyond 32 bits and the title has blanks; both are trimmed, and the price is
        // sent as a JSON number.
        typeText(findField(page, "coursePriceField"), QStringLiteral(" 6000000000 "));
        typeText(findField(page, "courseTitleField"), QStringLiteral(" گرامر "));
        choose(page, "teacherChoice", 0);
        findButton(page, "saveButton")->click();
        QTRY_COMPARE(requestsTo(*env.server, "PUT", "/api/InstituteBranchCourses/update").size(), 1);
        // The keys keep this fixed order; the body has no branch key and no files.
        QCOMPARE(
            requestsTo(*env.server, "PUT", "/api/InstituteBranchCourses/update").first().body,
            QByteArray(
                R"({"items":[{"instituteBranchCourseId":9,"employeeId":6,"title":"گرامر","description":"توضیح","priceTotal":6000000000}]})"));
        QTRY_COMPARE(env.app->successToasts(), QStringList{"دوره با موفقیت ویرایش شد"});
        // The edit page closes after success, leaving the base page.
        QTRY_VERIFY(!env.top<EditInstituteBranchCoursePage>());
    }
};

// Widget pages need a full QApplication.
QTEST_MAIN(CourseFormsTest)
#include "tst_courseforms.moc"
