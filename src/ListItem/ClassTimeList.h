#pragma once

#include "Server/JsonRecord.h"

// One weekly time of a class: a Persian weekday name and "HH:MM" times.
class ClassTimeList : public JsonRecord<ClassTimeList>
{
public:
    int classTimeId = 0;
    int classId = 0;
    QString day;
    QString fromTime;
    QString toTime;
    Instant createDate;
    Instant updateDate;

    static const JsonFields::Table<ClassTimeList> jsonTable;
};
