/*
 * Shows the staff of one branch on the shared record-list machinery. The constructor reads the
 * branch-administrator flag and the stored institute id, fills the list inputs with the look, the
 * add link, the delete call and the fetch and card callbacks, then hands them to makeList. Each
 * load runs _fetch, which asks the branch-administrator endpoint and turns the answer into records
 * through BranchStaff::read, given _branchId and the stored institute id. Each record becomes a
 * card from _buildEmployeeCard. Unless the account is a branch administrator, the card has a menu
 * whose edit and delete go back to _list.
 */
#include "Activity/BranchEmployeesPage.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

#include "Activity/EmployeeRows.h"
#include "Activity/Links.h"
#include "Component/BoxLayouts.h"
#include "Component/FontStyles.h"
#include "Component/PlainLabel.h"
#include "ListItem/BranchStaff.h"
#include "Message/ShowToastError.h"
#include "Platform/Palette.h"
#include "Server/Addresses.h"
#include "Server/AppPreferences.h"
#include "Server/GetData.h"

BranchEmployeesPage::BranchEmployeesPage(int branchId, QString branchName, QWidget *parent)
    : RecordListHolder(parent), branchId(branchId), branchName(std::move(branchName)), _branchId(branchId)
{
    setObjectName(QStringLiteral("BranchEmployeesPage"));
    // Read once for the page's life; a store that cannot be read counts as absent.
    try {
        AppPreferences &preferences = AppPreferences::instance();
        // If the second read throws after this one succeeded, the flag keeps what was read and the
        // institute id stays 0.
        _isBranchAdmin = preferences.getBool(PrefKeys::IsBranchAdmin).value_or(false);
        _storedInstituteId = preferences.getInt(PrefKeys::InstituteId).value_or(0);
    } catch (const std::exception &) {
    }

    RecordList<EmployeeList>::Inputs in;
    in.look.title = QStringLiteral("کارمندان شعبه");
    // The refresh stands over the cards and over the empty view alike.
    in.look.refreshOverEmpty = true;
    in.look.empty =
        RecordListPage::state(QStringLiteral("badge"), QStringLiteral("هنوز کارمندی برای این شعبه ثبت نشده"));
    in.look.addIcon = QStringLiteral("person-add");
    in.look.addName = QStringLiteral("addEmployeeButton");
    in.look.addText = QStringLiteral("افزودن کارمند");
    // The branch shown, which the first load may have settled.
    in.look.addLink = [this] { return Links::addBranchEmployeePage(_branchId, this->branchName); };
    in.look.deleteLook =
        RecordListPage::question(QStringLiteral("حذف کارمند"), QStringLiteral(":/assets/images/delete.png"), true);
    in.look.deleteWrite =
        RecordListPage::deleteAt(Addresses::BaseUrl + Addresses::EmployeesPath + QStringLiteral("Delete"),
                                 QStringLiteral("کارمند با موفقیت حذف شد"), QStringLiteral("حذف کارمند انجام نشد"));
    // The list stays in view while the delete runs.
    in.look.deleteWrite.showLoading = false;
    // The fetch answers nothing both on a failure and when the page is gone, so the list is told
    // there are no records to show.
    in.fetch = [this] { return _fetch(); };
    in.card = [this](const EmployeeList &employee) { return _buildEmployeeCard(employee); };
    // Row actions go into the same inputs before makeList takes them by move; `in` is not used
    // after that.
    EmployeeRows::setRowActions(in);
    makeList(std::move(in));
}

