#include "Activity/ShowAllTeachersPage.h"

#include <QFuture>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVBoxLayout>

#include <QCoro/QCoroFuture>

#include "Activity/AddEmployeePage.h"
#include "Activity/EditEmployeePage.h"
#include "Activity/TeacherBranchPickerPage.h"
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
#include "ListItem/ClassList.h"
#include "ListItem/InstituteBranchCourseList.h"
#include "Platform/Navigator.h"
#include "Platform/PageGuard.h"
#include "Server/Addresses.h"
#include "Server/GetData.h"

namespace {
using Palette::Violet;
using Palette::BadgeGrey;
using Palette::Slate;

const QColor TeacherFrom(0x8B, 0x5C, 0xF6);
const QColor ClassFrom(0x60, 0xA5, 0xFA);
const QColor ClassTo(0x25, 0x63, 0xEB);
const QColor CourseFrom(0x34, 0xD3, 0x99);
const QColor CourseTo(0x05, 0x96, 0x69);

QString fullName(const EmployeeList &employee)
{
    return employee.name + QLatin1Char(' ') + employee.lastName;
}

// The same for the eye: each part isolated, so neither can reorder the other or the text around.
QString shownName(const EmployeeList &employee)
{
    return BidiText::serverText(employee.name) + QLatin1Char(' ') + BidiText::serverText(employee.lastName);
}

// An image of the client on a small rounded gradient square. Painted once per kind and size:
// the grid makes cards while it scrolls.
QPixmap gradientBadge(const QString &image, int size, const QColor &from, const QColor &to)
{
    static QHash<QString, QPixmap> made;
    const QString key = image + QLatin1Char('/') + QString::number(size);
    if (const auto found = made.constFind(key); found != made.constEnd())
        return *found;
    const qreal ratio = 2.0;
    QPixmap pixmap(qRound(size * ratio), qRound(size * ratio));
    pixmap.fill(Qt::transparent);
    pixmap.setDevicePixelRatio(ratio);
    {
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        QLinearGradient fill(0, 0, size, size);
        fill.setColorAt(0, from);
        fill.setColorAt(1, to);
        QPainterPath box;
        box.addRoundedRect(QRectF(0, 0, size, size), size / 4.0, size / 4.0);
        painter.fillPath(box, fill);
        const QImage picture(QStringLiteral(":/assets/images/") + image);
        if (!picture.isNull()) {
            const qreal inset = size / 5.0;
            const QRectF inner(inset, inset, size - 2 * inset, size - 2 * inset);
            painter.drawImage(inner, picture.scaled(QSize(qRound(inner.width() * ratio), qRound(inner.height() * ratio)),
                                                    Qt::KeepAspectRatio, Qt::SmoothTransformation));
        }
    }
    made.insert(key, pixmap);
    return pixmap;
}

QLabel *badgeLabel(const QPixmap &pixmap, int size, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setPixmap(pixmap);
    label->setFixedSize(size, size);
    return label;
}

// The light grey rounded label of an info row, painted rather than style-sheeted.
class GreyChip : public QWidget
{
public:
    explicit GreyChip(QWidget *parent) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath box;
        box.addRoundedRect(QRectF(rect()), 8, 8);
        painter.fillPath(box, QColor(0xF3, 0xF4, 0xF6));
    }
};
} // namespace

ShowAllTeachersPage::ShowAllTeachersPage(int instituteId, int branchId, QWidget *parent)
    : QWidget(parent), instituteId(instituteId), branchId(branchId)
{
    setObjectName(QStringLiteral("ShowAllTeachersPage"));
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
    _body->setGrid({.columns = 2, .cardHeight = 220, .spacing = 12});
    _body->setEmptyStates(_buildEmptyState(false), _buildEmptyState(true));
    _body->setTop(_buildSearchBox());
    column->addWidget(_body, 1);

    // Stays available while loading.
    auto *add = new FloatingActionButton(
        QStringLiteral("plus"), [this] { _goToAddEmployee(); }, this);
    add->setObjectName(QStringLiteral("addTeacherButton"));

    showList();
    // Once the page stands on the navigator.
    QTimer::singleShot(0, this, [this] { _loadEmployees(); });
}

QWidget *ShowAllTeachersPage::_buildSearchBox()
{
    SearchBox::Inputs inputs;
    inputs.hint = SearchHint;
    inputs.onChanged = [this](const QString &text) { _onSearchEdited(text); };
    inputs.onCleared = [this] { _onSearchCleared(); };
    _search = new SearchBox(inputs, this);
    return _search;
}

