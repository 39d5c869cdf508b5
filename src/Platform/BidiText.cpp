#include "Platform/BidiText.h"

#include <QPlainTextEdit>
#include <QTextDocument>
#include <QTextOption>

namespace BidiText {

QString leftToRight(const QString &run)
{
    return QChar(LeftToRightIsolate) + run + QChar(PopDirectionalIsolate);
}

QString serverText(const QString &text)
{
    if (text.isEmpty())
        return text;
    return QChar(FirstStrongIsolate) + text + QChar(PopDirectionalIsolate);
}

QString withoutIsolates(QString shown)
{
    shown.remove(QChar(LeftToRightIsolate));
    shown.remove(QChar(FirstStrongIsolate));
    shown.remove(QChar(PopDirectionalIsolate));
    return shown;
}

void startLinesAtRight(QPlainTextEdit *edit)
{
    QTextOption option = edit->document()->defaultTextOption();
    option.setAlignment(Qt::AlignRight | Qt::AlignAbsolute);
    edit->document()->setDefaultTextOption(option);
}

} // namespace BidiText
