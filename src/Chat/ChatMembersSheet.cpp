/*
 * Builds a panel for the bottom of the screen: a small grab handle above a scroll area, and in the
 * scroll area a title followed by one row per member. Each row has a round violet avatar with a
 * person icon, the member's name, and their role. With an empty list, only the title shows, held
 * at the top by the closing stretch.
 */
#include "Chat/ChatMembersSheet.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include "Component/BoxLayouts.h"
#include "Server/ChatApi.h"
#include "Component/ButtonStyles.h"
#include "Component/FontStyles.h"
#include "Component/PlainLabel.h"
#include "ListItem/PersonName.h"
#include "Platform/Palette.h"
#include "Platform/StyleSheet.h"

ChatMembersSheet::ChatMembersSheet(const QList<Json> &members, QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("membersSheet"));
    // With right-to-left layout, everything added first stands at the right. The avatar sits at
    // the right edge, and the name and role column sits to its left.
    setLayoutDirection(Qt::RightToLeft);
    setStyleSheet(StyleSheet(QStringLiteral("QFrame#membersSheet")).background(Palette::White).topRadius(16));
    setMinimumWidth(360);
    auto *handle = new QFrame;
    handle->setFixedSize(32, 4);
    handle->setStyleSheet(StyleSheet::rounded(Palette::withAlpha(Palette::Black, 60), 2));

    auto *rows = new QWidget;
    auto *rowsLayout = BoxLayouts::column(rows, 8, {16, 8, 16, 16});
    auto *title = new QLabel(MembersTitle);
    title->setObjectName(QStringLiteral("membersTitle"));
    FontStyles::style(FontStyles::Bold, 16, Qt::black).applyTo(title);
    rowsLayout->addWidget(title);
    // Counts every member, named or not, starting from 1. The third member in `members` with a
    // blank name passes 3 to PersonName::unnamed.
    qsizetype position = 0;
    for (const Json &member : members) {
        ++position;
        auto *row = new QWidget;
        row->setObjectName(QStringLiteral("memberRow"));
        auto *avatar = new QLabel;
        avatar->setFixedSize(40, 40);
        avatar->setAlignment(Qt::AlignCenter);
        avatar->setStyleSheet(StyleSheet::rounded(Palette::MemberAvatarViolet, 20));
        avatar->setPixmap(Icons::pixmap(QStringLiteral("person-outline"), 22, Palette::Violet, devicePixelRatioF()));
        // A member has no number of its own: one without a name goes by its place in the list.
        const QString given = ChatMember::name(member);
        // Trimming only decides whether the name is blank. A name with surrounding spaces is shown
        // as given.
        auto *name = serverLabel(given.trimmed().isEmpty() ? PersonName::unnamed(position) : given,
                                 FontStyles::style(FontStyles::Regular, 15, Qt::black), nullptr, "memberName");
        auto *role = serverLabel(ChatMember::role(member),
                                 FontStyles::style(FontStyles::Regular, 12, Palette::QuietInk), nullptr, "memberRole");
        auto *texts = new QVBoxLayout;
        texts->setSpacing(0);
        texts->addWidget(name);
        texts->addWidget(role);
        auto *line = BoxLayouts::row(row, 16);
        line->addWidget(avatar);
        // Stretch 1 gives the text column all the width the fixed 40-pixel avatar leaves.
        line->addLayout(texts, 1);
        rowsLayout->addWidget(row);
    }
    // When there are fewer rows than fill the sheet, this stretch holds them up under the title.
    rowsLayout->addStretch(1);
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("membersList"));
    scroll->setFrameShape(QFrame::NoFrame);
    // The rows widget follows the viewport's width, so rows never scroll sideways.
    scroll->setWidgetResizable(true);
    scroll->setWidget(rows);
    // The sheet's white shows through: a scroll area fills its rows with the window's grey.
    scroll->viewport()->setAutoFillBackground(false);
    rows->setAutoFillBackground(false);
    // The rows only show: the list itself takes the focus, so the keys scroll it, read by its title.
    scroll->setAccessibleName(MembersTitle);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 8, 0, 0);
    column->addWidget(handle, 0, Qt::AlignHCenter);
    // Stretch 1 lets the list take all the height below the handle.
    column->addWidget(scroll, 1);
}
