#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "Server/Instant.h"
#include "Server/Json.h"

// One weekly time of a class: a Persian weekday name and "HH:MM" times.
class ClassTimeList
{
public:
    int classTimeId = 0;
    int classId = 0;
    QString day;
    QString fromTime;
    QString toTime;
    Instant createDate;
    Instant updateDate;

    // Throws FormatFailure when the object does not fit.
    static ClassTimeList fromJson(const Json &json);
    // A bare JSON array of objects; one bad element fails the whole list.
    static QList<ClassTimeList> listFromJson(const Json &answer);
    Json toJson() const;
};
