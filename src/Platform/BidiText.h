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
constexpr char16_t FirstStrongIsolate = u'\u2068';
constexpr char16_t PopDirectionalIsolate = u'\u2069';

// `run` in a left-to-right isolate.
QString leftToRight(const QString &run);
// Server text in a first-strong isolate: its direction follows its own first letter, and
// whatever controls it holds end with it.
QString serverText(const QString &text);
// `shown` without the isolate marks above: the text as the reader reads it.
QString withoutIsolates(QString shown);

// A multi-line field's lines start at the right, typed Persian or Latin, empty or not.
void startLinesAtRight(QPlainTextEdit *edit);

} // namespace BidiText
