#include "Activity/ShowAllStudentsPage.h"

#include <QFuture>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVBoxLayout>

#include <QCoro/QCoroFuture>

#include "Activity/AddStudentPage.h"
#include "Activity/StudentBranchPickerPage.h"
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
using Palette::BadgeGrey;

QString fullName(const StudentList &student)
{
    return student.name + QLatin1Char(' ') + student.lastName;
}

// The same for the eye: each part isolated, so neither can reorder the other or the text around.
QString shownName(const StudentList &student)
{
    return BidiText::serverText(student.name) + QLatin1Char(' ') + BidiText::serverText(student.lastName);
}

// The student image on a small violet gradient badge, painted once per card.
QLabel *studentBadge(QWidget *parent)
{
    const int size = 44;
    const qreal ratio = 2.0;
    QPixmap pixmap(qRound(size * ratio), qRound(size * ratio));
    pixmap.fill(Qt::transparent);
    pixmap.setDevicePixelRatio(ratio);
    {
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        QLinearGradient gradient(0, 0, size, size);
        gradient.setColorAt(0, QColor(0x8B, 0x5C, 0xF6));
        gradient.setColorAt(1, Violet);
        QPainterPath box;
        box.addRoundedRect(QRectF(0, 0, size, size), 12, 12);
        painter.fillPath(box, gradient);
        static const QImage image(QStringLiteral(":/assets/images/student.png"));
        if (!image.isNull()) {
            const QRectF inner(7, 7, size - 14, size - 14);
            painter.drawImage(inner, image.scaled(QSize(qRound(inner.width() * ratio), qRound(inner.height() * ratio)),
                                                  Qt::KeepAspectRatio, Qt::SmoothTransformation));
        }
    }
    auto *label = new QLabel(parent);
    label->setPixmap(pixmap);
    label->setFixedSize(size, size);
    return label;
}
} // namespace

ShowAllStudentsPage::ShowAllStudentsPage(int branchId, int instituteId, QWidget *parent)
    : QWidget(parent), branchId(branchId), instituteId(instituteId)
{
    setObjectName(QStringLiteral("ShowAllStudentsPage"));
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
        QStringLiteral("plus"), [this] { _goToAddStudent(); }, this);
    add->setObjectName(QStringLiteral("addStudentButton"));

    showList();
    // Once the page stands on the navigator.
    QTimer::singleShot(0, this, [this] { _loadStudents(); });
}

QWidget *ShowAllStudentsPage::_buildSearchBox()
{
    SearchBox::Inputs inputs;
    inputs.hint = SearchHint;
    inputs.onChanged = [this](const QString &text) { _onSearchEdited(text); };
    inputs.onCleared = [this] { _onSearchCleared(); };
    _search = new SearchBox(inputs, this);
    return _search;
}

EmptyState::Inputs ShowAllStudentsPage::_buildEmptyState(bool searching)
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
    inputs.onAction = [this] { _goToAddStudent(); };
    return inputs;
}

QWidget *ShowAllStudentsPage::_buildBranchCard(const StudentList &student)
{
    auto *content = new QWidget;
    auto *row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    row->addWidget(studentBadge(content), 0, Qt::AlignVCenter);
    auto *name = new ClampedLabel(shownName(student), _fontStyles.labelRegular16(Violet), 1,
                                  Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter, content);
    name->setObjectName(QStringLiteral("studentName"));
    row->addWidget(name, 1);

    auto *edit = _buttonStyles.editByIconButton10Bold([this, student] { _goToEditStudent(student); });
    edit->setObjectName(QStringLiteral("editButton"));
    auto *remove = _buttonStyles.deleteByIconButton10Bold([this, student] { _showDeleteStudentDialog(student); });
    remove->setObjectName(QStringLiteral("deleteButton"));
    auto *card = new RecordCard(content, {{edit, 0}, {remove, 0}});
    card->setObjectName(QStringLiteral("studentCard"));
    return card;
}

void ShowAllStudentsPage::rebuild()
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
        bar.onRefresh = [this] { _loadStudents(); };
    _appBar->setInputs(std::move(bar));
}

void ShowAllStudentsPage::showList()
{
    // Cards are made as they come into view, from the list as it is then.
    _body->setCards(int(_shownStudents.size()), [this](int index) { return _buildBranchCard(_shownStudents.at(index)); });
    rebuild();
}

