#pragma once

#include <QString>

class QLineEdit;
class QPlainTextEdit;

// What a field keeps of what is typed or pasted, and when a text holds nothing a reader sees.
// A NUL or an escape pasted from another program would otherwise travel to the server inside a
// name; a name of zero-width non-joiners alone would be saved and listed as an empty card.
namespace TypedText {

// Whether a field keeps `c`: every character but the control characters, tab and new line aside.
bool keeps(QChar c);
// `text` without the characters a field does not keep. Nothing else changes: no trimming, so a
// password keeps its blanks.
QString kept(QString text);

// Whether `text` shows nothing: only blanks, control characters, format characters (zero-width
// joiners and non-joiners, direction marks, the byte order mark) and the fillers that draw no
// ink. Such a name is as good as blank.
bool isBlank(const QString &text);

// The field drops what it does not keep from whatever reaches it, typed, pasted or dropped.
// A line edit takes a validator for it, so give it no other; a plain text edit is mended
// after each change, as one undo step with the change.
void dropControls(QLineEdit *edit);
void dropControls(QPlainTextEdit *edit);

} // namespace TypedText