EmptyState::Inputs ShowAllTeachersPage::_buildEmptyState(bool searching)
{
    EmptyState::Inputs inputs;
    inputs.icon = Icons::pixmap(searching ? QStringLiteral("search-off") : QStringLiteral("group"), 44, BadgeGrey, 2.0);
    if (searching) {
        inputs.title = NoHitTitle;
        inputs.subtitle = NoHitLine;
        return inputs;
    }
    inputs.title = EmptyTitle;
    inputs.subtitle = EmptyLine;
    inputs.actionText = EmptyAction;
    inputs.actionIcon = QStringLiteral("person-add");
    inputs.actionHeight = 48;
    inputs.onAction = [this] { _goToAddEmployee(); };
    return inputs;
}

QWidget *ShowAllTeachersPage::_buildInfoRow(const char *objectName, qsizetype count, Gradient gradient,
                                            const QString &image, const QString &word, QWidget *parent)
{
    auto *line = new QWidget(parent);
    auto *row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(badgeLabel(gradientBadge(image, 28, gradient.from, gradient.to), 28, line), 0, Qt::AlignVCenter);
    auto *chip = new GreyChip(line);
    auto *inside = new QHBoxLayout(chip);
    inside->setContentsMargins(10, 4, 10, 4);
    // The count in ASCII digits, as the server sent it.
    auto *text = new ClampedLabel(QString::number(count) + QLatin1Char(' ') + word, _fontStyles.bodySmallRegular12(Slate),
                                  1, Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter, chip);
    text->setObjectName(QString::fromLatin1(objectName));
    inside->addWidget(text);
    row->addWidget(chip, 1);
    return line;
}

QWidget *ShowAllTeachersPage::_buildEmployeeCard(const EmployeeList &employee)
{
    auto *content = new QWidget;
    auto *rows = new QVBoxLayout(content);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(10);
    auto *top = new QHBoxLayout;
    top->setSpacing(10);
    top->addWidget(badgeLabel(gradientBadge(QStringLiteral("teacher.png"), 44, TeacherFrom, Violet), 44, content), 0,
                   Qt::AlignVCenter);
    auto *name = new ClampedLabel(shownName(employee), _fontStyles.labelRegular16(Violet), 1,
                                  Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter, content);
    name->setObjectName(QStringLiteral("teacherName"));
    top->addWidget(name, 1);
    rows->addLayout(top);
    rows->addWidget(_buildInfoRow("classesCount", employee.classes.size(), {ClassFrom, ClassTo},
                                  QStringLiteral("class.png"), ClassesWord, content));
    rows->addWidget(_buildInfoRow("coursesCount", employee.instituteBranchCourses.size(), {CourseFrom, CourseTo},
                                  QStringLiteral("course.png"), CoursesWord, content));
    rows->addStretch(1);

    auto *remove = _buttonStyles.deleteByIconButton10Bold([this, employee] { _showDeleteEmployeeDialog(employee); });
    remove->setObjectName(QStringLiteral("deleteButton"));
    auto *edit = _buttonStyles.editByIconButton10Bold([this, employee] { _goToEditEmployee(employee); });
    edit->setObjectName(QStringLiteral("editButton"));
    // Right to left: delete at the right, edit beside it.
    auto *card = new RecordCard(content, {{remove, 0}, {edit, 0}});
    card->setObjectName(QStringLiteral("teacherCard"));
    return card;
}

void ShowAllTeachersPage::rebuild()
{
    _body->setSearching(_searching);
    _body->setLoading(_loads.isLoading());

    AppBarWidget::Inputs bar;
    bar.title = Title;
    bar.logoAsset = QStringLiteral("assets/images/logo.png");
    bar.showProfile = true;
    bar.onProfile = [] {};
    bar.onBack = [this] {
        if (Navigator *navigator = navigatorKey())
            navigator->close(this);
    };
    // The grid's refresh; neither the loading indicator nor the empty state offers one.
    if (_body->shown() == ListBody::Shown::Cards)
        bar.onRefresh = [this] { _loadEmployees(); };
    _appBar->setInputs(std::move(bar));
}

void ShowAllTeachersPage::showList()
{
    // Cards are made as they come into view, from the list as it is then.
    _body->setCards(int(_shownEmployees.size()),
                    [this](int index) { return _buildEmployeeCard(_shownEmployees.at(index)); });
    rebuild();
}

void ShowAllTeachersPage::_onSearchEdited(const QString &text)
{
    _searching = !text.trimmed().isEmpty();
    rebuild();
    _applySearch();
}

