#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

#include "ListItem/StudentList.h"
#include "Platform/Palette.h"

class QHBoxLayout;
class QLabel;
class QLineEdit;
class SearchBox;
class QListView;
class QStackedWidget;
class StudentRowsModel;

// What a row of the list shows besides the student: an optional checkbox before the avatar and
// an optional icon and text at the row's end. A row that is not enabled is greyed and cannot be
// pressed.
struct StudentRowLook {
    std::optional<bool> checked;
    QString endIcon; // an assets/icons name
    QColor endColor = Palette::Violet;
    QString endText;
    bool enabled = true;
};

// The searchable list of a branch's students that the class forms pick from: the search field,
// the count line (room for the caller's buttons at its end), and one row per shown student, or
// "دانش‌آموزی پیدا نشد" when none is shown. Only the rows in view are drawn, so a branch of
// thousands costs nothing. The caller says what each row's end shows and what a press does.
class StudentPickList : public QWidget
{
    Q_OBJECT

public:
    struct Inputs {
        QList<StudentList> students;                             // every candidate, in order
        std::function<StudentRowLook(const StudentList &)> look; // asked again by refreshRows()
        std::function<void(const StudentList &)> onPressed;      // a press on an enabled row
        std::function<void()> onShownChanged;                    // after each search
    };

    explicit StudentPickList(Inputs inputs, QWidget *parent = nullptr);

    // The students a search text shows, in their order: all of them for a blank text, else
    // those whose name + " " + lastName or userName contains it, letter case aside, the text
    // trimmed.
    static QList<StudentList> searchStudents(const QList<StudentList> &students, const QString &text);

    QList<StudentList> shown() const { return _shown; }
    // The looks changed (a selection changed): redraws the rows.
    void refreshRows();
    // Adds a widget at the end of the count line.
    void addCountLineWidget(QWidget *widget);

    SearchBox *searchBox() const { return _search; }
    QLineEdit *searchField() const;
    QListView *rows() const { return _rows; }
    QString countText() const;
    bool showsEmpty() const;

    static inline const QString SearchHint = QStringLiteral("جستجوی نام، نام خانوادگی یا نام کاربری");
    static inline const QString CountSuffix = QStringLiteral(" دانش\u200Cآموز");
    static inline const QString NoneFoundText = QStringLiteral("دانش\u200Cآموزی پیدا نشد");

private:
    void applySearch(const QString &text);

    Inputs _inputs;
    QList<StudentList> _shown;
    SearchBox *_search;
    QLabel *_count;
    QHBoxLayout *_countLine;
    QStackedWidget *_stack;
    QListView *_rows;
    QWidget *_empty;
    StudentRowsModel *_model;
};
