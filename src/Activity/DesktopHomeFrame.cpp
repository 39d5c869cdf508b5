/*
 * Builds a hub's desktop frame: a row holding a fixed-width scrolling side menu and a content
 * column with a heading above the hub's own widget. The constructor fills the menu with icon
 * buttons made by addEntry, binds most of them to pages through Links, and connects the sign-out
 * entry to a coroutine that hands the question to HubFrame. The role flags choose the menu's
 * title, the heading texts and whether the branches entry appears. applyWidth runs once from the
 * constructor and again on each resize; it shows or hides the menu and heading and changes the
 * content margins only when ResponsiveLayout::isWide changes its answer.
 */
#include <QCoro/QCoroFuture>

#include "Activity/DesktopHomeFrame.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "Activity/Links.h"
#include "Component/BoxLayouts.h"
#include "Component/ButtonStyles.h"
#include "Component/FontStyles.h"
#include "Activity/HubFrame.h"
#include "Component/PlainLabel.h"
#include "Component/ResponsiveLayout.h"
#include "Platform/Palette.h"
#include "Platform/StyleSheet.h"

namespace {
using Palette::DarkViolet;
using Palette::Violet;
// U+200C, the zero-width non-joiner, sits between a stem and its plural suffix in the entry titles
// so the two stay apart without a space.
const QChar Zwnj(0x200C);
} // namespace

DesktopHomeFrame::DesktopHomeFrame(QWidget *child, int instituteId, int branchId, int employeeId, bool isTeacher,
                                   bool isBranchAdmin, QWidget *parent)
    : QWidget(parent), instituteId(instituteId), branchId(branchId), employeeId(employeeId), isTeacher(isTeacher),
      isBranchAdmin(isBranchAdmin), _child(child)
{
    setObjectName(QStringLiteral("desktopHomeFrame"));
    const FontStyles fonts;
    auto *row = BoxLayouts::row(this, 0);

    // The side menu, at the start (right) edge.
    _sideMenu = new QScrollArea(this);
    _sideMenu->setObjectName(QStringLiteral("sideMenu"));
    _sideMenu->setFixedWidth(SideMenuWidth);
    // Resizable, so the inner menu widget takes the scroll area's width and the scroll bar appears
    // only when the entries are taller than the window.
    _sideMenu->setWidgetResizable(true);
    _sideMenu->setFrameShape(QFrame::NoFrame);
    _sideMenu->setStyleSheet(
        StyleSheet(QStringLiteral("QScrollArea#sideMenu")).background(Palette::White).borderLeft(Palette::Divider));
    // Made without a parent; setWidget below hands it to the scroll area, which then owns it.
    auto *menu = new QWidget;
    menu->setStyleSheet(StyleSheet().background(Palette::White));
    auto *list = BoxLayouts::column(menu, 4, {16, 16, 16, 16});
    auto *school = new QLabel(menu);
    // The device pixel ratio is passed so the pixmap is drawn at the screen's real resolution and
    // stays sharp on high-density displays.
    school->setPixmap(Icons::pixmap(QStringLiteral("school"), 42, Violet, devicePixelRatioF()));
    list->addWidget(school, 0, Qt::AlignHCenter);
    auto *title = plainLabel(roleTitle(), fonts.titleBold18(Qt::black), menu, "sideMenuTitle");
    title->setAlignment(Qt::AlignCenter);
    list->addWidget(title);
    list->addSpacing(12);

    // The one entry drawn as selected, and the only one left unbound, so clicking it leads
    // nowhere.
    addEntry(list, QStringLiteral("menuOverview"), QStringLiteral("dashboard"), QStringLiteral("نمای کلی"), true);
    // Only when the account is neither a teacher nor a branch admin, the same case in which
    // roleTitle falls through to its last title.
    if (!isTeacher && !isBranchAdmin)
        Links::bind(addEntry(list, QStringLiteral("menuBranches"), QStringLiteral("office-building"),
                             QStringLiteral("شعبه") + Zwnj + QStringLiteral("ها")),
                    Links::showAllBranchesPage(instituteId));
    Links::bind(addEntry(list, QStringLiteral("menuClasses"), QStringLiteral("class"),
                         QStringLiteral("کلاس") + Zwnj + QStringLiteral("ها")),
                Links::showAllClassesPage(branchId, instituteId, employeeId));
    Links::bind(addEntry(list, QStringLiteral("menuCourses"), QStringLiteral("open-book"),
                         QStringLiteral("دوره") + Zwnj + QStringLiteral("ها")),
                Links::showAllInstituteBranchCoursePage(branchId, instituteId, employeeId));
    Links::bind(
        addEntry(list, QStringLiteral("menuAttendance"), QStringLiteral("checklist"), QStringLiteral("حضور و غیاب")),
        Links::attendanceReportPage());
    Links::bind(
        addEntry(list, QStringLiteral("menuChats"), QStringLiteral("chat-bubbles"), QStringLiteral("کلاس و گفتگو")),
        Links::communicationCenterPage());
    Links::bind(addEntry(list, QStringLiteral("menuNotifications"), QStringLiteral("bell-outline"),
                         QStringLiteral("اعلان") + Zwnj + QStringLiteral("ها")),
                Links::teacherNotificationsPage());
    // A wider gap sets the account and sign-out entries apart from the lists above.
    list->addSpacing(32);
    Links::bind(
        addEntry(list, QStringLiteral("menuAccount"), QStringLiteral("person-outline"), QStringLiteral("حساب کاربری")),
        Links::accountCenterPage());
    QPushButton *signOut =
        addEntry(list, QStringLiteral("menuSignOut"), QStringLiteral("logout"), QStringLiteral("خروج از حساب"));
    // Connected with this as the context, so the connection ends when the frame is destroyed.
    connect(signOut, &QPushButton::clicked, this, [this] { _signOut(); });
    // The stretch takes the spare height, so the entries stay packed at the top.
    list->addStretch(1);
    _sideMenu->setWidget(menu);
    row->addWidget(_sideMenu);

    // The content area: the heading, then the hub's own content.
    auto *content = new QWidget(this);
    // Its side margins are set only in applyWidth, once the width is known.
    _contentLayout = new QVBoxLayout(content);
    _contentLayout->setSpacing(0);
    _heading = new QWidget(content);
    // The side margins are reduced by ContentMargin because the content layout adds 16 on each
    // side in wide mode; 24 - 16 = 8 here plus 16 there puts the title 24 from the content edge.
    auto *headingLayout = BoxLayouts::column(_heading, 6, {24 - ContentMargin, 24, 24 - ContentMargin, 12});
    auto *headingTitle =
        new QLabel(isTeacher ? QStringLiteral("کلاس\u200Cها و آموزش") : QStringLiteral("نمای کلی آموزشگاه"), _heading);
    headingTitle->setObjectName(QStringLiteral("frameTitle"));
    headingTitle->setTextFormat(Qt::PlainText);
    FontStyles::style(FontStyles::Bold, 26, DarkViolet).applyTo(headingTitle);
    auto *subtitle = new QLabel(isTeacher ? QStringLiteral("جلسه\u200Cها، تکالیف و کارنامهٔ هنرجویان")
                                          : QStringLiteral("دسترسی به بخش\u200Cهای آموزشی و مدیریت اطلاعات"),
                                _heading);
    subtitle->setObjectName(QStringLiteral("frameSubtitle"));
    subtitle->setTextFormat(Qt::PlainText);
    fonts.bodyRegular14(Palette::Muted).applyTo(subtitle);
    headingLayout->addWidget(headingTitle);
    headingLayout->addWidget(subtitle);
    _contentLayout->addWidget(_heading);
    // The child takes all remaining height and is added to this layout only once, so hiding the
    // heading and menu never moves or rebuilds it.
    _contentLayout->addWidget(child, 1);
    row->addWidget(content, 1);

    // Seeded with the opposite of the current answer so the first applyWidth call cannot return
    // early; without it, a narrow window would keep the default false and leave the menu and
    // heading visible.
    _wide = !ResponsiveLayout::isWide(this);
    applyWidth();
}

