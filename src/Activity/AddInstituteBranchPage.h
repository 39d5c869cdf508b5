#pragma once

#include "Component/RecordFormPage.h"
#include "ListItem/InstituteBranchList.h"

// The form of a new branch. Closes with true after the server saved it; the back action closes
// it without a value.
class AddInstituteBranchPage : public RecordFormPage
{
    Q_OBJECT

public:
    explicit AddInstituteBranchPage(int instituteId, QWidget *parent = nullptr);

    const int instituteId;
};

// The form that changes a branch; its id goes back, its institute does not. Closes with true
// after the server saved it; the back action closes it without a value.
class EditInstituteBranchPage : public RecordFormPage
{
    Q_OBJECT

public:
    explicit EditInstituteBranchPage(InstituteBranchList branch, QWidget *parent = nullptr);

    const InstituteBranchList branch;
};
