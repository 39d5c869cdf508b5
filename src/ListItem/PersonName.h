#pragma once

#include <QString>

// How a person of a record (a student, an employee, a chat member or recipient) is named on
// screen, in a question and in an accessible name. A record may come with a blank name and
// last name: it is then named as having none, with its number, so that two such rows are told
// apart and no action reads "ویرایش " with nothing after it.
namespace PersonName {

// The name of a record whose name is blank: "بدون نام (شمارهٔ ۵)".
QString unnamed(qint64 id);

// The name and last name joined (blank parts left out), else `unnamed(id)`: for accessible
// names and questions, where no direction mark belongs.
QString plain(const QString &name, const QString &lastName, qint64 id);

// `plain` as a label shows it: a given name stands in one first-strong isolate, so a Latin
// "Sara Smith" keeps its word order inside a Persian line and cannot reorder what is around it.
QString shown(const QString &name, const QString &lastName, qint64 id);

// Whether `name` and `lastName` are both blank.
bool isBlank(const QString &name, const QString &lastName);

} // namespace PersonName
