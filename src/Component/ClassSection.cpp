/*
 * Builds the widgets of a record card from a Look value. The constructor gives the frame its card
 * style and an empty column layout; setLook empties that column and refills it in order with a
 * header, a hint and the action button, then either a heading with one widget per row or an empty
 * box. Three local builders make the header, each row and the empty box; they only read the Look
 * or Row they are handed. setLook may be called again on every data change, and each of its two
 * exit paths restores the FocusSpot taken before the column was cleared.
 */
#include "Component/ClassSection.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include "Component/BoxLayouts.h"
#include "Component/ClampedLabel.h"
#include "Component/ClassFormParts.h"
#include "Platform/Digits.h"
#include "Platform/StyleSheet.h"
#include "Platform/Accessibility.h"

namespace ClassParts = ClassFormParts;

namespace {

QWidget *classSectionHeader(const ClassSection::Look &look)
{
    const FontStyles fonts;
    auto *header = new QWidget;
    auto *row = BoxLayouts::row(header, 8);
    auto *icon = new QLabel;
    icon->setPixmap(Icons::pixmap(look.icon, 24, ClassParts::Violet, 2.0));
    icon->setStyleSheet(StyleSheet().noBorder());
    row->addWidget(icon);
    auto *title = ClassParts::plainLabel(look.title, fonts.bodyBold14(ClassParts::Charcoal));
    title->setStyleSheet(StyleSheet().noBorder());
    row->addWidget(title);
    // The stretch pushes the count chip to the far end of the row, away from the icon and title.
    row->addStretch(1);
    auto *chip = new QLabel;
    chip->setObjectName(look.chipName);
    // Plain text, so the count and its suffix are shown exactly as written and never read as rich
    // text.
    chip->setTextFormat(Qt::PlainText);
    fonts.bodySmallRegular12(Qt::white).applyTo(chip);
    ClassParts::styleChip(chip, look.chipText, look.chipFilled);
    row->addWidget(chip);
    return header;
}

QWidget *classSectionRow(const ClassSection::Row &data)
{
    const FontStyles fonts;
    auto *row = new QWidget;
    row->setObjectName(data.objectName);
    auto *line = BoxLayouts::row(row, 10);
    auto *icon = new QLabel;
    icon->setFixedSize(36, 36);
    icon->setAlignment(Qt::AlignCenter);
    icon->setPixmap(Icons::pixmap(data.icon, 20, ClassParts::Violet, 2.0));
    // The radius of 18 is half the 36 pixel side, so the tinted background behind the icon is a
    // circle.
    icon->setStyleSheet(
        StyleSheet::rounded(QStringLiteral("QLabel"), Palette::withAlpha(ClassParts::Violet, 30), 18).noBorder());
    line->addWidget(icon);
    auto *texts = BoxLayouts::column(0);
    // AlignAbsolute makes AlignRight mean the right edge whatever the layout direction is.
    auto *first =
        new ClampedLabel(data.line, fonts.bodyBold14(ClassParts::Charcoal), 1, Qt::AlignRight | Qt::AlignAbsolute);
    first->setObjectName(data.lineName);
    texts->addWidget(first);
    if (data.subLine) {
        auto *second = new ClampedLabel(*data.subLine, fonts.bodySmallRegular12(ClassParts::HintGrey), 1,
                                        Qt::AlignRight | Qt::AlignAbsolute);
        second->setObjectName(data.subLineName);
        texts->addWidget(second);
    }
    // Stretch 1 gives the text column all the spare width, so the action buttons stay packed at
    // the row's end.
    line->addLayout(texts, 1);
    for (const ClassSection::Action &action : data.actions) {
        auto *button = ClassParts::iconButton(action.icon, action.color, action.tooltip);
        button->setObjectName(action.objectName);
        // Every row holds the same buttons: each names its row.
        button->setAccessibleName(Accessibility::spoken(action.tooltip + QLatin1Char(' ') + data.line));
        button->setEnabled(action.enabled);
        // The lambda holds its own copy of onPressed, so the button keeps working after the Row
        // and Look it was built from are gone.
        QObject::connect(button, &QToolButton::clicked, button, [onPressed = action.onPressed] { onPressed(); });
        line->addWidget(button);
    }
    return row;
}

QWidget *classSectionEmptyBox(const ClassSection::Look &look)
{
    auto *none = new QFrame;
    none->setObjectName(look.emptyName);
    // The selector names this frame alone; QLabel is itself a QFrame, so a bare QFrame selector
    // would also paint the label inside.
    none->setStyleSheet(
        StyleSheet::rounded(QStringLiteral("QFrame#") + look.emptyName, Palette::TileGrey, 10).noBorder());
    auto *line = new QHBoxLayout(none);
    line->setContentsMargins(12, 12, 12, 12);
    auto *icon = new QLabel;
    icon->setPixmap(Icons::pixmap(look.emptyIcon, 20, ClassParts::HintGrey, 2.0));
    line->addWidget(icon);
    auto *text = ClassParts::plainLabel(look.emptyText, FontStyles().bodySmallRegular12(ClassParts::HintGrey));
    // The text's name is derived from the box's name: an emptyName of "noRows" gives "noRowsText".
    text->setObjectName(look.emptyName + QStringLiteral("Text"));
    line->addWidget(text, 1);
    return none;
}

} // namespace

