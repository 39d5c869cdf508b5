#pragma once

#include <QList>
#include <QString>

#include "ListItem/EmployeeList.h"
#include "Server/BranchAdminApi.h"
#include "Server/Json.h"

// The branch administrators' staff list, read into employee records.
namespace BranchStaff {

inline const QString LoadFailedText = QStringLiteral("خطا در دریافت کارمندان");

// One answer element as a record: the endpoint leaves out what the record needs, filled here
// (the institute, where absent, is `storedInstituteId`: a save must not tell the server 0).
EmployeeList toEmployee(const Json &element, int storedInstituteId);

// The accounts of `branchId`; a `branchId` below 1 is first settled as the first account's
// branch. Throws what the user is told (a refusal, an answer that is not a list of objects).
QList<EmployeeList> read(const BranchAdminApi::Answer &answer, int &branchId, int storedInstituteId);

} // namespace BranchStaff
