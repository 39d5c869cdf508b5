#pragma once

#include "Component/RecordListPage.h"
#include "ListItem/InstituteBranchList.h"

// The branches of one institute as cards with their counts, where branches are added, edited
// and removed and a branch's staff is opened. Returns nothing to its opener.
class ShowAllBranchesPage : public RecordListHolder<InstituteBranchList>
{
    Q_OBJECT

public:
    explicit ShowAllBranchesPage(int instituteId, QWidget *parent = nullptr);

    const int instituteId;

    const QList<InstituteBranchList> &branches() const { return _list->records(); }
    QCoro::Task<> _loadInstituteBranches() { return _list->load(); }

    // A zero-width non-joiner between "شعبه" and "ای".
    inline static const QString EmptyTitle = QStringLiteral("هنوز شعبه\u200Cای ثبت نشده");

private:
    QWidget *_buildBranchCard(const InstituteBranchList &branch);
};