void ShowAllStudentsPage::_onSearchEdited(const QString &text)
{
    _searching = !text.trimmed().isEmpty();
    rebuild();
    _applySearch();
}

void ShowAllStudentsPage::_onSearchCleared()
{
    _searching = false;
    rebuild();
    _applySearch();
}

void ShowAllStudentsPage::_applySearch()
{
    const QString needle = _search->text().trimmed().toLower();
    if (needle.isEmpty()) {
        _shownStudents = _allStudents;
    } else {
        _shownStudents.clear();
        for (const StudentList &student : std::as_const(_allStudents)) {
            if (fullName(student).toLower().contains(needle) || student.userName.toLower().contains(needle))
                _shownStudents.append(student);
        }
    }
    showList();
}

void ShowAllStudentsPage::_toggleLoading(bool value)
{
    _loads.count(value);
    rebuild();
}

QCoro::Task<> ShowAllStudentsPage::_loadStudents()
{
    const PageGuard guard(this);
    RecordLoad load;
    load.url = Addresses::BaseUrl + Addresses::StudentsPath + QStringLiteral("Filter");
    load.query = JsonQuery{{"instituteBranchId", branchId}};
    // No console line: the toast is the whole report of a failed load here.
    load.consolePrefix = std::nullopt;
    load.showLoading = true;
    load.loads = &_loads;
    const std::function<void(bool)> onLoading = guard.callback(&ShowAllStudentsPage::_toggleLoading);
    std::optional<QList<StudentList>> loaded = co_await loadRecords<StudentList>(load, this, onLoading);
    if (!guard || !loaded)
        co_return;
    // The box keeps its text, but a reload shows every student until the text changes again.
    _allStudents = std::move(*loaded);
    _shownStudents = _allStudents;
    showList();
}

QCoro::Task<> ShowAllStudentsPage::_showDeleteStudentDialog(StudentList student)
{
    const PageGuard guard(this);
    ConfirmDialogLook look;
    look.title = DeleteTitle;
    look.message = QStringLiteral("آیا از حذف ") + shownName(student) + QStringLiteral(" مطمئن هستید؟");
    look.cancelText = QStringLiteral("انصراف");
    look.confirmText = ButtonStyles::DeleteText;
    look.outlinedCancel = false;
    look.closeOnTapOutside = true;
    look.destructive = true;
    const bool confirmed = co_await askConfirmation(look);
    if (!guard || !confirmed)
        co_return;
    _deleteStudent(student);
}

QCoro::Task<> ShowAllStudentsPage::_deleteStudent(StudentList student)
{
    const PageGuard guard(this);
    RecordWrite action;
    action.verb = RecordWrite::Verb::Delete;
    action.url = Addresses::BaseUrl + Addresses::StudentsPath + QStringLiteral("Delete");
    action.body = DeleteIdsBody::of(DeleteIdsBody::StudentIds, student.studentId);
    action.successText = DeletedText;
    action.fallbackText = DeleteFailedText;
    action.showLoading = true;
    const std::function<void(bool)> onLoading = guard.callback(&ShowAllStudentsPage::_toggleLoading);
    const WriteOutcome deleted = co_await writeRecord(action, this, onLoading);
    if (!guard || !deleted)
        co_return;
    _loadStudents();
}

QCoro::Task<> ShowAllStudentsPage::_goToAddStudent()
{
    const PageGuard guard(this);
    Navigator *navigator = navigatorKey();
    if (!navigator)
        co_return;
    QWidget *next = branchId > 0 ? static_cast<QWidget *>(new AddStudentPage(branchId))
                                 : static_cast<QWidget *>(new StudentBranchPickerPage(instituteId));
    const QFuture<QVariant> closed = navigator->push(next);
    const QVariant result = co_await closed;
    if (!guard || !isExactlyTrue(result))
        co_return;
    _loadStudents();
}

QCoro::Task<> ShowAllStudentsPage::_goToEditStudent(StudentList student)
{
    const PageGuard guard(this);
    Navigator *navigator = navigatorKey();
    if (!navigator)
        co_return;
    const QFuture<QVariant> closed = navigator->push(new EditStudentPage(student));
    const QVariant result = co_await closed;
    if (!guard || !isExactlyTrue(result))
        co_return;
    _loadStudents();
}
