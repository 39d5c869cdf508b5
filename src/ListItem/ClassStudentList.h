#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "Server/Instant.h"
#include "Server/Json.h"
#include "Server/JsonRecord.h"
#include "ListItem/StudentList.h"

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
