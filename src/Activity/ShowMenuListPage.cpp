/*
 * Builds the administrator's hub: a responsive grid of cards, one per data area, placed inside the
 * desktop home frame. Each card has a picture, a title, an add button and a view button.
 * isBranchAdmin decides what the add buttons open: direct add pages instead of branch pickers. It
 * also decides whether the branches card is left out. MenuCard forwards a press anywhere on a card
 * to its view button. CardButtons places the two buttons side by side or one above the other,
 * depending on the width the card gives them.
 */
#include "Activity/ShowMenuListPage.h"

#include <QDebug>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

#include "Activity/Links.h"
#include "Component/ArrangedLayout.h"
#include "Component/BoxLayouts.h"
#include "Component/ClampedLabel.h"
#include "Activity/DesktopHomeFrame.h"
#include "Activity/HubFrame.h"
#include "Component/PageFrame.h"
#include "Component/ResponsiveLayout.h"
#include "Platform/Palette.h"
#include "Platform/StyleSheet.h"
#include "Platform/Accessibility.h"

namespace {
// A card that opens its view page when pressed anywhere outside its buttons, exactly as its
// view button does (and not at all while that button is disabled).
class MenuCard : public QFrame
{
public:
    // _menuItem sets this after building the view button. Until then, and after that button is
    // destroyed, the QPointer is null and presses do nothing.
    void setViewButton(QAbstractButton *view) { _view = view; }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // QAbstractButton::click does nothing on a disabled button, so a card whose view button is
        // disabled ignores presses too.
        if (_view && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            _view->click();
    }

private:
    QPointer<QAbstractButton> _view;
};

// A card's buttons: side by side in equal halves where each half holds its label whole, else
// one above the other, each given the whole row.
class CardButtons : public ArrangedLayout
{
public:
    explicit CardButtons(int spacing) { setSpacing(spacing); }

    // Claims horizontal space, so the halves grow with the card.
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
    QSize sizeHint() const override
    {
        // The preferred size is the side-by-side form, each half as wide as the widest label:
        // buttons 100 and 130 wide with spacing 8 ask for 2 × 130 + 8 = 268.
        int widest = 0;
        int height = 0;
        for (const QLayoutItem *item : _items) {
            widest = std::max(widest, item->sizeHint().width());
            height = std::max(height, item->sizeHint().height());
        }
        const int shown = int(_items.size());
        return {shown * widest + std::max(0, shown - 1) * spacing(), height};
    }
    QSize minimumSize() const override
    {
        // Stacked: as wide as the widest label, as tall as all of them.
        QSize size;
        for (const QLayoutItem *item : _items)
            size = QSize(std::max(size.width(), item->sizeHint().width()), size.height() + item->sizeHint().height());
        // Spacing is counted once between each pair of buttons. This minimum lets the card narrow
        // below the side-by-side width, and arrange answers that by stacking.
        size.rheight() += std::max(0, int(_items.size()) - 1) * spacing();
        return size;
    }

private:
    // Returns the height needed at the rect's width and sets geometries only when place is true,
    // so one piece of arithmetic both measures and lays out.
    int arrange(const QRect &rect, bool place) const override
    {
        const int shown = int(_items.size());
        if (shown == 0)
            return 0;
        int widest = 0;
        for (const QLayoutItem *item : _items)
            widest = std::max(widest, item->sizeHint().width());
        // Each button's share of the width after the gaps, rounded down: 300 wide with two buttons
        // and spacing 8 gives (300 - 8) / 2 = 146.
        const int share = (rect.width() - (shown - 1) * spacing()) / shown;
        const Qt::LayoutDirection direction = this->direction();
        // The buttons go side by side only when the widest preferred width fits in a share; one
        // long label stacks them all.
        if (share >= widest) {
            int height = 0;
            for (int i = 0; i < shown; ++i) {
                const int h = _items[i]->sizeHint().height();
                height = std::max(height, h);
                if (place) {
                    // The last one takes what the division leaves over.
                    const int x = rect.x() + i * (share + spacing());
                    const int w = i == shown - 1 ? rect.right() + 1 - x : share;
                    // Positions are worked out left to right, then mirrored by visualRect, so in a
                    // right-to-left layout the first button lands on the right. At 301 wide the
                    // first gets 146 and the second starts 154 in and takes 147.
                    _items[i]->setGeometry(QStyle::visualRect(direction, rect, QRect(x, rect.y(), w, h)));
                }
            }
            return height;
        }
        // Stacked, each button spans the full width at its own preferred height, one spacing
        // apart.
        int y = rect.y();
        for (QLayoutItem *item : _items) {
            const int h = item->sizeHint().height();
            if (place)
                item->setGeometry(QRect(rect.x(), y, rect.width(), h));
            y += h + spacing();
        }
        // The trailing spacing is taken back: two buttons 36 high with spacing 8 leave y at 88
        // below the top, and 80 is returned.
        return y - spacing() - rect.y();
    }
};
} // namespace

