#include <QtTest>

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyle>
#include <QTextEdit>

#include <optional>

#include "Component/ClampedLabel.h"
#include "ScreenTour.h"
#include "UiHelpers.h"

namespace {

// The first character that is not a space, a digit, punctuation or a direction mark.
bool startsPersian(const QString &text)
{
    for (const QChar c : text) {
        if (c.isLetter())
            return c.script() == QChar::Script_Arabic;
    }
    return false;
}

// Where the text of `widget` starts on screen, if it is a text widget with text.
struct Shown {
    QString text;
    Qt::Alignment alignment;
};

Qt::Alignment side(int x, int width)
{
    return (x > width / 2 ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute;
}

std::optional<Shown> shownText(QWidget *widget)
{
    if (auto *label = qobject_cast<QLabel *>(widget))
        return Shown{label->text(), label->alignment()};
    if (auto *edit = qobject_cast<QLineEdit *>(widget))
        return Shown{edit->text().isEmpty() ? edit->placeholderText() : edit->text(), edit->alignment()};
    // A text edit lays its lines out itself: where its text starts (the cursor at the start) tells
    // the side, typed or still empty.
    if (auto *plain = qobject_cast<QPlainTextEdit *>(widget)) {
        const QString text = plain->toPlainText();
        QTextCursor start(plain->document());
        return Shown{text.isEmpty() ? plain->placeholderText() : text,
                     side(plain->cursorRect(start).center().x(), plain->viewport()->width())};
    }
    if (auto *rich = qobject_cast<QTextEdit *>(widget)) {
        const QString text = rich->toPlainText();
        QTextCursor start(rich->document());
        return Shown{text.isEmpty() ? rich->placeholderText() : text,
                     side(rich->cursorRect(start).center().x(), rich->viewport()->width())};
    }
    if (auto *clamped = qobject_cast<ClampedLabel *>(widget))
        return Shown{clamped->text(), clamped->alignment()};
    // A button centres its text unless its style sheet aligns it, in the button's direction.
    if (auto *button = qobject_cast<QAbstractButton *>(widget)) {
        static const QRegularExpression aligned(QStringLiteral("text-align:\\s*(left|right)"));
        const QRegularExpressionMatch match = aligned.match(button->styleSheet());
        if (!match.hasMatch())
            return std::nullopt;
        return Shown{button->text(), match.captured(1) == QLatin1String("left") ? Qt::AlignLeft : Qt::AlignRight};
    }
    return std::nullopt;
}

// Every visible text under `root` that begins with a Persian letter and yet starts at the
// left. Text meant to read left to right (its own direction, or the "leftToRight" property)
// is left alone; centred text is at neither side.
QStringList misplaced(QWidget *root)
{
    QStringList found;
    for (QWidget *widget : root->findChildren<QWidget *>()) {
        if (!widget->isVisible() || widget->layoutDirection() == Qt::LeftToRight ||
            widget->property("leftToRight").toBool())
            continue;
        const std::optional<Shown> shown = shownText(widget);
        if (!shown || !startsPersian(shown->text))
            continue;
        const Qt::Alignment side =
            QStyle::visualAlignment(widget->layoutDirection(), shown->alignment) & Qt::AlignHorizontal_Mask;
        if (side & Qt::AlignLeft) {
            const QString name = widget->objectName().isEmpty() ? QString::fromLatin1(widget->metaObject()->className())
                                                                : widget->objectName();
            found << name + QStringLiteral(" \"") + shown->text.left(30) + QLatin1Char('"');
        }
    }
    return found;
}

} // namespace

// Persian text starts at the right on every screen: a bare AlignRight, which Qt mirrors in a
// right-to-left window, puts it at the far left.
class TourTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void theCheckTellsTheSides()
    {
        QWidget root;
        root.setLayoutDirection(Qt::RightToLeft);
        const QString persian = QStringLiteral("شعبه مرکزی");
        auto *bare = new QLabel(persian, &root);
        bare->setObjectName(QStringLiteral("bare"));
        bare->setAlignment(Qt::AlignRight);
        (new QLabel(persian, &root))->setAlignment(Qt::AlignRight | Qt::AlignAbsolute);
        (new QLabel(persian, &root))->setAlignment(Qt::AlignHCenter);
        auto *latin = new QLabel(QStringLiteral("9:30 PM"), &root);
        latin->setAlignment(Qt::AlignRight);
        auto *leftToRight = new QLabel(persian, &root);
        leftToRight->setLayoutDirection(Qt::LeftToRight);
        auto *search = new QLineEdit(&root);
        search->setObjectName(QStringLiteral("search"));
        search->setPlaceholderText(QStringLiteral("جستجو"));
        search->setAlignment(Qt::AlignRight);
        auto *clamped = new ClampedLabel(persian, TextStyle{}, 1, Qt::AlignRight, &root);
        clamped->setObjectName(QStringLiteral("clamped"));
        auto *description = new QPlainTextEdit(&root);
        description->setObjectName(QStringLiteral("description"));
        description->setPlaceholderText(QStringLiteral("توضیحات"));
        QTextOption option = description->document()->defaultTextOption();
        option.setTextDirection(Qt::LeftToRight);
        description->document()->setDefaultTextOption(option);
        description->setGeometry(0, 0, 300, 100);
        auto *entry = new QPushButton(persian, &root);
        entry->setObjectName(QStringLiteral("entry"));
        entry->setStyleSheet(QStringLiteral("QPushButton { text-align: right; }"));
        (new QPushButton(persian, &root))->setStyleSheet(QStringLiteral("QPushButton { text-align: left; }"));
        new QPushButton(persian, &root);
        root.show();
        QCOMPARE(misplaced(&root), (QStringList{"bare \"شعبه مرکزی\"", "search \"جستجو\"", "clamped \"شعبه مرکزی\"",
                                                "description \"توضیحات\"", "entry \"شعبه مرکزی\""}));
    }

    // On every screen: Persian text at the right, and no drop-down that a passing wheel turns.
    void everyScreenOfTheTour()
    {
        QStringList screens;
        QStringList wrong;
        QStringList turned;
        const QStringList problems = ScreenTour::walk([&](const QString &name, QWidget *window) {
            screens << name;
            for (const QString &each : misplaced(window))
                wrong << name + QStringLiteral(": ") + each;
            for (QComboBox *box : window->findChildren<QComboBox *>()) {
                if (!box->isVisible() || !box->isEnabled() || box->hasFocus() || box->count() < 2)
                    continue;
                const int before = box->currentIndex();
                wheelOver(box, before + 1 < box->count() ? 1 : -1);
                if (box->currentIndex() != before) {
                    turned << name + QStringLiteral(": ") + box->objectName();
                    box->setCurrentIndex(before);
                }
            }
        });
        QCOMPARE(problems, QStringList());
        QVERIFY2(screens.size() >= 30, qPrintable(screens.join(QLatin1Char(' '))));
        QCOMPARE(wrong, QStringList());
        QCOMPARE(turned, QStringList());
    }
};

QTEST_MAIN(TourTest)
#include "tst_tour.moc"
