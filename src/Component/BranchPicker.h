#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>

#include "Component/PageLink.h"
#include "Component/PageFrame.h"
#include "Component/RecordLoad.h"
#include "ListItem/InstituteBranchList.h"

class QAbstractButton;
class QLabel;
class QStackedWidget;
class QVBoxLayout;
class LoadingWidget;

// The institute's branches, to choose where a new record goes before its form opens: one (a tap
// on a branch's card opens the form) or many (check boxes, then a continue button). The page
// constructs it with itself as `page`; the picker fills the page (its PageFrame, then the loading
// indicator, the hint that there is no branch, or the list). The branches load once, when the
// page stands on the navigator. The next page opens through its link; when it closes with true,
// the page closes with true too, while it is what the user sees.
//
//   BranchPicker::Inputs picker;
//   picker.instituteId = instituteId;
//   picker.title = ...; picker.noAddressText = ...;
//   picker.next = [](const QList<int> &ids) { return Links::addStudentPage(ids.first()); };
//   _picker = new BranchPicker(this, std::move(picker));
class BranchPicker : public QWidget
{
    Q_OBJECT

public:
    struct Inputs {
        int instituteId = 0;
        bool many = false;
        QString title;
        QString noAddressText; // a card's second line for a branch without an address
        QString heading;       // many: above the rows
        QString continueText;  // many: the button under the rows
        RecordLoad::NotAList notAList = RecordLoad::NotAList::Fails;
        // The page to open for the chosen branch ids (many: in the order they were ticked).
        std::function<Links::PageLink(const QList<int> &branchIds)> next;
    };

    BranchPicker(QWidget *page, Inputs inputs);

    const QList<InstituteBranchList> &branches() const { return _branches; }
    // In the order they were ticked.
    const QList<int> &selectedBranchIds() const { return _selected; }
    bool isLoading() const { return _loading; }

    // Opens the next page for the ticked branches (many); nothing while none is ticked.
    QCoro::Task<> continueWithSelection();

    inline static const QString NoBranchesText = QStringLiteral("ابتدا یک شعبه ثبت کنید.");

private:
    QCoro::Task<> _load();
    QCoro::Task<> _open(QList<int> branchIds);
    QWidget *_card(const InstituteBranchList &branch);
    void _toggle(int branchId, bool checked);
    void _setLoading(bool value);
    void _show();

    QWidget *_page;
    Inputs _inputs;
    PageFrame _frame;
    QList<InstituteBranchList> _branches;
    QList<int> _selected;
    bool _loading = true;

    QStackedWidget *_stack;
    LoadingWidget *_loadingWidget;
    QLabel *_emptyText;
    QWidget *_listPage;
    QVBoxLayout *_listColumn;
    QAbstractButton *_continueButton = nullptr;
};

// A page that is one BranchPicker and nothing else, named `objectName`; the student and the
// teacher pickers are two of them, told apart by their inputs.
class BranchPickerPage : public QWidget
{
public:
    const int instituteId;

    BranchPicker *picker() const { return _picker; }
    bool isLoading() const { return _picker->isLoading(); }

protected:
    BranchPickerPage(const QString &objectName, BranchPicker::Inputs inputs, QWidget *parent);

private:
    BranchPicker *_picker;
};
