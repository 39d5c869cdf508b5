#pragma once

#include <QString>

#include <memory>

// The system clipboard. Answers whether the text took: the system reports nothing, so the real
// one reads the text back.
class Clipboard
{
public:
    virtual ~Clipboard() = default;

    virtual bool setText(const QString &text) = 0;

    // The system's clipboard unless a test installed another.
    static Clipboard &instance();
    static void install(std::unique_ptr<Clipboard> clipboard);
};

// QGuiApplication's clipboard, checked by reading it back.
class SystemClipboard : public Clipboard
{
public:
    bool setText(const QString &text) override;
};
