/*
 * Maps each digit by its offset from its script's zero; every other character is copied unchanged.
 */
#include "Platform/Digits.h"

namespace Digits {

QString english(const QString &text)
{
    QString result = text;
    for (QChar &c : result) {
        const char16_t u = c.unicode();
        // U+06F5 minus U+06F0 is 5, giving '5'; Arabic-Indic U+0665 maps the same way from U+0660.
        if (u >= 0x06F0 && u <= 0x06F9)
            c = QChar(u'0' + (u - 0x06F0));
        else if (u >= 0x0660 && u <= 0x0669)
            c = QChar(u'0' + (u - 0x0660));
    }
    return result;
}

QString persian(const QString &text)
{
    QString result = text;
    for (QChar &c : result) {
        const char16_t u = c.unicode();
        if (u >= u'0' && u <= u'9')
            c = QChar(char16_t(0x06F0 + (u - u'0')));
    }
    return result;
}

QString persian(qint64 number)
{
    // A negative number keeps its ASCII minus sign: -12 becomes "-۱۲".
    return persian(QString::number(number));
}

} // namespace Digits
