/*
 * File picker driven by the test. The setters choose the next answer. pickFile records the
 * request, takes that answer and resets it to cancel. After one event-loop turn it returns
 * nothing, throws FilePickerFailure, or returns the file.
 */
#include "TestFilePicker.h"

#include <QCoro/QCoroTimer>

#include <chrono>

TestFilePicker *TestFilePicker::install()
{
    auto picker = std::make_unique<TestFilePicker>();
    TestFilePicker *raw = picker.get();
    FilePicker::install(std::move(picker));
    return raw;
}

// Only the path is kept; name and size come from FilePicker::describe when the pick answers.
void TestFilePicker::setNextFile(const QString &path)
{
    _answer = Answer::File;
    _file = PickedFile{};
    _file.path = path;
    _fromDisk = true;
}

void TestFilePicker::setNextFile(PickedFile file)
{
    _answer = Answer::File;
    _file = std::move(file);
    _fromDisk = false;
}

QString fileNameHere(QString name)
{
#ifdef Q_OS_WIN
    name.replace(QLatin1Char('"'), QLatin1Char('\''));
#endif
    return name;
}

void TestFilePicker::cancelNext()
{
    _answer = Answer::Cancel;
}

void TestFilePicker::failNext(const QString &message)
{
    _answer = Answer::Fail;
    _failure = message;
}

QCoro::Task<std::optional<PickedFile>> TestFilePicker::pickFile(QWidget *, Request request)
{
    _requests.append(request);
    // Copied before the await, so a setter called while this pick waits changes only the next
    // pick.
    const Answer answer = _answer;
    const PickedFile file = _file;
    const QString failure = _failure;
    const bool fromDisk = _fromDisk;
    // Each answer set serves a single pick.
    _answer = Answer::Cancel;
    // A dialog answers from the event loop, never before the caller has moved on.
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    switch (answer) {
    case Answer::Cancel:
        co_return std::nullopt;
    case Answer::Fail:
        throw FilePickerFailure(failure);
    case Answer::File:
        break;
    }
    if (fromDisk)
        co_return FilePicker::describe(file.path);
    co_return file;
}
