/*
 * Fills an employee list's row callbacks, so every list that calls setRowActions asks, deletes and
 * opens the edit page for a row the same way.
 */
#include "Activity/EmployeeRows.h"

#include "Activity/Links.h"
#include "Server/GetData.h"

namespace EmployeeRows {

void setRowActions(RecordList<EmployeeList>::Inputs &in)
{
    in.deleteMessage = [](const EmployeeList &employee) {
        return RecordListPage::deleteQuestion(personName(employee));
    };
    in.deleteBody = [](const EmployeeList &employee) {
        // The delete request carries this row's single employee id, under the employee-ids kind of
        // DeleteIdsBody.
        return DeleteIdsBody::of(DeleteIdsBody::EmployeeIds, employee.employeeId);
    };
    in.editLink = [](const EmployeeList &employee) { return Links::editEmployeePage(employee); };
}

} // namespace EmployeeRows
