#include "Platform/BidiText.h"

#include <QPlainTextEdit>
#include <QTextDocument>
#include <QTextOption>

namespace BidiText {

namespace {
// Stands for an unmatched closing mark: a word joiner, which neither steers direction nor
// breaks a word, keeps every character after it at its place in the text.
constexpr QChar Unmatched(u'\u2060');

// A line ends what its controls opened (the bidirectional algorithm's paragraph end).
bool endsLine(char16_t u)
{
    return u == u'\n' || u == u'\r' || u == 0x2029 || u == 0x001C || u == 0x001D || u == 0x001E || u == 0x0085;
}

// An embedding or override (LRE, RLE, PDF, LRO, RLO): inside an isolate it still reorders the
// text it holds, so "yrotcerid" after an RLO would read "directory".
bool isEmbeddingOrOverride(char16_t u)
{
    return u >= 0x202A && u <= 0x202E;
}

bool isDirectionControl(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069) || u == 0x200E || u == 0x200F || u == 0x061C;
}
} // namespace

QString leftToRight(const QString &run)
{
    return QChar(LeftToRightIsolate) + run + QChar(PopDirectionalIsolate);
}

QString serverText(const QString &text)
{
    if (text.isEmpty())
        return text;
    return QChar(FirstStrongIsolate) + balanced(text) + QChar(PopDirectionalIsolate);
}

QString withoutIsolates(QString shown)
{
    shown.remove(QChar(LeftToRightIsolate));
    shown.remove(QChar(FirstStrongIsolate));
    shown.remove(QChar(PopDirectionalIsolate));
    return shown;
}

QString balanced(const QString &text)
{
    QString out;
    out.reserve(text.size() + 2);
    // Isolates the text opened and has not closed yet.
    qsizetype open = 0;
    const auto closeAll = [&] {
        for (; open > 0; --open)
            out.append(QChar(PopDirectionalIsolate));
    };
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == LeftToRightIsolate || u == RightToLeftIsolate || u == FirstStrongIsolate) {
            ++open;
            out.append(c);
        } else if (u == PopDirectionalIsolate) {
            if (open > 0) {
                --open;
                out.append(c);
            } else {
                out.append(Unmatched); // it would close the isolate around this text
            }
        } else if (isEmbeddingOrOverride(u)) {
            out.append(Unmatched);
        } else {
            if (endsLine(u))
                closeAll();
            out.append(c);
        }
    }
    closeAll();
    return out;
}

QString withoutDirectionControls(QString text)
{
    text.removeIf(isDirectionControl);
    return text;
}

QString fileName(const QString &name)
{
    return withoutDirectionControls(name);
}

void startLinesAtRight(QPlainTextEdit *edit)
{
    QTextOption option = edit->document()->defaultTextOption();
    option.setAlignment(Qt::AlignRight | Qt::AlignAbsolute);
    edit->document()->setDefaultTextOption(option);
}

} // namespace BidiText
