#pragma once

#include <QFuture>
#include <QList>
#include <QString>
#include <QVariant>
#include <QWidget>

#include "ListItem/StudentList.h"

class FormDialog;
class QAbstractButton;
class QLabel;
class StudentPickList;

// The branch's students to choose from for a class, in one of two ways:
// - Many (a new class): ticks work on the dialog's own copy of the selection, with "انتخاب همه"
//   (the shown ones) and "حذف همه"; "تأیید انتخاب" answers the selection (a QList<StudentList>).
// - One (an existing class): its members are greyed with "عضو کلاس" and not pressable; a press
//   on another row closes the dialog and answers that student (a StudentList).
// "انصراف" / "بستن" and a tap outside answer nothing. It is the body of a FormDialog.
//
//     StudentSelectorDialog::Inputs inputs{StudentSelectorDialog::Mode::One, branchStudents, members};
//     const QFuture<QVariant> closed = StudentSelectorDialog::open(inputs);
class StudentSelectorDialog : public QWidget
{
    Q_OBJECT

public:
    enum class Mode { Many, One };
    struct Inputs {
        Mode mode = Mode::Many;
        QList<StudentList> students;
        // Many: the selection the dialog starts from; One: the class's members.
        QList<StudentList> chosen;
    };

    explicit StudentSelectorDialog(Inputs inputs, QWidget *parent = nullptr);

    // Shows the dialog over the window; the future ends with its answer.
    static QFuture<QVariant> open(Inputs inputs);

    QList<StudentList> selection() const { return _chosen; }
    StudentPickList *list() const { return _list; }
    FormDialog *form() const { return _form; }
    // Ticked (Many) or a member (One).
    bool isChosen(const StudentList &student) const;
    void toggleStudent(const StudentList &student);
    void selectAllShown();
    void removeAll();

private:
    void _addBulkButtons();
    void _rebuild();

    const Mode _mode;
    QList<StudentList> _chosen;
    StudentPickList *_list = nullptr;
    QLabel *_chip = nullptr;
    QAbstractButton *_selectAll = nullptr;
    QAbstractButton *_removeAll = nullptr;
    QAbstractButton *_close = nullptr;
    FormDialog *_form = nullptr;
};
