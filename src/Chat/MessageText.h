#pragma once

#include <QWidget>

#include <memory>
#include <vector>

class QTextLayout;

// A message's text: wrapped at word boundaries, and anywhere inside a word longer than a line;
// every line at the start edge (the right), each paragraph in a first-strong isolate so that
// its own direction controls reorder nothing outside it. Selectable by mouse, copied with the
// keyboard or the context menu. It lays out exactly as `measure` says, so a list can size a
// row without building one.
class MessageText : public QWidget
{
    Q_OBJECT

public:
    explicit MessageText(QWidget *parent = nullptr);
    ~MessageText() override;

    void setText(const QString &text);
    QString text() const { return _text; }
    // The text as laid out, with its isolates.
    QString shownText() const;
    QString selectedText() const;
    int lineCount() const;

    struct Size {
        int width = 0; // what the widest line needs; the width asked when a paragraph wraps
        int height = 0;
        bool wraps = false; // some paragraph took more than one line
    };
    static Size measure(const QString &text, const QFont &font, int width);
    // Lays the text out `width` wide and answers its measure as `measure` would, shaping it once
    // for this and every later width it is laid out in.
    Size measureAt(int width);

    // Room beside a single line's own width, so that it never wraps where it was measured to fit.
    static constexpr int LineSlack = 4;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    // Lays the text out for `width` when it is not yet: a text is laid out when it is first
    // measured, painted or asked about, never for a size it is given before that. Lines that
    // each hold a whole paragraph are kept for any width they fit in, and drawn shifted to its
    // start edge: shaping a text costs far more than drawing it.
    void layOut(int width) const;
    void layOut() const { layOut(width()); }
    void makeParagraphs() const;
    // How far right of where they were laid out the lines stand.
    qreal shift() const { return width() - _laidOutFor; }
    int positionAt(QPointF point) const;
    void selectAll();
    void copy() const;

    QString _text;
    mutable std::vector<std::unique_ptr<QTextLayout>> _paragraphs; // empty: not made yet
    mutable std::vector<int> _starts;                              // where each paragraph starts in _text
    mutable int _laidOutFor = -1;
    mutable bool _singleLines = false; // each paragraph took one line
    mutable qreal _widest = 0;         // the widest of those lines
    int _anchor = 0;
    int _cursor = 0;
    bool _selecting = false;
};
