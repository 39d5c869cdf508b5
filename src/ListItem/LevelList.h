/*
 * Declares the class level record, whose field table reads every field as required.
 */
#pragma once

#include "Server/JsonRecord.h"

// A class level.
class LevelList : public JsonRecord<LevelList>
{
public:
    int levelId = 0;
    int instituteId = 0;
    QString name;
    Instant createDate;
    Instant updateDate;

    static const JsonFields::Table<LevelList> jsonTable;
};
