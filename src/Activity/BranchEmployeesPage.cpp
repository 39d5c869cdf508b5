#include "Activity/BranchEmployeesPage.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>
#include <limits>

#include "Component/BidiText.h"
#include "Component/ButtonStyles.h"
#include "Component/FontStyles.h"
#include "Component/Palette.h"
#include "Component/RecordCard.h"
#include "ListItem/Instant.h"
#include "Message/RequestFailure.h"
#include "Message/ShowToastError.h"
#include "Server/Addresses.h"
#include "Server/AppPreferences.h"
#include "Server/GetData.h"

namespace {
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
    // Read once for the page's life; a store that cannot be read counts as absent.
    try {
        AppPreferences &preferences = AppPreferences::instance();
        _isBranchAdmin = preferences.getBool(PrefKeys::IsBranchAdmin).value_or(false);
        _storedInstituteId = preferences.getInt(PrefKeys::InstituteId).value_or(0);
    } catch (const std::exception &) {
    }

    RecordList<EmployeeList>::Inputs in;
    in.look.title = Title;
    // The refresh stands over the cards and over the empty view alike.
    in.look.refreshOverEmpty = true;
    in.look.empty.icon = Icons::pixmap(QStringLiteral("badge"), 44, QColor(0x9C, 0xA3, 0xAF), 2.0);
    in.look.empty.title = EmptyTitle;
    in.look.addIcon = QStringLiteral("person-add");
    in.look.addName = QStringLiteral("addEmployeeButton");
    // The branch shown, which the first load may have settled.
    in.look.addLink = [this] { return Links::addBranchEmployeePage(_branchId, this->branchName); };
    in.look.deleteLook.title = DeleteTitle;
    in.look.deleteLook.icon = QStringLiteral(":/assets/images/delete.png");
    in.look.deleteLook.closeOnTapOutside = true;
    in.look.deleteWrite.url = Addresses::BaseUrl + Addresses::EmployeesPath + QStringLiteral("Delete");
    in.look.deleteWrite.successText = DeletedText;
    in.look.deleteWrite.fallbackText = DeleteFailedText;
    // The list stays in view while the delete runs.
    in.look.deleteWrite.showLoading = false;
    in.fetch = [this] { return _fetch(); };
    in.card = [this](const EmployeeList &employee) { return _buildEmployeeCard(employee); };
    in.deleteMessage = [](const EmployeeList &employee) {
        return QStringLiteral("آیا از حذف ") + BidiText::serverText(employee.name) + QLatin1Char(' ') +
               BidiText::serverText(employee.lastName) + QStringLiteral(" مطمئن هستید؟");
    };
    in.deleteBody = [](const EmployeeList &employee) {
        return DeleteIdsBody::of(DeleteIdsBody::EmployeeIds, employee.employeeId);
    };
    in.editLink = [](const EmployeeList &employee) { return Links::editEmployeePage(employee); };
    _list = new RecordList<EmployeeList>(std::move(in), this);
}

QWidget *BranchEmployeesPage::_buildEmployeeCard(const EmployeeList &employee)
{
    const FontStyles fonts;
    auto *content = new QWidget;
    auto *row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);

    auto *avatar = RecordCard::iconTile(Icons::pixmap(QStringLiteral("badge"), 24, Palette::Violet, 2.0), 44,
                                        QColor(0xED, 0xE9, 0xFE), 22, content);
    row->addWidget(avatar, 0, Qt::AlignTop);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    auto *title = new QLabel(employee.name + QLatin1Char(' ') + employee.lastName, content);
    title->setObjectName(QStringLiteral("employeeTitle"));
    title->setTextFormat(Qt::PlainText);
    // At the right whatever script the name is in (a Latin user name would turn a label round).
    title->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
    fonts.bodyBold14(Palette::Ink).applyTo(title);
    texts->addWidget(title);
    auto *subtitle = new QLabel(employee.userName + QLatin1Char('\n') + RoleLine, content);
    subtitle->setObjectName(QStringLiteral("employeeSubtitle"));
    subtitle->setTextFormat(Qt::PlainText);
    subtitle->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
    fonts.bodySmallRegular12(Palette::Muted).applyTo(subtitle);
    texts->addWidget(subtitle);
    row->addLayout(texts, 1);

    // A branch administrator sees the staff without changing it.
    if (!_isBranchAdmin) {
        auto *menuButton = new QToolButton(content);
        menuButton->setObjectName(QStringLiteral("employeeMenuButton"));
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
    connect(edit, &QAction::triggered, this, [this, employee] { _list->edit(employee); });
    connect(remove, &QAction::triggered, this, [this, employee] { _list->remove(employee); });
    menu->popup(button->mapToGlobal(QPoint(0, button->height())));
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

QCoro::Task<std::optional<QList<EmployeeList>>> BranchEmployeesPage::_fetch()
{
    const PageGuard guard(this);
    try {
        const QString path = BranchAdminApi::EmployeesPath;
        const BranchAdminApi::Answer answer = co_await BranchAdminApi::get(path);
        if (!guard)
            co_return std::nullopt;
        if (answer.status == 401) {
            // Signed out without a word: the sign-in page says enough.
            JsonHttpClient road(Addresses::BaseUrl + path, {});
            co_await road.handleUnauthorized(this, answer.session);
            co_return std::nullopt;
        }
        co_return _readStaff(answer);
    } catch (const std::exception &e) {
        if (guard)
            ShowToastError::showError(e, this);
    }
    co_return std::nullopt;
}
