/*
 * Lays the empty-list view out in one column, with equal stretches above and below so the block
 * sits vertically centred.
 */
#include "Component/EmptyState.h"

#include <QLabel>
#include <QVBoxLayout>

#include "Component/BoxLayouts.h"
#include "Component/ButtonStyles.h"
#include "Component/FontStyles.h"
#include "Component/PlainLabel.h"
#include "Platform/Palette.h"
#include "Platform/StyleSheet.h"

EmptyState::EmptyState(Inputs inputs, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("emptyState"));
    const FontStyles fonts;
    auto *column = BoxLayouts::column(this, 12, {24, 24, 24, 24});
    column->addStretch(1);

    // Without an icon the state is its text alone: no empty circle above it.
    if (!inputs.icon.isNull()) {
        auto *circle = new QLabel(this);
        circle->setObjectName(QStringLiteral("emptyIcon"));
        circle->setFixedSize(96, 96);
        circle->setAlignment(Qt::AlignCenter);
        circle->setPixmap(inputs.icon);
        // The radius of 48 is half of 96, so the square label draws as a circle.
        circle->setStyleSheet(StyleSheet::rounded(QStringLiteral("QLabel"), Palette::TileGrey, 48));
        column->addWidget(circle, 0, Qt::AlignHCenter);
    }

    column->addWidget(centredLabel(inputs.title, fonts.titleBold18(Palette::Ink), this, "emptyTitle"));
    column->addWidget(centredLabel(inputs.subtitle, fonts.bodyRegular14(Palette::Muted), this, "emptySubtitle"));

    // An empty std::function means no button at all; otherwise the handler is moved into the
    // button.
    if (inputs.onAction) {
        column->addSpacing(8);
        const ButtonStyles buttons;
        auto *action = buttons.addRightIcon(inputs.actionText, inputs.actionIcon, std::move(inputs.onAction));
        action->setObjectName(QStringLiteral("emptyAction"));
        // Zero or a negative value keeps the button's own height.
        if (inputs.actionHeight > 0)
            action->setFixedHeight(inputs.actionHeight);
        column->addWidget(action, 0, Qt::AlignHCenter);
    }
    column->addStretch(1);
}
