#pragma once

#include <QColor>
#include <QString>

#include "Component/RecordLoad.h"

class QWidget;

// Pieces the pages of one class share.
namespace ClassPageParts {

// The load of the class's own records at `path` (its students, weekly times or files): the
// path's filter, for this class alone.
RecordLoad recordsOf(const QString &path, int classId);
// The same read leniently, for a list the page shows: elements that are no objects are passed
// over, and an answer with no list at `listAt` is told by its message, else by `notAListText`.
RecordLoad lenientRecordsOf(const QString &path, int classId, RecordLoad::ListAt listAt, const QString &notAListText);

// The heading over a class page's list, named `name`: the icon white in a tile of `tint`, the
// title, and a line to the end of the row.
QWidget *listHeading(const QString &name, const QString &icon, QColor tint, const QString &title);

} // namespace ClassPageParts
