#pragma once

#include <QList>
#include <QPointer>
#include <QRegularExpression>
#include <QString>
#include <QValidator>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <array>
#include <functional>
#include <memory>

#include "Component/ButtonStyles.h"
#include "Component/ColorStyles.h"
#include "Component/FontStyles.h"
#include "Component/RecordLoad.h"
#include "ListItem/ClassList.h"

class AppBarWidget;
class QLabel;
class QLineEdit;
class QStackedWidget;
class QVBoxLayout;

// The five scores a class membership holds, in declaration order.
enum class _ScoreType { quiz, homework, activity, finalScore, mark };

// One section of the scores page: the kind, its title, the key it travels under and the field
// of the membership record that holds it.
struct _ScoreSection {
    _ScoreType kind;
    QString title;
    const char *key;
    QString ClassStudentList::*field;
};

// The sections in the order the page shows them.
inline const std::array<_ScoreSection, 5> ScoreSections{{
    {_ScoreType::mark, QStringLiteral("نمره کل"), "mark", &ClassStudentList::mark},
    {_ScoreType::finalScore, QStringLiteral("نمره امتحان پایانی"), "final", &ClassStudentList::final},
    {_ScoreType::quiz, QStringLiteral("نمره کوییز"), "quiz", &ClassStudentList::quiz},
    {_ScoreType::homework, QStringLiteral("نمرهٔ پایانی تکالیف"), "homework", &ClassStudentList::homework},
    {_ScoreType::activity, QStringLiteral("نمره فعالیت"), "activity", &ClassStudentList::activity},
}};

// The score field's filter: ASCII and Persian digits with at most one separator; Arabic-Indic
// digits are taken as the Persian digits of the same value, and a slash typed after a digit
// ("۱/۵", as 1.5 is written by hand) as the separator ("٫" after a Persian digit, "." after an
// ASCII one). An edit that would leave another text is refused, the field keeps what it had
// and `onRefused` runs; taking characters away is always allowed, since a stored score is free
// text and need not match.
class ScoreValidator : public QValidator
{
public:
    explicit ScoreValidator(QLineEdit *edit, std::function<void()> onRefused = {});
    State validate(QString &input, int &pos) const override;

    static bool matches(const QString &text);

private:
    QString _accepted;
    std::function<void()> _onRefused;
};

// The five scores of every student of one class, one collapsible section per kind. Four kinds
// are edited in a sheet along the bottom and saved one at a time; the final homework score in
// its own dialog. Shares the class record with its opener and writes the rows back into it.
class EditStudentScorePage : public QWidget
{
    Q_OBJECT

public:
    explicit EditStudentScorePage(std::shared_ptr<ClassList> classItem, QWidget *parent = nullptr);

    const std::shared_ptr<ClassList> classItem;

    const QList<ClassStudentList> &students() const { return _students; }
    int openSection() const { return _openSection; }
    bool isLoading() const { return _loading > 0; }

    // The row at `row`, in the section at `section` (a position in ScoreSections).
    QCoro::Task<> _showEditDialog(int row, int section);
    QCoro::Task<bool> _updateScore(ClassStudentList row, int section, QString text);
    QCoro::Task<> _refreshStudents();
    void _toggleLoading(bool value);

    static QString _studentName(const ClassStudentList &row);
    static QString scoreText(const ClassStudentList &row, const _ScoreSection &section);

    static inline const QString HeaderText = QStringLiteral("نمرات دانش\u200Cآموزان");
    static inline const QString NoStudentsText = QStringLiteral("دانش\u200Cآموزی برای این کلاس ثبت نشده است");
    static inline const QString SavedText = QStringLiteral("نمره با موفقیت ویرایش شد");
    static inline const QString SaveFailedText = QStringLiteral("خطا در ویرایش نمره");
    static inline const QString LoadFailedText = QStringLiteral("خطا در دریافت نمرات دانش\u200Cآموزان");

private:
    QWidget *_buildHeader();
    QWidget *_buildSection(int section);
    void _buildStudentList(int section);
    void _setLocalScore(int classStudentId, int section, const QString &text);
    void toggleSection(int section);
    void rebuildRows();
    void rebuild();

    QList<ClassStudentList> _students;
    int _openSection = 0;
    int _loading = 0;
    FontStyles _fontStyles;
    ColorStyles _colorStyles;
    ButtonStyles _buttonStyles;

    AppBarWidget *_appBar;
    QStackedWidget *_stack;
    QWidget *_loadingView;
    QWidget *_listView;
    QList<QWidget *> _sections;
    QList<QWidget *> _sectionRows;
    QList<QLabel *> _arrows;
};

// The sheet that edits one score: the field and its two buttons. Its save runs once at a time;
// cancelling closes it even then, and the save's answer still reaches the page.
class ScoreSheet : public QWidget
{
    Q_OBJECT

public:
    ScoreSheet(EditStudentScorePage *page, ClassStudentList row, int section, QWidget *parent = nullptr);

    QLineEdit *field() const { return _field; }
    bool isSaving() const { return _saving; }
    QCoro::Task<> save();

    static inline const QString EmptyText = QStringLiteral("نمره را وارد کنید");
    // A key the field refused: what it shows is not what was typed, so it is not saved until
    // the user takes something away.
    static inline const QString RefusedText =
        QStringLiteral("نمره فقط رقم و یک ممیز می‌گیرد؛ آن را اصلاح کنید");

private:
    void showError(const QString &text);
    void onEdited(const QString &text);

    QPointer<EditStudentScorePage> _page;
    const ClassStudentList _row;
    const int _section;
    bool _saving = false;
    // Set by a refused key, cleared by an edit that takes a character away.
    bool _refused = false;
    QString _shown;
    QLineEdit *_field;
    QLabel *_error;
};
