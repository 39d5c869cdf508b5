#include <QCoro/QCoroFuture>

#include "Platform/FilePicker.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFuture>
#include <QPromise>
#include <QStandardPaths>

#include "Platform/QtTranslations.h"
#include "Platform/Seam.h"

namespace {
const QString UnreadableText = QStringLiteral("فایل انتخاب شده خوانده نشد.");
const QString NotAllowedText = QStringLiteral("این نوع فایل پذیرفته نیست.");
const QString AllowedFilesLabel = QStringLiteral("فایل\u200Cهای مجاز");
} // namespace

FilePicker &FilePicker::instance()
{
    return Seam::instance<FilePicker, QtFilePicker>();
}

void FilePicker::install(std::unique_ptr<FilePicker> picker)
{
    Seam::install(std::move(picker));
}

bool FilePicker::allows(const QStringList &extensions, const QString &fileName)
{
    if (extensions.isEmpty())
        return true;
    const QString suffix = QFileInfo(fileName).suffix();
    for (const QString &extension : extensions) {
        if (suffix.compare(extension, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

PickedFile FilePicker::describe(const QString &path)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists() || !info.isFile() || !info.isReadable())
        throw FilePickerFailure(UnreadableText);
    PickedFile file;
    file.name = info.fileName();
    file.path = info.absoluteFilePath();
    file.size = info.size();
    return file;
}

QtFilePicker::QtFilePicker(Patterns patterns) : _patterns(patterns) {}

QtFilePicker::Patterns QtFilePicker::systemPatterns()
{
#ifdef Q_OS_WIN
    return Patterns::Wildcards;
#else
    return Patterns::CharacterClasses;
#endif
}

QString QtFilePicker::nameFilter(const QStringList &extensions, Patterns patterns)
{
    QStringList written;
    for (const QString &extension : extensions) {
        QString pattern = QStringLiteral("*.");
        if (patterns == Patterns::Wildcards) {
            // Windows' dialog would take "[cC]" for those four characters and list nothing.
            pattern += extension.toLower();
        } else {
            // The dialog's matching heeds case (as most Unix file systems do): spell every
            // letter both ways, so "REPORT.PDF" is offered beside "report.pdf".
            for (const QChar c : extension) {
                if (c.isLetter() && c.toLower() != c.toUpper())
                    pattern += QLatin1Char('[') + c.toLower() + c.toUpper() + QLatin1Char(']');
                else
                    pattern += c;
            }
        }
        written << pattern;
    }
    return AllowedFilesLabel + QStringLiteral(" (") + written.join(QLatin1Char(' ')) + QLatin1Char(')');
}

QString QtFilePicker::startFolder()
{
    // Where a user keeps files, never the folder the client happened to be started from.
    QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QFileInfo(documents).isDir())
        return documents;
    return QDir::homePath();
}

QCoro::Task<std::optional<PickedFile>> QtFilePicker::pickFile(QWidget *parent, Request request)
{
    auto *dialog = new QFileDialog(parent ? parent->window() : nullptr, request.title);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setOption(QFileDialog::HideNameFilterDetails);
    dialog->setDirectory(startFolder());
    if (!request.extensions.isEmpty())
        dialog->setNameFilter(nameFilter(request.extensions, _patterns));
    QtTranslations::localise(dialog);

    // The chosen path ("" when cancelled), also when the window under the dialog goes first and
    // takes the dialog with it: the awaiting coroutine always resumes.
    auto promise = std::make_shared<QPromise<QString>>();
    promise->start();
    const QFuture<QString> chosen = promise->future();
    auto settle = [promise](const QString &path) {
        if (promise->future().isFinished())
            return;
        promise->addResult(path);
        promise->finish();
    };
    QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, settle](int code) {
        const QStringList files = dialog->selectedFiles();
        settle(code == QDialog::Accepted && !files.isEmpty() ? files.first() : QString());
        dialog->deleteLater();
    });
    QObject::connect(dialog, &QObject::destroyed, [settle] { settle(QString()); });
    dialog->open();

    const QString path = co_await chosen;
    if (path.isEmpty())
        co_return std::nullopt;
    // A name typed into the dialog passes its filter: check it once more.
    if (!allows(request.extensions, path))
        throw FilePickerFailure(NotAllowedText);
    co_return describe(path);
}
