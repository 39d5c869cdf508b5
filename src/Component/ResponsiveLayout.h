#pragma once

#include <QImage>
#include <QList>
#include <QPointer>
#include <QRegion>
#include <QWidget>

class QPainter;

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
    // The frame as it stands behind the page (the tinted background, the shadow and the panel),
    // where it meets `exposed` (in this widget's coordinates).
    void paintBackdrop(QPainter &painter, const QRegion &exposed) const;

    // The pixels of `part` (in device pixels) of the background, the shadow and a panel at
    // `covered`, for a frame of `size` at `ratio`, drawn alone.
    static QImage drawBackdropPart(QSize size, qreal ratio, QRect covered, QRect part);

    // That picture for one size and display scale, kept as its four corners in device pixels:
    // every row between them repeats a corner's inner row and every column its inner column, so
    // the frame is painted from the corners and no picture of the whole window is held.
    class Backdrop
    {
    public:
        Backdrop() = default;
        Backdrop(QSize size, qreal ratio, QRect covered);

        bool fits(QSize size, qreal ratio) const { return !_pieces.isEmpty() && size == _size && ratio == _ratio; }
        // Onto a painter whose device is at `ratio`, each piece that meets `exposed` (in
        // logical coordinates) on its own device pixels.
        void paint(QPainter &painter, const QRegion &exposed) const;
        // The bytes of the corners it holds.
        qsizetype bytes() const;

    private:
        struct Piece {
            QImage image;
            QRect source; // in the image
            QRect target; // in device pixels of the frame
        };
        QSize _size;
        qreal _ratio = 0;
        QList<Piece> _pieces;
    };

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void place();

    QWidget *_panel;
    QWidget *_corners;
    QPointer<QWidget> _child;
    mutable Backdrop _backdrop; // for the current size
};

// The cards of a hub: one column on a narrow window; on a wide one, two or three equal columns
// by the width the grid itself is given, spacer boxes dropped, lines flowing right to left.
class ResponsiveMenuGrid : public QWidget
{
    Q_OBJECT

public:
    explicit ResponsiveMenuGrid(QList<QWidget *> children, QWidget *parent = nullptr);

    // A plain box of the given height that only the one-column form keeps.
    static QWidget *spacerBox(int height);

    static int columnsFor(qreal width) { return width >= 1180 ? 3 : 2; }
    static qreal tileWidthFor(qreal width)
    {
        const int columns = columnsFor(width);
        return (width - (columns - 1) * Gap) / columns;
    }

    static constexpr int Gap = 20;
    static constexpr int LineGap = 8;
    static constexpr int EdgeGap = 16;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return arrange(width, false); }
    QSize sizeHint() const override { return {width(), heightForWidth(width())}; }
    QSize minimumSizeHint() const override { return {0, 0}; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    // Places the children for `width` (when `apply`) and answers the height they take.
    int arrange(int width, bool apply) const;
    static int heightOf(QWidget *child, int width);

    QList<QWidget *> _children;
};
