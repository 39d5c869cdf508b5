#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

#include "Component/FontStyles.h"

// Plain text wrapped into at most a given number of lines, the last one cut with an ellipsis.
// Never reads its text as markup.
class ClampedLabel : public QWidget
{
    Q_OBJECT

public:
    ClampedLabel(QString text, TextStyle style, int maxLines, Qt::Alignment alignment, QWidget *parent = nullptr);

    QString text() const { return _text; }
    int maxLines() const { return _maxLines; }
    Qt::Alignment alignment() const { return _alignment; }
    // The lines as drawn at `width` (the current width when none is given).
    QStringList lines(int width = -1) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString _text;
    TextStyle _style;
    int _maxLines;
    Qt::Alignment _alignment;
};
