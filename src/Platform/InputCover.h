#pragma once

#include <QColor>
#include <QPointer>
#include <QWidget>

#include "Platform/FocusReturn.h"

// A layer that takes the input from the widget it covers. Covering alone is not enough: while
// engaged, the covered widget is disabled (no key, Tab, focus or pointer input reaches anything
// in it) and the layer swallows every press, wheel turn and key that reaches it. Releasing gives
// the input back and the focus to the widget that had it (or the one in its place, where the
// page rebuilt it meanwhile). What it covers is out of the screen reader's tree too. The update
// gate and every overlay of the navigator are such layers.
class InputCover : public QWidget
{
public:
    InputCover(QWidget *parent, QColor scrim);

    // Takes the input from `covered` and the focus to `focusTarget` (the layer itself when none).
    void engage(QWidget *covered, QWidget *focusTarget = nullptr);
    // Gives the input back; true when the focus went back to the widget that had it.
    bool release();
    bool engaged() const { return _engaged; }

    QWidget *covered() const { return _covered.data(); }
    // A lower layer that closes hands what it covered to the layer above it.
    void setCovered(QWidget *covered);

protected:
    // A press, wheel turn or key goes to its handler as in any widget (a subclass may act on it),
    // then is taken: none goes on to what lies under the layer.
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QColor _scrim;
    QPointer<QWidget> _covered;
    FocusReturn::Mark _focusBefore;
    bool _engaged = false;
};
