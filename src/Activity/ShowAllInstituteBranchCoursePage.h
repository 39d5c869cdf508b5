#pragma once

#include <QList>
#include <QWidget>

#include <QCoro/QCoroTask>

#include "Component/ButtonStyles.h"
#include "Component/EmptyState.h"
#include "Component/FontStyles.h"
#include "Component/RecordLoad.h"
#include "ListItem/InstituteBranchCourseList.h"

class AppBarWidget;
class FloatingActionButton;
class ListBody;
class SearchBox;

// The courses of the institute's branches, narrowed by branch and teacher as the opener asks,
// with a title search. Staff who are not teachers also add, edit and delete courses here.
class ShowAllInstituteBranchCoursePage : public QWidget
{
    Q_OBJECT

public:
    ShowAllInstituteBranchCoursePage(int branchId, int instituteId, int employeeId, QWidget *parent = nullptr);

    const int branchId;
    const int instituteId;
    const int employeeId;

    const QList<InstituteBranchCourseList> &courses() const { return _allCourses; }
    const QList<InstituteBranchCourseList> &shownCourses() const { return _shownCourses; }
    bool manages() const { return _manage; }
    bool isLoading() const { return _loads.isLoading(); }

    QCoro::Task<> _loadCourses();
    void _toggleLoading(bool value);
    void _applySearch();
    QCoro::Task<> _showDeleteDialog(InstituteBranchCourseList course);
    QCoro::Task<> _deleteCourse(InstituteBranchCourseList course);
    QCoro::Task<> _goToAddCourse();
    QCoro::Task<> _goToEditCourse(InstituteBranchCourseList course);

    // The filter's query: the branch, then the teacher, each only when above 0.
    static JsonQuery filterQuery(int branchId, int employeeId);

    inline static const QString Title = QStringLiteral("وسک موسسه");
    inline static const QString SearchHint = QStringLiteral("جستجوی اسم دوره");
    inline static const QString DetailsText = QStringLiteral("مشاهده جزئیات و فایل‌ها");
    inline static const QString NotFoundTitle = QStringLiteral("دوره ای پیدا نشد");
    inline static const QString NotFoundSubtitle = QStringLiteral("عبارت دیگری برای جستجو امتحان کنید");
    inline static const QString EmptyTitle = QStringLiteral("هنوز دوره ای ثبت نشده");
    inline static const QString EmptyManageSubtitle = QStringLiteral("برای شروع، اولین دوره را اضافه کنید");
    inline static const QString EmptyTeacherSubtitle = QStringLiteral("هنوز دوره‌ای به شما اختصاص داده نشده است");
    inline static const QString AddText = QStringLiteral("افزودن دوره");
    inline static const QString DeleteTitle = QStringLiteral("حذف دوره");
    inline static const QString DeletedText = QStringLiteral("دوره با موفقیت حذف شد");
    inline static const QString DeleteFailedText = QStringLiteral("خطا در حذف دوره");
    inline static const QString NoneText = QStringLiteral("—");

private:
    EmptyState::Inputs _buildEmptyState();
    EmptyState::Inputs _buildSearchEmptyState();
    QWidget *_buildBranchCard(const InstituteBranchCourseList &course);
    void _openCourse(const InstituteBranchCourseList &course);
    void _readManageFlag();
    void _showCourses();
    void rebuild();

    QList<InstituteBranchCourseList> _allCourses;
    QList<InstituteBranchCourseList> _shownCourses;
    bool _manage = false;
    bool _searching = false;
    PageLoads _loads;
    FontStyles _fontStyles;
    ButtonStyles _buttonStyles;

    AppBarWidget *_appBar;
    SearchBox *_search;
    ListBody *_body;
    FloatingActionButton *_add;
};
