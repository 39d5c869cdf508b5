#pragma once

#include <QString>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>

#include "Server/Json.h"

// One delete of a list page: the request and the texts of its outcome. The page asks its own
// question first (askConfirmation, with the look of its list).
struct RecordDelete {
    QString url;
    Json body;            // a DeleteIdsBody
    QString successText;  // toasted when the server deleted
    QString fallbackText; // toasted when it refused without a message
    bool showLoading = true;
};

// Sends the DELETE. Answers true when the server deleted and the page is still shown (the page
// reloads then); every other outcome has been toasted and answers false.
QCoro::Task<bool> deleteRecord(RecordDelete action, QWidget *context, std::function<void(bool)> onLoading);
