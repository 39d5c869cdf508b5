#include "Platform/FilePicker.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>

#include <QCoro/QCoroSignal>

namespace {
std::unique_ptr<FilePicker> &slot()
{
    static std::unique_ptr<FilePicker> picker;
    return picker;
}
} // namespace

bool FilePicker::allows(const QStringList &extensions, const QString &fileName)
{
    if (extensions.isEmpty())
        return true;
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return false;
    return extensions.contains(fileName.mid(dot + 1), Qt::CaseInsensitive);
}

PickedFile FilePicker::describe(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isFile())
        throw FilePickerFailure("فایل انتخاب‌شده پیدا نشد.");
    return PickedFile{info.fileName(), info.absoluteFilePath(), info.size()};
}

FilePicker &FilePicker::instance()
{
    if (!slot())
        slot() = std::make_unique<QtFilePicker>();
    return *slot();
}

void FilePicker::install(std::unique_ptr<FilePicker> picker) { slot() = std::move(picker); }

QCoro::Task<std::optional<PickedFile>> QtFilePicker::pickFile(QWidget *parent, Request request)
{
    QPointer<QFileDialog> dialog = new QFileDialog(parent, request.title);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFile);
    if (!request.extensions.isEmpty()) {
        QStringList patterns;
        for (const QString &extension : request.extensions)
            patterns.append(QStringLiteral("*.") + extension);
        dialog->setNameFilter(patterns.join(QLatin1Char(' ')));
    }
    dialog->open();
    const int chosen = co_await qCoro(dialog.data(), &QFileDialog::finished);
    if (!dialog || chosen != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        co_return std::nullopt;
    const QString path = dialog->selectedFiles().first();
    if (!allows(request.extensions, path))
        co_return std::nullopt;
    co_return describe(path);
}
