#pragma once

#include <QString>

class QPlainTextEdit;

// Direction marks for text that is only shown. A run that reads left to right inside Persian
// (a masked mobile, "4:30 PM", a list of column names) would otherwise be reordered by the
// neutral characters around its digits; text from the server (a name, a title) could carry its
// own direction controls (U+202E) and reorder what stands beside it. Never apply these to
// text that is sent, stored or compared.
namespace BidiText {

constexpr char16_t LeftToRightIsolate = u'\u2066';
constexpr char16_t RightToLeftIsolate = u'\u2067';
constexpr char16_t FirstStrongIsolate = u'\u2068';
constexpr char16_t PopDirectionalIsolate = u'\u2069';

// `run` in a left-to-right isolate.
QString leftToRight(const QString &run);
// Server text in a first-strong isolate: its direction follows its own first letter, its
// isolates end with it and its embeddings and overrides do nothing (see `balanced`).
QString serverText(const QString &text);
// `shown` without the isolate marks above: the text as the reader reads it.
QString withoutIsolates(QString shown);

// `text` with its isolates closed where the text opens them: an unmatched closing mark
// (U+2069) becomes a word joiner (U+2060, so the characters keep their positions), and an
// isolate still open at the end of a line is closed there. Wrapped in an isolate, such text can
// then neither take the isolate's closing mark for itself nor let what follows it fall inside.
// Embeddings and overrides (U+202A-202E) become word joiners too: the isolate would bound
// them, but inside it they would still show "yrotcerid" as "directory".
QString balanced(const QString &text);

// `text` without the marks that steer direction: the embeddings, overrides and isolates with
// their closing marks, the left-to-right and right-to-left marks, the Arabic letter mark.
QString withoutDirectionControls(QString text);
// A file name as it is shown: without direction controls, which could otherwise show
// "report" U+202E "fdp.exe" as "reportexe.pdf". What the user reads then ends with the type
// that would be opened. Standing in a longer text, it goes in `serverText` as well.
QString fileName(const QString &name);

// A multi-line field's lines start at the right, typed Persian or Latin, empty or not.
void startLinesAtRight(QPlainTextEdit *edit);

} // namespace BidiText
