#pragma once

#include <QColor>
#include <QTimer>
#include <QWidget>

#include <optional>

#include "Platform/Palette.h"

// The circular progress indicator: a turning arc over a track, or a fixed arc for a known
// fraction, painted again only when the arc it shows changes. Animation can be switched off for
// tests and benchmarks.
class CircularProgress : public QWidget
{
    Q_OBJECT

public:
    explicit CircularProgress(QWidget *parent = nullptr, int diameter = 36, QColor arc = Palette::Teal,
                              QColor track = Qt::transparent, qreal strokeWidth = 4);

    // A fraction in 0..1 shows that much of the circle; a negative one turns indefinitely.
    void setValue(qreal fraction);
    qreal value() const { return _value; }

    static void setAnimationsEnabled(bool enabled);
    // The share of `total` that `done` is, within 0..1, as a transfer reports it; none while the
    // total is not known.
    static std::optional<qreal> fraction(qint64 done, qint64 total);

    void setArcColor(QColor arc);
    QColor arcColor() const { return _arc; }

    QSize sizeHint() const override { return {_diameter, _diameter}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void turnWhileShown();

    int _diameter;
    QColor _arc;
    QColor _track;
    qreal _stroke;
    qreal _value = -1;
    int _angle = 0;
    QTimer _timer;
};
