#pragma once

#include <QPointer>
#include <QTimer>
#include <QWidget>

class QLabel;

// The layer above the whole window in which toasts appear: at the top left (the end side in
// right to left) of the pages, just below the top edge the page on top has told (its app bar),
// at most 400 wide, one at a time, each closing after 4 s. A toast takes no click: what stands
// under it stays usable. It stands lower where it would hide a control, and it never hides the
// focused control or the one just pressed, wherever the focus goes while it shows.
// A toast belongs to the page it was shown for: it goes when another page comes on top, except
// a success whose page closed (the success is what closed it), which stays its 4 s.
class ToastHost : public QObject
{
    Q_OBJECT

public:
    enum class Kind { Error, Success };

    // `pages` is where the pages stand in `window` (framed on a wide window); the whole window
    // when not given. When it is the navigator, toasts follow its pages.
    explicit ToastHost(QWidget *window, QWidget *pages = nullptr);
    ~ToastHost() override;

    static ToastHost *instance();

    // Toasts for `page` stand below `edge` (a widget at the top of the page, its app bar).
    static void setTopEdge(QWidget *page, QWidget *edge);

    // `context` is the page the toast is for, or a widget on it; the page on top when none.
    void show(const QString &text, Kind kind, QWidget *context = nullptr);
    void dismissAll();
    // Dismisses the toast shown for the page of `context` (a step of it is done), if any.
    void dismissFor(QWidget *context);

    // The toast on screen, or nothing.
    QWidget *current() const { return _toast.data(); }
    QString currentText() const;

    static constexpr int DurationMs = 4000;
    // The top edge of a page that told none: the height of an app bar.
    static constexpr int DefaultTop = 56;

Q_SIGNALS:
    void toastShown(const QString &text, ToastHost::Kind kind);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void place();
    void pagesChanged();
    QWidget *topPage() const;
    QWidget *pageOf(QWidget *context) const;

    QWidget *_window;
    QPointer<QWidget> _pages;
    QPointer<QWidget> _toast;
    QPointer<QWidget> _page;
    QPointer<QWidget> _pressed; // the control last pressed in the window
    Kind _kind = Kind::Error;
    QString _text;
    QTimer _timer;
};
