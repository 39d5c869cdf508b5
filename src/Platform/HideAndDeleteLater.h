#pragma once

#include <QWidget>

// Takes a widget off the screen at once and deletes it when the event being handled has ended:
// the press that led here may have come from inside it. Nothing for none.
inline void hideAndDeleteLater(QWidget *widget)
{
    if (!widget)
        return;
    widget->hide();
    widget->deleteLater();
}
