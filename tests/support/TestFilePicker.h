#pragma once

#include <QList>

#include <optional>

#include "Platform/FilePicker.h"

// Answers the next pick as the test set it up, from the event loop; each "next" is used once,
// then picks cancel again.
class TestFilePicker : public FilePicker
{
public:
    static TestFilePicker *install();

    void setNextFile(const QString &path);
    void setNextFile(PickedFile file);
    void cancelNext();
    void failNext(const QString &message);

    QList<Request> requests() const { return _requests; }
    int picks() const { return int(_requests.size()); }

    QCoro::Task<std::optional<PickedFile>> pickFile(QWidget *parent, Request request) override;

private:
    std::optional<QString> _path;
    std::optional<PickedFile> _file;
    std::optional<QString> _failure;
    QList<Request> _requests;
};
