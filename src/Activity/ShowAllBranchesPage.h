#pragma once

#include <QList>
#include <QWidget>

#include <QCoro/QCoroTask>

#include "Component/ButtonStyles.h"
#include "Component/ColorStyles.h"
#include "Component/EmptyState.h"
#include "Component/FontStyles.h"
#include "Component/RecordLoad.h"
#include "ListItem/InstituteBranchList.h"

class AppBarWidget;
class ListBody;

// The branches of one institute as cards with their counts, where branches are added, edited
// and removed and a branch's staff is opened. Returns nothing to its opener.
class ShowAllBranchesPage : public QWidget
{
    Q_OBJECT

public:
    explicit ShowAllBranchesPage(int instituteId, QWidget *parent = nullptr);

    const int instituteId;

    const QList<InstituteBranchList> &branches() const { return _branches; }
    bool isLoading() const { return _loads.isLoading(); }

    QCoro::Task<> _loadInstituteBranches();
    void _toggleLoading(bool value);
    QCoro::Task<> _showDeleteDialog(InstituteBranchList branch);
    QCoro::Task<> _deleteInstituteBranch(InstituteBranchList branch);
    QCoro::Task<> _editBranch(InstituteBranchList branch);
    QCoro::Task<> _addBranch();
    void _openEmployees(const InstituteBranchList &branch);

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
    EmptyState::Inputs _buildEmptyState();
    QWidget *_buildBranchCard(const InstituteBranchList &branch);
    void rebuild();
    void setBranches(QList<InstituteBranchList> branches);

    QList<InstituteBranchList> _branches;
    PageLoads _loads;
    FontStyles _fontStyles;
    ColorStyles _colorStyles;
    ButtonStyles _buttonStyles;

    AppBarWidget *_appBar;
    ListBody *_body;
};
