#include "Platform/Navigator.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTextEdit>
#include <QVBoxLayout>

#include <algorithm>

#include "Platform/Accessibility.h"
#include "Platform/InputCover.h"
#include "Platform/PageGuard.h"
#include "Platform/ScrollIntoView.h"
#include "Platform/Palette.h"
#include "Platform/BusyControl.h"

namespace {
Navigator *g_navigator = nullptr;

// A control Tab stops at.
bool isTabStop(const QWidget *widget)
{
    return widget->isEnabled() && (widget->focusPolicy() & Qt::TabFocus) && !widget->focusProxy();
}

// The children of `parent` as they are read: rows from the top, each row from its start.
QList<QWidget *> readingOrder(QWidget *parent)
{
    QList<QWidget *> children;
    for (QObject *object : parent->children()) {
        auto *child = qobject_cast<QWidget *>(object);
        if (child && !child->isWindow() && !child->isHidden())
            children << child;
    }
    std::stable_sort(children.begin(), children.end(),
                     [](const QWidget *a, const QWidget *b) { return a->geometry().top() < b->geometry().top(); });
    const bool rightToLeft = parent->layoutDirection() == Qt::RightToLeft;
    QList<QWidget *> ordered;
    for (qsizetype start = 0; start < children.size();) {
        // A row: what begins above the middle of its first member.
        const QRect first = children[start]->geometry();
        qsizetype end = start + 1;
        while (end < children.size() && children[end]->geometry().top() < first.center().y())
            ++end;
        QList<QWidget *> row = children.mid(start, end - start);
        std::stable_sort(row.begin(), row.end(), [rightToLeft](const QWidget *a, const QWidget *b) {
            return rightToLeft ? a->geometry().center().x() > b->geometry().center().x()
                               : a->geometry().center().x() < b->geometry().center().x();
        });
        ordered << row;
        start = end;
    }
    return ordered;
}

void collectStops(QWidget *widget, QList<QWidget *> &stops)
{
    const qsizetype at = stops.size();
    const bool stop = isTabStop(widget);
    if (stop)
        stops << widget;
    for (QWidget *child : readingOrder(widget))
        collectStops(child, stops);
    // A scrolling area that holds controls is passed through, not stopped at.
    if (stop && stops.size() > at + 1 && qobject_cast<QAbstractScrollArea *>(widget))
        stops.remove(at);
}

// Moves the focus one stop on (or back) through `root` in reading order, whatever order the
// widgets were made in: a row built later, an app bar placed after its page, a rebuilt list.
void tabThrough(QWidget *root, bool forward)
{
    QList<QWidget *> stops;
    for (QWidget *child : readingOrder(root))
        collectStops(child, stops);
    if (stops.isEmpty())
        return;
    QWidget *focused = root->window()->focusWidget();
    qsizetype at = -1;
    for (QWidget *each = focused; each && at < 0 && each != root; each = each->parentWidget())
        at = stops.indexOf(each);
    const qsizetype count = stops.size();
    const qsizetype next = at < 0 ? (forward ? 0 : count - 1) : (at + (forward ? 1 : count - 1)) % count;
    QWidget *target = stops[next];
    target->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    FocusReturn::showInView(target);
}

// A page that comes puts the focus on its first control in reading order, so a reader starts
// there and not at the page as one long text; a page with no control is read by its title.
void focusFirstControl(QWidget *page)
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QList<QWidget *> stops;
    for (QWidget *child : readingOrder(page))
        collectStops(child, stops);
    if (!stops.isEmpty()) {
        stops.first()->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (page->accessibleName().isEmpty())
        page->setAccessibleName(Accessibility::titleOf(page));
    page->setFocus(Qt::OtherFocusReason);
}

// A text box that takes Tab for itself.
bool keepsTab(const QWidget *widget)
{
    if (const auto *plain = qobject_cast<const QPlainTextEdit *>(widget))
        return !plain->tabChangesFocus();
    if (const auto *rich = qobject_cast<const QTextEdit *>(widget))
        return !rich->tabChangesFocus();
    return false;
}
} // namespace

