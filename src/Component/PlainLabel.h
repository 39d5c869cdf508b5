#pragma once

class QLabel;
class QString;
class QWidget;
struct TextStyle;

// Labels that show their text as plain text, so a server's text is never read as markup.
QLabel *plainLabel(const QString &text, const TextStyle &style, QWidget *parent, const char *name = nullptr);
// The same, wrapping its text at word boundaries.
QLabel *wrappedLabel(const QString &text, const TextStyle &style, QWidget *parent, const char *name = nullptr);
// The same, centred: the lines of an empty state or of an account's head.
QLabel *centredLabel(const QString &text, const TextStyle &style, QWidget *parent, const char *name = nullptr);
// A wrapped plain label for a text from the server. It stands at the right edge of its
// right-to-left card whatever its text begins with: a plain label otherwise takes its side from
// its text's first strong letter, so a Latin title or a leading direction mark sends it left.
QLabel *serverLabel(const QString &text, const TextStyle &style, QWidget *parent, const char *name = nullptr);
