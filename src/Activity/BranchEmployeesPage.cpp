#include "Activity/BranchEmployeesPage.h"

#include <QDateTime>
#include <QFuture>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <QCoro/QCoroFuture>

#include <cmath>
#include <limits>

#include "Activity/AddBranchEmployeePage.h"
#include "Activity/EditEmployeePage.h"
#include "Component/AppBarWidget.h"
#include "Component/BidiText.h"
#include "Component/ButtonStyles.h"
#include "Component/ConfirmDialog.h"
#include "Component/FloatingActionButton.h"
#include "Component/ListBody.h"
#include "Component/Palette.h"
#include "Component/RecordCard.h"
#include "Component/RecordWrite.h"
#include "ListItem/Instant.h"
#include "Message/RequestFailure.h"
#include "Message/ShowToastError.h"
#include "Platform/Navigator.h"
#include "Platform/PageGuard.h"
#include "Server/Addresses.h"
#include "Server/AppPreferences.h"
#include "Server/GetData.h"

namespace {
using Palette::Violet;
using Palette::Ink;
using Palette::Muted;

// A JSON number as a whole number, a fraction cut off; anything else, or a number outside the
// int range, is 0.
int wholeNumber(const Json &value)
{
    constexpr auto low = std::numeric_limits<int>::min();
    constexpr auto high = std::numeric_limits<int>::max();
    if (value.is_number_unsigned()) {
        const auto number = value.get<std::uint64_t>();
        return number <= std::uint64_t(high) ? int(number) : 0;
    }
    if (value.is_number_integer()) {
        const auto number = value.get<std::int64_t>();
        return number >= low && number <= high ? int(number) : 0;
    }
    if (value.is_number_float()) {
        const double number = std::trunc(value.get<double>());
        return std::isfinite(number) && number >= low && number <= high ? int(number) : 0;
    }
    return 0;
}

// Whether the element belongs to `branchId`: a number equal to it; a text never matches.
bool isOfBranch(const Json &element, int branchId)
{
    const auto found = element.find("instituteBranchId");
    if (found == element.end() || !found->is_number())
        return false;
    if (found->is_number_float())
        return found->get<double>() == double(branchId);
    if (found->is_number_unsigned())
        return found->get<std::uint64_t>() == std::uint64_t(branchId) && branchId >= 0;
    return found->get<std::int64_t>() == std::int64_t(branchId);
}

bool isAbsentOrNull(const Json &object, const char *key)
{
    const auto found = object.find(key);
    return found == object.end() || found->is_null();
}
} // namespace

BranchEmployeesPage::BranchEmployeesPage(int branchId, QString branchName, QWidget *parent)
    : QWidget(parent), branchId(branchId), branchName(std::move(branchName)), _branchId(branchId)
{
    setObjectName(QStringLiteral("BranchEmployeesPage"));
    setLayoutDirection(Qt::RightToLeft);
    setAutoFillBackground(true);
    QPalette background = palette();
    background.setColor(QPalette::Window, QColor(0xF9, 0xFA, 0xFB));
    setPalette(background);

    // Read once for the page's life; a store that cannot be read counts as absent.
    try {
        AppPreferences &preferences = AppPreferences::instance();
        _isBranchAdmin = preferences.getBool(PrefKeys::IsBranchAdmin).value_or(false);
        _storedInstituteId = preferences.getInt(PrefKeys::InstituteId).value_or(0);
    } catch (const std::exception &) {
    }

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    _appBar = new AppBarWidget(AppBarWidget::Inputs{}, this);
    column->addWidget(_appBar);
    _body = new ListBody(_buildEmptyState(), this);
    column->addWidget(_body, 1);

    auto *add = new FloatingActionButton(
        QStringLiteral("person-add"), [this] { _add(); }, this);
    add->setObjectName(QStringLiteral("addEmployeeButton"));

    rebuild();
    QTimer::singleShot(0, this, [this] { _load(); });
}

