#pragma once

#include <QFuture>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <memory>

#include "Activity/Links.h"
#include "Component/ButtonStyles.h"
#include "Component/FontStyles.h"
#include "Component/RecordLoad.h"
#include "ListItem/ClassList.h"

class QStackedWidget;
class QLabel;

// The hub of one class: its period and nearest session, and the way to its sessions (and from
// there its attendance), its students' scores, its exercise files and its chat. Shows only what
// the class record holds; the pages it opens share that record.
class ShowOneClassPage : public QWidget
{
    Q_OBJECT

public:
    explicit ShowOneClassPage(std::shared_ptr<ClassList> classItem, QWidget *parent = nullptr);

    const std::shared_ptr<ClassList> classItem;

    bool isTeacherOfClass() const { return _isTeacherOfClass; }
    // Also before the first load has started: the page shows its waiting view.
    bool isLoading() const { return !_loadStarted || _loads.isLoading(); }

    // What the sessions page calls to open one date's attendance: read-only unless the signed-in
    // teacher is this class's own, as known when it opens.
    Links::AttendanceOpener attendanceOpener();

    QCoro::Task<> _loadClassStudents();
    void _toggleLoading(bool value);

    // The level's name (or "کلاس"), " - " and the class's name.
    static QString title(const ClassList &classItem);
    // Whether the stored account is a teacher and this class's teacher; false when the store
    // cannot be read or either id is 0.
    static bool readIsTeacherOfClass(const ClassList &classItem);

    static inline const QString SessionsText = QStringLiteral("جلسه\u200Cها، تکالیف و حضور و غیاب");
    static inline const QString ScoresHeading = QStringLiteral("نمرات");
    static inline const QString ScoresText = QStringLiteral("مشاهده نمرات");
    static inline const QString FilesHeading = QStringLiteral("تمرینات");
    static inline const QString AddFileText = QStringLiteral("افزودن تمرینات");
    static inline const QString FilesText = QStringLiteral("مشاهده تمرینات");

private:
    QWidget *_buildSchedule();
    QWidget *_buildCard(const QString &heading, const QString &image, QList<QWidget *> buttons);
    void rebuild();

    bool _isTeacherOfClass = false;
    bool _loadStarted = false;
    PageLoads _loads;
    FontStyles _fontStyles;
    ButtonStyles _buttonStyles;

    QStackedWidget *_stack;
    QWidget *_loadingView;
    QWidget *_content;
    QLabel *_range;
    QLabel *_nearest;
};
