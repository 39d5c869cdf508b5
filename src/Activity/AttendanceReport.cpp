#include "Activity/AttendanceReport.h"

#include <QSet>

#include <algorithm>
#include <array>
#include <string>

#include "DateConvert/DateHelper.h"
#include "Platform/Palette.h"
#include "Server/LearningRead.h"

using LearningRead::field;
using LearningRead::textOr;

namespace {

// A count or a minutes value in Persian digits, as the server wrote it.
QString reportDigits(const Json &map, const char *key)
{
    return DateHelper::persianDigits(textOr(map, key));
}

// The lines of a class's summary section, in answer order.
IconLines::Line summaryLine(const Json &summary)
{
    const Json &absent = field(summary, "absentCount");
    const bool marked = absent.is_number() && absent.get<double>() > 3;
    const QString totals = reportDigits(summary, "absentCount") + QStringLiteral(" غیبت • ") +
                           reportDigits(summary, "lateCount") + QStringLiteral(" تأخیر • مجموع ") +
                           reportDigits(summary, "lateMinutes") + QStringLiteral(" دقیقه");
    return {marked ? QStringLiteral("warning") : QStringLiteral("person-outline"),
            marked ? AttendanceReport::AlertColor : Palette::Muted, textOr(summary, "studentName"), totals, QString()};
}

// Reads the answer's three lists as the parser meets them, without a tree of the whole answer:
// a record's members go into slots that every record reuses, a summary or an alert into a small
// object of its own. It gives up on anything but an object whose lists hold flat objects; the
// tree then decides.
class ReportStream
{
public:
    using number_integer_t = Json::number_integer_t;
    using number_unsigned_t = Json::number_unsigned_t;
    using number_float_t = Json::number_float_t;
    using string_t = Json::string_t;
    using binary_t = Json::binary_t;

    explicit ReportStream(AttendanceReport &report) : _report(report) {}

    // Whether the whole body was read the usual way.
    bool read(const QByteArray &body)
    {
        const bool parsed = Json::sax_parse(body.constBegin(), body.constEnd(), this);
        return parsed && !_unusual;
    }

    bool null() { return scalar(nullptr, true); }
    bool boolean(bool value) { return scalar(value); }
    bool number_integer(number_integer_t value) { return scalar(value); }
    bool number_unsigned(number_unsigned_t value) { return scalar(value); }
    bool number_float(number_float_t value, const string_t &) { return scalar(value); }
    bool string(string_t &value) { return scalar(std::as_const(value)); }
    bool binary(binary_t &) { return giveUp(); }

    bool start_object(std::size_t)
    {
        ++_depth;
        if (_depth == 1)
            return true;
        if (_list == List::None)
            return _depth > 2 || !isListKey(_topKey) || giveUp(); // another key's value: passed over
        if (_depth != 3)
            return giveUp(); // an element's own member holds an object
        _element = Json::object();
        _present.fill(false);
        return true;
    }

    bool end_object()
    {
        if (_list != List::None && _depth == 3)
            take();
        --_depth;
        return true;
    }

    bool start_array(std::size_t)
    {
        ++_depth;
        if (_depth == 1)
            return giveUp();
        if (_list != List::None)
            return giveUp(); // an element, or a member of one, that is a list
        if (_depth == 2 && isListKey(_topKey))
            return open(listOf(_topKey));
        return true;
    }

    bool end_array()
    {
        if (_list != List::None && _depth == 2)
            _list = List::None;
        --_depth;
        return true;
    }

    bool key(string_t &name)
    {
        if (_depth == 1) {
            _topKey = name;
        } else if (_list != List::None && _depth == 3) {
            _memberKey = name;
            const auto &names = AttendanceRecord::MemberNames;
            const auto found =
                std::find_if(names.begin(), names.end(), [&](const char *known) { return name == known; });
            _slot = found == names.end() ? -1 : int(found - names.begin());
        }
        return true;
    }

    bool parse_error(std::size_t, const std::string &, const nlohmann::detail::exception &) { return false; }

private:
    enum class List { None, Items, Summaries, Alerts };

    static bool isListKey(const std::string &key) { return key == "items" || key == "summaries" || key == "alerts"; }
    static List listOf(const std::string &key)
    {
        return key == "items" ? List::Items : key == "summaries" ? List::Summaries : List::Alerts;
    }

    bool giveUp()
    {
        _unusual = true;
        return false;
    }

    // A list met twice leaves the tree to say which one counts.
    bool open(List list)
    {
        const int bit = 1 << int(list);
        if (_seen & bit)
            return giveUp();
        _seen |= bit;
        _list = list;
        return true;
    }

    template <typename Value> bool scalar(const Value &value, bool isNull = false)
    {
        if (_depth == 0)
            return giveUp(); // the answer is no object
        if (_list == List::None) {
            if (_depth > 1 || !isListKey(_topKey))
                return true;
            // A null list is an empty one; any other value is no list.
            if (!isNull || !open(listOf(_topKey)))
                return giveUp();
            _list = List::None;
            return true;
        }
        if (_depth == 2)
            return giveUp(); // an element that is no object
        if (_list != List::Items) {
            _element[_memberKey] = value;
        } else if (_slot >= 0) {
            // A later member of the same name wins, as in the tree.
            assign(_members[_slot], value);
            _present[_slot] = true;
        }
        return true;
    }

    // A text goes into the slot's own string, whose room the records before it left.
    static void assign(Json &slot, const std::string &text)
    {
        if (slot.is_string())
            slot.get_ref<std::string &>().assign(text);
        else
            slot = text;
    }
    template <typename Value> static void assign(Json &slot, const Value &value) { slot = value; }

