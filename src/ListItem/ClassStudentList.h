#pragma once

#include "ListItem/StudentList.h"
#include "Server/JsonRecord.h"

// One student's membership of a class, with the scores (texts, not numbers).
class ClassStudentList : public JsonRecord<ClassStudentList>
{
public:
    int classStudentId = 0;
    int classId = 0;
    int studentId = 0;
    QString mark;
    QString final;
    QString quiz;
    QString homework;
    QString activity;
    Instant createDate;
    Instant updateDate;
    std::optional<StudentList> student;

    static const JsonFields::Table<ClassStudentList> jsonTable;
};