// A teacher is checked first, so an account flagged as both teacher and branch admin gets the
// teacher's title.
QString DesktopHomeFrame::roleTitle() const
{
    if (isTeacher)
        return QStringLiteral("پنل استاد");
    if (isBranchAdmin)
        return QStringLiteral("مدیریت شعبه");
    return QStringLiteral("مدیریت مؤسسه");
}

QWidget *DesktopHomeFrame::sideMenu() const
{
    return _sideMenu;
}

QPushButton *DesktopHomeFrame::addEntry(QVBoxLayout *list, const QString &objectName, const QString &icon,
                                        const QString &title, bool selected)
{
    auto *entry = new QPushButton(Icons::icon(icon, 22, Violet), title);
    entry->setObjectName(objectName);
    entry->setIconSize(QSize(22, 22));
    entry->setFont(FontStyles::style(FontStyles::Regular, 13, Qt::black).font);
    entry->setMinimumHeight(42);
    entry->setCursor(Qt::PointingHandCursor);
    // A style sheet's text-align follows the button's direction: "left" is its start, the right.
    entry->setStyleSheet(StyleSheet(QStringLiteral("QPushButton"))
                             .textAlign(Qt::AlignLeft)
                             .padding(0, 10)
                             .noBorder()
                             .radius(10)
                             .background(selected ? Palette::TileViolet : QColor(Qt::transparent))
                             .color(Palette::Ink)
                             .rule(QStringLiteral("QPushButton:hover"))
                             .background(Palette::MenuHover)
                             .rule(QStringLiteral("QPushButton:disabled"))
                             .color(Palette::BadgeGrey));
    // Entries are appended in call order, so the menu's order is the order of the calls in the
    // constructor.
    list->addWidget(entry);
    return entry;
}

void DesktopHomeFrame::applyWidth()
{
    const bool wide = ResponsiveLayout::isWide(this);
    // Resizes that stay on the same side of the breakpoint change nothing.
    if (wide == _wide)
        return;
    _wide = wide;
    _sideMenu->setVisible(wide);
    _heading->setVisible(wide);
    // Only the left and right margins change: ContentMargin in wide mode, zero when narrow so the
    // child spans the whole window.
    _contentLayout->setContentsMargins(wide ? ContentMargin : 0, 0, wide ? ContentMargin : 0, 0);
}

void DesktopHomeFrame::resizeEvent(QResizeEvent *event)
{
    // The base class handles the event first; applyWidth then reads the new width.
    QWidget::resizeEvent(event);
    applyWidth();
}

QCoro::Task<> DesktopHomeFrame::_signOut()
{
    // The sign-out dialog closes on a tap outside it and shows a plain cancel; the coroutine
    // finishes when HubFrame::signOut does.
    co_await HubFrame::signOut(this, {.title = HubFrame::ExitTitle,
                                      .message = QStringLiteral("از حساب کاربری خارج می\u200Cشوید؟"),
                                      .confirmText = QStringLiteral("خروج"),
                                      .icon = {},
                                      .outlinedCancel = false,
                                      .closeOnTapOutside = true});
}
