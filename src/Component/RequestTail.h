#pragma once

#include <QCoro/QCoroTask>

#include <exception>
#include <optional>

#include "Platform/FilePicker.h"

class PageGuard;
class QWidget;

// The pieces every page repeats around a request it awaits.
namespace RequestTail {

// The failure of an awaited request, shown as a toast while the page is still shown. The
// caller still tests its guard after the catch: a page that went must not go on.
void toastIfShown(const PageGuard &guard, const std::exception &error);

// The file picker on `page`: the file, or nothing when the user cancelled, the picker failed
// (its error toasted) or the page went meanwhile. The caller tests its own guard after it.
QCoro::Task<std::optional<PickedFile>> pickFile(QWidget *page, FilePicker::Request request);

} // namespace RequestTail
