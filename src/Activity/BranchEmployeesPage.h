#pragma once

#include <QString>
#include <QWidget>

#include "Component/RecordListPage.h"
#include "ListItem/EmployeeList.h"

// The staff accounts of one branch, read from the branch-administrator endpoint, with their edit
// and delete and the creation of a new account. Returns nothing to its opener.
class BranchEmployeesPage : public RecordListHolder<EmployeeList>
{
    Q_OBJECT

public:
    // `branchId` below 1: the branch of the first account the server lists.
    BranchEmployeesPage(int branchId, QString branchName, QWidget *parent = nullptr);

    const int branchId;
    const QString branchName;

    int shownBranchId() const { return _branchId; }
    const QList<EmployeeList> &staff() const { return _list->records(); }
    bool isBranchAdmin() const { return _isBranchAdmin; }
    QCoro::Task<> _load() { return _list->load(); }

private:
    // One load of the staff; answers nothing on a failure it reported.
    QCoro::Task<std::optional<QList<EmployeeList>>> _fetch();
    QWidget *_buildEmployeeCard(const EmployeeList &employee);
    void _openMenu(QWidget *button, const EmployeeList &employee);

    bool _isBranchAdmin = false;
    int _storedInstituteId = 0;
    int _branchId;
};
