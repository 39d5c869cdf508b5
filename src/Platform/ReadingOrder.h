#pragma once

#include <QList>

class QWidget;

// The order in which Tab and a reader go through a page: rows from the top, each row from its
// start edge, whatever order the widgets were made in (a row built later, an app bar placed
// after its page, a rebuilt list).
namespace ReadingOrder {

// The shown children of `parent` as they are read.
QList<QWidget *> children(QWidget *parent);
// The controls Tab stops at inside `root`, in reading order. A scrolling area that holds
// controls is passed through, not stopped at.
QList<QWidget *> stops(QWidget *root);
// Moves the focus one stop on (or back) through `root`, round at either end.
void tabThrough(QWidget *root, bool forward);
// A page that comes puts the focus on its first control, so a reader starts there and not at
// the page as one long text; a page with no control is read by its title.
void focusFirstControl(QWidget *page);
// A text box that takes Tab for itself.
bool keepsTab(const QWidget *widget);

} // namespace ReadingOrder
