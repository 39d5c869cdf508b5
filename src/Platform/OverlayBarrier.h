#pragma once

#include <QPointer>

#include <functional>

#include "Platform/InputCover.h"
#include "Platform/Navigator.h"

class QScrollBar;

// The darkened layer under a dialog. It takes the input from everything under it; a press
// outside the content, Escape and Enter reach it when nothing inside the content took them.
// Content taller than the window scrolls inside the layer.
class OverlayBarrier : public InputCover
{
public:
    OverlayBarrier(QWidget *content, const OverlayOptions &options, std::function<void(bool escape)> onDismiss,
                   QWidget *parent);

    QWidget *content() const { return _content; }
    QWidget *defaultButton() const { return _defaultButton; }
    // Stands along the bottom edge, as a sheet, rather than in the middle.
    void anchorAtBottom() { _atBottom = true; }
    void place();

protected:
    void resizeEvent(QResizeEvent *) override { place(); }
    void wheelEvent(QWheelEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    // Whether content of `height` needs to scroll in `room`; sets the bar's range.
    bool scrolled(int height, int room);
    void placeScrollBar();
    // The focus moved to a widget of the content out of sight: scroll it into view.
    void showFocused(QWidget *focused);

    QPointer<QWidget> _content;
    QPointer<QWidget> _defaultButton;
    QScrollBar *_scrollBar;
    bool _atBottom = false;
    bool _closeOnTapOutside;
    std::function<void(bool)> _onDismiss;
};
