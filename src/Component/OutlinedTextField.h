#pragma once

#include <QString>
#include <QWidget>

#include "Component/InputStyles.h"

class QLabel;
class QLineEdit;
class OutlinedField;

// The outlined text field of the registration and recovery forms: the label inside the
// outline, an optional icon at the start, a helper line and a character counter under it.
// Digits fields write left to right; a secret field shows "•" for every character.
class OutlinedTextField : public QWidget
{
    Q_OBJECT

public:
    struct Inputs {
        QString label;
        QString icon;   // one of assets/icons; "" for none
        QString helper; // the hint line under the field, at most two lines
        int limit = 0;  // above 0: at most this many characters, with the counter
        bool leftToRight = false;
        bool centred = false;
        bool secret = false;
        qreal radius = 8;
        KeyboardKind keyboardType = KeyboardKind::text;
    };

    explicit OutlinedTextField(Inputs inputs, QWidget *parent = nullptr);

    QLineEdit *lineEdit() const { return _edit; }
    OutlinedField *outline() const { return _outline; }
    QString text() const;
    void setText(const QString &text);
    void setSecret(bool secret);
    // Keeps only the characters `allowed` accepts, typed or pasted, then the limit.
    void setCharacterFilter(bool (*allowed)(QChar));

    QString counterText() const;

private:
    void refreshCounter();

    Inputs _inputs;
    QLineEdit *_edit;
    OutlinedField *_outline;
    QLabel *_helper;
    QLabel *_counter;
};
