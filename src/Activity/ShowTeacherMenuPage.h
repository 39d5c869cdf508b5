#pragma once

#include <QList>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>

#include "Activity/Links.h"
#include "Component/ButtonStyles.h"
#include "Component/ColorStyles.h"
#include "Component/FontStyles.h"
#include "Component/PageFrame.h"
#include "ListItem/ClassList.h"
#include "ListItem/InstituteBranchCourseList.h"
#include "Platform/Navigator.h"

class HorizontalCardRow;
class QStackedWidget;
class QVBoxLayout;

// The home of a teacher: the teacher's classes and courses as two rows of cards, loaded
// together. Going back from it never leaves it: it asks whether to sign out.
class ShowTeacherMenuPage : public QWidget, public BackHandler
{
    Q_OBJECT

public:
    ShowTeacherMenuPage(int instituteId, int employeeId, QWidget *parent = nullptr);

    const int instituteId;
    const int employeeId;

    const QList<ClassList> &classes() const { return _classes; }
    const QList<InstituteBranchCourseList> &courses() const { return _courses; }
    bool isLoading() const { return _loading; }

    bool handleBackRequest() override;
    // Both rows, also the app bar's refresh. Started from events and awaited by nobody.
    QCoro::Task<> _loadData();
    QCoro::Task<> _loadClasses();
    QCoro::Task<> _loadCourses();
    void _toggleLoading(bool value);

    // 350 times the platform's text scale, kept within 350..700.
    static int classRowHeight();

    // The card's lines, as shown.
    static QString classTitle(const ClassList &classItem);
    static QString branchLine(const std::optional<InstituteBranchList> &branch);
    static QString teacherLine(const std::optional<EmployeeList> &employee);
    static QString studentsLine(const ClassList &classItem);
    static QString filesLine(const InstituteBranchCourseList &course);

    static constexpr int CardWidth = 245;
    static constexpr int CardGap = 10;
    static constexpr int ClassCardHeight = 350;
    static constexpr int CourseCardHeight = 235;
    static constexpr int CourseRowHeight = 250;

    inline static const QString ClassesLabel = QStringLiteral("کلاس\u200Cهای من");
    inline static const QString CoursesLabel = QStringLiteral("دوره\u200Cهای من");
    inline static const QString SeeAllText = QStringLiteral("مشاهده همه");
    inline static const QString NoClassesText = QStringLiteral("کلاسی برای شما ثبت نشده است");
    inline static const QString NoCoursesText = QStringLiteral("دوره\u200Cای برای شما ثبت نشده است");
    inline static const QString NoLevelText = QStringLiteral("سطح مشخص نشده");
    inline static const QString NoBranchText = QStringLiteral("شعبه مشخص نشده");
    inline static const QString NoTeacherText = QStringLiteral("استاد مشخص نشده");
    inline static const QString StudentsWord = QStringLiteral(" دانش\u200Cآموز");
    inline static const QString FilesWord = QStringLiteral(" فایل آموزشی");

private:
    void rebuild();
    void setClasses(QList<ClassList> classes);
    void setCourses(QList<InstituteBranchCourseList> courses);
    // One quiet load of the teacher's records at `path` (no indicator of its own, nothing said
    // when the answer is not a list), handed to `show`.
    template <typename T> QCoro::Task<> _loadTeacherRecords(QString path, void (ShowTeacherMenuPage::*show)(QList<T>));
    QWidget *_buildSectionHeader(const QString &objectName, const QString &image, const QString &label,
                                 std::function<QWidget *()> seeAll);
    QWidget *_buildHorizontalClassList();
    QWidget *_buildHorizontalCourseList();
    QWidget *_buildEmptyList(const QString &objectName, const QString &icon, const QString &text);
    // A row's card: its icon and title, its lines, and the view button opening `onView`.
    QWidget *_buildCard(const QString &objectName, const QString &icon, const QString &title,
                        const QList<QWidget *> &lines, Links::PageLink onView);
    QWidget *_buildClassCard(const ClassList &classItem);
    QWidget *_buildCourseCard(const InstituteBranchCourseList &course);
    QWidget *_buildInfoRow(const QString &objectName, const QString &image, const QString &text);
    void replaceRow(QWidget *&row, QWidget *next);

    bool _loading = true; // the first frame already shows the indicator
    QList<ClassList> _classes;
    QList<InstituteBranchCourseList> _courses;
    FontStyles _fontStyles;
    ColorStyles _colorStyles;
    ButtonStyles _buttonStyles;

    PageFrame _frame;
    QStackedWidget *_body;
    QVBoxLayout *_rows;
    QWidget *_classRow = nullptr;
    QWidget *_courseRow = nullptr;
};
