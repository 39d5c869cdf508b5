#pragma once

#include <QColor>
#include <QFrame>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

// A white card of a class form that lists records: a header (icon, title, count chip), a hint,
// one action button, then a heading over the rows, or an empty box while there are none. The
// pages fill it as data and show it again after each change; a press that led to the change
// may come from a button inside, so the old widgets go later, never at once.
//
//     ClassSection::Look look;
//     look.title = ...; look.rows << ClassSection::Row{...};
//     section->setLook(look);
class ClassSection : public QFrame
{
    Q_OBJECT

public:
    // A small icon button at a row's end (edit, remove).
    struct Action {
        QString icon;
        QColor color;
        QString tooltip;
        QString objectName;
        bool enabled = true;
        std::function<void()> onPressed;
    };
    struct Row {
        QString objectName;
        QString icon; // in the violet circle at the row's start
        QString line;
        QString lineName;
        std::optional<QString> subLine; // the grey second line, when there is one
        QString subLineName;
        QList<Action> actions;
    };
    struct Look {
        QString icon;
        QString title;
        QString chipName;
        QString chipText;
        bool chipFilled = false;
        QString hint;
        QString buttonText;
        QString buttonIcon;
        QString buttonName;
        bool buttonEnabled = true;
        std::function<void()> onButton;
        QString heading; // over the rows, when there are any; none when empty
        QString headingName;
        QList<Row> rows;
        QString emptyText; // the box shown without rows; none when empty
        QString emptyName;
        QString emptyIcon;
    };

    explicit ClassSection(const QString &objectName, QWidget *parent = nullptr);

    // A look with its header and hint; the chip counts `count` with `suffix`, filled while any.
    static Look headed(const QString &icon, const QString &title, const QString &chipName, qsizetype count,
                       const QString &suffix, const QString &hint);

    void setLook(const Look &look);
};
