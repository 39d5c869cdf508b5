#pragma once

#include <QList>

#include <QCoro/QCoroTask>

#include "Component/RecordFormPage.h"
#include "Server/Json.h"

// The form of a new teacher. For an institute administrator the new teacher is then linked to
// the branches chosen before; a branch administrator's server does that itself. Closes with
// true once the teacher exists (and is linked); the back action closes it without a value.
class AddEmployeePage : public RecordFormPage
{
    Q_OBJECT

public:
    AddEmployeePage(int instituteId, QList<int> branchIds, int typeEmployee, QWidget *parent = nullptr);

    const int instituteId;
    const QList<int> branchIds;
    const int typeEmployee;

    inline static const QString LinksPath = QStringLiteral("api/instituteBranchEmployees/add");

private:
    QCoro::Task<bool> _save();
    QCoro::Task<bool> _createEmployee();
    QCoro::Task<bool> _linkBranches();

    // The id of a teacher created here whose branch links are still to be sent; null when none.
    Json _unlinkedEmployeeId;
};
