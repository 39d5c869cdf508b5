#pragma once

#include <QString>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>

#include "Server/Json.h"

class InputStyles;

// One save of a form page: where it goes, how, and the texts of its outcome.
struct RecordSave {
    enum class Verb { Post, Put };

    QString url;
    Verb verb = Verb::Post;
    Json body;            // mostly an ItemsEnvelope
    QString successText;  // toasted when the server saved
    QString fallbackText; // toasted when it refused without a message
};

// Sends the form. Answers true only when the answer's "isSuccess" is the JSON true and the
// page is still shown (the page then closes with true); every other outcome has been toasted.
QCoro::Task<bool> saveRecord(RecordSave save, QWidget *context, std::function<void(bool)> onLoading);

// A required text: blank (after trimming) toasts `toast`, shows the field's error line and
// answers false.
bool requireText(const QString &value, const QString &toast, InputStyles *field, QWidget *context);
