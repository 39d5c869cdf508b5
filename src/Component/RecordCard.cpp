#include "Component/RecordCard.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

RecordCard::RecordCard(QWidget *content, const QList<Action> &actions, QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("recordCard"));
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QStringLiteral("RecordCard { background: white; border: 1px solid #E5E7EB; border-radius: 14px; }"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(14);
    if (content) {
        content->setParent(this);
        column->addWidget(content);
    }
    bool stretched = false;
    for (const Action &action : actions)
        stretched = stretched || action.stretch > 0;
    auto *row = new QHBoxLayout;
    row->setSpacing(10);
    if (!stretched)
        row->addStretch(1);
    for (const Action &action : actions) {
        action.button->setParent(this);
        row->addWidget(action.button, action.stretch);
    }
    if (!stretched)
        row->addStretch(1);
    column->addLayout(row);
}

QLabel *RecordCard::iconTile(const QPixmap &icon, int size, QColor background, int radius, QWidget *parent)
{
    auto *tile = new QLabel(parent);
    tile->setFixedSize(size, size);
    tile->setAlignment(Qt::AlignCenter);
    tile->setPixmap(icon);
    tile->setStyleSheet(QStringLiteral("QLabel { background: %1; border: none; border-radius: %2px; }")
                            .arg(background.name())
                            .arg(radius));
    return tile;
}
