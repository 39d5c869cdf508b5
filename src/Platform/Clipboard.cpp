/*
 * Routes the clipboard through Seam, the system one by default, and confirms each write by reading
 * the text back.
 */
#include "Platform/Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

#include "Platform/Seam.h"

Clipboard &Clipboard::instance()
{
    return Seam::instance<Clipboard, SystemClipboard>();
}

void Clipboard::install(std::unique_ptr<Clipboard> clipboard)
{
    Seam::install(std::move(clipboard));
}

bool SystemClipboard::setText(const QString &text)
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    // A missing clipboard counts as a failed copy.
    if (!clipboard)
        return false;
    clipboard->setText(text, QClipboard::Clipboard);
    return clipboard->text(QClipboard::Clipboard) == text;
}
