#pragma once

#include <QFont>
#include <QString>
#include <QStringList>

// The text broken into at most `maxLines` lines of `width`, the last one cut with an ellipsis:
// how buttons, clamped labels and toasts fit long server texts.
QStringList elidedLines(const QString &text, const QFont &font, int width, int maxLines);
