#include <QtTest>

#include <QDirIterator>
#include <QRegularExpression>

// The Persian texts the client shows spell their joins one way everywhere: a zero-width
// non-joiner (U+200C) before a plural ending (ها، های، هایی), after the prefix of a verb (می،
// نمی), before تر/ترین after a silent ه, and inside the compounds; never a space, never glued.
// A letter that never joins the next one (ا د ذ ر ز ژ و ...) takes no non-joiner: there it
// changes nothing on screen, yet a search, a copy or a screen reader meets it.
// Every string literal of the sources is read; texts that are sent, compared or parsed keep their
// bytes and are named below with their reason.
namespace {

// Kept byte for byte.
const QStringList Kept = {
    QStringLiteral(" ها  "),   // the weekly times line: day, a blank, the two letters, two blanks
    QStringLiteral("سه شنبه"), // the day names the server keeps and the forms send
    QStringLiteral("سهشنبه"),  // a day name the server may send, read by the schedule
};

// Words that end in ها without being plurals.
const QStringList NotPlurals = {QStringLiteral("تنها"), QStringLiteral("تنهایی"), QStringLiteral("نهایی")};

struct Rule {
    const char *name;
    QRegularExpression pattern;
};

// The Persian letters that join only the letter before them, read from Unicode's joining types.
QString nonJoiners()
{
    QString letters;
    for (char16_t u = 0x0621; u <= 0x06FF; ++u) {
        const QChar c(u);
        if (c.isLetter() && (c.joiningType() == QChar::Joining_Right || c.joiningType() == QChar::Joining_None))
            letters += c;
    }
    return letters;
}

QList<Rule> rules()
{
    // A Persian letter (not a digit, sign or comma of the script).
    const QString l =
        QStringLiteral("[\\x{0621}-\\x{064A}\\x{0660}-\\x{0669}\\x{067E}\\x{0686}\\x{0698}\\x{06A9}\\x{06AF}"
                       "\\x{06C0}\\x{06CC}\\x{0654}]");
    const QString notL = QStringLiteral("(?!") + l + QStringLiteral(")");
    const QString never = QStringLiteral("[") + nonJoiners() + QStringLiteral("]");
    return {
        {"a spaced plural", QRegularExpression(QStringLiteral("(?<=%1) (ها|های|هایی)%2").arg(l, notL))},
        {"a glued plural",
         QRegularExpression(QStringLiteral("%1+(?<=%1)(?<!%2)(ها|های|هایی)(?![\\x{200C}])%3").arg(l, never, notL))},
        // A vowel mark may stand between the letter and the non-joiner.
        {"a non-joiner after a letter that never joins",
         QRegularExpression(QStringLiteral("%1[\\x{064B}-\\x{065F}\\x{0670}]*\\x{200C}").arg(never))},
        {"a spaced verb prefix", QRegularExpression(QStringLiteral("(?<!%1|\\x{200C})(نمی|می) (?=%1)").arg(l))},
        {"a glued comparative", QRegularExpression(QStringLiteral("ه(تر|ترین)%1").arg(notL))},
        {"a compound", QRegularExpression(QStringLiteral("دانش ?آموز|ثبت ?نام|درون ?ریزی|به ?روز|دانش\u200C? آموز"))},
    };
}

QString decoded(QString literal)
{
    static const QRegularExpression escape(QStringLiteral("\\\\u([0-9A-Fa-f]{4})"));
    QRegularExpressionMatch match;
    qsizetype from = 0;
    while ((match = escape.match(literal, from)).hasMatch()) {
        literal.replace(match.capturedStart(), match.capturedLength(),
                        QChar(char16_t(match.captured(1).toUShort(nullptr, 16))));
        from = match.capturedStart() + 1;
    }
    return literal;
}

struct Literal {
    QString where;
    QString text;
};

QList<Literal> persianLiterals()
{
    static const QRegularExpression literal(QStringLiteral("\"((?:[^\"\\\\\\n]|\\\\.)*)\""));
    static const QRegularExpression persian(QStringLiteral("[\\x{0600}-\\x{06FF}]"));
    QList<Literal> found;
    QDirIterator files(QStringLiteral(SOURCE_TREE), {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (lines[i].trimmed().startsWith(QLatin1String("//")))
                continue;
            auto matches = literal.globalMatch(lines[i]);
            while (matches.hasNext()) {
                const QString text = decoded(matches.next().captured(1));
                if (text.contains(persian))
                    found.append({QDir(QStringLiteral(SOURCE_TREE)).relativeFilePath(path) + QLatin1Char(':') +
                                      QString::number(i + 1),
                                  text});
            }
        }
    }
    return found;
}

} // namespace

class ShownTextsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void theRulesCatchTheFaults_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("faulty");
        QTest::newRow("spaced plural") << QStringLiteral("کلاس ها") << true;
        QTest::newRow("glued plural") << QStringLiteral("مدیریت شعبهها") << true;
        QTest::newRow("glued plural before a comma") << QStringLiteral("شعبهها، کلاس") << true;
        QTest::newRow("non-joiner after ز") << QStringLiteral("نمایش رمز\u200Cها") << true;
        QTest::newRow("non-joiner after و") << QStringLiteral("گفت\u200Cوگو\u200Cها") << true;
        QTest::newRow("non-joiner after ا before a comma") << QStringLiteral("صدا\u200Cها، فایل\u200Cها") << true;
        QTest::newRow("non-joiner after د under a mark") << QStringLiteral("فیلد\u064E\u200Cها") << true;
        QTest::newRow("non-joiner after ر in a verb") << QStringLiteral("تأخیر\u200Cهای ثبت\u200Cشده") << true;
        QTest::newRow("spaced verb prefix") << QStringLiteral("ذخیره می شود") << true;
        QTest::newRow("glued comparative") << QStringLiteral("سادهتر") << true;
        QTest::newRow("spaced compound") << QStringLiteral("حذف دانش آموز") << true;
        QTest::newRow("glued compound") << QStringLiteral("ثبتنام") << true;
        QTest::newRow("joined plural") << QStringLiteral("کلاس\u200Cها و دوره\u200Cهای من") << false;
        QTest::newRow("plural after a letter that never joins")
            << QStringLiteral("رمزها، گفتگوها، صداها، روزهای کلاس و مجوزهای دستگاه") << false;
        QTest::newRow("non-joiner after letters that join")
            << QStringLiteral("سه\u200Cشنبه، دوره\u200Cای و کلاس\u200Cها") << false;
        QTest::newRow("joined verb") << QStringLiteral("ذخیره می\u200Cشود") << false;
        QTest::newRow("alone, final") << QStringLiteral("تنها و نهایی") << false;
        QTest::newRow("a noun beginning with می") << QStringLiteral("میانگین نمره") << false;
        QTest::newRow("joined compound") << QStringLiteral("دانش\u200Cآموزان ثبت\u200Cنام\u200Cشده") << false;
    }

    void theRulesCatchTheFaults()
    {
        QFETCH(QString, text);
        QFETCH(bool, faulty);
        bool hit = false;
        for (const Rule &rule : rules()) {
            auto matches = rule.pattern.globalMatch(text);
            while (matches.hasNext())
                hit = hit || !NotPlurals.contains(matches.next().captured(0));
        }
        QCOMPARE(hit, faulty);
    }

    void everyShownTextJoinsTheSameWay()
    {
        const QList<Literal> literals = persianLiterals();
        QVERIFY2(literals.size() > 500, "the sources were not found");
        QStringList faults;
        for (const Literal &literal : literals) {
            if (Kept.contains(literal.text))
                continue;
            for (const Rule &rule : rules()) {
                auto matches = rule.pattern.globalMatch(literal.text);
                while (matches.hasNext()) {
                    const QString hit = matches.next().captured(0);
                    if (!NotPlurals.contains(hit))
                        faults << QStringLiteral("%1: %2 «%3» in «%4»")
                                      .arg(literal.where, QLatin1String(rule.name), hit, literal.text.left(60));
                }
            }
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }
};

QTEST_GUILESS_MAIN(ShownTextsTest)
#include "tst_showntexts.moc"
