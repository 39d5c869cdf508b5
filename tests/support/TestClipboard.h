#pragma once

#include <QStringList>

#include "Platform/Clipboard.h"

// Records every text it is given and answers what the test set (true at first).
class TestClipboard : public Clipboard
{
public:
    static TestClipboard *install(); // owned by the clipboard slot
    bool setText(const QString &text) override;
    void setAnswer(bool takes) { _takes = takes; }
    QStringList texts() const { return _texts; }

private:
    bool _takes = true;
    QStringList _texts;
};