EmptyState::Inputs BranchEmployeesPage::_buildEmptyState()
{
    EmptyState::Inputs inputs;
    inputs.icon = Icons::pixmap(QStringLiteral("badge"), 44, QColor(0x9C, 0xA3, 0xAF), 2.0);
    inputs.title = EmptyTitle;
    return inputs;
}

QWidget *BranchEmployeesPage::_buildEmployeeCard(const EmployeeList &employee)
{
    auto *content = new QWidget;
    auto *row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);

    auto *avatar = RecordCard::iconTile(Icons::pixmap(QStringLiteral("badge"), 24, Violet, 2.0), 44,
                                        QColor(0xED, 0xE9, 0xFE), 22, content);
    row->addWidget(avatar, 0, Qt::AlignTop);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    auto *title = new QLabel(employee.name + QLatin1Char(' ') + employee.lastName, content);
    title->setObjectName(QStringLiteral("employeeTitle"));
    title->setTextFormat(Qt::PlainText);
    // At the right whatever script the name is in (a Latin user name would turn a label round).
    title->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
    _fontStyles.bodyBold14(Ink).applyTo(title);
    texts->addWidget(title);
    auto *subtitle = new QLabel(employee.userName + QLatin1Char('\n') + RoleLine, content);
    subtitle->setObjectName(QStringLiteral("employeeSubtitle"));
    subtitle->setTextFormat(Qt::PlainText);
    subtitle->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
    _fontStyles.bodySmallRegular12(Muted).applyTo(subtitle);
    texts->addWidget(subtitle);
    row->addLayout(texts, 1);

    // A branch administrator sees the staff without changing it.
    if (!_isBranchAdmin) {
        auto *menuButton = new QToolButton(content);
        menuButton->setObjectName(QStringLiteral("employeeMenuButton"));
        menuButton->setIcon(Icons::icon(QStringLiteral("more-vert"), 22, Muted));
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
    connect(edit, &QAction::triggered, this, [this, employee] { _edit(employee); });
    connect(remove, &QAction::triggered, this, [this, employee] { _confirmDelete(employee); });
    menu->popup(button->mapToGlobal(QPoint(0, button->height())));
}

void BranchEmployeesPage::rebuild()
{
    _body->setLoading(isLoading());

    AppBarWidget::Inputs bar;
    bar.title = Title;
    bar.logoAsset = QStringLiteral("assets/images/logo.png");
    bar.showProfile = true;
    bar.onProfile = [] {};
    bar.onBack = closePage;
    // The refresh stands over the cards and over the empty view alike.
    if (!isLoading())
        bar.onRefresh = [this] { _load(); };
    _appBar->setInputs(std::move(bar));
}

EmployeeList BranchEmployeesPage::_toEmployee(const Json &element) const
{
    Json map = Json::object();
    for (const auto &[key, value] : element.items())
        map[key] = value;
    // The signed-in account's institute, where the endpoint leaves it out: a save must not tell
    // the server institute 0.
    if (isAbsentOrNull(element, "instituteId"))
        map["instituteId"] = _storedInstituteId;
    if (isAbsentOrNull(element, "code"))
        map["code"] = 1;
    map["password"] = "";
    map["salt"] = "";
    if (isAbsentOrNull(element, "codemeli"))
        map["codemeli"] = "";
    const std::string now = JsonText::toStd(Instant::now().toIso());
    if (isAbsentOrNull(element, "createDate"))
        map["createDate"] = now;
    if (isAbsentOrNull(element, "updateDate"))
        map["updateDate"] = now;
    map["instituteBranchCourses"] = Json::array();
    map["classes"] = Json::array();
    return EmployeeList::fromJson(map);
}

QList<EmployeeList> BranchEmployeesPage::_readStaff(const BranchAdminApi::Answer &answer)
{
    if (answer.status > 299)
        throw RequestFailure(BranchAdminApi::refusalText(answer, LoadFailedText));
    const Json decoded = JsonText::parse(answer.body);
    if (!decoded.is_array())
        return {};
    for (const Json &element : decoded) {
        if (!element.is_object())
            throw FormatFailure("answer: expected a list of objects");
    }
    if (_branchId < 1 && !decoded.empty())
        _branchId = wholeNumber(decoded.front().value("instituteBranchId", Json()));
    QList<EmployeeList> staff;
    for (const Json &element : decoded) {
        if (isOfBranch(element, _branchId))
            staff.append(_toEmployee(element));
    }
    return staff;
}

