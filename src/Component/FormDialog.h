#pragma once

#include <QFrame>
#include <QFuture>
#include <QMargins>
#include <QString>
#include <QVariant>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

#include "Component/FontStyles.h"
#include "Platform/Navigator.h"

class QAbstractButton;
class QHBoxLayout;
class QLabel;
class QVBoxLayout;

// The dialog shape of a form over the window: a title, a body (the caller's own widgets), an
// error line, a cancel button and a save that is busy while it sends. While it saves it refuses
// to close: cancel is disabled, and Escape, back requests, a tap outside and pop() are refused;
// a failure shows on the error line and leaves everything typed as it was.
//
// A dialog that uses it holds one: its body widget builds the FormDialog first (so the lambdas
// can capture the body's `this`), lays out its fields, may place errorLine() among them, and
// hands itself over with setBody(). The FormDialog is the overlay's content; the body is its
// child and lives as long as it does.
//
//     SomeDialog::SomeDialog(...)               // SomeDialog : QWidget, the body
//     {
//         FormDialog::Inputs inputs;
//         inputs.title = TitleText;
//         inputs.errorName = "someError";
//         inputs.check = [this] { return validate(); };      // nothing, or why not
//         inputs.save = [this] { return send(); };           // calls a member coroutine
//         inputs.failedText = SaveFailedText;
//         inputs.onSaving = [this](bool saving) { _field->setEnabled(!saving); };
//         _form = new FormDialog(std::move(inputs));
//         ... build the fields on `this` ...
//         _form->setBody(this);
//     }
//     // open: auto *body = new SomeDialog(...);
//     //       const QFuture<QVariant> closed = body->form()->show(body->firstField());
//     //       const QVariant result = co_await closed;   // true after a save
//
// A dialog that only answers a choice (no request) leaves `save` unset: the save button runs
// `check`, then closes with `result()`. A body may also close it itself with closeWith().
// Buttons of another look can be handed in (cancelButton / saveButton); extra buttons (a
// "clear" beside save) go in with addAction() and are disabled while saving like the others.
class FormDialog : public QFrame, public BackHandler
{
    Q_OBJECT

public:
    // Sends what the dialog saves; throws on failure. Give a lambda that returns a member
    // coroutine's task (`[this] { return send(); }`): a capturing lambda that is itself a
    // coroutine loses its captures at the first suspension.
    using Send = std::function<QCoro::Task<>()>;

    struct Inputs {
        QString name = QStringLiteral("formDialog"); // the dialog's objectName
        QString title;                               // none when empty
        QString titleIcon;                           // an icon before the title; none when empty
        QWidget *titleEnd = nullptr;                 // a widget at the title line's end (a count chip)
        std::optional<TextStyle> titleStyle;         // FontStyles().titleBold18(TextDark) when unset
        QMargins margins{24, 22, 24, 18};
        int spacing = 12;
        int radius = 16;     // of the white box
        int bodyWidth = 0;   // fixes the body's width; 0: as the body asks
        int width = 0;       // the dialog's preferred and largest width; 0: as its content asks
        int heightShare = 0; // asks at most this percent of the window's height; 0: no limit
        QString errorName = QStringLiteral("formError"); // the error line's objectName

        QString cancelText = QStringLiteral("انصراف"); // no cancel button when empty
        QString saveText = QStringLiteral("ذخیره");    // no save button when empty
        QString saveIcon;                              // a white icon on save, hidden while busy
        // Buttons of the caller's look instead of the text cancel and the filled busy save; the
        // dialog takes them over, wires their clicks and names nothing.
        QAbstractButton *cancelButton = nullptr;
        QAbstractButton *saveButton = nullptr;
        bool halves = false;            // cancel and save share the row half and half, else sit at its end
        bool enterSaves = true;         // Enter presses save unless a focused button takes it
        bool closeOnTapOutside = false; // honoured only while not saving

        // Before anything is sent (the save button, Enter): nothing to go on, or the reason not
        // to: the error line shows it; an empty text refuses and leaves the line as it is (the
        // body marked the field itself).
        std::function<std::optional<QString>()> check;
        Send save;          // unset: the save button closes the dialog once `check` lets it
        QString failedText; // the error line for a failure that is no LearningFormatError
        // The dialog's answer after a save; true when unset.
        std::function<QVariant()> result;
        // Sending started (true) or failed (false): the body locks or unlocks its own fields.
        std::function<void(bool saving)> onSaving;
    };

    explicit FormDialog(Inputs inputs, QWidget *parent = nullptr);

    // Places the body between the title and the error line (which stays where the body put it,
    // if it took it into its own layout), and takes it over.
    void setBody(QWidget *body);
    QWidget *body() const { return _body; }
    QLabel *errorLine() const { return _errorLine; }
    QAbstractButton *cancelButton() const { return _cancel; }
    QAbstractButton *saveButton() const { return _save; }
    // Another button of the action row, placed before save and disabled while saving.
    void addAction(QAbstractButton *button);
    // Save is offered only while this is true (a form with nothing to save).
    void setCanSave(bool canSave);

    // Shows the dialog over the window, focused on `focus` (else its default button). The
    // future completes with the dialog's answer: result() after a save, nothing when cancelled
    // or closed with its page. Without a window the dialog is deleted and nothing answered.
    QFuture<QVariant> show(QWidget *focus = nullptr);

    // The save button's way: `check`, then `save` (or a close when there is none).
    QCoro::Task<> save();
    // Sends `send` as the save does, without `check`: busy, then closed, or the failure shown.
    QCoro::Task<> run(Send send);
    // Closes the dialog with `result`, unless it is saving.
    void closeWith(const QVariant &result);
    void showError(std::optional<QString> text);

    bool isSaving() const { return _saving; }
    std::optional<QString> errorText() const { return _error; }
    bool handleBackRequest() override { return _saving; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void setSaving(bool saving);
    void refresh();

    const Inputs _inputs;
    bool _saving = false;
    bool _canSave = true;
    std::optional<QString> _error;
    QVBoxLayout *_column;
    QHBoxLayout *_actions;
    QWidget *_body = nullptr;
    QLabel *_errorLine;
    QAbstractButton *_cancel = nullptr;
    QAbstractButton *_save = nullptr;
    QList<QAbstractButton *> _extra;
};
