#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

#include "Component/ColorStyles.h"
#include "Component/FontStyles.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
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
    // The room on each side of the outline; lines that belong to the field keep it too.
    static constexpr int SideMargin = 16;

    struct Inputs {
        QString label;
        QString errorText;
        KeyboardKind keyboardType = KeyboardKind::text;
        std::function<void(const QString &)> onChanged;
        std::optional<QString> initialValue;
        bool obscureText = false;
        // A multiline field's height in lines; it scrolls past them.
        int lines = 3;
        // One of the client's icons (assets/icons) at the start of the field; "" for none.
        QString icon;
        // The room on each side of the outline: none where the field stands among controls
        // that fill the form's width (drop-downs, buttons), so that its outline lines up with theirs.
        int sideMargin = SideMargin;
    };

    explicit InputStyles(Inputs inputs, QWidget *parent = nullptr);

    // The page rebuilt the field with new inputs: the label, callback and keyboard are taken
    // over; the text follows a changed initialValue unless the field already shows it. The
    // error text is the one captured at construction, and so is whether the field has one line
    // or several.
    void setInputs(Inputs inputs);

    // Shows the error text captured at construction until the next typed change.
    void setError();

    QString text() const;
    QString shownError() const { return _shownError; }
    // The one-line editor; nothing for a multiline field.
    QLineEdit *lineEdit() const { return _edit; }
    // The editor of a multiline field; nothing for a one-line field.
    QPlainTextEdit *textEdit() const { return _plain; }
    // Whichever of the two the field has.
    QWidget *editor() const;

    static inline const QChar PasswordMask = QChar(0x2022);

private:
    void applyInputs();
    void onEdited(const QString &text);
    void setShownText(const QString &text);
    void refreshError();

    Inputs _inputs;
    const QString _errorText;
    QString _shownError;
    FontStyles _fontStyles;
    ColorStyles _colorStyles;
    OutlinedField *_frame;
    QLineEdit *_edit = nullptr;
    QPlainTextEdit *_plain = nullptr;
    bool _settingText = false;
    QLabel *_error;
};

// The name the pages' validators use for the field's state.
using InputStylesState = InputStyles;
