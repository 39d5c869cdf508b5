#pragma once

#include "Component/RecordListPage.h"
#include "ListItem/EmployeeList.h"

// What a list of employees does with a row, the same in every such list: the delete question
// names the person, the delete goes by employee id, editing opens the employee form.
namespace EmployeeRows {

void setRowActions(RecordList<EmployeeList>::Inputs &in);

} // namespace EmployeeRows
