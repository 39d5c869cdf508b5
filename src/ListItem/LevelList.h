#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "Server/Instant.h"
#include "Server/Json.h"

// A class level.
class LevelList
{
public:
    int levelId = 0;
    int instituteId = 0;
    QString name;
    Instant createDate;
    Instant updateDate;

    // Throws FormatFailure when the object does not fit.
    static LevelList fromJson(const Json &json);
    // A bare JSON array of objects; one bad element fails the whole list.
    static QList<LevelList> listFromJson(const Json &answer);
    Json toJson() const;
};
