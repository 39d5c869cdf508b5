#include "Platform/Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

namespace {
std::unique_ptr<Clipboard> &installedClipboard()
{
    static std::unique_ptr<Clipboard> clipboard;
    return clipboard;
}
} // namespace

Clipboard &Clipboard::instance()
{
    if (!installedClipboard())
        installedClipboard() = std::make_unique<SystemClipboard>();
    return *installedClipboard();
}

void Clipboard::install(std::unique_ptr<Clipboard> clipboard)
{
    installedClipboard() = std::move(clipboard);
}

bool SystemClipboard::setText(const QString &text)
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return false;
    clipboard->setText(text, QClipboard::Clipboard);
    return clipboard->text(QClipboard::Clipboard) == text;
}
