#pragma once

#include <QWidget>

#include "Component/RecordForm.h"

// A page that is one RecordForm: the add and edit pages of a record. The page fills the form's
// inputs in its constructor and hands them to makeForm; the form then fills the page.
class RecordFormPage : public QWidget
{
    Q_OBJECT

public:
    RecordForm *form() const { return _form; }
    bool isLoading() const { return _form->isLoading(); }

protected:
    explicit RecordFormPage(QWidget *parent) : QWidget(parent) {}
    void makeForm(RecordForm::Inputs inputs) { _form = new RecordForm(this, std::move(inputs)); }

    RecordForm *_form = nullptr;
};