QCoro::Task<> BranchEmployeesPage::_load()
{
    const PageGuard guard(this);
    const quint64 number = _loads.begin();
    _started = true;
    _loads.count(true);
    rebuild();

    std::optional<QList<EmployeeList>> loaded;
    try {
        const QString path = BranchAdminApi::EmployeesPath;
        const BranchAdminApi::Answer answer = co_await BranchAdminApi::get(path);
        if (!guard)
            co_return;
        if (answer.status == 401) {
            // Signed out without a word: the sign-in page says enough.
            JsonHttpClient road(Addresses::BaseUrl + path, {});
            co_await road.handleUnauthorized(this, answer.session);
            co_return;
        }
        if (_loads.isNewest(number))
            loaded = _readStaff(answer);
    } catch (const std::exception &e) {
        if (!guard)
            co_return;
        ShowToastError::showError(e, this);
    }
    if (!guard)
        co_return;
    if (loaded && _loads.isNewest(number)) {
        _staff = std::move(*loaded);
        _body->setCards(int(_staff.size()), [this](int index) { return _buildEmployeeCard(_staff.at(index)); });
    }
    _loads.count(false);
    rebuild();
}

QCoro::Task<> BranchEmployeesPage::_edit(EmployeeList employee)
{
    const PageGuard guard(this);
    Navigator *navigator = navigatorKey();
    if (!navigator)
        co_return;
    const QFuture<QVariant> closed = navigator->push(new EditEmployeePage(employee));
    const QVariant result = co_await closed;
    if (!guard || !isExactlyTrue(result))
        co_return;
    _load();
}

QCoro::Task<> BranchEmployeesPage::_confirmDelete(EmployeeList employee)
{
    const PageGuard guard(this);
    ConfirmDialogLook look;
    look.title = DeleteTitle;
    look.message = QStringLiteral("آیا از حذف ") + BidiText::serverText(employee.name) + QLatin1Char(' ') +
                   BidiText::serverText(employee.lastName) + QStringLiteral(" مطمئن هستید؟");
    look.cancelText = QStringLiteral("انصراف");
    look.confirmText = ButtonStyles::DeleteText;
    look.icon = QStringLiteral(":/assets/images/delete.png");
    look.outlinedCancel = false;
    look.closeOnTapOutside = true;
    look.destructive = true;
    const bool confirmed = co_await askConfirmation(look);
    if (!guard || !confirmed)
        co_return;
    _delete(employee);
}

QCoro::Task<> BranchEmployeesPage::_delete(EmployeeList employee)
{
    const PageGuard guard(this);
    RecordWrite action;
    action.verb = RecordWrite::Verb::Delete;
    action.url = Addresses::BaseUrl + Addresses::EmployeesPath + QStringLiteral("Delete");
    action.body = DeleteIdsBody::of(DeleteIdsBody::EmployeeIds, employee.employeeId);
    action.successText = DeletedText;
    action.fallbackText = DeleteFailedText;
    // The list stays in view while the delete runs.
    const std::function<void(bool)> noLoading = [](bool) {};
    const WriteOutcome deleted = co_await writeRecord(action, this, noLoading);
    if (!guard || !deleted)
        co_return;
    _load();
}

QCoro::Task<> BranchEmployeesPage::_add()
{
    const PageGuard guard(this);
    Navigator *navigator = navigatorKey();
    if (!navigator)
        co_return;
    // The branch shown, which the first load may have settled.
    const QFuture<QVariant> closed = navigator->push(new AddBranchEmployeePage(_branchId, branchName));
    const QVariant result = co_await closed;
    if (!guard || !isExactlyTrue(result))
        co_return;
    _load();
}
