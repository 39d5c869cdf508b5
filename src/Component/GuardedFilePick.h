#pragma once

#include <QCoro/QCoroTask>

#include <optional>

#include "Platform/FilePicker.h"

class QWidget;

namespace GuardedFilePick {

// The file picker on `page`: the file, or nothing when the user cancelled, the picker failed
// (its error toasted) or the page went meanwhile. The caller tests its own guard after it.
QCoro::Task<std::optional<PickedFile>> pick(QWidget *page, FilePicker::Request request);

} // namespace GuardedFilePick
