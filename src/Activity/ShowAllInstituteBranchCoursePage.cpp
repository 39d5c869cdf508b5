#include "Activity/ShowAllInstituteBranchCoursePage.h"

#include <QDebug>
#include <QFuture>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QTimer>
#include <QVBoxLayout>

#include <QCoro/QCoroFuture>

#include "Activity/AddInstituteBranchCoursePage.h"
#include "Activity/Links.h"
#include "Component/AppBarWidget.h"
#include "Component/BidiText.h"
#include "Component/ClampedLabel.h"
#include "Component/ConfirmDialog.h"
#include "Component/FloatingActionButton.h"
#include "Component/ListBody.h"
#include "Component/Palette.h"
#include "Component/PlainLabel.h"
#include "Component/RecordCard.h"
#include "Component/RecordWrite.h"
#include "Component/SearchBox.h"
#include "Platform/Navigator.h"
#include "Platform/PageGuard.h"
#include "Platform/StoreFailure.h"
#include "Server/Addresses.h"
#include "Server/AppPreferences.h"
#include "Server/GetData.h"

namespace {
using Palette::Ink;
using Palette::Muted;
using Palette::TileGrey;
using Palette::Violet;

// A course's card: a press anywhere on it that no button took opens the course.
class CourseCard : public RecordCard
{
public:
    CourseCard(QWidget *content, const QList<Action> &actions, QAbstractButton *view)
        : RecordCard(content, actions), _view(view)
    {
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && _view)
            _view->click();
        RecordCard::mouseReleaseEvent(event);
    }

private:
    QPointer<QAbstractButton> _view;
};

} // namespace

ShowAllInstituteBranchCoursePage::ShowAllInstituteBranchCoursePage(int branchId, int instituteId, int employeeId,
                                                                   QWidget *parent)
    : QWidget(parent), branchId(branchId), instituteId(instituteId), employeeId(employeeId)
{
    setObjectName(QStringLiteral("ShowAllInstituteBranchCoursePage"));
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
    _body->setEmptyStates(_buildEmptyState(), _buildSearchEmptyState());
    SearchBox::Inputs search;
    search.hint = SearchHint;
    search.onChanged = [this](const QString &text) {
        _searching = !text.trimmed().isEmpty();
        _applySearch();
    };
    search.onCleared = [this] {
        _searching = false;
        _applySearch();
    };
    _search = new SearchBox(search);
    _body->setTop(_search);
    column->addWidget(_body, 1);

    _add = new FloatingActionButton(
        QStringLiteral("plus"), [this] { _goToAddCourse(); }, this);
    _add->setObjectName(QStringLiteral("addCourseButton"));
    _add->hide();

    rebuild();
    // Once the page stands on the navigator; the role is read beside the load, not before it.
    QTimer::singleShot(0, this, [this] { _readManageFlag(); });
    QTimer::singleShot(0, this, [this] { _loadCourses(); });
}

JsonQuery ShowAllInstituteBranchCoursePage::filterQuery(int branchId, int employeeId)
{
    JsonQuery query = JsonQuery::object();
    if (branchId > 0)
        query["instituteBranchIds"] = Json::array({branchId});
    if (employeeId > 0)
        query["employeeIds"] = Json::array({employeeId});
    return query;
}

void ShowAllInstituteBranchCoursePage::_readManageFlag()
{
    // An absent role counts as a teacher's: the controls stay away unless the store says otherwise.
    bool isTeacher = true;
    try {
        isTeacher = AppPreferences::instance().getBool(PrefKeys::IsTeacher).value_or(true);
    } catch (const StoreFailure &e) {
        qDebug().noquote() << "The role could not be read:" << e.what();
    }
    _manage = !isTeacher;
    _body->setEmptyStates(_buildEmptyState(), _buildSearchEmptyState());
    _showCourses();
}

EmptyState::Inputs ShowAllInstituteBranchCoursePage::_buildEmptyState()
{
    EmptyState::Inputs inputs;
    inputs.icon = Icons::pixmap(QStringLiteral("school"), 44, QColor(0x9C, 0xA3, 0xAF), 2.0);
    inputs.title = EmptyTitle;
    if (_manage) {
        inputs.subtitle = EmptyManageSubtitle;
        inputs.actionText = AddText;
        inputs.onAction = [this] { _goToAddCourse(); };
    } else {
        inputs.subtitle = EmptyTeacherSubtitle;
    }
    return inputs;
}

