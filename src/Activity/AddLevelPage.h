#pragma once

#include "Component/RecordFormPage.h"
#include "ListItem/LevelList.h"

// The form of a new level. Closes with true after the server saved it; the back action closes
// it without a value.
class AddLevelPage : public RecordFormPage
{
    Q_OBJECT

public:
    explicit AddLevelPage(int instituteId, QWidget *parent = nullptr);

    const int instituteId;
};

// The form that renames a level; its id and institute go back unchanged. Closes with true after
// the server saved it; the back action closes it without a value.
class EditLevelPage : public RecordFormPage
{
    Q_OBJECT

public:
    explicit EditLevelPage(LevelList level, QWidget *parent = nullptr);

    const LevelList level;
};