// Content is one row: a violet badge tile, a text column that takes the spare width (stretch 1),
// and for non-administrators a menu button at the end.
QWidget *BranchEmployeesPage::_buildEmployeeCard(const EmployeeList &employee)
{
    const FontStyles fonts;
    auto *content = new QWidget;
    auto *row = BoxLayouts::row(content, 12);

    auto *avatar = RecordCard::iconTile(Icons::pixmap(QStringLiteral("badge"), 24, Palette::Violet, 2.0), 44,
                                        Palette::IconTileViolet, 22, content);
    row->addWidget(avatar, 0, Qt::AlignTop);

    auto *texts = BoxLayouts::column(4);
    auto *title = new QLabel(personName(employee), content);
    title->setObjectName(QStringLiteral("employeeTitle"));
    title->setTextFormat(Qt::PlainText);
    // At the right whatever script the name is in (a Latin user name would turn a label round).
    title->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
    fonts.bodyBold14(Palette::Ink).applyTo(title);
    texts->addWidget(title);
    // Two lines in one label: the user name, then a fixed role text under it.
    auto *subtitle = plainLabel(employee.userName + QLatin1Char('\n') + QStringLiteral("ادمین شعبه / کارمند"),
                                fonts.bodySmallRegular12(Palette::Muted), content, "employeeSubtitle");
    subtitle->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
    texts->addWidget(subtitle);
    row->addLayout(texts, 1);

    // A branch administrator sees the staff without changing it.
    if (!_isBranchAdmin) {
        auto *menuButton = new QToolButton(content);
        menuButton->setObjectName(QStringLiteral("employeeMenuButton"));
        menuButton->setAccessibleName(QStringLiteral("گزینه\u200Cهای ") + personPlainName(employee));
        menuButton->setIcon(Icons::icon(QStringLiteral("more-vert"), 22, Palette::Muted));
        menuButton->setIconSize(QSize(22, 22));
        menuButton->setAutoRaise(true);
        menuButton->setCursor(Qt::PointingHandCursor);
        connect(menuButton, &QToolButton::clicked, this,
                [this, menuButton, employee] { _openMenu(menuButton, employee); });
        row->addWidget(menuButton, 0, Qt::AlignVCenter);
    }

    auto *card = new RecordCard(content, {});
    card->setObjectName(QStringLiteral("employeeCard"));
    return card;
}

// Each click makes a fresh menu parented to the page; WA_DeleteOnClose frees it once it closes, so
// menus do not pile up.
void BranchEmployeesPage::_openMenu(QWidget *button, const EmployeeList &employee)
{
    // popup(), never exec(): a menu's own loop would run under the page.
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("employeeMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setLayoutDirection(Qt::RightToLeft);
    QAction *edit = menu->addAction(ButtonStyles::EditText);
    edit->setData(QStringLiteral("edit"));
    QAction *remove = menu->addAction(ButtonStyles::DeleteText);
    remove->setData(QStringLiteral("delete"));
    // Both actions hand the captured record back to the list, which runs the edit or the delete
    // set up in the constructor.
    connect(edit, &QAction::triggered, this, [this, employee] { _list->edit(employee); });
    connect(remove, &QAction::triggered, this, [this, employee] { _list->remove(employee); });
    // The menu opens at the button's bottom-left corner in screen coordinates: a button 30 pixels
    // high puts it 30 pixels below the button's top-left.
    menu->popup(button->mapToGlobal(QPoint(0, button->height())));
}

QCoro::Task<std::optional<QList<EmployeeList>>> BranchEmployeesPage::_fetch()
{
    // The guard tells whether the page still exists after the await; nothing on the page is
    // touched once it is gone.
    const PageGuard guard(this);
    try {
        const QString path = BranchAdminApi::EmployeesPath;
        const BranchAdminApi::Answer answer = co_await BranchAdminApi::get(path);
        if (!guard)
            co_return std::nullopt;
        if (answer.status == 401) {
            // Signed out without a word: the sign-in page says enough.
            co_await AccountSession::expire(this, answer.session);
            co_return std::nullopt;
        }
        // The answer is read against this page's branch and the institute id read in the
        // constructor (0 when none was stored).
        co_return BranchStaff::read(answer, _branchId, _storedInstituteId);
    } catch (const std::exception &e) {
        if (guard)
            ShowToastError::showError(e, this);
    }
    co_return std::nullopt;
}