Navigator *navigatorKey()
{
    return g_navigator;
}

// The darkened layer under a dialog. It takes the input from everything under it; a press
// outside the content, Escape and Enter reach it when nothing inside the content took them.
class OverlayBarrier : public InputCover
{
public:
    OverlayBarrier(QWidget *content, const OverlayOptions &options, std::function<void(bool escape)> onDismiss,
                   QWidget *parent)
        : InputCover(parent, Palette::Scrim), _content(content), _defaultButton(options.defaultButton),
          _closeOnTapOutside(options.closeOnTapOutside), _onDismiss(std::move(onDismiss))
    {
        setObjectName(QStringLiteral("overlayBarrier"));
        content->setParent(this);
        content->show();
        // A dialog that grows (a progress line, an error) is placed again rather than squeezed,
        // where its rows would stand over one another.
        content->installEventFilter(this);
        // Content taller than the window scrolls inside the layer: the wheel, the bar beside
        // it, and the focus moving to a field out of sight.
        _scrollBar = new QScrollBar(Qt::Vertical, this);
        _scrollBar->setObjectName(QStringLiteral("overlayScrollBar"));
        _scrollBar->hide();
        connect(_scrollBar, &QScrollBar::valueChanged, this, [this] { place(); });
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) { showFocused(now); });
    }

    QWidget *content() const { return _content; }
    QWidget *defaultButton() const { return _defaultButton; }
    void anchorAtBottom() { _atBottom = true; }

    void place()
    {
        if (!_content)
            return;
        // The least height the content's rows need: below it they would stand over one another.
        const int least = std::max(_content->minimumSizeHint().height(), _content->minimumHeight());
        if (_atBottom) {
            const int sheetWidth = std::min(width(), std::max(_content->sizeHint().width(), 640));
            int sheetHeight = std::max(std::min(_content->sizeHint().height(), height() * 9 / 16), least);
            const int room = height();
            const int top = scrolled(sheetHeight, room) ? -_scrollBar->value() : room - sheetHeight;
            _content->setGeometry((width() - sheetWidth) / 2, top, sheetWidth, sheetHeight);
            placeScrollBar();
            return;
        }
        constexpr int Margin = 16;
        QSize size = _content->sizeHint().expandedTo(_content->minimumSize());
        size = size.boundedTo(this->size() - QSize(2 * Margin, 2 * Margin)).expandedTo(QSize(0, 0));
        size.setHeight(std::max(size.height(), least));
        const int room = height() - 2 * Margin;
        const int top = scrolled(size.height(), room) ? Margin - _scrollBar->value() : (height() - size.height()) / 2;
        _content->setGeometry(QRect(QPoint((width() - size.width()) / 2, top), size));
        placeScrollBar();
    }

protected:
    void resizeEvent(QResizeEvent *) override { place(); }
    void wheelEvent(QWheelEvent *event) override
    {
        event->accept();
        if (_scrollBar->isVisible())
            _scrollBar->setValue(_scrollBar->value() - event->angleDelta().y() / 2);
    }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == _content && event->type() == QEvent::LayoutRequest)
            place();
        return InputCover::eventFilter(watched, event);
    }
    void mousePressEvent(QMouseEvent *event) override
    {
        if (_closeOnTapOutside && _content && !_content->geometry().contains(event->position().toPoint()))
            _onDismiss(false);
        event->accept();
    }
    void keyPressEvent(QKeyEvent *event) override
    {
        event->accept();
        if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
            _onDismiss(true);
            return;
        }
        if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter)
            return;
        // Enter presses the focused button, as Space does; from anywhere else, the default one.
        auto *focused = qobject_cast<QAbstractButton *>(window()->focusWidget());
        auto *button = focused && _content && _content->isAncestorOf(focused)
                           ? focused
                           : qobject_cast<QAbstractButton *>(_defaultButton.data());
        if (button && button->isEnabled() && button->isVisible())
            button->click();
    }

