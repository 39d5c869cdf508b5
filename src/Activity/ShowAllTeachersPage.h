#pragma once

#include "Component/RecordListPage.h"
#include "ListItem/EmployeeList.h"

// The institute's teachers as a two-column grid with their class and course counts, searched
// locally, with their add, edit and delete. The branch only chooses how a teacher is added: the
// list is the whole institute's. Returns nothing to its opener.
class ShowAllTeachersPage : public RecordListHolder<EmployeeList>
{
    Q_OBJECT

public:
    ShowAllTeachersPage(int instituteId, int branchId, QWidget *parent = nullptr);

    const int instituteId;
    const int branchId;

    const QList<EmployeeList> &employees() const { return _list->records(); }
    bool isSearching() const { return _list->isSearching(); }
    QCoro::Task<> _loadEmployees() { return _list->load(); }

private:
    // The two colours of an image's badge, top left to bottom right.
    struct Gradient {
        QColor from;
        QColor to;
    };

    QWidget *_buildEmployeeCard(const EmployeeList &employee);
    QWidget *_buildInfoRow(const char *objectName, qsizetype count, Gradient gradient, const QString &image,
                           const QString &word, QWidget *parent);
};