ShowMenuListPage::ShowMenuListPage(int instituteId, int branchId, bool isBranchAdmin, QWidget *parent)
    : QWidget(parent), instituteId(instituteId), branchId(branchId), isBranchAdmin(isBranchAdmin)
{
    const PageFrame frame(this, HubFrame::inputs(this, QStringLiteral("ShowMenuListPage"),
                                                 isBranchAdmin ? AppBarWidget::BranchNotificationsName
                                                               : AppBarWidget::InstituteNotificationsName));

    // The branch administrator adds teachers and students to the hub's branch directly; the
    // institute administrator picks the branches first.
    QList<QWidget *> cards;
    if (!isBranchAdmin)
        cards.append(_menuItem(QStringLiteral("branchesCard"), Links::addInstituteBranchPage(instituteId),
                               QStringLiteral("menuitem1.png"), QStringLiteral("شعبه\u200Cها"),
                               Links::showAllBranchesPage(instituteId)));
    // The spacer box is added for both roles, so it is the first grid item when there is no
    // branches card.
    cards.append(ResponsiveMenuGrid::spacerBox(12));
    // Only the add target depends on the role; the view page gets the same ids either way.
    cards.append(_menuItem(QStringLiteral("teachersCard"),
                           isBranchAdmin ? Links::addEmployeePage(instituteId, {branchId}, 0)
                                         : Links::teacherBranchPickerPage(instituteId),
                           QStringLiteral("menuitem2.png"), QStringLiteral("اساتید"),
                           Links::showAllTeachersPage(instituteId, branchId)));
    cards.append(_menuItem(QStringLiteral("classesCard"), Links::addClassPage(branchId, instituteId),
                           QStringLiteral("menuitem3.png"), QStringLiteral("کلاس\u200Cها"),
                           Links::showAllClassesPage(branchId, instituteId, 0)));
    cards.append(
        _menuItem(QStringLiteral("studentsCard"),
                  isBranchAdmin ? Links::addStudentPage(branchId) : Links::studentBranchPickerPage(instituteId),
                  QStringLiteral("menuitem4.png"), QStringLiteral("هنرجویان"),
                  Links::showAllStudentsPage(branchId, instituteId)));
    cards.append(_menuItem(QStringLiteral("coursesCard"), Links::addInstituteBranchCoursePage(branchId, instituteId),
                           QStringLiteral("menuitem5.png"), QStringLiteral("دوره\u200Cها"),
                           Links::showAllInstituteBranchCoursePage(branchId, instituteId, 0)));
    cards.append(_menuItem(QStringLiteral("levelsCard"), Links::addLevelPage(instituteId),
                           QStringLiteral("menuitem3.png"), QStringLiteral("سطح کلاس"),
                           Links::showAllLevelsPage(instituteId)));

    QScrollArea *scroll = PageFrame::scrollArea(nullptr, QStringLiteral("hubScroll"));
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *holder = new QWidget;
    auto *holderLayout = new QVBoxLayout(holder);
    holderLayout->setContentsMargins(8, 8, 8, 8);
    holderLayout->addWidget(new ResponsiveMenuGrid(cards));
    holderLayout->addStretch(1);
    scroll->setWidget(holder);
    // The cards stand on the hub's own white: a scroll area fills its content with the window's grey.
    scroll->viewport()->setAutoFillBackground(false);
    holder->setAutoFillBackground(false);

    // The scroll area becomes the body of the desktop home frame, which gets the ids and the role
    // flag.
    frame.addBody(new DesktopHomeFrame(scroll, instituteId, branchId, 0, false, isBranchAdmin, this));
}

QWidget *ShowMenuListPage::_menuItem(const QString &objectName, Links::PageLink onAdd, const QString &image,
                                     const QString &title, Links::PageLink onView)
{
    auto *card = new MenuCard;
    card->setObjectName(objectName);
    card->setStyleSheet(StyleSheet::card(QStringLiteral("MenuCard, QFrame#") + objectName, 12));
    Accessibility::setRole(card, QAccessible::Grouping, title);
    auto *row = BoxLayouts::row(card, 12, {12, 12, 12, 12});
    auto *picture = new QLabel(card);
    picture->setFixedWidth(80);
    // The picture is scaled to fit 80 by 80 keeping its aspect ratio, and the label's fixed width
    // of 80 lines up the text columns across cards.
    picture->setPixmap(QPixmap(QStringLiteral(":/assets/images/") + image)
                           .scaled(80, 80, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    picture->setStyleSheet(StyleSheet().noBorder());
    row->addWidget(picture);

    auto *side = new QVBoxLayout;
    side->setSpacing(8);
    auto *heading =
        new ClampedLabel(title, FontStyles::style(FontStyles::Bold, 20, Qt::black), 2, Qt::AlignCenter, card);
    heading->setObjectName(QStringLiteral("cardTitle"));
    side->addWidget(heading);
    auto *rule = new QFrame(card);
    rule->setFixedHeight(1);
    Accessibility::setRole(rule, QAccessible::Separator);
    rule->setStyleSheet(StyleSheet().background(Palette::Divider).noBorder());
    side->addWidget(rule);
    auto *buttons = new CardButtons(8);
    // The labels are the action word followed by the card's title; the buttons' own callbacks are
    // empty, and Links::bind attaches their actions.
    auto *add = _buttonStyles.addRightPlus(QStringLiteral("افزودن ") + title, {});
    add->setObjectName(QStringLiteral("addButton"));
    Links::bind(add, std::move(onAdd));
    auto *view = _buttonStyles.backgroundWhiteButton(QStringLiteral("مشاهده ") + title, {});
    view->setObjectName(QStringLiteral("viewButton"));
    Links::bind(view, std::move(onView));
    // The card presses this same button, so a press on the card follows its binding and its
    // enabled state.
    card->setViewButton(view);
    buttons->addWidget(add);
    buttons->addWidget(view);
    side->addLayout(buttons);
    row->addLayout(side, 1);
    return card;
}

bool ShowMenuListPage::handleBackRequest()
{
    // The back request goes to HubFrame::signOut and is reported as handled, so back never leaves
    // this page by itself.
    HubFrame::signOut(this);
    return true;
}
