#pragma once

#include <QPoint>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>

class CircularProgress;
class QAbstractButton;
class QShortcut;

// A content that can be pulled to reload, also when it is short or empty: a drag down that
// starts at its top (a mouse, or a touch that the system turns into one), or the wheel turned
// on past the top, shows an indicator that fills as the pull goes; past the threshold the pull
// reloads. F5 reloads while the content is shown. A press that turned into a pull does not
// click what it started on.
class PullToRefresh : public QWidget
{
    Q_OBJECT

public:
    PullToRefresh(QWidget *content, std::function<void()> onRefresh, QWidget *parent = nullptr);
    ~PullToRefresh() override;

    QWidget *content() const { return _content; }
    // How far the current pull has gone, 0 when none; the indicator shows while above 0.
    int pullDistance() const { return _distance; }
    bool indicatorShown() const;

    // Pixels of drag, or eighths of a degree of wheel turn, that make a pull reload.
    static constexpr int DragThreshold = 80;
    static constexpr int WheelThreshold = 240;
    // A drag shorter than this is still a press on what it started on.
    static constexpr int DragSlop = 10;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    bool atTop(QWidget *receiver) const;
    void setDistance(int distance);
    void finish(bool reload);
    void placeIndicator();

    QWidget *_content;
    std::function<void()> _onRefresh;
    CircularProgress *_indicator;
    QShortcut *_shortcut;
    bool _pressed = false;
    bool _pulling = false;
    QPoint _pressAt;
    int _distance = 0;
    int _wheel = 0;
    qulonglong _lastWheelStamp = ~0ULL;
    QPointF _lastWheelAt;
    // A wheel pull that stops short of the threshold lets go after a pause.
    QTimer _wheelRest;
};