ClassSection::ClassSection(const QString &objectName, QWidget *parent) : QFrame(parent)
{
    setObjectName(objectName);
    // Scoped by object name for the same reason as the empty box: a bare QFrame selector would
    // also reach every QLabel in the card.
    setStyleSheet(StyleSheet::card(QStringLiteral("QFrame#") + objectName, 12));
    BoxLayouts::column(this, 10, {16, 16, 16, 16});
}

ClassSection::Look ClassSection::headed(const QString &icon, const QString &title, const QString &chipName,
                                        qsizetype count, const QString &suffix, const QString &hint)
{
    Look look;
    look.icon = icon;
    look.title = title;
    look.chipName = chipName;
    look.chipText = Digits::persian(count) + suffix;
    // The chip is filled only for a positive count: 0 gives an unfilled chip showing "۰" followed
    // by the suffix, while 3 gives a filled one.
    look.chipFilled = count > 0;
    look.hint = hint;
    return look;
}

void ClassSection::setLook(const Look &look)
{
    // The cast relies on the constructor having given this frame its column layout.
    auto *column = static_cast<QVBoxLayout *>(layout());
    const ClassParts::FocusSpot spot(this);
    ClassParts::clearLayout(column);
    column->addWidget(classSectionHeader(look));
    auto *hint = ClassParts::plainLabel(look.hint, FontStyles().bodySmallRegular12(ClassParts::HintGrey));
    hint->setWordWrap(true);
    hint->setStyleSheet(StyleSheet().noBorder());
    column->addWidget(hint);

    auto *button = ClassParts::outlined(look.buttonText, look.buttonIcon, look.onButton);
    button->setObjectName(look.buttonName);
    button->setEnabled(look.buttonEnabled);
    column->addWidget(button);

    // With no rows, the heading is skipped and the empty box appears only when emptyText is set;
    // this early return must restore the focus spot as well.
    if (look.rows.isEmpty()) {
        if (!look.emptyText.isEmpty())
            column->addWidget(classSectionEmptyBox(look));
        spot.restore();
        return;
    }
    if (!look.heading.isEmpty()) {
        auto *heading = ClassParts::plainLabel(look.heading, FontStyles().bodyBold14(ClassParts::Charcoal));
        heading->setObjectName(look.headingName);
        heading->setStyleSheet(StyleSheet().noBorder());
        column->addWidget(heading);
    }
    for (const Row &row : look.rows)
        column->addWidget(classSectionRow(row));
    spot.restore();
}
