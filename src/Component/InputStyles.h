#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

#include "Component/ColorStyles.h"
#include "Component/FontStyles.h"

class QLabel;
class QLineEdit;
class OutlinedField;

// The keyboard a field asks the system for.
enum class KeyboardKind { text, name, number, phone, multiline };

// The labelled right-to-left text field of the forms, with its error line under it. The page
// keeps its own value from onChanged; it passes that value back as initialValue whenever it
// rebuilds its form, and keeps a pointer to the field to show its error after a failed check.
class InputStyles : public QWidget
{
    Q_OBJECT

public:
    struct Inputs {
        QString label;
        QString errorText;
        KeyboardKind keyboardType = KeyboardKind::text;
        std::function<void(const QString &)> onChanged;
        std::optional<QString> initialValue;
        bool obscureText = false;
    };

    explicit InputStyles(Inputs inputs, QWidget *parent = nullptr);

    // The page rebuilt the field with new inputs: the label, callback and keyboard are taken
    // over; the text follows a changed initialValue unless the field already shows it. The
    // error text is the one captured at construction.
    void setInputs(Inputs inputs);

    // Shows the error text captured at construction until the next typed change.
    void setError();

    QString text() const;
    QString shownError() const { return _shownError; }
    QLineEdit *lineEdit() const { return _edit; }

    static inline const QChar PasswordMask = QChar(0x2022);

private:
    void applyInputs();
    void onEdited(const QString &text);
    void refreshError();

    Inputs _inputs;
    const QString _errorText;
    QString _shownError;
    FontStyles _fontStyles;
    ColorStyles _colorStyles;
    OutlinedField *_frame;
    QLineEdit *_edit;
    QLabel *_error;
};

// The name the pages' validators use for the field's state.
using InputStylesState = InputStyles;
