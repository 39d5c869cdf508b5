/*
 * Label factories that build on one another: plainLabel sets the plain text format, the style and
 * an optional object name; wrappedLabel adds word wrap to it; centredLabel and serverLabel each
 * add their own alignment on top of wrappedLabel.
 */
#include "Component/PlainLabel.h"

#include <QLabel>
#include <QString>

#include "Component/FontStyles.h"

QLabel *plainLabel(const QString &text, const TextStyle &style, QWidget *parent, const char *name)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    style.applyTo(label);
    // A null name leaves the object name unset.
    if (name)
        label->setObjectName(QString::fromLatin1(name));
    return label;
}

QLabel *wrappedLabel(const QString &text, const TextStyle &style, QWidget *parent, const char *name)
{
    QLabel *label = plainLabel(text, style, parent, name);
    label->setWordWrap(true);
    return label;
}

QLabel *centredLabel(const QString &text, const TextStyle &style, QWidget *parent, const char *name)
{
    QLabel *label = wrappedLabel(text, style, parent, name);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

QLabel *serverLabel(const QString &text, const TextStyle &style, QWidget *parent, const char *name)
{
    QLabel *label = wrappedLabel(text, style, parent, name);
    // AlignAbsolute makes AlignRight mean the right edge even in a right-to-left layout, instead
    // of the trailing side.
    label->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
    return label;
}
