#pragma once

#include <memory>

#include "Component/RecordListPage.h"
#include "ListItem/ClassList.h"

// The classes of one branch, of the whole institute or of one teacher, as cards searched by
// name and level. With employeeId 0 (the managers' view) it also adds, edits and deletes
// classes. A card opens the class's hub with the very record the list holds, so what the hub
// reloads into it is what the list shows. Returns nothing to its opener.
class ShowAllClassesPage : public RecordListHolder<std::shared_ptr<ClassList>>
{
    Q_OBJECT

public:
    ShowAllClassesPage(int branchId, int instituteId, int employeeId, QWidget *parent = nullptr);

    const int branchId;
    const int instituteId;
    const int employeeId;

    const QList<std::shared_ptr<ClassList>> &classes() const { return _list->records(); }
    const QList<std::shared_ptr<ClassList>> &shownClasses() const { return _list->shown(); }
    bool isSearching() const { return _list->isSearching(); }
    bool manages() const { return employeeId == 0; }
    QCoro::Task<> _loadClasses() { return _list->load(); }

    // The filter's query: the branch, the institute, the teacher, in this order; the branch and
    // the teacher only when not 0.
    static JsonQuery filterQuery(int branchId, int instituteId, int employeeId);
    // A class's weekly times, one line each, as stored.
    static QString getClassTimesText(const QList<ClassTimeList> &times);
    // "استاد " and the teacher's name, or "استاد مشخص نشده".
    static QString teacherText(const ClassList &classItem);
    // The class's name and, when it has one, " - " and its level's name.
    static QString titleText(const ClassList &classItem);

    inline static const QString LoadErrorPrefix = QStringLiteral("Load Class Error : ");

private:
    QWidget *_buildClassCard(const std::shared_ptr<ClassList> &classItem);
    QWidget *_buildInfoRow(const QString &image, const QString &text, const char *objectName, int maxLines);
};