private:
    // Whether content of `height` needs to scroll in `room`; sets the bar's range.
    bool scrolled(int height, int room)
    {
        const int excess = std::max(0, height - room);
        _scrollBar->setRange(0, excess);
        _scrollBar->setPageStep(std::max(1, room));
        _scrollBar->setSingleStep(24);
        _scrollBar->setVisible(excess > 0);
        return excess > 0;
    }

    void placeScrollBar()
    {
        if (!_scrollBar->isVisible())
            return;
        const int barWidth = _scrollBar->sizeHint().width();
        const QRect box = _content->geometry();
        // Beside the content on its outer side, inside the window.
        const int x =
            isRightToLeft() ? std::max(0, box.left() - barWidth - 2) : std::min(width() - barWidth, box.right() + 3);
        _scrollBar->setGeometry(x, 0, barWidth, height());
        _scrollBar->raise();
    }

    // The focus moved to a widget of the content out of sight: scroll it into view.
    void showFocused(QWidget *focused)
    {
        if (!_scrollBar->isVisible() || !focused || !_content || !_content->isAncestorOf(focused))
            return;
        const QRect shown(focused->mapTo(this, QPoint()), focused->size());
        if (shown.top() < 0)
            _scrollBar->setValue(_scrollBar->value() + shown.top() - 16);
        else if (shown.bottom() > height())
            _scrollBar->setValue(_scrollBar->value() + shown.bottom() - height() + 16);
    }

    QPointer<QWidget> _content;
    QPointer<QWidget> _defaultButton;
    QScrollBar *_scrollBar;
    bool _atBottom = false;
    bool _closeOnTapOutside;
    std::function<void(bool)> _onDismiss;
};

Navigator::Navigator(QWidget *parent) : QWidget(parent), _stack(new QStackedWidget(this))
{
    setObjectName(QStringLiteral("navigator"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_stack);
    // A plain container to the reader, who would otherwise say "layered pane" on every page.
    Accessibility::setRole(_stack, QAccessible::Grouping);
    // Tells the reader the title of each page that comes; it draws nothing and takes nothing.
    _announcer = new QWidget(this);
    _announcer->setObjectName(QStringLiteral("pageAnnouncer"));
    _announcer->setAttribute(Qt::WA_TransparentForMouseEvents);
    _announcer->setFocusPolicy(Qt::NoFocus);
    _announcer->setGeometry(0, 0, 1, 1);
    Accessibility::setRole(_announcer, Accessibility::AnnouncementRole);
    _announcer->hide();
    g_navigator = this;
    qApp->installEventFilter(this);
}

bool Navigator::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    const bool tab = key->key() == Qt::Key_Tab && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    const bool backtab = key->key() == Qt::Key_Backtab ||
                         (key->key() == Qt::Key_Tab && (key->modifiers() & ~Qt::KeypadModifier) == Qt::ShiftModifier);
    if (tab || backtab) {
        auto *widget = qobject_cast<QWidget *>(watched);
        QWidget *root = topOverlay() ? topOverlay() : topPage();
        if (!widget || !root || widget != widget->window()->focusWidget() ||
            !(widget == root || root->isAncestorOf(widget) || isAncestorOf(widget)) || keepsTab(widget))
            return false;
        tabThrough(root, tab);
        return true;
    }
    if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) ||
        (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier || key->isAutoRepeat())
        return false;
    auto *button = qobject_cast<QAbstractButton *>(watched);
    if (!button || button->window()->focusWidget() != button || !button->isEnabled() || !isAncestorOf(button))
        return false;
    if (!BusyControl::isBusy(button))
        button->click();
    return true;
}

void Navigator::keyPressEvent(QKeyEvent *event)
{
    // The first page has nowhere to go back to: its back button asks to sign out, which a stray
    // Escape must not.
    if (event->key() != Qt::Key_Escape || event->modifiers() != Qt::NoModifier || !_overlays.isEmpty() ||
        _pages.size() < 2 || !_pages.last().widget) {
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
    for (const char *name : {"appBarBack", "backButton"}) {
        for (auto *back : _pages.last().widget->findChildren<QAbstractButton *>(QString::fromLatin1(name))) {
            if (back->isVisible() && back->isEnabled()) {
                back->click();
                return;
            }
        }
    }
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
    QWidget *from = topOverlay() ? topOverlay() : topPage();
    entry.opener = FocusReturn::mark(from ? window()->focusWidget() : nullptr, from);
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
            focusFirstControl(top);
        if (_announced != top)
            announceTop();
    }
    Q_EMIT pagesChanged();
}

