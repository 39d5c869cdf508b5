#pragma once

#include <QPointer>
#include <QTimer>
#include <QWidget>

class QLabel;

// The layer above the whole window in which toasts appear: at the top left (the end side in
// right to left) of the pages, just below their app bar, at most 400 wide, one at a time, each
// closing after 4 s. A toast takes no click: what stands under it stays usable.
class ToastHost : public QObject
{
    Q_OBJECT

public:
    enum class Kind { Error, Success };

    // `pages` is where the pages stand in `window` (framed on a wide window); the whole window
    // when not given.
    explicit ToastHost(QWidget *window, QWidget *pages = nullptr);
    ~ToastHost() override;

    static ToastHost *instance();

    void show(const QString &text, Kind kind);
    void dismissAll();

    // The toast on screen, or nothing.
    QWidget *current() const { return _toast.data(); }
    QString currentText() const;

    static constexpr int DurationMs = 4000;

Q_SIGNALS:
    void toastShown(const QString &text, ToastHost::Kind kind);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void place();

    QWidget *_window;
    QPointer<QWidget> _pages;
    QPointer<QWidget> _toast;
    QString _text;
    QTimer _timer;
};
