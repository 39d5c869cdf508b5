#include "Platform/Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

namespace {
std::unique_ptr<Clipboard> &installed()
{
    static std::unique_ptr<Clipboard> clipboard;
    return clipboard;
}
} // namespace

Clipboard &Clipboard::instance()
{
    if (!installed())
        installed() = std::make_unique<SystemClipboard>();
    return *installed();
}

void Clipboard::install(std::unique_ptr<Clipboard> clipboard)
{
    installed() = std::move(clipboard);
}

bool SystemClipboard::setText(const QString &text)
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return false;
    clipboard->setText(text, QClipboard::Clipboard);
    return clipboard->text(QClipboard::Clipboard) == text;
}
