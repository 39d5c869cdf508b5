#pragma once

#include <QList>
#include <QWidget>

#include <QCoro/QCoroTask>

#include "Component/ButtonStyles.h"
#include "Component/ColorStyles.h"
#include "Component/EmptyState.h"
#include "Component/FontStyles.h"
#include "Component/RecordLoad.h"
#include "ListItem/StudentList.h"

class AppBarWidget;
class ListBody;
class SearchBox;

// The students of one branch (0: every branch of the institute) as a two-column grid, searched
// locally, with their add, edit and delete. Returns nothing to its opener.
class ShowAllStudentsPage : public QWidget
{
    Q_OBJECT

public:
    ShowAllStudentsPage(int branchId, int instituteId, QWidget *parent = nullptr);

    const int branchId;
    const int instituteId;

    const QList<StudentList> &students() const { return _allStudents; }
    const QList<StudentList> &shownStudents() const { return _shownStudents; }
    bool isSearching() const { return _searching; }
    bool isLoading() const { return _loads.isLoading(); }

    QCoro::Task<> _loadStudents();
    void _applySearch();
    void _toggleLoading(bool value);
    QCoro::Task<> _showDeleteStudentDialog(StudentList student);
    QCoro::Task<> _deleteStudent(StudentList student);
    QCoro::Task<> _goToAddStudent();
    QCoro::Task<> _goToEditStudent(StudentList student);

    inline static const QString Title = QStringLiteral("وسک موسسه");
    inline static const QString SearchHint = QStringLiteral("جستجوی نام، نام خانوادگی یا نام کاربری");
    inline static const QString NoHitTitle = QStringLiteral("هنرجویی پیدا نشد");
    inline static const QString NoHitLine = QStringLiteral("عبارت دیگری برای جستجو امتحان کنید");
    inline static const QString EmptyTitle = QStringLiteral("هنوز هنرجویی ثبت نشده");
    inline static const QString EmptyLine = QStringLiteral("برای شروع، اولین هنرجو را اضافه کنید");
    inline static const QString EmptyAction = QStringLiteral("افزودن هنرجو");
    inline static const QString DeleteTitle = QStringLiteral("حذف دانش آموز");
    inline static const QString DeletedText = QStringLiteral("هنرجو با موفقیت حذف شد");
    inline static const QString DeleteFailedText = QStringLiteral("خطا در حذف هنرجو");

private:
    QWidget *_buildSearchBox();
    EmptyState::Inputs _buildEmptyState(bool searching);
    QWidget *_buildBranchCard(const StudentList &student);
    void _onSearchEdited(const QString &text);
    void _onSearchCleared();
    void rebuild();
    void showList();

    QList<StudentList> _allStudents;
    QList<StudentList> _shownStudents;
    bool _searching = false;
    PageLoads _loads;
    FontStyles _fontStyles;
    ColorStyles _colorStyles;
    ButtonStyles _buttonStyles;

    AppBarWidget *_appBar;
    SearchBox *_search;
    ListBody *_body;
};