    void take()
    {
        static const Json absent;
        switch (_list) {
        case List::Items: {
            AttendanceRecord::Members members;
            for (int member = 0; member < AttendanceRecord::MemberCount; ++member)
                members[member] = _present[member] ? &_members[member] : &absent;
            _report.items.append(AttendanceRecord::fromMembers(members, _texts));
            break;
        }
        case List::Summaries:
            _report.summaries.append(std::move(_element));
            break;
        case List::Alerts:
            _report.alerts.append(std::move(_element));
            break;
        case List::None:
            break;
        }
        _element = Json();
    }

    AttendanceReport &_report;
    AttendanceRecord::Texts _texts;
    int _depth = 0;
    List _list = List::None;
    int _seen = 0;
    bool _unusual = false;
    std::string _topKey;
    std::string _memberKey;
    Json _element;
    // A record's members, by AttendanceRecord::Member.
    std::array<Json, AttendanceRecord::MemberCount> _members;
    std::array<bool, AttendanceRecord::MemberCount> _present{};
    int _slot = -1;
};

// The alert lines and each class's summary lines of a report whose lists are read.
void finish(AttendanceReport &report)
{
    report.index = AttendanceReportIndex(report.items);
    report.alertLines.reserve(report.alerts.size());
    for (const Json &alert : std::as_const(report.alerts))
        report.alertLines.append({QStringLiteral("person-outline"), AttendanceReport::AlertColor,
                                  textOr(alert, "studentName"), QString(),
                                  reportDigits(alert, "absentCount") + QStringLiteral(" غیبت در مجموع")});
    for (const Json &summary : std::as_const(report.summaries))
        if (const std::optional<qint64> classId = LearningRead::wholeNumber(field(summary, "classId")))
            report.summaryLines[*classId].append(summaryLine(summary));
}

} // namespace

AttendanceReportIndex::AttendanceReportIndex(const QList<AttendanceRecord> &records)
{
    QHash<qint64, qsizetype> choiceAt;
    QSet<QString> allDays;
    QHash<qint64, QSet<QString>> classDays;
    _days.reserve(records.size());
    _all.records.reserve(records.size());
    for (int index = 0; index < records.size(); ++index) {
        const AttendanceRecord &record = records.at(index);
        _days.append(record.day);
        _all.records.append(index);
        if (!record.day.isEmpty())
            allDays.insert(record.day);
        if (!record.classId)
            continue;
        const qint64 classId = *record.classId;
        const auto known = choiceAt.constFind(classId);
        if (known == choiceAt.cend()) {
            choiceAt.insert(classId, _choices.size());
            _choices.append({classId, record.className});
        } else {
            _choices[*known].second = record.className;
        }
        _classes[classId].records.append(index);
        if (!record.day.isEmpty())
            classDays[classId].insert(record.day);
    }
    const auto latestFirst = [](const QSet<QString> &days) {
        QStringList sorted(days.begin(), days.end());
        std::sort(sorted.begin(), sorted.end(), std::greater<QString>());
        return sorted;
    };
    _all.days = latestFirst(allDays);
    for (auto group = _classes.begin(); group != _classes.end(); ++group)
        group->days = latestFirst(classDays.value(group.key()));
}

AttendanceReportLists AttendanceReportIndex::lists(std::optional<qint64> selectedClassId,
                                                   const std::optional<QString> &selectedDate) const
{
    static const Group none;
    const Group *group = &_all;
    if (selectedClassId) {
        const auto found = _classes.constFind(*selectedClassId);
        group = found == _classes.cend() ? &none : &found.value();
    }
    AttendanceReportLists lists;
    lists.classChoices = _choices;
    lists.classRecords = group->records;
    lists.dateChips = group->days;
    if (!selectedDate) {
        lists.shownRecords = group->records;
        return lists;
    }
    for (const int index : group->records)
        if (_days.at(index) == *selectedDate)
            lists.shownRecords.append(index);
    return lists;
}

AttendanceReportLists attendanceReportLists(const QList<Json> &items, std::optional<qint64> selectedClassId,
                                            const std::optional<QString> &selectedDate)
{
    QList<AttendanceRecord> records;
    AttendanceRecord::Texts texts;
    for (const Json &item : items)
        records.append(AttendanceRecord::fromJson(item, texts));
    return AttendanceReportIndex(records).lists(selectedClassId, selectedDate);
}

AttendanceReport AttendanceReport::read(const QByteArray &body)
{
    // As deep as the tree would refuse, so that both ways refuse the same bodies.
    if (!JsonText::nestsTooDeep(body)) {
        AttendanceReport report;
        ReportStream stream(report);
        if (stream.read(body)) {
            finish(report);
            return report;
        }
    }
    Json answer = JsonText::parse(body);
    if (!answer.is_object())
        throw FormatFailure("the answer is not a JSON object");
    return read(std::move(answer));
}

AttendanceReport AttendanceReport::read(Json answer)
{
    AttendanceReport report;
    const QList<Json> items = LearningRead::takeRows(answer, "items");
    report.summaries = LearningRead::takeRows(answer, "summaries");
    report.alerts = LearningRead::takeRows(answer, "alerts");
    AttendanceRecord::Texts texts;
    report.items.reserve(items.size());
    for (const Json &item : items)
        report.items.append(AttendanceRecord::fromJson(item, texts));
    finish(report);
    return report;
}