void Navigator::announceTop()
{
    QWidget *top = topPage();
    _announced = top;
    const QString title = Accessibility::titleOf(top);
    if (title.isEmpty())
        return;
    _announcer->hide();
    _announcer->setAccessibleName(title);
    _announcer->show();
    _announcer->lower();
    Accessibility::alert(_announcer);
}

void Navigator::returnFocus(const Entry &closed)
{
    if (!_overlays.isEmpty() || _pages.isEmpty() || closed.opener.root != _pages.last().widget)
        return;
    FocusReturn::restore(closed.opener);
}

QFuture<QVariant> Navigator::push(QWidget *page)
{
    return addPage(page);
}

QFuture<QVariant> Navigator::pushReplacement(QWidget *page, const QVariant &result)
{
    if (_pages.isEmpty())
        return addPage(page);
    const Entry old = _pages.takeLast();
    auto future = addPage(page);
    // The page in its place goes back where the replaced one would have.
    _pages.last().opener = old.opener;
    removeEntry(old, result);
    closeOrphanedOverlays();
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
        if (overlayRefuses(_overlays.size() - 1))
            return false;
        closeOverlayAt(_overlays.size() - 1, result);
        return true;
    }
    if (_pages.size() <= 1)
        return false;
    const Entry top = _pages.takeLast();
    removeEntry(top, result);
    showTop();
    closeOrphanedOverlays();
    returnFocus(top);
    return true;
}

void Navigator::maybePop(const QVariant &result)
{
    if (!_overlays.isEmpty()) {
        // A back request never reaches the page under an open overlay.
        const qsizetype top = _overlays.size() - 1;
        if (_overlays[top].dismissible && !overlayRefuses(top))
            closeOverlayAt(top, result);
        return;
    }
    if (!_pages.isEmpty()) {
        if (auto *handler = dynamic_cast<BackHandler *>(_pages.last().widget.data())) {
            if (handler->handleBackRequest())
                return;
        }
    }
    pop(result);
}

bool Navigator::close(QWidget *widget, const QVariant &result)
{
    if (!widget)
        return false;
    for (qsizetype i = 0; i < _pages.size(); ++i) {
        if (_pages[i].widget != widget)
            continue;
        if (_pages.size() <= 1)
            return false;
        const bool wasTop = i == _pages.size() - 1;
        const Entry entry = _pages.takeAt(i);
        removeEntry(entry, result);
        if (wasTop)
            showTop();
        else
            Q_EMIT pagesChanged();
        closeOrphanedOverlays();
        if (wasTop)
            returnFocus(entry);
        return true;
    }
    return closeOverlay(widget, result);
}

QFuture<QVariant> Navigator::showDialog(QWidget *content, bool closeOnTapOutside)
{
    OverlayOptions options;
    options.closeOnTapOutside = closeOnTapOutside;
    return showDialog(content, options);
}

QFuture<QVariant> Navigator::showDialog(QWidget *content, OverlayOptions options)
{
    Entry entry;
    entry.widget = content;
    entry.dismissible = options.dismissible;
    entry.owner = options.owner ? options.owner : topPage();
    entry.owned = !entry.owner.isNull();
    entry.promise = std::make_shared<QPromise<QVariant>>();
    entry.promise->start();
    QPointer<QWidget> target = content;
    // Read as a dialog named by its title: the first line of text at its top.
    if (content->accessibleName().isEmpty()) {
        for (QLabel *label : content->findChildren<QLabel *>()) {
            if (!label->isHidden() && !label->text().trimmed().isEmpty()) {
                content->setAccessibleName(Accessibility::spoken(label->text()));
                break;
            }
        }
    }
    Accessibility::setRole(content, QAccessible::Dialog);
    entry.barrier = new OverlayBarrier(
        content, options, [this, target](bool escape) { dismissOverlay(target.data(), escape); }, this);
    QWidget *covered = _overlays.isEmpty() ? static_cast<QWidget *>(_stack) : _overlays.last().barrier;
    QWidget *focusTarget =
        options.defaultButton && content->isAncestorOf(options.defaultButton) ? options.defaultButton : content;
    _overlays.append(entry);
    entry.barrier->engage(covered, focusTarget);
    Q_EMIT overlaysChanged();
    return entry.promise->future();
}

