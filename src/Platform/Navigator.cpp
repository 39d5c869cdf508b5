#include "Platform/Navigator.h"

#include <QMouseEvent>
#include <algorithm>
#include <QPainter>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "Platform/PageGuard.h"

namespace {
Navigator *g_navigator = nullptr;
}

Navigator *navigatorKey() { return g_navigator; }

// The darkened layer under a dialog; a press outside the content closes it when allowed.
class OverlayBarrier : public QWidget
{
public:
    OverlayBarrier(QWidget *content, bool closeOnTapOutside, std::function<void()> onTapOutside,
                   QWidget *parent)
        : QWidget(parent), _content(content), _closeOnTapOutside(closeOnTapOutside),
          _onTapOutside(std::move(onTapOutside))
    {
        setObjectName(QStringLiteral("overlayBarrier"));
        setAttribute(Qt::WA_NoSystemBackground);
        content->setParent(this);
        content->show();
    }

    QWidget *content() const { return _content; }
    void anchorAtBottom() { _atBottom = true; }

    void place()
    {
        if (!_content)
            return;
        if (_atBottom) {
            const int sheetWidth = std::min(width(), std::max(_content->sizeHint().width(), 640));
            const int sheetHeight = std::min(_content->sizeHint().height(), height() * 9 / 16);
            _content->setGeometry((width() - sheetWidth) / 2, height() - sheetHeight, sheetWidth, sheetHeight);
            return;
        }
        QSize size = _content->sizeHint().expandedTo(_content->minimumSize());
        size = size.boundedTo(this->size() - QSize(32, 32)).expandedTo(QSize(0, 0));
        _content->setGeometry(QRect(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(0, 0, 0, 138));
    }
    void resizeEvent(QResizeEvent *) override { place(); }
    void mousePressEvent(QMouseEvent *event) override
    {
        if (_closeOnTapOutside && _content && !_content->geometry().contains(event->position().toPoint()))
            _onTapOutside();
        event->accept();
    }

private:
    QPointer<QWidget> _content;
    bool _atBottom = false;
    bool _closeOnTapOutside;
    std::function<void()> _onTapOutside;
};

Navigator::Navigator(QWidget *parent) : QWidget(parent), _stack(new QStackedWidget(this))
{
    setObjectName(QStringLiteral("navigator"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_stack);
    g_navigator = this;
}

Navigator::~Navigator()
{
    if (g_navigator == this)
        g_navigator = nullptr;
    // Window teardown: every page and overlay goes, and every waiting opener hears of it.
    const auto overlays = std::exchange(_overlays, {});
    const auto pages = std::exchange(_pages, {});
    for (const auto &entry : overlays)
        removeEntry(entry, {});
    for (const auto &entry : pages)
        removeEntry(entry, {});
}

QFuture<QVariant> Navigator::addPage(QWidget *page)
{
    Entry entry;
    entry.widget = page;
    entry.promise = std::make_shared<QPromise<QVariant>>();
    entry.promise->start();
    _stack->addWidget(page);
    _pages.append(entry);
    showTop();
    return entry.promise->future();
}

void Navigator::removeEntry(Entry entry, const QVariant &result)
{
    if (QWidget *widget = entry.widget.data()) {
        PageGuard::markGone(widget);
        if (_stack->indexOf(widget) >= 0)
            _stack->removeWidget(widget);
        widget->hide();
        widget->deleteLater();
    }
    if (entry.barrier) {
        PageGuard::markGone(entry.barrier);
        entry.barrier->hide();
        entry.barrier->deleteLater();
    }
    if (entry.promise) {
        entry.promise->addResult(result);
        entry.promise->finish();
    }
}

void Navigator::showTop()
{
    if (!_pages.isEmpty() && _pages.last().widget) {
        QWidget *top = _pages.last().widget.data();
        _stack->setCurrentWidget(top);
        if (_overlays.isEmpty())
            top->setFocus();
    }
    Q_EMIT pagesChanged();
}

QFuture<QVariant> Navigator::push(QWidget *page) { return addPage(page); }

QFuture<QVariant> Navigator::pushReplacement(QWidget *page, const QVariant &result)
{
    if (_pages.isEmpty())
        return addPage(page);
    const Entry old = _pages.takeLast();
    auto future = addPage(page);
    removeEntry(old, result);
    return future;
}

QFuture<QVariant> Navigator::pushAndRemoveUntil(QWidget *page)
{
    closeAllOverlays();
    const auto old = std::exchange(_pages, {});
    auto future = addPage(page);
    for (qsizetype i = old.size() - 1; i >= 0; --i)
        removeEntry(old[i], {});
    return future;
}

bool Navigator::pop(const QVariant &result)
{
    if (!_overlays.isEmpty()) {
        closeOverlayAt(_overlays.size() - 1, result);
        return true;
    }
    if (_pages.size() <= 1)
        return false;
    const Entry top = _pages.takeLast();
    removeEntry(top, result);
    showTop();
    return true;
}

void Navigator::maybePop(const QVariant &result)
{
    if (_overlays.isEmpty() && !_pages.isEmpty()) {
        if (auto *handler = dynamic_cast<BackHandler *>(_pages.last().widget.data())) {
            if (handler->handleBackRequest())
                return;
        }
    }
    pop(result);
}

QFuture<QVariant> Navigator::showDialog(QWidget *content, bool closeOnTapOutside)
{
    Entry entry;
    entry.widget = content;
    entry.promise = std::make_shared<QPromise<QVariant>>();
    entry.promise->start();
    QPointer<QWidget> target = content;
    entry.barrier = new OverlayBarrier(
        content, closeOnTapOutside, [this, target] { closeOverlay(target.data()); }, this);
    entry.barrier->setGeometry(rect());
    entry.barrier->show();
    entry.barrier->raise();
    _overlays.append(entry);
    content->setFocus();
    Q_EMIT overlaysChanged();
    return entry.promise->future();
}

QFuture<QVariant> Navigator::showBottomSheet(QWidget *content)
{
    QFuture<QVariant> closed = showDialog(content, true);
    if (!_overlays.isEmpty() && _overlays.last().barrier) {
        _overlays.last().barrier->anchorAtBottom();
        _overlays.last().barrier->place();
    }
    return closed;
}

bool Navigator::closeOverlay(QWidget *widget, const QVariant &result)
{
    for (qsizetype i = _overlays.size() - 1; i >= 0; --i) {
        QWidget *content = _overlays[i].widget.data();
        if (content && widget && (content == widget || content->isAncestorOf(widget))) {
            closeOverlayAt(i, result);
            return true;
        }
    }
    return false;
}

void Navigator::closeOverlayAt(qsizetype index, const QVariant &result)
{
    const Entry entry = _overlays.takeAt(index);
    removeEntry(entry, result);
    if (_overlays.isEmpty() && !_pages.isEmpty() && _pages.last().widget)
        _pages.last().widget->setFocus();
    Q_EMIT overlaysChanged();
}

void Navigator::closeAllOverlays()
{
    while (!_overlays.isEmpty())
        closeOverlayAt(_overlays.size() - 1, {});
}

QWidget *Navigator::topPage() const { return _pages.isEmpty() ? nullptr : _pages.last().widget.data(); }

QWidget *Navigator::topOverlay() const
{
    return _overlays.isEmpty() ? nullptr : _overlays.last().widget.data();
}

QList<QWidget *> Navigator::pages() const
{
    QList<QWidget *> result;
    for (const auto &entry : _pages)
        result.append(entry.widget.data());
    return result;
}

bool Navigator::holds(const QWidget *page) const
{
    for (const auto &entry : _pages) {
        if (entry.widget == page)
            return true;
    }
    return false;
}

void Navigator::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    for (const auto &entry : _overlays) {
        if (entry.barrier)
            entry.barrier->setGeometry(rect());
    }
}
