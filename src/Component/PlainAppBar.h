#pragma once

#include <QList>
#include <QString>
#include <QWidget>

class QLabel;
class QToolButton;

// A plain bar in the accent colour: back at the start, the title beside it, icon actions at
// the end, all in white. No logo, badge or poll. Back asks the navigator to go back.
class PlainAppBar : public QWidget
{
    Q_OBJECT

public:
    explicit PlainAppBar(QString title, QWidget *parent = nullptr);

    // An icon action at the end of the bar; the bar takes it over and styles it.
    QToolButton *addAction(const QString &icon, const QString &tooltip, const QString &objectName);
    QString title() const;

    QSize sizeHint() const override;

    static constexpr int BarHeight = 56;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *_title;
    QWidget *_actions;
};
