#include "Activity/ShowAllClassesPage.h"

#include <QFuture>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include <QCoro/QCoroFuture>

#include "Activity/AddClassPage.h"
#include "Activity/EditClassPage.h"
#include "Activity/Links.h"
#include "Component/AppBarWidget.h"
#include "Component/BidiText.h"
#include "Component/ClampedLabel.h"
#include "Component/ConfirmDialog.h"
#include "Component/FloatingActionButton.h"
#include "Component/ListBody.h"
#include "Component/Palette.h"
#include "Component/RecordCard.h"
#include "Component/RecordWrite.h"
#include "Component/SearchBox.h"
#include "Platform/Navigator.h"
#include "Platform/PageGuard.h"
#include "Server/Addresses.h"
#include "Server/GetData.h"

namespace {
using Palette::Violet;
using Palette::Ink;
using Palette::Muted;
using Palette::TileViolet;
using Palette::BadgeGrey;

QPixmap cardImage(const QString &path, int size)
{
    const QPixmap pixmap(QStringLiteral(":/") + path);
    return pixmap.isNull() ? QPixmap() : pixmap.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

// A class's card: a press anywhere on it that no button took is a press of its view button,
// which does nothing while the class's hub cannot be opened.
class ClassCard : public RecordCard
{
public:
    ClassCard(QWidget *content, const QList<Action> &actions, QAbstractButton *view)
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

ShowAllClassesPage::ShowAllClassesPage(int branchId, int instituteId, int employeeId, QWidget *parent)
    : QWidget(parent), branchId(branchId), instituteId(instituteId), employeeId(employeeId)
{
    setObjectName(QStringLiteral("ShowAllClassesPage"));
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
    _body = new ListBody(_buildEmptyState(false), this);
    _body->setGrid({.columns = 1, .cardHeight = 0, .spacing = 12});
    _body->setEmptyStates(_buildEmptyState(false), _buildEmptyState(true));
    _body->setTop(_buildSearchBox());
    column->addWidget(_body, 1);

    // The managers' add button stays available while the list loads.
    if (manages()) {
        _add = new FloatingActionButton(
            QStringLiteral("plus"), [this] { _goToAddClass(); }, this);
        _add->setObjectName(QStringLiteral("addClassButton"));
    }

    _showClasses();
    // Once the page stands on the navigator.
    QTimer::singleShot(0, this, [this] { _loadClasses(); });
}

JsonQuery ShowAllClassesPage::filterQuery(int branchId, int instituteId, int employeeId)
{
    JsonQuery query = JsonQuery::object();
    if (branchId != 0)
        query["instituteBranchIds"] = Json::array({branchId});
    query["instituteId"] = instituteId;
    if (employeeId != 0)
        query["employeeIds"] = Json::array({employeeId});
    return query;
}

QString ShowAllClassesPage::getClassTimesText(const QList<ClassTimeList> &times)
{
    if (times.isEmpty())
        return NoTimesText;
    QStringList lines;
    for (const ClassTimeList &time : times)
        lines << time.day + QStringLiteral(" ها  ") + time.fromTime + QStringLiteral(" تا ") + time.toTime;
    return lines.join(QLatin1Char('\n'));
}

QString ShowAllClassesPage::teacherText(const ClassList &classItem)
{
    QStringList parts;
    if (classItem.employee) {
        for (const QString &part : {classItem.employee->name, classItem.employee->lastName})
            if (!part.trimmed().isEmpty())
                parts << BidiText::serverText(part);
    }
    return parts.isEmpty() ? NoTeacherText : QStringLiteral("استاد ") + parts.join(QLatin1Char(' '));
}

QString ShowAllClassesPage::titleText(const ClassList &classItem)
{
    if (classItem.level && !classItem.level->name.trimmed().isEmpty())
        return BidiText::serverText(classItem.name) + QStringLiteral(" - ") +
               BidiText::serverText(classItem.level->name);
    return BidiText::serverText(classItem.name);
}

QWidget *ShowAllClassesPage::_buildSearchBox()
{
    SearchBox::Inputs inputs;
    inputs.hint = SearchHint;
    inputs.onChanged = [this](const QString &) { _applySearch(); };
    inputs.onCleared = [this] { _applySearch(); };
    _search = new SearchBox(inputs, this);
    return _search;
}

EmptyState::Inputs ShowAllClassesPage::_buildEmptyState(bool searching)
{
    EmptyState::Inputs inputs;
    inputs.icon = Icons::pixmap(searching ? QStringLiteral("search-off") : QStringLiteral("school"), 44, BadgeGrey, 2.0);
    if (searching) {
        inputs.title = NotFoundTitle;
        inputs.subtitle = NotFoundSubtitle;
        return inputs;
    }
    inputs.title = EmptyTitle;
    // The line about "+" stands in the teachers' view too, where no add button exists.
    inputs.subtitle = EmptySubtitle;
    if (manages()) {
        inputs.actionText = AddText;
        inputs.onAction = [this] { _goToAddClass(); };
    }
    return inputs;
}

QWidget *ShowAllClassesPage::_buildInfoRow(const QString &imagePath, const QString &text, const char *objectName,
                                           int maxLines)
{
    auto *row = new QWidget;
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(10);
    line->addWidget(RecordCard::iconTile(cardImage(imagePath, 18), 30, TileViolet, 8, row), 0, Qt::AlignTop);
    auto *label = new ClampedLabel(text, _fontStyles.bodyRegular14(Ink), maxLines,
                                   Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter, row);
    label->setObjectName(QString::fromLatin1(objectName));
    line->addWidget(label, 1);
    return row;
}

QWidget *ShowAllClassesPage::_buildClassCard(const std::shared_ptr<ClassList> &classItem)
{
    const ClassList &shown = *classItem;
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    auto *top = new QHBoxLayout;
    top->setSpacing(10);
    auto *icon = new QLabel(content);
    icon->setPixmap(cardImage(QStringLiteral("assets/images/class.png"), 28));
    top->addWidget(icon, 0, Qt::AlignVCenter);
    auto *title = new ClampedLabel(titleText(shown), FontStyles::style(FontStyles::SemiBold, 16, Violet), 1,
                                   Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter, content);
    title->setObjectName(QStringLiteral("classTitle"));
    top->addWidget(title, 1);
    column->addLayout(top);

    const QString branch = shown.instituteBranch ? shown.instituteBranch->name : QString();
    column->addWidget(_buildInfoRow(QStringLiteral("assets/images/branch.png"),
                                    QStringLiteral("شعبه ") + BidiText::serverText(branch), "classBranch", 2));
    column->addWidget(_buildInfoRow(QStringLiteral("assets/images/teacher.png"), teacherText(shown), "classTeacher", 2));
    column->addWidget(_buildInfoRow(QStringLiteral("assets/images/student.png"),
                                    QString::number(shown.classStudents.size()) + QStringLiteral(" دانشجو"),
                                    "classStudentCount", 2));
    // The label breaks its lines at a line separator, not at a line feed.
    const QString times = getClassTimesText(shown.classTimes).replace(QLatin1Char('\n'), QChar::LineSeparator);
    column->addWidget(_buildInfoRow(QStringLiteral("assets/images/time.png"), times, "classTimes", 4));

    StyledButton::Look look;
    look.background = Qt::transparent;
    look.text = _fontStyles.bodyBold14(Violet);
    look.image = Icons::pixmap(QStringLiteral("eye"), 18, Violet, 2.0);
    look.imageSize = 18;
    auto *view = new StyledButton(ViewText, look, content);
    view->setObjectName(QStringLiteral("viewButton"));
    view->setCursor(Qt::PointingHandCursor);
    // Disabled while the class's hub is not built; then a tap on the card does nothing either.
    view->setEnabled(bool(Links::showOneClassPage(classItem)));
    connect(view, &QAbstractButton::clicked, this, [this, classItem] { open(classItem); });
    column->addWidget(view, 0, Qt::AlignLeft);

    QList<RecordCard::Action> actions;
    if (manages()) {
        auto *edit = _buttonStyles.editByIconButton10Bold([this, classItem] { _goToEditClass(classItem); });
        edit->setObjectName(QStringLiteral("editButton"));
        auto *remove = _buttonStyles.deleteByIconButton10Bold([this, classItem] { _showDeleteDialog(classItem); });
        remove->setObjectName(QStringLiteral("deleteButton"));
        actions = {{edit, 0}, {remove, 0}};
    }
    auto *card = new ClassCard(content, actions, view);
    card->setObjectName(QStringLiteral("classCard"));
    card->setCursor(Qt::PointingHandCursor);
    return card;
}

// The hub gets the list's own record: what it reloads into it, the list shows.
void ShowAllClassesPage::open(std::shared_ptr<ClassList> classItem)
{
    Links::open(Links::showOneClassPage(std::move(classItem)), this);
}

void ShowAllClassesPage::_showClasses()
{
    _body->setSearching(_searching);
    // Cards are made as they come into view, always from the list shown now.
    _body->setCards(int(_shownClasses.size()), [this](int index) { return _buildClassCard(_shownClasses.at(index)); });
    rebuild();
}

void ShowAllClassesPage::rebuild()
{
    _body->setLoading(_loads.isLoading());
    if (_add)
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
    // The refresh stands for the pull gesture: with the list and with the empty state alike.
    if (_body->shown() != ListBody::Shown::Loading)
        bar.onRefresh = [this] { _loadClasses(); };
    _appBar->setInputs(std::move(bar));
}

void ShowAllClassesPage::_toggleLoading(bool value)
{
    _loads.count(value);
    rebuild();
}

void ShowAllClassesPage::_applySearch()
{
    const QString query = _search->text().trimmed().toLower();
    if (query.isEmpty()) {
        _shownClasses = _allClasses;
        _searching = false;
    } else {
        _shownClasses.clear();
        for (const std::shared_ptr<ClassList> &classItem : std::as_const(_allClasses)) {
            const QString level = classItem->level ? classItem->level->name : QString();
            const QString text = classItem->name.toLower() + QLatin1Char(' ') + level.toLower();
            if (text.contains(query))
                _shownClasses.append(classItem);
        }
        _searching = true;
    }
    _showClasses();
}

QCoro::Task<> ShowAllClassesPage::_loadClasses()
{
    const PageGuard guard(this);
    RecordLoad load;
    load.url = Addresses::BaseUrl + Addresses::ClassesPath + QStringLiteral("filter");
    load.query = filterQuery(branchId, instituteId, employeeId);
    load.consolePrefix = LoadErrorPrefix;
    load.showLoading = true;
    load.loads = &_loads;
    const std::function<void(bool)> onLoading = guard.callback(&ShowAllClassesPage::_toggleLoading);
    std::optional<QList<ClassList>> loaded = co_await loadRecords<ClassList>(load, this, onLoading);
    if (!guard || !loaded)
        co_return;
    QList<std::shared_ptr<ClassList>> classes;
    classes.reserve(loaded->size());
    for (ClassList &classItem : *loaded)
        classes.append(std::make_shared<ClassList>(std::move(classItem)));
    _allClasses = std::move(classes);
    _shownClasses = _allClasses;
    _searching = false;
    // A search typed before the reload stays applied to the new list.
    if (!_search->text().trimmed().isEmpty())
        _applySearch();
    else
        _showClasses();
}

QCoro::Task<> ShowAllClassesPage::_showDeleteDialog(std::shared_ptr<ClassList> classItem)
{
    const PageGuard guard(this);
    ConfirmDialogLook look;
    look.title = DeleteTitle;
    look.message =
        QStringLiteral("آیا از حذف کلاس «") + BidiText::serverText(classItem->name) + QStringLiteral("» مطمئن هستید؟");
    look.cancelText = QStringLiteral("انصراف");
    look.confirmText = ButtonStyles::DeleteText;
    look.icon = QStringLiteral("delete");
    look.outlinedCancel = false;
    look.destructive = true;
    const bool confirmed = co_await askConfirmation(look);
    if (!guard || !confirmed)
        co_return;
    co_await _deleteClass(std::move(classItem));
}

QCoro::Task<> ShowAllClassesPage::_deleteClass(std::shared_ptr<ClassList> classItem)
{
    const PageGuard guard(this);
    RecordWrite action;
    action.verb = RecordWrite::Verb::Delete;
    action.url = Addresses::BaseUrl + Addresses::ClassesPath + QStringLiteral("delete");
    action.body = DeleteIdsBody::of(DeleteIdsBody::ClassIds, classItem->classId);
    action.successText = DeletedText;
    action.fallbackText = DeleteFailedText;
    action.failurePrefix = DeleteErrorPrefix;
    action.showLoading = true;
    const std::function<void(bool)> onLoading = guard.callback(&ShowAllClassesPage::_toggleLoading);
    const WriteOutcome deleted = co_await writeRecord(action, this, onLoading);
    if (!guard || !deleted)
        co_return;
    co_await _loadClasses();
}

QCoro::Task<> ShowAllClassesPage::_goToAddClass()
{
    const PageGuard guard(this);
    Navigator *navigator = navigatorKey();
    if (!navigator)
        co_return;
    const QFuture<QVariant> closed = navigator->push(new AddClassPage(branchId, instituteId));
    const QVariant result = co_await closed;
    if (!guard || !isExactlyTrue(result))
        co_return;
    co_await _loadClasses();
}

QCoro::Task<> ShowAllClassesPage::_goToEditClass(std::shared_ptr<ClassList> classItem)
{
    const PageGuard guard(this);
    Navigator *navigator = navigatorKey();
    if (!navigator)
        co_return;
    const QFuture<QVariant> closed = navigator->push(new EditClassPage(*classItem, instituteId));
    const QVariant result = co_await closed;
    if (!guard || !isExactlyTrue(result))
        co_return;
    co_await _loadClasses();
}
