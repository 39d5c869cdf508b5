#include "Component/SearchTexts.h"

#include <QStringView>

#include <algorithm>

namespace {
// Closes every text, so that no match runs from one text into the next.
constexpr QChar Closing = QChar(u'\0');

// Where `needle` (not empty) stands in `text` from `from` (at least 0) on, or -1. Its first
// character is looked for in a plain loop and the rest compared where it stands: the needles
// typed into a search are short, and most records hold a common first letter within a few
// characters, where a library search per record or a skip table costs more than the scan.
qsizetype indexOf(QStringView text, QStringView needle, qsizetype from)
{
    const QChar first = needle.front();
    const QStringView rest = needle.sliced(1);
    const qsizetype last = text.size() - needle.size();
    if (from > last)
        return -1;
    const QChar *const begin = text.data();
    const QChar *const end = begin + last + 1;
    for (const QChar *at = begin + from; (at = std::find(at, end, first)) != end; ++at) {
        if (QStringView(at + 1, rest.size()) == rest)
            return at - begin;
    }
    return -1;
}
} // namespace

void SearchTexts::reserve(qsizetype records, qsizetype characters)
{
    _ends.reserve(size_t(records));
    _text.reserve(characters);
}

void SearchTexts::add(const QStringList &texts)
{
    for (const QString &text : texts) {
        _text += text;
        _text += Closing;
    }
    _ends.push_back(_text.size());
}

std::optional<std::vector<qsizetype>> SearchTexts::find(const QString &needle) const
{
    if (needle.contains(Closing))
        return std::nullopt;
    std::vector<qsizetype> hits;
    if (needle.isEmpty()) {
        // In every text there is: each record that has one.
        for (size_t i = 0; i < _ends.size(); ++i)
            if (_ends[i] > (i == 0 ? 0 : _ends[i - 1]))
                hits.push_back(qsizetype(i));
        return hits;
    }
    auto record = _ends.cbegin();
    qsizetype from = 0;
    for (qsizetype at; record != _ends.cend() && (at = indexOf(_text, needle, from)) >= 0;) {
        // The record the match stands in (hits come in order, mostly close together), and on
        // from the next one: one hit a record.
        while (*record <= at)
            ++record;
        hits.push_back(qsizetype(record - _ends.cbegin()));
        from = *record;
        ++record;
    }
    return hits;
}

std::optional<std::vector<qsizetype>> SearchTexts::findAmong(const QString &needle,
                                                             const std::vector<qsizetype> &records) const
{
    if (needle.contains(Closing))
        return std::nullopt;
    std::vector<qsizetype> hits;
    const QStringView all(_text);
    for (const qsizetype record : records) {
        if (record < 0 || size_t(record) >= _ends.size())
            continue;
        const qsizetype start = record == 0 ? 0 : _ends[size_t(record) - 1];
        const QStringView texts = all.mid(start, _ends[size_t(record)] - start);
        // An empty needle is in every text there is.
        if (needle.isEmpty() ? !texts.isEmpty() : indexOf(texts, needle, 0) >= 0)
            hits.push_back(record);
    }
    return hits;
}
