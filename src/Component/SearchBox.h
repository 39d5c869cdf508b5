#pragma once

#include <QString>
#include <QWidget>

#include <functional>

class QAbstractButton;
class QLineEdit;

// The search field above a list: filled white, one line, right to left, the hint, a search icon
// at its start and, while its text (untrimmed) is non-empty, a clear button at its end.
class SearchBox : public QWidget
{
    Q_OBJECT

public:
    struct Inputs {
        QString hint = {};
        std::function<void(const QString &text)> onChanged = {}; // each edit by the user, untrimmed
        std::function<void()> onCleared = {}; // after the clear button emptied the box; absent: onChanged("")
    };

    explicit SearchBox(Inputs inputs, QWidget *parent = nullptr);

    QString text() const;
    // Sets the text without calling back.
    void setText(const QString &text);
    QLineEdit *lineEdit() const { return _edit; }
    QAbstractButton *clearButton() const { return _clear; }

private:
    void clear();
    void showClear();

    Inputs _inputs;
    QLineEdit *_edit;
    QAbstractButton *_clear;
};
