#include "Component/StudentSelectorDialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "Component/ClassForm.h"
#include "Component/ClassFormParts.h"
#include "Component/StudentPickList.h"
#include "Platform/Navigator.h"

namespace ClassParts = ClassFormParts;

namespace {

QPushButton *selectorLinkButton(const QString &text, const QString &name, QColor color)
{
    auto *button = new QPushButton(text);
    button->setObjectName(name);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    FontStyles().bodySmallRegular12(color).applyTo(button);
    return button;
}

} // namespace

StudentSelectorDialog::StudentSelectorDialog(Inputs inputs, QWidget *parent)
    : QWidget(parent), _mode(inputs.mode), _chosen(std::move(inputs.chosen))
{
    const bool many = _mode == Mode::Many;
    setObjectName(many ? QStringLiteral("studentSelectorDialog") : QStringLiteral("classStudentSelectorDialog"));
    setAttribute(Qt::WA_TranslucentBackground);
    setLayoutDirection(Qt::RightToLeft);

    StudentPickList::Inputs list;
    list.students = std::move(inputs.students);
    list.look = [this, many](const StudentList &student) {
        StudentRowLook look;
        if (many) {
            look.checked = isChosen(student);
        } else if (isChosen(student)) {
            look.enabled = false;
            look.endIcon = QStringLiteral("check-circle");
            look.endColor = ClassParts::HintGrey;
            look.endText = MemberText;
        } else {
            look.endIcon = QStringLiteral("plus");
            look.endColor = ClassParts::Violet;
        }
        return look;
    };
    // One student per opening: the first press closes the dialog; a second finds it gone.
    list.onPressed = [this, many](const StudentList &student) {
        if (many)
            toggleStudent(student);
        else
            _closeWith(QVariant::fromValue(student));
    };
    if (many)
        list.onShownChanged = [this] { _rebuild(); };
    _list = new StudentPickList(list);
    _list->setFixedSize(500, 500);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 20);
    layout->setSpacing(16);
    if (many) {
        layout->addLayout(_buildMany());
    } else {
        layout->addLayout(ClassParts::dialogTitle(QStringLiteral("person-add"), OneTitle));
        layout->addWidget(_list, 1);
        _default = ClassParts::outlined(CloseText, QString(), [this] { _closeWith(QVariant()); });
        _default->setObjectName(QStringLiteral("selectorClose"));
        layout->addWidget(_default);
    }
    _rebuild();
}

// The title with its count chip, the list with the two bulk buttons, cancel and confirm.
QLayout *StudentSelectorDialog::_buildMany()
{
    auto *column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    QHBoxLayout *title = ClassParts::dialogTitle(QStringLiteral("group"), ManyTitle);
    _chip = new QLabel;
    _chip->setObjectName(QStringLiteral("selectionChip"));
    _chip->setTextFormat(Qt::PlainText);
    FontStyles().bodySmallRegular12(Qt::white).applyTo(_chip);
    title->addWidget(_chip);
    column->addLayout(title);

    auto *selectAll = selectorLinkButton(SelectAllText, QStringLiteral("selectAllButton"), ClassParts::Violet);
    connect(selectAll, &QPushButton::clicked, this, [this] { selectAllShown(); });
    auto *clear = selectorLinkButton(RemoveAllText, QStringLiteral("removeAllButton"), ClassParts::ErrorRed);
    connect(clear, &QPushButton::clicked, this, [this] { removeAll(); });
    _selectAll = selectAll;
    _removeAll = clear;
    _list->addCountLineWidget(selectAll);
    _list->addCountLineWidget(clear);
    column->addWidget(_list, 1);

    auto *cancel = ClassParts::outlined(CancelText, QString(), [this] { _closeWith(QVariant()); });
    cancel->setObjectName(QStringLiteral("selectorCancel"));
    _default = ClassParts::filled(ConfirmText);
    _default->setObjectName(QStringLiteral("selectorConfirm"));
    connect(_default, &QAbstractButton::clicked, this, [this] { _closeWith(QVariant::fromValue(_chosen)); });
    auto *actions = new QHBoxLayout;
    actions->setSpacing(12);
    actions->addWidget(cancel, 1);
    actions->addWidget(_default, 1);
    column->addLayout(actions);
    return column;
}

QFuture<QVariant> StudentSelectorDialog::open(Navigator &navigator, Inputs inputs)
{
    auto *dialog = new StudentSelectorDialog(std::move(inputs));
    OverlayOptions options;
    options.closeOnTapOutside = true;
    options.defaultButton = dialog->defaultButton();
    return navigator.showDialog(dialog, options);
}

void StudentSelectorDialog::_closeWith(const QVariant &answer)
{
    if (Navigator *navigator = navigatorKey())
        navigator->closeOverlay(this, answer);
}

bool StudentSelectorDialog::isChosen(const StudentList &student) const
{
    return std::any_of(_chosen.cbegin(), _chosen.cend(),
                       [&student](const StudentList &s) { return s.studentId == student.studentId; });
}

void StudentSelectorDialog::toggleStudent(const StudentList &student)
{
    const auto found = std::find_if(_chosen.begin(), _chosen.end(),
                                    [&student](const StudentList &s) { return s.studentId == student.studentId; });
    if (found != _chosen.end())
        _chosen.erase(found);
    else
        _chosen.append(student);
    _rebuild();
}

void StudentSelectorDialog::selectAllShown()
{
    for (const StudentList &student : _list->shown()) {
        if (!isChosen(student))
            _chosen.append(student);
    }
    _rebuild();
}

void StudentSelectorDialog::removeAll()
{
    _chosen.clear();
    _rebuild();
}

void StudentSelectorDialog::_rebuild()
{
    // Called once while the list is being made, before the buttons exist; One has none.
    if (!_list || !_chip || !_selectAll || !_removeAll)
        return;
    ClassParts::styleChip(_chip, QString::number(_chosen.size()) + ClassForm::PeopleSuffix, !_chosen.isEmpty());
    _selectAll->setEnabled(!_list->shown().isEmpty());
    _removeAll->setEnabled(!_chosen.isEmpty());
    _list->refreshRows();
}

QSize StudentSelectorDialog::sizeHint() const
{
    return QWidget::sizeHint().expandedTo(QSize(548, 0));
}

void StudentSelectorDialog::paintEvent(QPaintEvent *)
{
    ClassParts::paintDialogBox(this);
}
