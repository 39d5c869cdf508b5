#pragma once

#include "Server/JsonRecord.h"

// The kind of an exercise file; travels as its index.
enum class ClassFileType { homework = 0, train = 1 };

// "ClassFileType.homework" or "ClassFileType.train".
QString classFileTypeName(ClassFileType type);

// One exercise file of a class. Read leniently: the type may come as a number or a text and is
// clamped to a known kind, and unreadable dates become the current time.
class ClassFileList : public JsonRecord<ClassFileList>
{
public:
    int classFileId = 0;
    int classId = 0;
    QString file; // the path on the server
    ClassFileType classFileType = ClassFileType::homework;
    QString title;
    QString description;
    Instant createDate;
    Instant updateDate;

    static const JsonFields::Table<ClassFileList> jsonTable;
};
