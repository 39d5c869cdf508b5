#pragma once

#include <QList>
#include <QWidget>

#include <QCoro/QCoroTask>

#include "Component/ButtonStyles.h"
#include "Component/ColorStyles.h"
#include "Component/EmptyState.h"
#include "Component/FontStyles.h"
#include "Component/RecordLoad.h"
#include "ListItem/EmployeeList.h"

class AppBarWidget;
class ListBody;
class SearchBox;

// The institute's teachers as a two-column grid with their class and course counts, searched
// locally, with their add, edit and delete. The branch only chooses how a teacher is added: the
// list is the whole institute's. Returns nothing to its opener.
class ShowAllTeachersPage : public QWidget
{
    Q_OBJECT

public:
    ShowAllTeachersPage(int instituteId, int branchId, QWidget *parent = nullptr);

    const int instituteId;
    const int branchId;

    const QList<EmployeeList> &employees() const { return _allEmployees; }
    const QList<EmployeeList> &shownEmployees() const { return _shownEmployees; }
    bool isSearching() const { return _searching; }
    bool isLoading() const { return _loads.isLoading(); }

    QCoro::Task<> _loadEmployees();
    void _applySearch();
    void _toggleLoading(bool value);
    QCoro::Task<> _showDeleteEmployeeDialog(EmployeeList employee);
    QCoro::Task<> _deleteEmployee(EmployeeList employee);
    QCoro::Task<> _goToAddEmployee();
    QCoro::Task<> _goToEditEmployee(EmployeeList employee);

    inline static const QString Title = QStringLiteral("وسک موسسه");
    inline static const QString SearchHint = QStringLiteral("جستجوی نام، نام خانوادگی یا نام کاربری");
    inline static const QString NoHitTitle = QStringLiteral("کارمندی پیدا نشد");
    inline static const QString NoHitLine = QStringLiteral("عبارت دیگری برای جستجو امتحان کنید");
    inline static const QString EmptyTitle = QStringLiteral("هنوز کارمندی ثبت نشده");
    inline static const QString EmptyLine = QStringLiteral("برای شروع، اولین کارمند را اضافه کنید");
    inline static const QString EmptyAction = QStringLiteral("افزودن کارمند");
    inline static const QString DeleteTitle = QStringLiteral("حذف کارمند");
    inline static const QString DeletedText = QStringLiteral("کارمند با موفقیت حذف شد");
    inline static const QString DeleteFailedText = QStringLiteral("خطا در حذف کارمند");
    inline static const QString ClassesWord = QStringLiteral("کلاس");
    inline static const QString CoursesWord = QStringLiteral("دوره");

private:
    // The two colours of an image's badge, top left to bottom right.
    struct Gradient {
        QColor from;
        QColor to;
    };

    QWidget *_buildSearchBox();
    EmptyState::Inputs _buildEmptyState(bool searching);
    QWidget *_buildEmployeeCard(const EmployeeList &employee);
    QWidget *_buildInfoRow(const char *objectName, qsizetype count, Gradient gradient, const QString &image,
                           const QString &word, QWidget *parent);
    void _onSearchEdited(const QString &text);
    void _onSearchCleared();
    void rebuild();
    void showList();

    QList<EmployeeList> _allEmployees;
    QList<EmployeeList> _shownEmployees;
    bool _searching = false;
    PageLoads _loads;
    FontStyles _fontStyles;
    ColorStyles _colorStyles;
    ButtonStyles _buttonStyles;

    AppBarWidget *_appBar;
    SearchBox *_search;
    ListBody *_body;
};
