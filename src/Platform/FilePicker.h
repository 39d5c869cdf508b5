#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>
#include <stdexcept>

class QWidget;

// One file the user picked: its name as shown, its local path and its size in bytes, known
// before anything reads it (so a caller can refuse a file that is too large unread).
struct PickedFile {
    QString name;
    QString path;
    qint64 size = 0;
};

// The picker could not answer (the picked file cannot be read).
class FilePickerFailure : public std::runtime_error
{
public:
    explicit FilePickerFailure(const QString &what) : std::runtime_error(what.toStdString()) {}
};

// Asks the user for one existing file. Awaited: the window stays responsive meanwhile.
class FilePicker
{
public:
    struct Request {
        QString title;
        // Allowed extensions without the dot ("csv", "pdf"), in the order offered; matched
        // regardless of case. Empty: any file.
        QStringList extensions;
    };

    virtual ~FilePicker() = default;

    // The picked file, or nothing when the user cancelled. Throws FilePickerFailure.
    virtual QCoro::Task<std::optional<PickedFile>> pickFile(QWidget *parent, Request request) = 0;

    // Whether `fileName` carries one of `extensions` (any letter case); any name for an empty list.
    static bool allows(const QStringList &extensions, const QString &fileName);
    // Name, path and size of a file on disk. Throws FilePickerFailure when it is not a readable file.
    static PickedFile describe(const QString &path);

    // The system's picker unless a test installed another.
    static FilePicker &instance();
    static void install(std::unique_ptr<FilePicker> picker);
};

// QFileDialog, opened window-modal with open() and awaited: never a nested event loop.
class QtFilePicker : public FilePicker
{
public:
    // The patterns the system's own dialog reads. Windows' knows only `*` and `?` and matches
    // without regard to case; the dialogs elsewhere read character classes and heed case.
    enum class Patterns { Wildcards, CharacterClasses };

    explicit QtFilePicker(Patterns patterns = systemPatterns());

    QCoro::Task<std::optional<PickedFile>> pickFile(QWidget *parent, Request request) override;

    // The patterns of the system this client was built for.
    static Patterns systemPatterns();
    // The dialog's name filter for `extensions`, each pattern matching any letter case.
    static QString nameFilter(const QStringList &extensions, Patterns patterns);
    // The folder the dialog opens in: the user's documents, else home.
    static QString startFolder();

private:
    Patterns _patterns;
};
