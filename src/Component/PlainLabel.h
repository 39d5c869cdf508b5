#pragma once

class QLabel;
class QString;
class QWidget;
struct TextStyle;

// Labels that show their text as plain text, so a server's text is never read as markup.
QLabel *plainLabel(const QString &text, const TextStyle &style, QWidget *parent, const char *name = nullptr);
// The same, wrapping its text at word boundaries.
QLabel *wrappedLabel(const QString &text, const TextStyle &style, QWidget *parent, const char *name = nullptr);