void ShowAllTeachersPage::_onSearchCleared()
{
    _searching = false;
    rebuild();
    _applySearch();
}

void ShowAllTeachersPage::_applySearch()
{
    const QString needle = _search->text().trimmed().toLower();
    if (needle.isEmpty()) {
        _shownEmployees = _allEmployees;
    } else {
        _shownEmployees.clear();
        for (const EmployeeList &employee : std::as_const(_allEmployees)) {
            if (fullName(employee).toLower().contains(needle) || employee.userName.toLower().contains(needle))
                _shownEmployees.append(employee);
        }
    }
    showList();
}

void ShowAllTeachersPage::_toggleLoading(bool value)
{
    _loads.count(value);
    rebuild();
}

QCoro::Task<> ShowAllTeachersPage::_loadEmployees()
{
    const PageGuard guard(this);
    RecordLoad load;
    load.url = Addresses::BaseUrl + Addresses::EmployeesPath + QStringLiteral("Filter");
    // Never the branch: every teacher of the institute, whoever opened the list.
    load.query = JsonQuery{{"instituteId", instituteId}, {"typeEmployee", 0}, {"courseAndClass", true}};
    load.consolePrefix = QStringLiteral("Load Employee Error: ");
    load.showLoading = true;
    load.loads = &_loads;
    const std::function<void(bool)> onLoading = guard.callback(&ShowAllTeachersPage::_toggleLoading);
    std::optional<QList<EmployeeList>> loaded = co_await loadRecords<EmployeeList>(load, this, onLoading);
    if (!guard || !loaded)
        co_return;
    _allEmployees = std::move(*loaded);
    // A text typed before the reload filters the new list too.
    _applySearch();
}

QCoro::Task<> ShowAllTeachersPage::_showDeleteEmployeeDialog(EmployeeList employee)
{
    const PageGuard guard(this);
    ConfirmDialogLook look;
    look.title = DeleteTitle;
    look.message = QStringLiteral("آیا از حذف ") + shownName(employee) + QStringLiteral(" مطمئن هستید؟");
    look.cancelText = QStringLiteral("انصراف");
    look.confirmText = ButtonStyles::DeleteText;
    look.icon = QStringLiteral("delete");
    look.outlinedCancel = false;
    look.closeOnTapOutside = true;
    look.destructive = true;
    const bool confirmed = co_await askConfirmation(look);
    if (!guard || !confirmed)
        co_return;
    _deleteEmployee(employee);
}

QCoro::Task<> ShowAllTeachersPage::_deleteEmployee(EmployeeList employee)
{
    const PageGuard guard(this);
    RecordWrite action;
    action.verb = RecordWrite::Verb::Delete;
    action.url = Addresses::BaseUrl + Addresses::EmployeesPath + QStringLiteral("Delete");
    action.body = DeleteIdsBody::of(DeleteIdsBody::EmployeeIds, employee.employeeId);
    action.successText = DeletedText;
    action.fallbackText = DeleteFailedText;
    action.showLoading = true;
    const std::function<void(bool)> onLoading = guard.callback(&ShowAllTeachersPage::_toggleLoading);
    const WriteOutcome deleted = co_await writeRecord(action, this, onLoading);
    if (!guard || !deleted)
        co_return;
    co_await _loadEmployees();
}

QCoro::Task<> ShowAllTeachersPage::_goToAddEmployee()
{
    const PageGuard guard(this);
    Navigator *navigator = navigatorKey();
    if (!navigator)
        co_return;
    // Without a branch the institute administrator first picks the teacher's branches.
    QWidget *next = branchId < 1 ? static_cast<QWidget *>(new TeacherBranchPickerPage(instituteId))
                                 : static_cast<QWidget *>(new AddEmployeePage(instituteId, {branchId}, 0));
    const QFuture<QVariant> closed = navigator->push(next);
    const QVariant result = co_await closed;
    if (!guard || !isExactlyTrue(result))
        co_return;
    co_await _loadEmployees();
}

QCoro::Task<> ShowAllTeachersPage::_goToEditEmployee(EmployeeList employee)
{
    const PageGuard guard(this);
    Navigator *navigator = navigatorKey();
    if (!navigator)
        co_return;
    const QFuture<QVariant> closed = navigator->push(new EditEmployeePage(employee));
    const QVariant result = co_await closed;
    if (!guard || !isExactlyTrue(result))
        co_return;
    co_await _loadEmployees();
}
