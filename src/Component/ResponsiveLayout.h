#pragma once

#include <QPointer>
#include <QWidget>

// Frames every page on wide windows: a tinted background, a 20 margin, and a white rounded
// panel at most 1440 wide in the middle. Narrow windows show the child unframed. The child is
// never re-parented, so the navigator and its pages keep their state across the switch.
class ResponsiveLayout : public QWidget
{
    Q_OBJECT

public:
    explicit ResponsiveLayout(QWidget *child, QWidget *parent = nullptr);

    static bool isWide(const QWidget *context);
    static constexpr int WideFrom = 900;
    static constexpr int Margin = 20;
    static constexpr int MaxPanelWidth = 1440;
    static constexpr int Radius = 18;

    // Where the child sits, in this widget's coordinates.
    QRect panelRect() const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void place();

    QWidget *_panel;
    QPointer<QWidget> _child;
};
