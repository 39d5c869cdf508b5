#include <QApplication>
#include <QGlyphRun>
#include <QTextLayout>
#include <QtTest>

#include <optional>

#include "Platform/AppFonts.h"
#include "Platform/BidiText.h"

namespace {

const QFont &shownFont()
{
    static const QFont font = AppFonts::font(QStringLiteral("YekanBakh"), 14);
    return font;
}

// Where each character of `text` starts on one right-to-left line, as Qt draws it; nothing for
// a character that is not a letter, digit or punctuation (blanks and controls draw no ink).
QList<std::optional<qreal>> positions(const QString &text)
{
    QTextLayout layout(text, shownFont());
    QTextOption option;
    option.setTextDirection(Qt::RightToLeft);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(100000);
    layout.endLayout();
    QList<std::optional<qreal>> at;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        std::optional<qreal> x;
        if (c.isLetterOrNumber() || c.isPunct()) {
            for (const QGlyphRun &run : layout.glyphRuns(int(i), 1))
                if (!run.positions().isEmpty())
                    x = x ? std::min(*x, run.positions().first().x()) : run.positions().first().x();
        }
        at.append(x);
    }
    return at;
}

// Whether `shown` = `before` + the middle + `after` stands on a right-to-left line as it reads:
// everything of `before` right of the middle, everything of `after` left of it.
bool keepsOrder(const QString &before, const QString &shown, const QString &after)
{
    const QList<std::optional<qreal>> at = positions(shown);
    const qsizetype middleEnd = shown.size() - after.size();
    qreal middleLeft = 1e9, middleRight = -1e9;
    for (qsizetype i = before.size(); i < middleEnd; ++i) {
        if (at[i]) {
            middleLeft = std::min(middleLeft, *at[i]);
            middleRight = std::max(middleRight, *at[i]);
        }
    }
    for (qsizetype i = 0; i < before.size(); ++i)
        if (at[i] && *at[i] <= middleRight)
            return false;
    for (qsizetype i = middleEnd; i < shown.size(); ++i)
        if (at[i] && *at[i] >= middleLeft)
            return false;
    return true;
}

// Every character that steers direction, by its name.
const QList<std::pair<const char *, char16_t>> &controls()
{
    static const QList<std::pair<const char *, char16_t>> all = {
        {"LRE", 0x202A}, {"RLE", 0x202B}, {"PDF", 0x202C}, {"LRO", 0x202D}, {"RLO", 0x202E}, {"LRI", 0x2066},
        {"RLI", 0x2067}, {"FSI", 0x2068}, {"PDI", 0x2069}, {"LRM", 0x200E}, {"RLM", 0x200F}, {"ALM", 0x061C},
    };
    return all;
}

// Whether the letters and digits of `shown` from `from` to `to` stand as they are stored: of
// two neighbours (blanks and controls between them aside), a Latin letter or digit stands left
// of the next Latin one, a Persian letter right of the next Persian one.
bool readsAsStored(const QString &shown, qsizetype from, qsizetype to)
{
    const auto latin = [](QChar c) { return c.unicode() < 0x80 && c.isLetterOrNumber(); };
    const auto persian = [](QChar c) { return c.script() == QChar::Script_Arabic && c.isLetter(); };
    const QList<std::optional<qreal>> at = positions(shown);
    qsizetype previous = -1;
    for (qsizetype i = from; i < to; ++i) {
        if (!at[i])
            continue;
        if (previous >= 0) {
            const QChar a = shown.at(previous), b = shown.at(i);
            if (latin(a) && latin(b) && *at[previous] >= *at[i])
                return false;
            if (persian(a) && persian(b) && *at[previous] <= *at[i])
                return false;
        }
        previous = i;
    }
    return true;
}

const QString Before = QStringLiteral("کلاس ");
const QString After = QStringLiteral(" - سطح یک");

} // namespace

class BidiTextTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { AppFonts::registerFonts(); }

    // A name from the server holding one control, where it begins, inside or at its end: shown
    // between a label and the rest of a card's heading, neither moves out of its place.
    void aNameStaysInItsPlace_data()
    {
        QTest::addColumn<QString>("name");
        for (const auto &[label, control] : controls()) {
            const QChar c(control);
            QTest::addRow("%s inside a Latin name", label) << QStringLiteral("Ali") + c + QStringLiteral("Reza");
            QTest::addRow("%s ending a Persian name", label) << QStringLiteral("مریم احمدی") + c;
            QTest::addRow("%s opening a mixed name", label) << c + QStringLiteral("Sara سارا 12");
        }
        QTest::newRow("two isolates, one closed") << QStringLiteral("a\u2067b\u2066c\u2069d");
        QTest::newRow("an override inside an isolate") << QStringLiteral("\u2068x\u202Ey\u2069z\u202E");
        QTest::newRow("closers first") << QStringLiteral("\u2069\u202C\u2069name");
    }
    void aNameStaysInItsPlace()
    {
        QFETCH(QString, name);
        const QString isolated = BidiText::serverText(name);
        QVERIFY(keepsOrder(Before, Before + isolated + After, After));
        // What the isolate holds is balanced: no closing mark of its own outside it, none left open.
        const QString inner = isolated.mid(1, isolated.size() - 2);
        QCOMPARE(BidiText::balanced(inner), inner);
        // Only closing marks are added or stand in for unmatched ones: the name's text is all there.
        QString kept = inner;
        kept.remove(QChar(0x2060));
        kept.remove(QChar(BidiText::PopDirectionalIsolate));
        QString typed = name;
        typed.remove(QChar(BidiText::PopDirectionalIsolate));
        typed.removeIf([](QChar c) { return c.unicode() >= 0x202A && c.unicode() <= 0x202E; });
        QCOMPARE(kept, typed);
    }

    // An embedding or override inside the isolate would still reorder what the name holds: a
    // member stored as RLO "yrotcerid" would read "directory". They do nothing.
    void aNameReadsAsItIsStored_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("a member reversed") << QStringLiteral("\u202Eyrotcerid");
        QTest::newRow("a sender's tail reversed") << QStringLiteral("رضا\u202Eabc 123");
        QTest::newRow("a file title forced left to right") << QStringLiteral("تمرین\u202Dسوم");
        QTest::newRow("a task title embedded right to left") << QStringLiteral("Unit\u202B12 34\u202C");
        QTest::newRow("an override left open, then closed twice") << QStringLiteral("\u202Eab\u202C\u202Ccd\u202E");
        QTest::newRow("an override inside the name's own isolate") << QStringLiteral("x\u2066\u202Eabc\u2069");
    }
    void aNameReadsAsItIsStored()
    {
        QFETCH(QString, name);
        const QString isolated = BidiText::serverText(name);
        const QString shown = Before + isolated + After;
        QVERIFY(readsAsStored(shown, Before.size(), Before.size() + isolated.size()));
        QVERIFY(keepsOrder(Before, shown, After));
        // The controls are gone where they stood, so a position in the text is one in what is shown.
        QCOMPARE(isolated.size(), name.size() + 2);
        for (const QChar c : isolated)
            QVERIFY(!(c.unicode() >= 0x202A && c.unicode() <= 0x202E));
    }

    // The fault balancing mends, seen on the same line: an isolate the name opens and leaves
    // open takes the closing mark of the wrap around it, and the rest of the heading falls
    // inside the name.
    void anUnmatchedIsolateEscapesABareWrap_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("LRI") << QStringLiteral("Ali\u2066");
        QTest::newRow("RLI") << QStringLiteral("Ali\u2067");
        QTest::newRow("FSI") << QStringLiteral("Ali\u2068");
    }
    void anUnmatchedIsolateEscapesABareWrap()
    {
        QFETCH(QString, name);
        const QString bare = QChar(BidiText::FirstStrongIsolate) + name + QChar(BidiText::PopDirectionalIsolate);
        QVERIFY(!keepsOrder(Before, Before + bare + After, After));
        QVERIFY(keepsOrder(Before, Before + BidiText::serverText(name) + After, After));
    }

    void balancing_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("balanced");
        QTest::newRow("plain") << QStringLiteral("سارا") << QStringLiteral("سارا");
        QTest::newRow("matched") << QStringLiteral("a\u2067b\u2069c\u2066d\u2068e\u2069\u2069")
                                 << QStringLiteral("a\u2067b\u2069c\u2066d\u2068e\u2069\u2069");
        QTest::newRow("open isolates closed at the end")
            << QStringLiteral("a\u2066b\u2068c") << QStringLiteral("a\u2066b\u2068c\u2069\u2069");
        QTest::newRow("an unmatched closer keeps the positions")
            << QStringLiteral("a\u2069b\u2067c\u2069\u2069d") << QStringLiteral("a\u2060b\u2067c\u2069\u2060d");
        QTest::newRow("embeddings and overrides do nothing")
            << QStringLiteral("a\u202Eb\u202Cc\u202C\u202Ad\u202B\u202D")
            << QStringLiteral("a\u2060b\u2060c\u2060\u2060d\u2060\u2060");
        QTest::newRow("a line ends what it opened")
            << QStringLiteral("a\u2067b\nc\u2069") << QStringLiteral("a\u2067b\u2069\nc\u2060");
    }
    void balancing()
    {
        QFETCH(QString, text);
        QFETCH(QString, balanced);
        QCOMPARE(BidiText::balanced(text), balanced);
    }

    // A file name with a control anywhere is shown without it, and reads to its real type at the
    // end, alone on a label or inside a question.
    void aFileNameShowsItsRealType_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("shown");
        for (const auto &[label, control] : controls()) {
            const QChar c(control);
            QTest::addRow("%s before a reversed type", label)
                << QStringLiteral("report") + c + QStringLiteral("fdp.exe") << QStringLiteral("reportfdp.exe");
            QTest::addRow("%s in a Persian name", label)
                << QStringLiteral("گزارش") + c + QStringLiteral(" کلاس.pdf") << QStringLiteral("گزارش کلاس.pdf");
            QTest::addRow("%s after the type", label) << QStringLiteral("notes.txt") + c << QStringLiteral("notes.txt");
        }
    }
    void aFileNameShowsItsRealType()
    {
        QFETCH(QString, name);
        QFETCH(QString, shown);
        QCOMPARE(BidiText::fileName(name), shown);
        const QString before = QStringLiteral("فایل «");
        const QString after = QStringLiteral("» حذف شود؟");
        QVERIFY(keepsOrder(before, before + BidiText::serverText(BidiText::fileName(name)) + after, after));
    }
};

QTEST_MAIN(BidiTextTest)
#include "tst_biditext.moc"
