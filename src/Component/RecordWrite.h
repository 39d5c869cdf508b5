#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

#include "Server/GetData.h"
#include "Server/Json.h"

class InputStyles;

// A multipart/form-data body: the text fields in their order, then one part per file.
struct MultipartBody {
    TextFields fields;
    QList<MultipartFileData> files;
};

// One write of a page (a form's save, a list's delete, an upload), given as data: where it
// goes, how, how its answer is judged, and the texts of its outcome. A list page asks its own
// question before a delete (askConfirmation).
struct RecordWrite {
    enum class Verb { Post, Put, Delete };
    // How the answer tells that the write was done.
    enum class JudgedBy {
        IsSuccess,         // only an "isSuccess" equal to the JSON true
        Status,            // every answer the road accepts (a 2xx status and a JSON object); "isSuccess" unread
        IsSuccessWhenSent, // as Status, but an "isSuccess" the server did send must be the JSON true
    };
    // What the user is shown when it was done.
    enum class SuccessToast {
        None,          // nothing: the page shows its own outcome
        Text,          // successText
        MessageOrText, // the answer's "message", else successText
    };

    QString url;
    Verb verb = Verb::Post;
    Json body;                              // an ItemsEnvelope, or a DeleteIdsBody for a delete
    std::optional<MultipartBody> multipart; // when present, sent instead of `body`
    JudgedBy judgedBy = JudgedBy::IsSuccess;
    SuccessToast successToast = SuccessToast::Text;
    QString successText;
    QString fallbackText; // toasted when refused without a message
    bool showLoading = true;
    // Bytes of a multipart body sent so far, and in all; hand it a page-guarded callback.
    std::function<void(qint64 sent, qint64 total)> onUploadProgress;
    // A failure of the road or of the answer's form writes this and its text to the console.
    std::optional<QString> failurePrefix;

    // The write of a form: `verb` to `url`, toasting `successText` when it was done and
    // `fallbackText` when it was refused without a message.
    static RecordWrite of(QString url, Verb verb, QString successText, QString fallbackText);
};

// What a write ended with.
struct WriteOutcome {
    bool done = false;     // the server did it, and the page is still shown
    ResultEnvelope result; // the answer as read ("isSuccess", "message", "data", "value"); empty without one
    Json answer;           // the whole answer object, for fields beside the envelope; null without one

    explicit operator bool() const { return done; }
};

// Sends the write. Done only when the answer passes `judgedBy` and the page is still shown (a
// form then closes with true, a list reloads); the success toast is shown as `successToast`
// says. A refusal toasts the answer's "message" or `fallbackText`; a failure of the road has
// been toasted by it, a decode failure is toasted here. None of these are done.
QCoro::Task<WriteOutcome> writeRecord(RecordWrite write, QWidget *context, std::function<void(bool)> onLoading);

// A required text: blank (nothing a reader sees, TypedText::isBlank) toasts `toast`, shows the field's error line and
// answers false.
bool requireText(const QString &value, const QString &toast, InputStyles *field, QWidget *context);
