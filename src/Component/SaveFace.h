#pragma once

class QAbstractButton;
class QStackedWidget;
class QWidget;

// A save button's two faces: the stack shows `button` (index 0) and, in its place while saving,
// a small teal circle named "saveProgress" (index 1). The caller sizes and places the stack.
namespace SaveFace {

QStackedWidget *around(QAbstractButton *button, QWidget *parent);

} // namespace SaveFace
