#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>

#include "Component/ButtonStyles.h"
#include "Component/InputStyles.h"
#include "Component/PageFrame.h"
#include "Component/RecordLoad.h"
#include "Component/RecordWrite.h"

class FormBody;
class QVBoxLayout;

// The frame of a form: the application's title, the profile button enabled without an action,
// back a back request.
PageFrame::Inputs formFrame();

// The add/edit form of one record, given as data: the page's frame, a table of text fields, the
// checks run before a save, and the write. The page constructs it with itself as `page`; the
// form fills the page (its PageFrame, then the scrolling body with the fields and the save
// button under the bar).
//
//   RecordForm::Inputs form;
//   form.fields = {{"levelNameField", NameLabel, NameError, KeyboardKind::text, level.name}};
//   form.checks = {{"levelNameField", RecordForm::filled(), NameMissingText}};
//   form.write = RecordWrite::of(url, RecordWrite::Verb::Put, SavedText, RefusedText);
//   form.body = [this] { return Json{{"name", JsonText::toStd(_form->trimmed("levelNameField"))}}; };
//   _form = new RecordForm(this, std::move(form));
//
// One save: refused while loading or when a check fails (the check's toast, and the field's
// error line when it marks); the body shows the loading indicator from then until the write
// ended; the write goes through writeRecord; a done write closes the page with true. The
// fields live on under the indicator, so what was typed is there again after a refusal.
// Widgets of the page's own go in above() (before the fields) and below() (after them).
class RecordForm : public QWidget
{
    Q_OBJECT

public:
    using Rule = std::function<bool(const QString &value)>;

    struct Field {
        QString name; // its object name, and its key for value() and the checks
        QString label;
        QString errorText; // the line under the field after a failed check that marks it
        KeyboardKind keyboard = KeyboardKind::text;
        QString start; // the value it starts with
        bool obscure = false;
        int spaceBefore = 0;
    };

    // Run in the order given; the first that fails stops the save.
    struct Check {
        QString field;
        Rule passes;
        QString toast;
        bool marks = true; // shows the field's error line
    };

    struct Inputs {
        PageFrame::Inputs frame = formFrame();
        QList<Field> fields;
        QList<Check> checks;
        // Replaces the table's checks when given; passesChecks() runs those.
        std::function<bool()> check;
        QString saveText = QStringLiteral("ذخیره");
        int saveSpacing = 32;   // between the last widget and the save button
        bool saveButton = true; // false: the page adds its own button, calling save()

        // The write: url, verb, judging and texts; the body is filled at each save.
        RecordWrite write;
        std::function<Json()> body;               // the record, sent in an items envelope
        std::function<MultipartBody()> multipart; // sent instead, when given
        // Replaces the write: the page's own requests (counting through loadingCallback()),
        // answering whether the record was saved.
        std::function<QCoro::Task<bool>()> save;
        std::function<void()> onSaved; // before the page closes with true
    };

    RecordForm(QWidget *page, Inputs inputs);

    // The text of the field named `name` as typed, and trimmed.
    QString value(const QString &name) const;
    QString trimmed(const QString &name) const { return value(name).trimmed(); }
    // A number field's text (a mobile, a national or postal code, a phone) as it is sent:
    // trimmed, Persian and Arabic-Indic digits as ASCII ones, whichever the keyboard typed.
    QString digits(const QString &name) const;
    InputStyles *field(const QString &name) const;

    FormBody *body() const { return _body; }
    QVBoxLayout *above() const { return _above; }
    QVBoxLayout *below() const { return _below; }

    // From the press of save until its write ended, and while any counted request runs.
    bool isLoading() const { return _saving || _loads.isLoading(); }
    // The road's loading callback for the page's other requests (a list the form offers).
    std::function<void(bool)> loadingCallback();

    bool passesChecks();
    QCoro::Task<> save();

    // A failed check of the page's own: the toast, and `mark`'s error line where given.
    static bool refuse(const QString &toast, InputStyles *mark, QWidget *context);

    // Blank fails: nothing but blanks and characters that show nothing (TypedText::isBlank).
    static Rule filled();
    // Empty as typed fails; blanks pass.
    static Rule typed();
    // At least `length` characters, trimmed or as typed.
    static Rule atLeast(qsizetype length, bool trim = true);
    // Exactly `length` characters after trimming.
    static Rule exactly(qsizetype length);
    // Blank passes; anything else must pass `rule`.
    static Rule blankOr(Rule rule);

protected:
    // Enter in a field (a line edit passes it on) saves, as the save button does.
    void keyPressEvent(QKeyEvent *event) override;

private:
    struct Entry {
        QString name;
        QString value;
        InputStyles *field = nullptr;
    };

    void _countLoad(bool started);
    void _showLoading();
    const Entry *_entry(const QString &name) const;

    QWidget *_page;
    Inputs _inputs;
    PageFrame _frame;
    QList<Entry> _entries;
    bool _saving = false;
    PageLoads _loads;
    ButtonStyles _buttonStyles;
    FormBody *_body;
    QVBoxLayout *_above;
    QVBoxLayout *_below;
};
