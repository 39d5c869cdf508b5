/*
 * Settles a branch administrator on one branch and then shows that branch's hub. The page is a
 * stacked layout holding a waiting view, a failure view with a retry button and, once a branch is
 * known, a ShowMenuListPage added on first need. _load asks for the account's branches,
 * chooseBranch picks one, the choice is written to the preferences, and then _branchId or _error
 * is set. rebuild picks the visible view from those two, a known branch winning over an error and
 * an error over waiting. The constructor starts the first load; retry runs the same load again.
 */
#include "Activity/BranchHomePage.h"

#include <QDebug>
#include <QLabel>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

#include "Activity/ShowMenuListPage.h"
#include "Component/FontStyles.h"
#include "Component/PlainLabel.h"
#include "Message/CircularProgress.h"
#include "Message/ShowToastError.h"
#include "Platform/Log.h"
#include "Platform/PageGuard.h"
#include "Platform/Palette.h"
#include "Platform/StoreFailure.h"
#include "Platform/StyleSheet.h"
#include "Server/Addresses.h"
#include "Server/AppPreferences.h"
#include "Server/GetData.h"

namespace {
struct ChosenBranch {
    int id = 0;
    QString name;
};

// The stored branch when the answer lists it, else the first one.
ChosenBranch chooseBranch(const Json &answer, std::optional<int> stored)
{
    // A non-list answer is a format failure; an empty list raises NoBranchText instead, since it
    // means the account has no branch.
    if (!answer.is_array())
        throw FormatFailure("branches: expected a list");
    if (answer.empty())
        throw std::runtime_error(BranchHomePage::NoBranchText.toStdString());
    // The first entry stands unless the stored id is found; an absent or zero stored id skips the
    // search.
    const Json *chosen = &answer.front();
    if (stored && *stored != 0) {
        for (const Json &item : answer) {
            // Non-object entries and entries without a numeric id are passed over in the search.
            const auto id = item.is_object() ? item.find("instituteBranchId") : item.end();
            // Compared as doubles, so an id sent as 7 or 7.0 matches a stored 7.
            if (id != item.end() && id->is_number() && id->get<double>() == double(*stored)) {
                chosen = &item;
                break;
            }
        }
    }
    // A matched entry is always an object, so this fails only for a non-object first entry.
    if (!chosen->is_object())
        throw FormatFailure("branch: expected an object");
    const auto id = chosen->find("instituteBranchId");
    if (id == chosen->end() || !id->is_number())
        throw FormatFailure("branch: instituteBranchId");
    const double value = id->get<double>();
    // The cast below needs the value inside int: 2147483647.5 passes and truncates to 2147483647,
    // 2147483648 is refused, and 12.9 becomes 12.
    if (value < double(INT_MIN) || value >= double(INT_MAX) + 1.0)
        throw FormatFailure("branch: instituteBranchId out of range");
    ChosenBranch branch;
    branch.id = int(value);
    const auto name = chosen->find("name");
    // A missing or null name takes the default; a non-string name is kept as its JSON text, so 42
    // becomes "42".
    if (name == chosen->end() || name->is_null())
        branch.name = BranchHomePage::DefaultBranchName;
    else if (name->is_string())
        branch.name = JsonText::fromStd(name->get<std::string>());
    else
        branch.name = JsonText::fromStd(name->dump());
    return branch;
}
} // namespace

BranchHomePage::BranchHomePage(int instituteId, QWidget *parent) : QWidget(parent), instituteId(instituteId)
{
    setObjectName(QStringLiteral("BranchHomePage"));
    _stack = new QStackedLayout(this);

    _waiting = new QWidget(this);
    auto *waitingLayout = new QVBoxLayout(_waiting);
    _spinner = new CircularProgress(_waiting);
    waitingLayout->addWidget(_spinner, 0, Qt::AlignCenter);
    // The waiting view is added first, so the stack opens on it before any load has answered.
    _stack->addWidget(_waiting);

    _failed = new QWidget(this);
    _failed->setObjectName(QStringLiteral("branchFailed"));
    auto *failedLayout = new QVBoxLayout(_failed);
    failedLayout->addStretch(1);
    _errorLabel = centredLabel(QString(), FontStyles().bodyRegular14(Qt::black), _failed, "branchError");
    failedLayout->addWidget(_errorLabel, 0, Qt::AlignHCenter);
    auto *retry = new QPushButton(QStringLiteral("تلاش دوباره"), _failed);
    retry->setObjectName(QStringLiteral("retryButton"));
    retry->setStyleSheet(StyleSheet(QStringLiteral("QPushButton"))
                             .noBorder()
                             .color(Palette::Violet)
                             .background(Qt::transparent)
                             .padding(6, 12));
    retry->setCursor(Qt::PointingHandCursor);
    retry->setFont(FontStyles::style(FontStyles::SemiBold, 14, Qt::black).font);
    failedLayout->addWidget(retry, 0, Qt::AlignHCenter);
    failedLayout->addStretch(1);
    _stack->addWidget(_failed);
    connect(retry, &QPushButton::clicked, this, [this] { _load(); });

    _load();
}

void BranchHomePage::rebuild()
{
    // Once a branch is known the hub is shown even if a later load fails; the QPointer clears if
    // the hub is destroyed, so the next rebuild makes a new one.
    if (_branchId) {
        if (!_hub) {
            _hub = new ShowMenuListPage(instituteId, *_branchId, true, this);
            _stack->addWidget(_hub);
        }
        _stack->setCurrentWidget(_hub);
    } else if (_error) {
        _errorLabel->setText(*_error);
        _stack->setCurrentWidget(_failed);
    } else {
        _stack->setCurrentWidget(_waiting);
    }
}

bool BranchHomePage::handleBackRequest()
{
    // Once the hub is shown, back asks it (whether to sign out); before that, nothing leaves.
    if (_hub)
        return _hub->handleBackRequest();
    return true;
}

QCoro::Task<> BranchHomePage::_load()
{
    const PageGuard guard(this);
    // Clearing the error first lets rebuild show the waiting view during a retry, unless a branch
    // is already settled.
    _error.reset();
    rebuild();
    const QString url = Addresses::BaseUrl + QStringLiteral("api/instituteBranches/filter");
    JsonHttpClient client(url, [](bool) {});
    const JsonQuery query = Json::object();
    std::optional<QString> failure;
    std::optional<ChosenBranch> branch;
    try {
        const Json answer = co_await client.sendJsonRequestGet(query, this, false);
        AppPreferences &preferences = AppPreferences::instance();
        // The stored branch id steers the choice, so a returning administrator stays on the same
        // branch while the server still lists it.
        branch = chooseBranch(answer, preferences.getInt(PrefKeys::BranchId));
        // Any StoreFailure in these writes turns into the store error even though a branch was
        // chosen, and the failure then wins below.
        preferences.setInt(PrefKeys::BranchId, branch->id);
        preferences.setBool(PrefKeys::IsBranchAdmin, true);
        preferences.setString(PrefKeys::BranchName, branch->name);
    } catch (const StoreFailure &e) {
        qCDebug(lcAccount).noquote() << "The branch could not be stored:" << e.what();
        failure = StoreFailedText;
    } catch (const std::exception &e) {
        failure = ShowToastError::errorText(e);
    }
    // The guard is checked only here: the preferences are written even if the page went during the
    // request, but its members are not touched.
    if (!guard)
        co_return;
    if (failure) {
        _error = *failure;
    } else {
        _branchId = branch->id;
    }
    rebuild();
}
