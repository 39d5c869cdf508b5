#pragma once

#include <QWidget>

#include "Component/RecordListPage.h"
#include "ListItem/StudentList.h"

// The students of one branch (0: every branch of the institute) as a two-column grid, searched
// locally, with their add, edit and delete. Returns nothing to its opener.
class ShowAllStudentsPage : public QWidget
{
    Q_OBJECT

public:
    ShowAllStudentsPage(int branchId, int instituteId, QWidget *parent = nullptr);

    const int branchId;
    const int instituteId;

    const QList<StudentList> &students() const { return _list->records(); }
    const QList<StudentList> &shownStudents() const { return _list->shown(); }
    bool isSearching() const { return _list->isSearching(); }
    bool isLoading() const { return _list->isLoading(); }
    QCoro::Task<> _loadStudents() { return _list->load(); }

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
    QWidget *_buildStudentCard(const StudentList &student);

    RecordList<StudentList> *_list;
};
