#include "ListItem/ClassStudentList.h"

#include "ListItem/JsonFields.h"

ClassStudentList ClassStudentList::fromJson(const Json &json)
{
    const Json &object = JsonFields::object(json, "ClassStudentList");
    ClassStudentList record;
    record.classStudentId = JsonFields::requiredInt(object, "classStudentId");
    record.classId = JsonFields::requiredInt(object, "classId");
    record.studentId = JsonFields::requiredInt(object, "studentId");
    record.mark = JsonFields::textOr(object, "mark");
    record.final = JsonFields::textOr(object, "final");
    record.quiz = JsonFields::textOr(object, "quiz");
    record.homework = JsonFields::textOr(object, "homework");
    record.activity = JsonFields::textOr(object, "activity");
    record.createDate = JsonFields::requiredDateTime(object, "createDate");
    record.updateDate = JsonFields::requiredDateTime(object, "updateDate");
    record.student = JsonFields::recordOr<StudentList>(object, "student");
    return record;
}

QList<ClassStudentList> ClassStudentList::listFromJson(const Json &answer)
{
    return JsonFields::listFromJson<ClassStudentList>(answer);
}

Json ClassStudentList::toJson() const
{
    Json json = Json::object();
    json["classStudentId"] = classStudentId;
    json["classId"] = classId;
    json["studentId"] = studentId;
    json["mark"] = JsonFields::text(mark);
    json["final"] = JsonFields::text(final);
    json["quiz"] = JsonFields::text(quiz);
    json["homework"] = JsonFields::text(homework);
    json["activity"] = JsonFields::text(activity);
    json["createDate"] = JsonFields::text(createDate.toIso());
    json["updateDate"] = JsonFields::text(updateDate.toIso());
    json["student"] = JsonFields::recordJson(student);
    return json;
}