EmptyState::Inputs ShowAllInstituteBranchCoursePage::_buildSearchEmptyState()
{
    EmptyState::Inputs inputs;
    inputs.icon = Icons::pixmap(QStringLiteral("search"), 44, QColor(0x9C, 0xA3, 0xAF), 2.0);
    inputs.title = NotFoundTitle;
    inputs.subtitle = NotFoundSubtitle;
    return inputs;
}

QWidget *ShowAllInstituteBranchCoursePage::_buildBranchCard(const InstituteBranchCourseList &course)
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    auto *top = new QHBoxLayout;
    top->setSpacing(12);
    QPixmap image(QStringLiteral(":/assets/images/course.png"));
    top->addWidget(RecordCard::iconTile(image.isNull() ? QPixmap() : image.scaled(28, 28, Qt::KeepAspectRatio,
                                                                                   Qt::SmoothTransformation),
                                        44, TileGrey, 12, content),
                   0, Qt::AlignTop);
    auto *title =
        new ClampedLabel(QStringLiteral("دوره ") + BidiText::serverText(course.title), _fontStyles.titleBold18(Ink), 1,
                         Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter, content);
    title->setObjectName(QStringLiteral("courseTitle"));
    top->addWidget(title, 1);
    column->addLayout(top);

    if (!course.description.isEmpty()) {
        auto *description = new ClampedLabel(course.description, _fontStyles.bodyRegular14(Muted), 1,
                                             Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter, content);
        description->setObjectName(QStringLiteral("courseDescription"));
        column->addWidget(description);
    }

    auto *labels = new QHBoxLayout;
    labels->setSpacing(16);
    const QString branch = course.instituteBranch ? course.instituteBranch->name : NoneText;
    const QString teacher = course.employee ? course.employee->name : NoneText;
    auto *branchLabel = plainLabel(QStringLiteral("شعبه ") + branch, _fontStyles.bodyRegular14(Ink), content);
    branchLabel->setObjectName(QStringLiteral("courseBranch"));
    labels->addWidget(branchLabel);
    auto *teacherLabel = plainLabel(QStringLiteral("استاد ") + teacher, _fontStyles.bodyRegular14(Ink), content);
    teacherLabel->setObjectName(QStringLiteral("courseTeacher"));
    labels->addWidget(teacherLabel);
    labels->addStretch(1);
    column->addLayout(labels);

    StyledButton::Look look;
    look.background = Qt::transparent;
    look.text = _fontStyles.bodyBold14(Violet);
    auto *view = new StyledButton(DetailsText, look, content);
    view->setObjectName(QStringLiteral("viewButton"));
    view->setCursor(Qt::PointingHandCursor);
    connect(view, &QAbstractButton::clicked, this, [this, course] { _openCourse(course); });
    column->addWidget(view, 0, Qt::AlignLeft);

    QList<RecordCard::Action> actions;
    if (_manage) {
        auto *edit = _buttonStyles.editByIconButton10Bold([this, course] { _goToEditCourse(course); });
        edit->setObjectName(QStringLiteral("editButton"));
        auto *remove = _buttonStyles.deleteByIconButton10Bold([this, course] { _showDeleteDialog(course); });
        remove->setObjectName(QStringLiteral("deleteButton"));
        actions = {{edit, 0}, {remove, 0}};
    }
    auto *card = new CourseCard(content, actions, view);
    card->setObjectName(QStringLiteral("courseCard"));
    card->setCursor(Qt::PointingHandCursor);
    return card;
}

void ShowAllInstituteBranchCoursePage::_openCourse(const InstituteBranchCourseList &course)
{
    Links::open(Links::showOneInstituteBranchCoursePage(course.instituteBranchCourseId, course.title), this);
}

void ShowAllInstituteBranchCoursePage::_showCourses()
{
    _body->setSearching(_searching);
    // Cards are made as they come into view, always from the list shown now.
    _body->setCards(int(_shownCourses.size()), [this](int index) { return _buildBranchCard(_shownCourses.at(index)); });
    rebuild();
}

void ShowAllInstituteBranchCoursePage::rebuild()
{
    _body->setLoading(_loads.isLoading());
    _add->setVisible(_manage);
    _add->raise();

    AppBarWidget::Inputs bar;
    bar.title = Title;
    bar.logoAsset = QStringLiteral("assets/images/logo.png");
    bar.showProfile = true;
    bar.onProfile = [] {};
    bar.onBack = [] {
        if (Navigator *navigator = navigatorKey())
            navigator->maybePop();
    };
    // The list's refresh; neither the loading indicator nor the empty state offers one.
    if (_body->shown() == ListBody::Shown::Cards)
        bar.onRefresh = [this] { _loadCourses(); };
    _appBar->setInputs(std::move(bar));
}

