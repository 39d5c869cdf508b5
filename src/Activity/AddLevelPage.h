#pragma once

#include <QWidget>

#include "Component/RecordForm.h"
#include "ListItem/LevelList.h"

// The form of a new level. Closes with true after the server saved it; the back action closes
// it without a value.
class AddLevelPage : public QWidget
{
    Q_OBJECT

public:
    explicit AddLevelPage(int instituteId, QWidget *parent = nullptr);

    const int instituteId;

    RecordForm *form() const { return _form; }
    QString name() const { return _form->value(QStringLiteral("levelNameField")); }
    bool isLoading() const { return _form->isLoading(); }

private:
    RecordForm *_form;
};

// The form that renames a level; its id and institute go back unchanged. Closes with true after
// the server saved it; the back action closes it without a value.
class EditLevelPage : public QWidget
{
    Q_OBJECT

public:
    explicit EditLevelPage(LevelList level, QWidget *parent = nullptr);

    const LevelList level;

    RecordForm *form() const { return _form; }
    QString name() const { return _form->value(QStringLiteral("levelNameField")); }
    bool isLoading() const { return _form->isLoading(); }

private:
    RecordForm *_form;
};
