#include <QCoro/QCoroFuture>

#include "Activity/ShowMenuListPage.h"

#include <QDebug>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>
#include <QVBoxLayout>

#include "Activity/AddLevelPage.h"
#include "Activity/ShowAllLevelsPage.h"
#include "Component/AppBarWidget.h"
#include "Component/ConfirmDialog.h"
#include "Component/DesktopHomeFrame.h"
#include "Component/ResponsiveLayout.h"
#include "Platform/PageGuard.h"
#include "Server/AccountSession.h"

namespace {
// A card that runs its view action when pressed anywhere outside its buttons.
class MenuCard : public QFrame
{
public:
    explicit MenuCard(std::function<void()> onView) : _onView(std::move(onView)) {}

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (_onView && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            _onView();
    }

private:
    std::function<void()> _onView;
};
} // namespace

ShowMenuListPage::ShowMenuListPage(int instituteId, int branchId, bool isBranchAdmin, QWidget *parent)
    : QWidget(parent), instituteId(instituteId), branchId(branchId), isBranchAdmin(isBranchAdmin)
{
    setObjectName(QStringLiteral("ShowMenuListPage"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    AppBarWidget::Inputs bar;
    bar.title = QStringLiteral("وسک موسسه");
    bar.logoAsset = QStringLiteral("assets/images/logo.png");
    bar.showProfile = true;
    bar.onBack = [this] { _exitApplication(this); };
    column->addWidget(new AppBarWidget(bar, this));

    QList<QWidget *> cards;
    if (!isBranchAdmin)
        cards.append(_menuItem(QStringLiteral("branchesCard"), {}, QStringLiteral("menuitem1.png"),
                               QStringLiteral("شعبهها"), {}));
    cards.append(ResponsiveMenuGrid::spacerBox(12));
    cards.append(_menuItem(QStringLiteral("teachersCard"), {}, QStringLiteral("menuitem2.png"),
                           QStringLiteral("اساتید"), {}));
    cards.append(_menuItem(QStringLiteral("classesCard"), {}, QStringLiteral("menuitem3.png"),
                           QStringLiteral("کلاس ها"), {}));
    cards.append(_menuItem(QStringLiteral("studentsCard"), {}, QStringLiteral("menuitem4.png"),
                           QStringLiteral("هنرجویان"), {}));
    cards.append(_menuItem(QStringLiteral("coursesCard"), {}, QStringLiteral("menuitem5.png"),
                           QStringLiteral("دوره ها"), {}));
    cards.append(_menuItem(
        QStringLiteral("levelsCard"),
        [instituteId] {
            if (Navigator *navigator = navigatorKey())
                navigator->push(new AddLevelPage(instituteId));
        },
        QStringLiteral("menuitem3.png"), QStringLiteral("سطح کلاس"),
        [instituteId] {
            if (Navigator *navigator = navigatorKey())
                navigator->push(new ShowAllLevelsPage(instituteId));
        }));

    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("hubScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *holder = new QWidget;
    auto *holderLayout = new QVBoxLayout(holder);
    holderLayout->setContentsMargins(8, 8, 8, 8);
    holderLayout->addWidget(new ResponsiveMenuGrid(cards));
    holderLayout->addStretch(1);
    scroll->setWidget(holder);

    column->addWidget(new DesktopHomeFrame(scroll, instituteId, branchId, 0, false, isBranchAdmin, this), 1);
}

QWidget *ShowMenuListPage::_menuItem(const QString &objectName, std::function<void()> onAdd, const QString &image,
                                     const QString &title, std::function<void()> onView)
{
    auto *card = new MenuCard(onView);
    card->setObjectName(objectName);
    card->setStyleSheet(QStringLiteral("MenuCard, QFrame#%1 { background: white; border: 1px solid #E5E7EB;"
                                       " border-radius: 12px; }")
                            .arg(objectName));
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(12);
    auto *picture = new QLabel(card);
    picture->setFixedWidth(80);
    picture->setPixmap(QPixmap(QStringLiteral(":/assets/images/") + image)
                           .scaled(80, 80, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    picture->setStyleSheet(QStringLiteral("border: none;"));
    row->addWidget(picture);

    auto *side = new QVBoxLayout;
    side->setSpacing(8);
    auto *heading = new QLabel(title, card);
    heading->setObjectName(QStringLiteral("cardTitle"));
    heading->setTextFormat(Qt::PlainText);
    heading->setAlignment(Qt::AlignCenter);
    heading->setWordWrap(true);
    heading->setStyleSheet(QStringLiteral("border: none;"));
    FontStyles::style(FontStyles::Bold, 20, Qt::black).applyTo(heading);
    heading->setMaximumHeight(heading->fontMetrics().lineSpacing() * 2 + 4);
    side->addWidget(heading);
    auto *rule = new QFrame(card);
    rule->setFixedHeight(1);
    rule->setStyleSheet(QStringLiteral("background: #E5E7EB; border: none;"));
    side->addWidget(rule);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    auto *add = _buttonStyles.addRightPlus(QStringLiteral("افزودن ") + title, onAdd ? onAdd : [] {});
    add->setObjectName(QStringLiteral("addButton"));
    add->setEnabled(bool(onAdd));
    auto *view = _buttonStyles.backgroundWhiteButton(QStringLiteral("مشاهده ") + title, onView ? onView : [] {});
    view->setObjectName(QStringLiteral("viewButton"));
    view->setEnabled(bool(onView));
    buttons->addWidget(add, 1);
    buttons->addWidget(view, 1);
    side->addLayout(buttons);
    row->addLayout(side, 1);
    return card;
}

bool ShowMenuListPage::handleBackRequest()
{
    _exitApplication(this);
    return true;
}

QCoro::Task<bool> ShowMenuListPage::_showExitDialog()
{
    ConfirmDialogLook look;
    look.title = ExitTitle;
    look.message = ExitQuestion;
    look.cancelText = StayText;
    look.confirmText = LeaveText;
    look.icon = QStringLiteral("logout");
    look.outlinedCancel = true;
    look.closeOnTapOutside = false;
    const bool answer = co_await askConfirmation(look);
    co_return answer;
}

QCoro::Task<> ShowMenuListPage::_exitApplication(QWidget *context)
{
    const PageGuard guard(context);
    const bool leave = co_await _showExitDialog();
    if (!leave || !guard)
        co_return;
    co_await AccountSession::signOut(context);
}
