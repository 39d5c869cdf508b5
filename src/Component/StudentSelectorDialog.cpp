/*
 * Builds the student selector as the body of a FormDialog and ties a StudentPickList to the
 * dialog's own selection in _chosen. The constructor fills the FormDialog inputs by mode, gives
 * the list a look callback that reads _chosen through isChosen, and gives it a press callback that
 * either toggles a student (Many) or closes the form with that student (One). In Many mode,
 * toggleStudent, selectAllShown and removeAll each change _chosen and then call _rebuild, and so
 * does every new search, so the chip, the bulk buttons and the row ticks follow the selection.
 * Students are matched by studentId throughout.
 */
#include "Component/StudentSelectorDialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "Component/BoxLayouts.h"
#include "Component/ClassForm.h"
#include "Component/ClassFormParts.h"
#include "Component/FormDialog.h"
#include "Component/StudentPickList.h"
#include "Platform/Digits.h"

namespace ClassParts = ClassFormParts;

namespace {

// A flat text button with a pointing-hand cursor, in the small body style and the given colour,
// named so that it can be found by object name.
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
    // The object name is set before the form inputs are made because the frame's name is derived
    // from it, for example "studentSelectorDialogFrame" in Many mode.
    const bool many = _mode == Mode::Many;
    setObjectName(many ? QStringLiteral("studentSelectorDialog") : QStringLiteral("classStudentSelectorDialog"));
    FormDialog::Inputs form = ClassParts::dialogInputs(
        objectName() + QStringLiteral("Frame"), 548, many ? QStringLiteral("انصراف") : QStringLiteral("بستن"),
        many ? QStringLiteral("selectorCancel") : QStringLiteral("selectorClose"));
    // Kept so that open() can give the close button the focus in One mode.
    _close = form.cancelButton;
    if (many) {
        form.title = QStringLiteral("انتخاب دانش\u200Cآموزان");
        form.titleIcon = QStringLiteral("group");
        _chip = new QLabel;
        _chip->setObjectName(QStringLiteral("selectionChip"));
        _chip->setTextFormat(Qt::PlainText);
        FontStyles().bodySmallRegular12(Qt::white).applyTo(_chip);
        form.titleEnd = _chip;
        form.saveButton = ClassParts::filled(QStringLiteral("تأیید انتخاب"));
        form.saveButton->setObjectName(QStringLiteral("selectorConfirm"));
        // The lambda reads _chosen when the form asks for its result, not when it is built, so
        // ticks made after construction are part of the answer.
        form.result = [this] { return QVariant::fromValue(_chosen); };
    } else {
        form.title = QStringLiteral("افزودن دانش\u200Cآموز");
        form.titleIcon = QStringLiteral("person-add");
        form.saveText.clear();
    }
    _form = new FormDialog(std::move(form));

    StudentPickList::Inputs list;
    list.students = std::move(inputs.students);
    // isChosen reads _chosen each time the look is asked for, so refreshRows() after any change
    // redraws the ticks (Many), or the greyed members and the violet plus on the others (One).
    list.look = [this, many](const StudentList &student) {
        StudentRowLook look;
        if (many) {
            look.checked = isChosen(student);
        } else if (isChosen(student)) {
            look.enabled = false;
            look.endIcon = QStringLiteral("check-circle");
            look.endColor = ClassParts::HintGrey;
            look.endText = QStringLiteral("عضو کلاس");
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
            _form->closeWith(QVariant::fromValue(student));
    };
    // Only Many needs this callback, because "انتخاب همه" is enabled only while the search shows
    // at least one student.
    if (many)
        list.onShownChanged = [this] { _rebuild(); };
    _list = new StudentPickList(list);
    // 500 by 500, narrower only by the dialog's own scroll bar on a short window, so that the
    // dialog never scrolls sideways.
    _list->setFixedHeight(500);
    _list->setMaximumWidth(500);
    _list->setMinimumWidth(400);

    auto *layout = BoxLayouts::column(this, 16);
    // The bulk buttons are added after _list exists, since they go on its count line.
    if (many)
        _addBulkButtons();
    layout->addWidget(_list, 1);
    // This first full _rebuild runs after the buttons exist. It sets the chip and the button
    // states from the starting selection.
    _rebuild();
    _form->setBody(this);
}

// "انتخاب همه" and "حذف همه" on the list's count line.
void StudentSelectorDialog::_addBulkButtons()
{
    auto *selectAll =
        selectorLinkButton(QStringLiteral("انتخاب همه"), QStringLiteral("selectAllButton"), ClassParts::Violet);
    connect(selectAll, &QPushButton::clicked, this, [this] { selectAllShown(); });
    auto *clear =
        selectorLinkButton(QStringLiteral("حذف همه"), QStringLiteral("removeAllButton"), ClassParts::ErrorRed);
    connect(clear, &QPushButton::clicked, this, [this] { removeAll(); });
    _selectAll = selectAll;
    _removeAll = clear;
    _list->addCountLineWidget(selectAll);
    _list->addCountLineWidget(clear);
}

QFuture<QVariant> StudentSelectorDialog::open(Inputs inputs)
{
    const bool many = inputs.mode == Mode::Many;
    auto *dialog = new StudentSelectorDialog(std::move(inputs));
    // Enter confirms the selection; the one-student list has only its close button to focus.
    return dialog->form()->show(many ? nullptr : dialog->_close);
}

bool StudentSelectorDialog::isChosen(const StudentList &student) const
{
    return std::any_of(_chosen.cbegin(), _chosen.cend(),
                       [&student](const StudentList &s) { return s.studentId == student.studentId; });
}

void StudentSelectorDialog::toggleStudent(const StudentList &student)
{
    // Matching is by studentId, so a copy of a chosen student with other fields still counts as
    // chosen. Toggling the same student twice restores the previous selection, apart from its
    // order.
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
    // Only the students the current search shows are added, skipping those already chosen, so
    // pressing it twice adds no duplicates. Chosen students that the search hides stay chosen.
    for (const StudentList &student : _list->shown()) {
        if (!isChosen(student))
            _chosen.append(student);
    }
    _rebuild();
}

void StudentSelectorDialog::removeAll()
{
    // Clears the whole selection, including students the current search hides.
    _chosen.clear();
    _rebuild();
}

void StudentSelectorDialog::_rebuild()
{
    // Called once while the list is being made, before the buttons exist; One has none.
    if (!_list || !_chip || !_selectAll || !_removeAll)
        return;
    // With three students chosen, the chip reads the Persian digit for three followed by
    // PeopleSuffix. The last argument is false only for an empty selection.
    ClassParts::styleChip(_chip, Digits::persian(_chosen.size()) + ClassForm::PeopleSuffix, !_chosen.isEmpty());
    _selectAll->setEnabled(!_list->shown().isEmpty());
    _removeAll->setEnabled(!_chosen.isEmpty());
    _list->refreshRows();
}
