#pragma once

#include "Server/JsonRecord.h"

// A learning file of a course.
class InstituteBranchCourseFileList : public JsonRecord<InstituteBranchCourseFileList>
{
public:
    int instituteBranchCourseFileId = 0;
    int instituteBranchCourseId = 0;
    QString file; // the path on the server
    QString title;
    QString description;
    Instant createDate;
    Instant updateDate;

    static const JsonFields::Table<InstituteBranchCourseFileList> jsonTable;
};
