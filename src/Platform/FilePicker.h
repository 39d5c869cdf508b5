#pragma once

#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>
#include <stdexcept>

class QWidget;

// A picked file: its name, where it is and its size, known before any byte is read.
struct PickedFile {
    QString name;
    QString path;
    qint64 size = 0;
};

// A pick that failed; its text is Persian.
class FilePickerFailure : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Lets the user pick one file. The system's dialog, awaited, unless a test installed a picker.
class FilePicker
{
public:
    struct Request {
        QString title;
        QStringList extensions; // without the dot, any case; empty allows any file
    };

    virtual ~FilePicker() = default;
    // Nothing when the user cancelled.
    virtual QCoro::Task<std::optional<PickedFile>> pickFile(QWidget *parent, Request request) = 0;

    static bool allows(const QStringList &extensions, const QString &fileName);
    static PickedFile describe(const QString &path);

    static FilePicker &instance();
    static void install(std::unique_ptr<FilePicker> picker);
};

// QFileDialog::open(), awaited; never a nested event loop.
class QtFilePicker : public FilePicker
{
public:
    QCoro::Task<std::optional<PickedFile>> pickFile(QWidget *parent, Request request) override;
};
