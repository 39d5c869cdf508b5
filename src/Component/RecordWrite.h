#pragma once

#include <QString>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>

#include "Server/Json.h"

class InputStyles;

// One write of a page (a form's save, a list's delete): where it goes, how, and the texts of
// its outcome. A list page asks its own question before a delete (askConfirmation).
struct RecordWrite {
    enum class Verb { Post, Put, Delete };

    QString url;
    Verb verb = Verb::Post;
    Json body;            // an ItemsEnvelope, or a DeleteIdsBody for a delete
    QString successText;  // toasted when the server did it
    QString fallbackText; // toasted when it refused without a message
    bool showLoading = true;
};

// Sends the write. Answers true only when the answer's "isSuccess" is the JSON true and the
// page is still shown (a form then closes with true, a list reloads); every other outcome has
// been toasted and answers false.
QCoro::Task<bool> writeRecord(RecordWrite write, QWidget *context, std::function<void(bool)> onLoading);

// A required text: blank (after trimming) toasts `toast`, shows the field's error line and
// answers false.
bool requireText(const QString &value, const QString &toast, InputStyles *field, QWidget *context);
