/*
 * Wraps text in isolate marks so that its direction stays apart from the text around it, and
 * strips those marks again from shown text.
 */
#include "Component/BidiText.h"

namespace BidiText {

QString leftToRight(const QString &run)
{
    return QChar(LeftToRightIsolate) + run + QChar(PopDirectionalIsolate);
}

QString serverText(const QString &text)
{
    // Empty server text stays empty, with no marks around nothing.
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

} // namespace BidiText
