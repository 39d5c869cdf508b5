#include "Component/SearchTexts.h"

#include <QStringMatcher>

namespace {
// Closes every text, so that no match runs from one text into the next.
constexpr QChar Closing = QChar(u'\0');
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
    const QStringMatcher matcher(needle);
    auto record = _ends.cbegin();
    qsizetype from = 0;
    for (qsizetype at; record != _ends.cend() && (at = matcher.indexIn(_text, from)) >= 0;) {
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
    const QStringMatcher matcher(needle);
    const QStringView all(_text);
    for (const qsizetype record : records) {
        if (record < 0 || size_t(record) >= _ends.size())
            continue;
        const qsizetype start = record == 0 ? 0 : _ends[size_t(record) - 1];
        const QStringView texts = all.mid(start, _ends[size_t(record)] - start);
        // An empty needle is in every text there is.
        if (needle.isEmpty() ? !texts.isEmpty() : matcher.indexIn(texts) >= 0)
            hits.push_back(record);
    }
    return hits;
}
