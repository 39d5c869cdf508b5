#include "ListItem/ClassFileList.h"

#include <QRegularExpression>

#include <algorithm>

#include "Server/JsonFields.h"

QString classFileTypeName(ClassFileType type)
{
    return type == ClassFileType::train ? QStringLiteral("ClassFileType.train")
                                        : QStringLiteral("ClassFileType.homework");
}

namespace {

// An integer as it is; a text read as a decimal integer; anything else (or a text that holds
// no integer) 0. Then clamped to the two kinds.
ClassFileType lenientType(const Json &object, const char *key)
{
    qint64 index = 0;
    const auto found = object.find(key);
    if (found != object.end()) {
        if (found->is_number_unsigned())
            index = found->get<std::uint64_t>() > 1 ? 1 : qint64(found->get<std::uint64_t>());
        else if (found->is_number_integer())
            index = found->get<std::int64_t>();
        else if (found->is_string()) {
            static const QRegularExpression decimal(QStringLiteral("^[+-]?[0-9]+$"));
            const QString text = QString::fromStdString(found->get_ref<const std::string &>()).trimmed();
            if (decimal.match(text).hasMatch()) {
                bool ok = false;
                index = text.toLongLong(&ok);
                if (!ok) // too long for 64 bits: its sign still tells the side
                    index = text.startsWith(QLatin1Char('-')) ? -1 : 1;
            }
        }
    }
    return index >= 1 ? ClassFileType::train : ClassFileType::homework;
}

// A text that does not read as a date-time gives the current time; a value that is not a
// text at all still fails.
Instant lenientDate(const Json &object, const char *key)
{
    const Json *value = JsonFields::present(object, key);
    if (value && !value->is_string())
        JsonFields::fail(key, "a text");
    const QString text = value ? QString::fromStdString(value->get_ref<const std::string &>()) : QString();
    return Instant::parseIso(text).value_or(Instant::now());
}

const JsonFields::Field<ClassFileList> classFileListFields[] = {
    JSON_FIELDS(ClassFileList, defaulted, classFileId, classId, file),
    JSON_CUSTOM_FIELD(ClassFileList, classFileType, lenientType),
    JSON_FIELDS(ClassFileList, defaulted, title, description),
    JSON_CUSTOM_FIELD(ClassFileList, createDate, lenientDate),
    JSON_CUSTOM_FIELD(ClassFileList, updateDate, lenientDate),
};
} // namespace

JSON_RECORD_TABLE(ClassFileList, classFileListFields);
