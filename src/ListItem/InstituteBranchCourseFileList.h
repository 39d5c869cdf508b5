#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "Server/Instant.h"
#include "Server/Json.h"

// A learning file of a course.
class InstituteBranchCourseFileList
{
public:
    int instituteBranchCourseFileId = 0;
    int instituteBranchCourseId = 0;
    QString file; // the path on the server
    QString title;
    QString description;
    Instant createDate;
    Instant updateDate;

    // Throws FormatFailure when the object does not fit.
    static InstituteBranchCourseFileList fromJson(const Json &json);
    // A bare JSON array of objects; one bad element fails the whole list.
    static QList<InstituteBranchCourseFileList> listFromJson(const Json &answer);
    Json toJson() const;
};
