#pragma once

#include <QColor>
#include <QHash>
#include <QList>
#include <QString>
#include <QWidget>

#include <vector>

#include "Component/FontStyles.h"

// Lines of a section, each an icon at the start, a title with an optional second line under it
// and an optional text at the end, painted by one widget: a section may list hundreds of them,
// and a widget per line costs a layout of every line whenever anything around it moves.
// Titles and second lines wrap at words; the lines stand `Spacing` apart.
class IconLines : public QWidget
{
    Q_OBJECT

public:
    struct Line {
        QString icon; // one of assets/icons
        QColor iconColor;
        QString title;
        QString subtitle; // null: none
        QString end;      // null: none

        bool operator==(const Line &other) const = default;
    };
    struct Styles {
        TextStyle title;
        TextStyle subtitle;
        TextStyle end;
    };

    explicit IconLines(Styles styles, QWidget *parent = nullptr);

    // The same lines again keep their places.
    void setLines(QList<Line> lines);
    const QList<Line> &lines() const { return _lines; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    static constexpr int Spacing = 4;
    static constexpr int IconBox = 28;
    static constexpr int IconSize = 24;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // Where each line's parts stand at one width, in left-to-right terms.
    struct Placed {
        int top = 0;
        int height = 0;
        int textWidth = 0; // room of the title and the second line
        int titleHeight = 0;
        int subtitleHeight = 0;
        int endWidth = 0;
    };
    const std::vector<Placed> &placedAt(int width) const;
    // A text's advance, measured once per font: a long list repeats its names and counts, and
    // shaping a text costs far more than a look-up.
    static int advance(QHash<QString, int> &advances, const QFontMetrics &metrics, const QString &text);
    static int textHeight(const QFontMetrics &metrics, int advance, const QString &text, int width);

    Styles _styles;
    QList<Line> _lines;
    mutable std::vector<Placed> _placed;
    mutable int _placedWidth = -1;
    mutable QHash<int, int> _heights; // the lines' height by the width they were placed in
    // By text: the title's, the second line's and the end text's advance in their fonts.
    mutable QHash<QString, int> _titleAdvances, _subtitleAdvances, _endAdvances;
};
