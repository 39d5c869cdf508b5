#pragma once

#include "Component/RecordListPage.h"
#include "ListItem/InstituteBranchCourseList.h"

// The courses of the institute's branches, narrowed by branch and teacher as the opener asks,
// with a title search. Staff who are not teachers also add, edit and delete courses here.
class ShowAllInstituteBranchCoursePage : public RecordListHolder<InstituteBranchCourseList>
{
    Q_OBJECT

public:
    ShowAllInstituteBranchCoursePage(int branchId, int instituteId, int employeeId, QWidget *parent = nullptr);

    const int branchId;
    const int instituteId;
    const int employeeId;

    const QList<InstituteBranchCourseList> &courses() const { return _list->records(); }
    const QList<InstituteBranchCourseList> &shownCourses() const { return _list->shown(); }
    bool manages() const { return _manage; }
    QCoro::Task<> _loadCourses() { return _list->load(); }

    // The filter's query: the branch, then the teacher, each only when above 0.
    static JsonQuery filterQuery(int branchId, int employeeId);

    inline static const QString NoneText = QStringLiteral("—");

private:
    EmptyState::Inputs emptyState() const;
    QWidget *_buildCourseCard(const InstituteBranchCourseList &course);
    void _readManageFlag();

    bool _manage = false;
};
