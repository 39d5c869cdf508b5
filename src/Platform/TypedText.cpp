/*
 * Removes control characters from text and fields, and tells whether a text shows anything. keeps
 * is the single rule. kept applies it to a string, the line edit's validator rewrites each edit
 * with it, and the plain text edit's handler deletes what it rejects after every change. isBlank
 * is a separate, wider test.
 */
#include "Platform/TypedText.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>
#include <QValidator>

#include <algorithm>

namespace TypedText {

namespace {

// Drops the characters a field does not keep, keeping the cursor where the user left it.
class KeptValidator : public QValidator
{
public:
    using QValidator::QValidator;

    State validate(QString &input, int &position) const override
    {
        // Most edits hold nothing to drop, so the input and cursor are left as they are.
        if (std::all_of(input.cbegin(), input.cend(), keeps))
            return Acceptable;
        QString out;
        out.reserve(input.size());
        int before = 0;
        for (int i = 0; i < input.size(); ++i) {
            if (!keeps(input[i]))
                continue;
            out.append(input[i]);
            if (i < position)
                ++before;
        }
        input = out;
        // The cursor moves back by the characters dropped before it. With the cursor at 3 in a, a
        // control character, b, the result is ab with the cursor at 2.
        position = before;
        return Acceptable;
    }
};

// Characters of letter or symbol classes that stand for nothing on screen.
bool isFiller(char16_t u)
{
    return u == 0x115F || u == 0x1160 || u == 0x3164 || u == 0xFFA0 || u == 0x2800 || u == 0x034F || u == 0x180E ||
           (u >= 0xFE00 && u <= 0xFE0F);
}

} // namespace

bool keeps(QChar c)
{
    // Tab and new line are control characters too, so they are let through by name.
    return c.category() != QChar::Other_Control || c == u'\t' || c == u'\n';
}

QString kept(QString text)
{
    text.removeIf([](QChar c) { return !keeps(c); });
    return text;
}

bool isBlank(const QString &text)
{
    for (const QChar c : text) {
        if (c.isSpace() || isFiller(c.unicode()))
            continue;
        const QChar::Category category = c.category();
        if (category == QChar::Other_Control || category == QChar::Other_Format)
            continue;
        return false;
    }
    // An empty text, or one made only of the characters skipped above, counts as blank.
    return true;
}

void dropControls(QLineEdit *edit)
{
    // The validator is the edit's child, so it is deleted with the edit. setValidator replaces any
    // earlier one.
    edit->setValidator(new KeptValidator(edit));
}

void dropControls(QPlainTextEdit *edit)
{
    QObject::connect(edit, &QPlainTextEdit::textChanged, edit, [edit] {
        QTextDocument *document = edit->document();
        // Positions in the raw text are the document's own (a block's end counts one).
        const QString raw = document->toRawText();
        // The removals below change the text and fire this handler again. That second pass finds
        // everything kept and stops here.
        if (std::all_of(raw.cbegin(), raw.cend(), keeps))
            return;
        QTextCursor cursor(document);
        // Joining the previous edit block makes the removal part of the user's change, undone with
        // it.
        cursor.joinPreviousEditBlock();
        // Going from the end, each removal shifts only positions already passed, so the indices
        // taken from raw stay valid.
        for (qsizetype i = raw.size() - 1; i >= 0; --i) {
            const QChar c = raw.at(i);
            if (keeps(c))
                continue;
            cursor.setPosition(int(i));
            cursor.setPosition(int(i) + 1, QTextCursor::KeepAnchor);
            cursor.removeSelectedText();
        }
        cursor.endEditBlock();
    });
}

} // namespace TypedText
