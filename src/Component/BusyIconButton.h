#pragma once

#include <QColor>
#include <QPixmap>
#include <QPushButton>
#include <QString>

class CircularProgress;
class QLabel;

// A button whose icon can give way to a spinner. It keeps its text for tests and for
// accessibility, and paints only its frame: the layout inside shows icon and text.
class BusyIconButton : public QPushButton
{
public:
    BusyIconButton(const QString &text, const QPixmap &icon, int spinnerSize, const QColor &ink, QWidget *parent);

    void setBusy(bool busy);

    CircularProgress *spinner() const { return _spinner; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QLabel *_icon;
    CircularProgress *_spinner;
    QLabel *_label;
};
