#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// The texts a list's records are searched in, all in one buffer, each text closed by a character
// no one types: a search is one scan of that buffer, not a search of every text apart.
class SearchTexts
{
public:
    void reserve(qsizetype records, qsizetype characters);
    // The next record's texts.
    void add(const QStringList &texts);
    qsizetype records() const { return qsizetype(_ends.size()); }

    // The records, in order, with `needle` in one of their texts; nothing when the needle holds
    // the closing character, which this buffer cannot answer.
    std::optional<std::vector<qsizetype>> find(const QString &needle) const;
    // The same among `records` alone (ascending): a needle that extends an earlier one is
    // looked for only where that one was found.
    std::optional<std::vector<qsizetype>> findAmong(const QString &needle, const std::vector<qsizetype> &records) const;

private:
    QString _text;
    std::vector<qsizetype> _ends; // where each record's texts end in _text
};