void ShowAllInstituteBranchCoursePage::_toggleLoading(bool value)
{
    _loads.count(value);
    rebuild();
}

void ShowAllInstituteBranchCoursePage::_applySearch()
{
    const QString q = _search->text().trimmed().toLower();
    if (q.isEmpty()) {
        _shownCourses = _allCourses;
    } else {
        _shownCourses.clear();
        for (const InstituteBranchCourseList &course : std::as_const(_allCourses))
            if (course.title.toLower().contains(q))
                _shownCourses.append(course);
    }
    _showCourses();
}

QCoro::Task<> ShowAllInstituteBranchCoursePage::_loadCourses()
{
    const PageGuard guard(this);
    RecordLoad load;
    load.url = Addresses::BaseUrl + Addresses::InstituteBranchCoursesPath + QStringLiteral("filter");
    load.query = filterQuery(branchId, employeeId);
    load.showLoading = true;
    load.loads = &_loads;
    const std::function<void(bool)> onLoading = guard.callback(&ShowAllInstituteBranchCoursePage::_toggleLoading);
    std::optional<QList<InstituteBranchCourseList>> loaded =
        co_await loadRecords<InstituteBranchCourseList>(load, this, onLoading);
    if (!guard || !loaded)
        co_return;
    // The search is not applied again: every loaded course shows until the text next changes.
    _allCourses = std::move(*loaded);
    _shownCourses = _allCourses;
    _showCourses();
}

QCoro::Task<> ShowAllInstituteBranchCoursePage::_showDeleteDialog(InstituteBranchCourseList course)
{
    const PageGuard guard(this);
    ConfirmDialogLook look;
    look.title = DeleteTitle;
    look.message =
        QStringLiteral("آیا از حذف «") + BidiText::serverText(course.title) + QStringLiteral("» مطمئن هستید؟");
    look.cancelText = QStringLiteral("انصراف");
    look.confirmText = ButtonStyles::DeleteText;
    look.icon = QStringLiteral(":/assets/images/delete.png");
    look.outlinedCancel = false;
    look.destructive = true;
    const bool confirmed = co_await askConfirmation(look);
    if (!guard || !confirmed)
        co_return;
    co_await _deleteCourse(course);
}

QCoro::Task<> ShowAllInstituteBranchCoursePage::_deleteCourse(InstituteBranchCourseList course)
{
    const PageGuard guard(this);
    RecordWrite action;
    action.verb = RecordWrite::Verb::Delete;
    action.url = Addresses::BaseUrl + Addresses::InstituteBranchCoursesPath + QStringLiteral("delete");
    action.body = DeleteIdsBody::of(DeleteIdsBody::InstituteBranchCourseIds, course.instituteBranchCourseId);
    action.successText = DeletedText;
    action.fallbackText = DeleteFailedText;
    action.showLoading = true;
    const std::function<void(bool)> onLoading = guard.callback(&ShowAllInstituteBranchCoursePage::_toggleLoading);
    const WriteOutcome deleted = co_await writeRecord(action, this, onLoading);
    if (!guard || !deleted)
        co_return;
    co_await _loadCourses();
}

QCoro::Task<> ShowAllInstituteBranchCoursePage::_goToAddCourse()
{
    const PageGuard guard(this);
    Navigator *navigator = navigatorKey();
    if (!navigator)
        co_return;
    const QFuture<QVariant> closed = navigator->push(new AddInstituteBranchCoursePage(branchId, instituteId));
    const QVariant result = co_await closed;
    if (!guard || !isExactlyTrue(result))
        co_return;
    co_await _loadCourses();
}

QCoro::Task<> ShowAllInstituteBranchCoursePage::_goToEditCourse(InstituteBranchCourseList course)
{
    const PageGuard guard(this);
    Navigator *navigator = navigatorKey();
    if (!navigator)
        co_return;
    const QFuture<QVariant> closed = navigator->push(new EditInstituteBranchCoursePage(course));
    const QVariant result = co_await closed;
    if (!guard || !isExactlyTrue(result))
        co_return;
    co_await _loadCourses();
}
