#pragma once

#include "Component/RecordListPage.h"
#include "ListItem/StudentList.h"

// The students of one branch (0: every branch of the institute) as a two-column grid, searched
// locally, with their add, edit and delete. Returns nothing to its opener.
class ShowAllStudentsPage : public RecordListHolder<StudentList>
{
    Q_OBJECT

public:
    ShowAllStudentsPage(int branchId, int instituteId, QWidget *parent = nullptr);

    const int branchId;
    const int instituteId;

    const QList<StudentList> &students() const { return _list->records(); }
    const QList<StudentList> &shownStudents() const { return _list->shown(); }
    bool isSearching() const { return _list->isSearching(); }
    QCoro::Task<> _loadStudents() { return _list->load(); }

private:
    QWidget *_buildStudentCard(const StudentList &student);
};
