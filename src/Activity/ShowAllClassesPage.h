#pragma once

#include <QList>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <memory>

#include "Component/ButtonStyles.h"
#include "Component/ColorStyles.h"
#include "Component/EmptyState.h"
#include "Component/FontStyles.h"
#include "Component/RecordLoad.h"
#include "ListItem/ClassList.h"

class AppBarWidget;
class FloatingActionButton;
class ListBody;
class SearchBox;

// The classes of one branch, of the whole institute or of one teacher, as cards searched by
// name and level. With employeeId 0 (the managers' view) it also adds, edits and deletes
// classes. A card opens the class's hub with the very record the list holds, so what the hub
// reloads into it is what the list shows. Returns nothing to its opener.
class ShowAllClassesPage : public QWidget
{
    Q_OBJECT

public:
    ShowAllClassesPage(int branchId, int instituteId, int employeeId, QWidget *parent = nullptr);

    const int branchId;
    const int instituteId;
    const int employeeId;

    const QList<std::shared_ptr<ClassList>> &classes() const { return _allClasses; }
    const QList<std::shared_ptr<ClassList>> &shownClasses() const { return _shownClasses; }
    bool isSearching() const { return _searching; }
    bool isLoading() const { return _loads.isLoading(); }
    bool manages() const { return employeeId == 0; }

    QCoro::Task<> _loadClasses();
    void _applySearch();
    void _toggleLoading(bool value);
    QCoro::Task<> _showDeleteDialog(std::shared_ptr<ClassList> classItem);
    QCoro::Task<> _deleteClass(std::shared_ptr<ClassList> classItem);
    QCoro::Task<> _goToAddClass();
    QCoro::Task<> _goToEditClass(std::shared_ptr<ClassList> classItem);
    void open(std::shared_ptr<ClassList> classItem);

    // The filter's query: the branch, the institute, the teacher, in this order; the branch and
    // the teacher only when not 0.
    static JsonQuery filterQuery(int branchId, int instituteId, int employeeId);
    // A class's weekly times, one line each, as stored.
    static QString getClassTimesText(const QList<ClassTimeList> &times);
    // "استاد " and the teacher's name, or "استاد مشخص نشده".
    static QString teacherText(const ClassList &classItem);
    // The class's name and, when it has one, " - " and its level's name.
    static QString titleText(const ClassList &classItem);

    inline static const QString Title = QStringLiteral("وسک موسسه");
    inline static const QString SearchHint = QStringLiteral("جستجوی نام کلاس یا سطح");
    inline static const QString NotFoundTitle = QStringLiteral("کلاسی یافت نشد");
    inline static const QString NotFoundSubtitle = QStringLiteral("عبارت دیگری را جستجو کنید");
    inline static const QString EmptyTitle = QStringLiteral("هیچ کلاسی وجود ندارد");
    inline static const QString EmptySubtitle = QStringLiteral("برای اضافه کردن کلاس جدید، روی + بزنید");
    inline static const QString AddText = QStringLiteral("افزودن کلاس");
    inline static const QString ViewText = QStringLiteral("مشاهده");
    inline static const QString DeleteTitle = QStringLiteral("حذف کلاس");
    inline static const QString DeletedText = QStringLiteral("کلاس با موفقیت حذف شد");
    inline static const QString DeleteFailedText = QStringLiteral("خطا در حذف کلاس");
    inline static const QString NoTimesText = QStringLiteral("زمان کلاس مشخص نشده");
    inline static const QString NoTeacherText = QStringLiteral("استاد مشخص نشده");
    inline static const QString LoadErrorPrefix = QStringLiteral("Load Class Error : ");
    inline static const QString DeleteErrorPrefix = QStringLiteral("Delete Class Error : ");

private:
    QWidget *_buildSearchBox();
    EmptyState::Inputs _buildEmptyState(bool searching);
    QWidget *_buildClassCard(const std::shared_ptr<ClassList> &classItem);
    QWidget *_buildInfoRow(const QString &image, const QString &text, const char *objectName, int maxLines);
    void _showClasses();
    void rebuild();

    QList<std::shared_ptr<ClassList>> _allClasses;
    QList<std::shared_ptr<ClassList>> _shownClasses;
    bool _searching = false;
    PageLoads _loads;
    FontStyles _fontStyles;
    ButtonStyles _buttonStyles;
    ColorStyles _colorStyles;

    AppBarWidget *_appBar;
    SearchBox *_search = nullptr;
    ListBody *_body;
    FloatingActionButton *_add = nullptr;
};
