#include <QtTest>

#include <QLabel>

#include <algorithm>

#include "ScreenTour.h"

// A number the client writes itself (a count, a countdown, a counter, a time, a step) is
// written in Persian digits, as the dates and the Persian around it are. What the server sent
// is shown as it came: it stands in an isolate, or in the widgets named below.
namespace {

// Shown as the server stored them: a class time's "16:00 تا 17:30", a typed value read back.
const QStringList ServerTexts = {
    QStringLiteral("classTimes"),     // a class card's weekly times
    QStringLiteral("classTimeRange"), // the edit-class page's stored times
};

// The text with every isolated run (U+2066, U+2067, U+2068 up to its U+2069) taken out.
QString outsideIsolates(const QString &text)
{
    QString kept;
    int depth = 0;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u >= 0x2066 && u <= 0x2068)
            ++depth;
        else if (u == 0x2069 && depth > 0)
            --depth;
        else if (depth == 0)
            kept += c;
    }
    return kept;
}

bool hasAsciiDigit(const QString &text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// Every visible text under `root` that carries an ASCII digit the client wrote.
QStringList asciiDigits(QWidget *root)
{
    QStringList found;
    for (QWidget *widget : root->findChildren<QWidget *>()) {
        if (!widget->isVisible() || widget->visibleRegion().isEmpty())
            continue;
        bool server = false;
        for (QWidget *at = widget; at && at != root && !server; at = at->parentWidget())
            server = ServerTexts.contains(at->objectName());
        if (server)
            continue;
        for (const QString &text : ScreenTour::shownTexts(widget)) {
            if (hasAsciiDigit(outsideIsolates(text))) {
                const QString name = widget->objectName().isEmpty()
                                         ? QString::fromLatin1(widget->metaObject()->className())
                                         : widget->objectName();
                found << name + QStringLiteral(" \"") + text.left(40) + QLatin1Char('"');
            }
        }
    }
    return found;
}

} // namespace

class DigitsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void theCheckTellsClientDigitsFromServerText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("faulty");
        QTest::newRow("a countdown") << QStringLiteral("ارسال مجدد 60 ثانیه دیگر") << true;
        QTest::newRow("a counter") << QStringLiteral("0/11") << true;
        QTest::newRow("a step beside Persian digits") << QStringLiteral("مرحله 1 از ۳") << true;
        QTest::newRow("a digit after an isolate") << QStringLiteral("\u2068IELTS\u2069 3 دانشجو") << true;
        QTest::newRow("rich text") << QStringLiteral("<div style=\"line-height: 170%;\">۵ دقیقه</div>") << false;
        QTest::newRow("Persian digits") << QStringLiteral("ارسال مجدد ۶۰ ثانیه دیگر") << false;
        QTest::newRow("a server name in an isolate") << QStringLiteral("شعبه \u2068Branch 2\u2069") << false;
        QTest::newRow("a mobile left to right") << QStringLiteral("کد به \u20660912***6789\u2069") << false;
        QTest::newRow("nested isolates") << QStringLiteral("\u2068a \u20661:30\u2069 b2\u2069 ۱") << false;
    }

    void theCheckTellsClientDigitsFromServerText()
    {
        QFETCH(QString, text);
        QFETCH(bool, faulty);
        QWidget root;
        (new QLabel(text, &root))->setObjectName(QStringLiteral("shown"));
        auto *times = new QWidget(&root);
        times->setObjectName(QStringLiteral("classTimes"));
        new QLabel(QStringLiteral("شنبه ها  16:00 تا 17:30"), times);
        root.show();
        QCOMPARE(!asciiDigits(&root).isEmpty(), faulty);
    }

    // Every screen of the tour, as the demo server fills it.
    void everyScreenWritesItsNumbersInPersian()
    {
        QStringList screens;
        QStringList faults;
        const QStringList problems = ScreenTour::walk(
            [&](const QString &name, const QString &, QWidget *window) {
                screens << name;
                if (QWidget *root = ScreenTour::inFront(window))
                    for (const QString &fault : asciiDigits(root))
                        faults << name + QStringLiteral(": ") + fault;
            },
            QSize(1280, 800));
        for (const QString &problem : problems)
            faults.prepend(QStringLiteral("tour: ") + problem);
        for (const QString &fault : std::as_const(faults))
            qWarning().noquote() << "ascii digits:" << fault;
        QVERIFY2(faults.isEmpty(),
                 qPrintable(QString::number(faults.size()) + QStringLiteral(" texts, each in a line above")));
        QVERIFY2(screens.size() >= 30, qPrintable(screens.join(QLatin1Char(' '))));
    }
};

QTEST_MAIN(DigitsTest)
#include "tst_digits.moc"
