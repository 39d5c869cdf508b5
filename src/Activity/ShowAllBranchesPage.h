#pragma once

#include <QWidget>

#include "Component/RecordListPage.h"
#include "ListItem/InstituteBranchList.h"

// The branches of one institute as cards with their counts, where branches are added, edited
// and removed and a branch's staff is opened. Returns nothing to its opener.
class ShowAllBranchesPage : public QWidget
{
    Q_OBJECT

public:
    explicit ShowAllBranchesPage(int instituteId, QWidget *parent = nullptr);

    const int instituteId;

    const QList<InstituteBranchList> &branches() const { return _list->records(); }
    bool isLoading() const { return _list->isLoading(); }
    QCoro::Task<> _loadInstituteBranches() { return _list->load(); }

    inline static const QString Title = QStringLiteral("وسک موسسه");
    inline static const QString CardTitlePrefix = QStringLiteral("شعبه ");
    inline static const QString CoursesWord = QStringLiteral(" دوره");
    inline static const QString TeachersWord = QStringLiteral(" استاد");
    inline static const QString ClassesWord = QStringLiteral(" کلاس");
    inline static const QString StudentsWord = QStringLiteral(" هنرجو");
    inline static const QString EmployeesText = QStringLiteral("کارمندان");
    // A zero-width non-joiner between "شعبه" and "ای".
    inline static const QString EmptyTitle = QStringLiteral("هنوز شعبه\u200Cای ثبت نشده");
    inline static const QString EmptySubtitle = QStringLiteral("برای شروع، اولین شعبه موسسه را اضافه کنید.");
    inline static const QString EmptyAction = QStringLiteral("افزودن شعبه");
    inline static const QString DeleteTitle = QStringLiteral("حذف شعبه");
    inline static const QString DeletedText = QStringLiteral("شعبه حذف شد");
    inline static const QString DeleteFailedText = QStringLiteral("خطا در حذف شعبه");
    inline static const QString LoadErrorPrefix = QStringLiteral("errorr = ");

private:
    QWidget *_buildBranchCard(const InstituteBranchList &branch);

    RecordList<InstituteBranchList> *_list;
};
