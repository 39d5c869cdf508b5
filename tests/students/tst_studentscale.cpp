#include "StudentsFixture.h"

#include "Component/SearchBox.h"

namespace {

constexpr int Count = 100000;

const char *const Names[] = {"سارا", "علی", "مریم", "Reza", "زهرا", "Hossein", "NEDA"};
const char *const LastNames[] = {"رضایی", "محمدی", "Karimi", "حسینی", "Ahmadi"};

QString nameOf(int i)
{
    return QString::fromUtf8(Names[i % 7]);
}
QString lastNameOf(int i)
{
    return QString::fromUtf8(LastNames[i % 5]);
}
QString userNameOf(int i)
{
    return QStringLiteral("Student%1").arg(i);
}

// The ids the list found before its texts were prepared once per load: the full name or the
// user name, lower-cased at each keystroke, holds the needle.
QList<int> foundBefore(const QString &needle)
{
    // Each record's two texts, lower-cased once for every search.
    static const QList<QStringList> texts = [] {
        QList<QStringList> all;
        for (int i = 1; i <= Count; ++i)
            all.append({(nameOf(i) + QLatin1Char(' ') + lastNameOf(i)).toLower(), userNameOf(i).toLower()});
        return all;
    }();
    QList<int> ids;
    for (int i = 1; i <= Count; ++i) {
        const QStringList &record = texts.at(i - 1);
        if (record.at(0).contains(needle) || record.at(1).contains(needle))
            ids.append(i);
    }
    return ids;
}

QList<int> idsOf(const QList<StudentList> &students)
{
    QList<int> ids;
    ids.reserve(students.size());
    for (const StudentList &student : students)
        ids.append(int(student.studentId));
    return ids;
}

} // namespace

// A list of a large institute: a hundred thousand students, loaded once for every case.
class StudentScaleTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<StudentsEnvironment> env;
    ShowAllStudentsPage *page = nullptr;

private Q_SLOTS:
    void initTestCase()
    {
        Json students = Json::array();
        for (int i = 1; i <= Count; ++i)
            students.push_back(studentJson(i, nameOf(i), lastNameOf(i), userNameOf(i)));
        env = std::make_unique<StudentsEnvironment>();
        page = env->openList(students);
        QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading(), 120000);
    }

    void cleanupTestCase() { env.reset(); }

    // Every record, in the answer's order, counted and shown.
    void wholeAnswerIsShown()
    {
        QCOMPARE(page->students().size(), Count);
        QCOMPARE(page->shownStudents().size(), Count);
        QCOMPARE(page->students().first().studentId, 1);
        QCOMPARE(page->students().last().studentId, Count);
        QCOMPARE(page->students().at(54320).userName, userNameOf(54321));
        QCOMPARE(bodyShown(page), ListBody::Shown::Cards);
        QTRY_COMPARE(cardNames(page).value(0), nameOf(1) + QLatin1Char(' ') + lastNameOf(1));
    }

    void searchFindsWhatItFoundBefore_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("user name") << QStringLiteral("student1234");
        QTest::newRow("upper case typed") << QStringLiteral("STUDENT99");
        QTest::newRow("Persian name") << QStringLiteral("مریم");
        QTest::newRow("across name and last name") << QStringLiteral("reza k");
        QTest::newRow("upper case stored") << QStringLiteral("neda");
        QTest::newRow("spaces around") << QStringLiteral("  Ahmadi ");
        QTest::newRow("nothing") << QStringLiteral("zzz");
        QTest::newRow("every record") << QStringLiteral("t");
        QTest::newRow("empty") << QString();
    }
    void searchFindsWhatItFoundBefore()
    {
        QFETCH(QString, typed);
        search(page, typed);
        const QString needle = typed.trimmed().toLower();
        const QList<int> expected = needle.isEmpty() ? idsOf(page->students()) : foundBefore(needle);
        QTRY_COMPARE(idsOf(page->shownStudents()), expected);
        QCOMPARE(bodyShown(page), expected.isEmpty() ? ListBody::Shown::Empty : ListBody::Shown::Cards);
    }

    // Typed letter by letter, each letter searched among the last one's hits, then the last
    // letter taken back: each step finds what a plain scan finds.
    void lettersTypedOneByOneFindWhatItFoundBefore_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("Persian name and last name") << QStringLiteral("زهرا حسینی");
        QTest::newRow("user name") << QStringLiteral("student123");
        QTest::newRow("found nowhere at its end") << QStringLiteral("مریم رضاییی");
    }
    void lettersTypedOneByOneFindWhatItFoundBefore()
    {
        QFETCH(QString, typed);
        search(page, QString());
        for (qsizetype letters = 1; letters <= typed.size(); ++letters) {
            search(page, typed.left(letters));
            QTRY_COMPARE(idsOf(page->shownStudents()), foundBefore(typed.left(letters).trimmed()));
        }
        search(page, typed.chopped(1));
        QTRY_COMPARE(idsOf(page->shownStudents()), foundBefore(typed.chopped(1).trimmed()));
    }

    // The first letter typed as soon as a reload shows the list is answered in its own turn:
    // the records' texts were read with the records, before the list showed.
    void aSearchRightAfterALoadIsAnsweredAtOnce()
    {
        search(page, QString());
        page->_loadStudents();
        QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading(), 120000);
        search(page, QStringLiteral("مریم"));
        QCOMPARE(idsOf(page->shownStudents()), foundBefore(QStringLiteral("مریم")));
        QCOMPARE(int(page->findChild<ListBody *>()->count()), int(foundBefore(QStringLiteral("مریم")).size()));
    }

    // Keys typed while the window was busy arrive together and are searched as one text.
    void keysTypedTogetherSearchTheWholeText()
    {
        search(page, QString());
        QLineEdit *field = searchBox(page)->lineEdit();
        field->setFocus();
        for (const QString &key :
             {QStringLiteral("s"), QStringLiteral("t"), QStringLiteral("u"), QStringLiteral("d"), QStringLiteral("e"),
              QStringLiteral("n"), QStringLiteral("t"), QStringLiteral("7"), QStringLiteral("7"), QStringLiteral("7")})
            QCoreApplication::postEvent(field, new QKeyEvent(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, key));
        QTRY_COMPARE(field->text(), QStringLiteral("student777"));
        QTRY_COMPARE(idsOf(page->shownStudents()), foundBefore(QStringLiteral("student777")));
    }
};

QTEST_MAIN(StudentScaleTest)
#include "tst_studentscale.moc"
