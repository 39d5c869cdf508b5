#include "TestFilePicker.h"

#include <QTimer>

#include <QCoro/QCoroTimer>

TestFilePicker *TestFilePicker::install()
{
    auto picker = std::make_unique<TestFilePicker>();
    TestFilePicker *raw = picker.get();
    FilePicker::install(std::move(picker));
    return raw;
}

void TestFilePicker::setNextFile(const QString &path)
{
    cancelNext();
    _path = path;
}
void TestFilePicker::setNextFile(PickedFile file)
{
    cancelNext();
    _file = std::move(file);
}
void TestFilePicker::cancelNext()
{
    _path.reset();
    _file.reset();
    _failure.reset();
}
void TestFilePicker::failNext(const QString &message)
{
    cancelNext();
    _failure = message;
}

QCoro::Task<std::optional<PickedFile>> TestFilePicker::pickFile(QWidget *, Request request)
{
    _requests.append(request);
    const std::optional<QString> path = std::exchange(_path, std::nullopt);
    const std::optional<PickedFile> file = std::exchange(_file, std::nullopt);
    const std::optional<QString> failure = std::exchange(_failure, std::nullopt);
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(0);
    co_await timer;
    if (failure)
        throw FilePickerFailure(failure->toStdString());
    if (path)
        co_return describe(*path);
    co_return file;
}
