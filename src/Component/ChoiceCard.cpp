/*
 * Builds the shared parts of a small picker card: a styled choice list, a label stacked above a
 * list, a cancel and confirm pair, the white rounded background, and the coroutine that shows a
 * finished card. The buttons close the card through the navigator: cancel with a null QVariant,
 * confirm with whatever chosen() returns when pressed. show hands the card to the navigator as a
 * dialog and returns that close value; if the navigator is missing or the context is no longer
 * shown, it deletes the card and returns a null value.
 */
#include "Component/ChoiceCard.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

#include <QCoro/QCoroFuture>

#include <algorithm>
#include <memory>

#include "Component/FontStyles.h"
#include "Component/WheelGuard.h"
#include "Platform/Navigator.h"
#include "Platform/PageGuard.h"
#include "Platform/Palette.h"
#include "Platform/StyleSheet.h"

namespace ChoiceCard {

namespace {

// The filled face turns a darker violet on hover; the text face gets a faint violet wash at alpha
// 20.
QPushButton *cardButton(const QString &text, const QString &objectName, bool filled)
{
    auto *button = new QPushButton(text);
    button->setObjectName(objectName);
    button->setCursor(Qt::PointingHandCursor);
    FontStyles().bodyRegular14(filled ? QColor(Qt::white) : Palette::Violet).applyTo(button);
    // The filled face and the text face differ only in their colours and side padding.
    const StyleSheet sheet = StyleSheet(QStringLiteral("QPushButton"))
                                 .noBorder()
                                 .background(filled ? Palette::Violet : QColor(Qt::transparent))
                                 .color(filled ? Palette::White : Palette::Violet)
                                 .padding(8, filled ? 20 : 12)
                                 .radius(18)
                                 .rule(QStringLiteral("QPushButton:hover"))
                                 .background(filled ? Palette::VioletHover : Palette::withAlpha(Palette::Violet, 20));
    button->setStyleSheet(sheet);
    return button;
}

} // namespace

QComboBox *choices(const QString &objectName)
{
    auto *box = new QComboBox;
    box->setObjectName(objectName);
    guardWheel(box);
    // Twelve visible items bound the length of the popup.
    box->setMaxVisibleItems(12);
    box->setMinimumHeight(40);
    FontStyles::style(FontStyles::Regular, 14, Palette::Charcoal).applyTo(box);
    return box;
}

void addLabelled(QBoxLayout *row, const QString &label, QComboBox *box, int stretch)
{
    auto *name = new QLabel(label);
    // AlignAbsolute makes AlignRight mean the physical right edge, also in a right-to-left layout.
    name->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
    FontStyles().bodySmallRegular12(Palette::Violet).applyTo(name);
    // The label above names the box: by name, and as the label a screen reader on Linux asks for.
    name->setBuddy(box);
    box->setAccessibleName(label);
    auto *column = new QVBoxLayout;
    column->setSpacing(4);
    column->addWidget(name);
    column->addWidget(box);
    row->addLayout(column, stretch);
}

Actions actions(QWidget *card, const QString &prefix, std::function<QVariant()> chosen)
{
    auto *cancel = cardButton(CancelText, prefix + QStringLiteral("Cancel"), false);
    auto *confirm = cardButton(ConfirmText, prefix + QStringLiteral("Confirm"), true);
    // With the card as context, both connections go away when the card is deleted. Without a
    // navigator a press does nothing.
    QObject::connect(cancel, &QPushButton::clicked, card, [card] {
        if (Navigator *navigator = navigatorKey())
            navigator->closeOverlay(card, QVariant());
    });
    // chosen is called at press time, so it reads the choice as it stands then.
    QObject::connect(confirm, &QPushButton::clicked, card, [card, chosen = std::move(chosen)] {
        if (Navigator *navigator = navigatorKey())
            navigator->closeOverlay(card, chosen());
    });
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    row->addStretch(1);
    row->addWidget(cancel);
    row->addWidget(confirm);
    return {row, confirm};
}

QSize atLeast(QSize natural, int minimumWidth)
{
    // Example: a natural size of 200 × 120 with minimumWidth 280 gives 280 × 120.
    return {std::max(minimumWidth, natural.width()), natural.height()};
}

void paint(QWidget *card)
{
    QPainter painter(card);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // Only a fill with 24 px corners and no outline; antialiasing keeps the corners smooth.
    shape.addRoundedRect(QRectF(card->rect()), 24, 24);
    painter.fillPath(shape, Qt::white);
}

QCoro::Task<QVariant> show(QWidget *context, QWidget *card, QPushButton *confirm)
{
    // Owns the card until the hand-over, so the early return deletes it.
    std::unique_ptr<QWidget> unshown(card);
    Navigator *navigator = navigatorKey();
    if (!navigator || !PageGuard::isShown(context))
        co_return QVariant();
    OverlayOptions options;
    options.closeOnTapOutside = true;
    options.defaultButton = confirm;
    options.owner = context;
    // Released right at the hand-over, because the navigator takes the card from here.
    const QFuture<QVariant> closed = navigator->showDialog(unshown.release(), options);
    // Suspends until the dialog closes; cancel gives a null value.
    const QVariant result = co_await closed;
    co_return result;
}

} // namespace ChoiceCard