QFuture<QVariant> Navigator::showBottomSheet(QWidget *content)
{
    OverlayOptions options;
    options.closeOnTapOutside = true;
    QFuture<QVariant> closed = showDialog(content, options);
    if (!_overlays.isEmpty() && _overlays.last().barrier) {
        _overlays.last().barrier->anchorAtBottom();
        _overlays.last().barrier->place();
    }
    return closed;
}

qsizetype Navigator::overlayIndex(const QWidget *widget) const
{
    for (qsizetype i = _overlays.size() - 1; i >= 0; --i) {
        const QWidget *content = _overlays[i].widget.data();
        if (content && widget && (content == widget || content->isAncestorOf(widget)))
            return i;
    }
    return -1;
}

bool Navigator::closeOverlay(QWidget *widget, const QVariant &result)
{
    const qsizetype index = overlayIndex(widget);
    if (index < 0)
        return false;
    closeOverlayAt(index, result);
    return true;
}

void Navigator::dismissOverlay(QWidget *content, bool escape)
{
    const qsizetype index = overlayIndex(content);
    if (index < 0 || (escape && !_overlays[index].dismissible) || overlayRefuses(index))
        return;
    closeOverlayAt(index, {});
}

bool Navigator::overlayRefuses(qsizetype index) const
{
    const Entry &entry = _overlays[index];
    if (entry.busy)
        return true;
    auto *handler = dynamic_cast<BackHandler *>(entry.widget.data());
    return handler && handler->handleBackRequest();
}

void Navigator::setOverlayBusy(QWidget *widget, bool busy)
{
    if (const qsizetype index = overlayIndex(widget); index >= 0)
        _overlays[index].busy = busy;
}

bool Navigator::isOverlayBusy(const QWidget *widget) const
{
    const qsizetype index = overlayIndex(widget);
    return index >= 0 && _overlays[index].busy;
}

void Navigator::closeOverlayAt(qsizetype index, const QVariant &result)
{
    const Entry entry = _overlays.takeAt(index);
    if (index < _overlays.size()) {
        // A lower overlay closes: the one above it now covers what it covered.
        _overlays[index].barrier->setCovered(entry.barrier->covered());
        removeEntry(entry, result);
    } else {
        // Given back before the layer hides, so the focus never passes through anything else.
        const bool restored = entry.barrier->release();
        removeEntry(entry, result);
        if (!restored)
            focusTop();
    }
    Q_EMIT overlaysChanged();
    // An overlay opened for something inside this one goes with it.
    closeOrphanedOverlays();
}

void Navigator::closeOrphanedOverlays()
{
    for (qsizetype i = _overlays.size() - 1; i >= 0; --i) {
        if (i >= _overlays.size())
            continue;
        const Entry &entry = _overlays[i];
        if (entry.owned && !PageGuard::isShown(entry.owner.data()))
            closeOverlayAt(i, {});
    }
}

void Navigator::focusTop()
{
    if (!_overlays.isEmpty()) {
        OverlayBarrier *barrier = _overlays.last().barrier;
        QWidget *button = barrier->defaultButton();
        if (button && button->isEnabled())
            button->setFocus(Qt::OtherFocusReason);
        else if (barrier->content())
            barrier->content()->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (!_pages.isEmpty() && _pages.last().widget)
        _pages.last().widget->setFocus(Qt::OtherFocusReason);
}

void Navigator::closeAllOverlays()
{
    while (!_overlays.isEmpty())
        closeOverlayAt(_overlays.size() - 1, {});
}

QWidget *Navigator::topPage() const
{
    return _pages.isEmpty() ? nullptr : _pages.last().widget.data();
}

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
