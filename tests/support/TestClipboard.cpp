/*
 * Installs a recording clipboard; setText keeps each text and returns the answer the test set.
 */
#include "TestClipboard.h"

TestClipboard *TestClipboard::install()
{
    auto clipboard = std::make_unique<TestClipboard>();
    TestClipboard *raw = clipboard.get();
    Clipboard::install(std::move(clipboard));
    return raw;
}

bool TestClipboard::setText(const QString &text)
{
    _texts.append(text);
    return _takes;
}
