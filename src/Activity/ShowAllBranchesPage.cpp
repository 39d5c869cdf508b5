#include "Activity/ShowAllBranchesPage.h"

#include <QFuture>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

#include <QCoro/QCoroFuture>

#include "Activity/AddInstituteBranchPage.h"
#include "Activity/BranchEmployeesPage.h"
#include "Component/AppBarWidget.h"
#include "Component/BidiText.h"
#include "Component/ClampedLabel.h"
#include "Component/ConfirmDialog.h"
#include "Component/FloatingActionButton.h"
#include "Component/ListBody.h"
#include "Component/Palette.h"
#include "Component/RecordCard.h"
#include "Component/RecordWrite.h"
#include "ListItem/ClassList.h"
#include "ListItem/EmployeeList.h"
#include "ListItem/InstituteBranchCourseList.h"
#include "ListItem/StudentList.h"
#include "Platform/Navigator.h"
#include "Platform/PageGuard.h"
#include "Server/Addresses.h"
#include "Server/GetData.h"

namespace {
using Palette::Ink;
using Palette::Slate;
using Palette::BadgeGrey;

QPixmap image(const QString &name, int size)
{
    return QPixmap(QStringLiteral(":/assets/images/") + name)
        .scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

} // namespace

ShowAllBranchesPage::ShowAllBranchesPage(int instituteId, QWidget *parent) : QWidget(parent), instituteId(instituteId)
{
    setObjectName(QStringLiteral("ShowAllBranchesPage"));
    setLayoutDirection(Qt::RightToLeft);
    setAutoFillBackground(true);
    QPalette background = palette();
    background.setColor(QPalette::Window, QColor(0xF9, 0xFA, 0xFB));
    setPalette(background);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    _appBar = new AppBarWidget(AppBarWidget::Inputs{}, this);
    column->addWidget(_appBar);
    _body = new ListBody(_buildEmptyState(), this);
    column->addWidget(_body, 1);

    auto *add = new FloatingActionButton(
        QStringLiteral("plus"), [this] { _addBranch(); }, this);
    add->setObjectName(QStringLiteral("addBranchButton"));

    rebuild();
    // Once the page stands on the navigator.
    QTimer::singleShot(0, this, [this] { _loadInstituteBranches(); });
}

EmptyState::Inputs ShowAllBranchesPage::_buildEmptyState()
{
    EmptyState::Inputs inputs;
    inputs.icon = Icons::pixmap(QStringLiteral("office-building"), 44, BadgeGrey, 2.0);
    inputs.title = EmptyTitle;
    inputs.subtitle = EmptySubtitle;
    inputs.actionText = EmptyAction;
    inputs.onAction = [this] { _addBranch(); };
    return inputs;
}

QWidget *ShowAllBranchesPage::_buildBranchCard(const InstituteBranchList &branch)
{
    auto *content = new QWidget;
    auto *rows = new QVBoxLayout(content);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(10);

    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(10);
    auto *picture = new QLabel(content);
    picture->setPixmap(image(QStringLiteral("branch.png"), 40));
    titleRow->addWidget(picture, 0, Qt::AlignTop);
    auto *title =
        new ClampedLabel(CardTitlePrefix + BidiText::serverText(branch.name), _fontStyles.titleBold18(Ink), 2,
                         Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter, content);
    title->setObjectName(QStringLiteral("branchName"));
    titleRow->addWidget(title, 1);
    rows->addLayout(titleRow);

    // A counter: the nested list's length in ASCII digits, its word and its picture.
    const auto counter = [this, content](const char *name, const QString &picture, qsizetype count,
                                         const QString &word) {
        auto *box = new QWidget(content);
        auto *row = new QHBoxLayout(box);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(6);
        auto *icon = new QLabel(box);
        icon->setPixmap(image(picture, 22));
        row->addWidget(icon);
        auto *text = new QLabel(QString::number(count) + word, box);
        text->setObjectName(QString::fromLatin1(name));
        text->setTextFormat(Qt::PlainText);
        _fontStyles.bodyRegular14(Slate).applyTo(text);
        row->addWidget(text, 1);
        return box;
    };
    const auto counterRow = [rows](QWidget *first, QWidget *second) {
        auto *row = new QHBoxLayout;
        row->setSpacing(12);
        row->addWidget(first, 1);
        row->addWidget(second, 1);
        rows->addLayout(row);
    };
    counterRow(counter("coursesCount", QStringLiteral("course.png"), branch.instituteBranchCourses.size(), CoursesWord),
               counter("teachersCount", QStringLiteral("teacher.png"), branch.employees.size(), TeachersWord));
    counterRow(counter("classesCount", QStringLiteral("class.png"), branch.classes.size(), ClassesWord),
               counter("studentsCount", QStringLiteral("student.png"), branch.students.size(), StudentsWord));

    auto *edit = _buttonStyles.editByIconButton12Bold(ButtonStyles::EditText, [this, branch] { _editBranch(branch); });
    edit->setObjectName(QStringLiteral("editButton"));
    auto *staff = _buttonStyles.editByIconButton12Bold(EmployeesText, [this, branch] { _openEmployees(branch); });
    staff->setObjectName(QStringLiteral("employeesButton"));
    auto *remove = _buttonStyles.deleteByIconButton12Bold([this, branch] { _showDeleteDialog(branch); });
    remove->setObjectName(QStringLiteral("deleteButton"));
    // Right to left: the first action stands at the right, so edit ends up at the left.
    auto *card = new RecordCard(content, {{remove, 1}, {staff, 2}, {edit, 1}});
    card->setObjectName(QStringLiteral("branchCard"));
    return card;
}

void ShowAllBranchesPage::rebuild()
{
    _body->setLoading(_loads.isLoading());

    AppBarWidget::Inputs bar;
    bar.title = Title;
    bar.logoAsset = QStringLiteral("assets/images/logo.png");
    bar.showProfile = true;
    bar.onProfile = [] {};
    bar.onBack = closePage;
    // The list's refresh; neither the loading indicator nor the empty state offers one.
    if (_body->shown() == ListBody::Shown::Cards)
        bar.onRefresh = [this] { _loadInstituteBranches(); };
    _appBar->setInputs(std::move(bar));
}

void ShowAllBranchesPage::setBranches(QList<InstituteBranchList> branches)
{
    _branches = std::move(branches);
    _body->setCards(int(_branches.size()), [this](int index) { return _buildBranchCard(_branches.at(index)); });
    rebuild();
}

void ShowAllBranchesPage::_toggleLoading(bool value)
{
    _loads.count(value);
    rebuild();
}

QCoro::Task<> ShowAllBranchesPage::_loadInstituteBranches()
{
    const PageGuard guard(this);
    RecordLoad load;
    load.url = Addresses::BaseUrl + Addresses::InstituteBranchesPath + QStringLiteral("filter");
    // The road leaves the null out: "InstituteId" is the only parameter sent.
    JsonQuery query = JsonQuery::object();
    query["InstituteBranchIds"] = nullptr;
    query["InstituteId"] = instituteId;
    load.query = query;
    load.consolePrefix = LoadErrorPrefix;
    load.loads = &_loads;
    const std::function<void(bool)> onLoading = guard.callback(&ShowAllBranchesPage::_toggleLoading);
    std::optional<QList<InstituteBranchList>> loaded =
        co_await loadRecords<InstituteBranchList>(load, this, onLoading);
    if (!guard || !loaded)
        co_return;
    setBranches(std::move(*loaded));
}

QCoro::Task<> ShowAllBranchesPage::_showDeleteDialog(InstituteBranchList branch)
{
    const PageGuard guard(this);
    ConfirmDialogLook look;
    look.title = DeleteTitle;
    look.message = QStringLiteral("آیا از حذف ") + BidiText::serverText(branch.name) + QStringLiteral(" مطمئن هستید؟");
    look.cancelText = QStringLiteral("انصراف");
    look.confirmText = ButtonStyles::DeleteText;
    look.outlinedCancel = false;
    look.closeOnTapOutside = true;
    look.destructive = true;
    const bool confirmed = co_await askConfirmation(look);
    if (!guard || !confirmed)
        co_return;
    _deleteInstituteBranch(branch);
}

QCoro::Task<> ShowAllBranchesPage::_deleteInstituteBranch(InstituteBranchList branch)
{
    const PageGuard guard(this);
    RecordWrite action;
    action.verb = RecordWrite::Verb::Delete;
    action.url = Addresses::BaseUrl + Addresses::InstituteBranchesPath + QStringLiteral("Delete");
    action.body = DeleteIdsBody::of(DeleteIdsBody::InstituteBranchIds, branch.instituteBranchId);
    action.successText = DeletedText;
    action.fallbackText = DeleteFailedText;
    const std::function<void(bool)> onLoading = guard.callback(&ShowAllBranchesPage::_toggleLoading);
    const WriteOutcome deleted = co_await writeRecord(action, this, onLoading);
    if (!guard || !deleted)
        co_return;
    _loadInstituteBranches();
}

QCoro::Task<> ShowAllBranchesPage::_addBranch()
{
    const PageGuard guard(this);
    Navigator *navigator = navigatorKey();
    if (!navigator)
        co_return;
    const QFuture<QVariant> closed = navigator->push(new AddInstituteBranchPage(instituteId));
    const QVariant result = co_await closed;
    if (!guard || !isExactlyTrue(result))
        co_return;
    _loadInstituteBranches();
}

QCoro::Task<> ShowAllBranchesPage::_editBranch(InstituteBranchList branch)
{
    const PageGuard guard(this);
    Navigator *navigator = navigatorKey();
    if (!navigator)
        co_return;
    const QFuture<QVariant> closed = navigator->push(new EditInstituteBranchPage(branch));
    const QVariant result = co_await closed;
    if (!guard || !isExactlyTrue(result))
        co_return;
    _loadInstituteBranches();
}

void ShowAllBranchesPage::_openEmployees(const InstituteBranchList &branch)
{
    // Nothing waits for the staff page: the list is not reloaded on return.
    if (Navigator *navigator = navigatorKey(); navigator && PageGuard::isShown(this))
        navigator->push(new BranchEmployeesPage(branch.instituteBranchId, branch.name));
}
