#pragma once

#include <QList>

#include "Platform/FilePicker.h"

// Answers what the test set up, from the event loop as a dialog does, and records every
// request. Without a next answer set, a pick is cancelled.
class TestFilePicker : public FilePicker
{
public:
    // Installs a fresh one as the picker and returns it (owned by the picker slot).
    static TestFilePicker *install();

    QCoro::Task<std::optional<PickedFile>> pickFile(QWidget *parent, Request request) override;

    // The next pick answers this file on disk (name, path and size read from it) ...
    void setNextFile(const QString &path);
    // ... or exactly this answer, whatever is on disk (a size too large to write, say).
    void setNextFile(PickedFile file);
    // The next pick is cancelled by the user.
    void cancelNext();
    // The next pick fails with FilePickerFailure(`message`).
    void failNext(const QString &message);

    QList<Request> requests() const { return _requests; }
    int picks() const { return int(_requests.size()); }

private:
    enum class Answer { Cancel, File, Fail };
    Answer _answer = Answer::Cancel;
    PickedFile _file;
    bool _fromDisk = false; // describe the file at _file.path when picked
    QString _failure;
    QList<Request> _requests;
};

// `name` as a file here may be called. Windows' file names cannot hold a double quote, so there
// each becomes a single quote; elsewhere the name stays whole, quotes and all, for the multipart
// header to escape.
QString fileNameHere(QString name);
