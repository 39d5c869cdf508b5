#pragma once

#include <QFrame>
#include <QString>
#include <QTimer>

#include <chrono>

class QLabel;

// A short notice in plain text along the bottom of a page, for 4 s. A page shows one at a
// time: the next replaces the one on screen. It lives inside its page, so it is hidden while
// later pages cover it and goes with it; it never takes the focus or a press.
class SnackBar : public QFrame
{
    Q_OBJECT

public:
    // Shows `text` on the page that holds `context` (any widget inside the page); nothing
    // when the context is gone. Answers the bar shown, or nothing.
    static SnackBar *show(QWidget *context, const QString &text);
    // The bar on the page that holds `context` now, or nothing.
    static SnackBar *current(const QWidget *context);

    QString text() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit SnackBar(QWidget *page);
    void setText(const QString &text);
    void place();

    QLabel *_label;
    QTimer _timer;
};
