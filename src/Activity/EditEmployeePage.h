#pragma once

#include "Component/RecordFormPage.h"
#include "ListItem/EmployeeList.h"

// The form that changes an employee's name, last name, user name and, when one is typed, the
// password; its id, institute and type go back unchanged. Closes with true after the server saved
// it; the back action closes it without a value.
class EditEmployeePage : public RecordFormPage
{
    Q_OBJECT

public:
    explicit EditEmployeePage(EmployeeList employee, QWidget *parent = nullptr);

    const EmployeeList employee;
};
