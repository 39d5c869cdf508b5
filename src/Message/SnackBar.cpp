/*
 * Shows a plain-text notice as a strip along the bottom of the page that holds a given widget.
 * `show` finds that page through `pageOf` and reuses the bar still running there rather than
 * adding a second one. `current` picks the direct child bar whose timer is active, and `setText`
 * sets the text, places and raises the bar, then restarts the timer. The bar follows its page's
 * resizes through the event filter, and hides and deletes itself when the timer ends.
 */
#include "Message/SnackBar.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>

#include "Platform/AppFonts.h"
#include "Platform/Navigator.h"
#include "Platform/PageGuard.h"
#include "Platform/Palette.h"
#include "Platform/StyleSheet.h"
#include "Platform/Tuning.h"

namespace {
// The navigator's page that holds `widget`; a widget outside the navigator (inside a dialog,
// say) shows on the top page, and one outside any navigator on its own window.
QWidget *pageOf(const QWidget *widget)
{
    Navigator *navigator = navigatorKey();
    if (navigator) {
        for (const QWidget *w = widget; w; w = w->parentWidget()) {
            if (navigator->holds(w))
                return const_cast<QWidget *>(w);
        }
        // No held page lies on the parent chain, yet the widget sits inside the navigator, so the
        // page on top is taken.
        if (navigator->isAncestorOf(widget))
            return navigator->topPage();
    }
    return widget ? widget->window() : nullptr;
}
} // namespace

SnackBar::SnackBar(QWidget *page) : QFrame(page)
{
    setObjectName(QStringLiteral("snackBar"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_StyledBackground);
    setFocusPolicy(Qt::NoFocus);
    setLayoutDirection(page->layoutDirection());
    setStyleSheet(StyleSheet(QStringLiteral("QFrame#snackBar")).background(Palette::SnackBarGrey));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 14, 16, 14);
    _label = new QLabel(this);
    _label->setObjectName(QStringLiteral("snackBarText"));
    _label->setTextFormat(Qt::PlainText);
    _label->setWordWrap(true);
    _label->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    _label->setFont(AppFonts::font(QStringLiteral("YekanBakh"), 14));
    _label->setStyleSheet(StyleSheet::text(Palette::White));
    layout->addWidget(_label, 1);

    _timer.setSingleShot(true);
    connect(&_timer, &QTimer::timeout, this, [this] {
        hide();
        deleteLater();
    });
    // The page's resizes and layout requests reach `eventFilter`, which keeps the bar spanning the
    // page's full width.
    page->installEventFilter(this);
}

SnackBar *SnackBar::show(QWidget *context, const QString &text)
{
    if (!PageGuard::isShown(context))
        return nullptr;
    QWidget *page = pageOf(context);
    if (!page)
        return nullptr;
    // A bar whose timer has ended awaits deletion and is skipped, so a new bar is built beside it.
    SnackBar *bar = current(page);
    if (!bar)
        bar = new SnackBar(page);
    bar->setText(text);
    return bar;
}

SnackBar *SnackBar::current(const QWidget *context)
{
    const QWidget *page = context ? pageOf(context) : nullptr;
    if (!page)
        return nullptr;
    // One that is on its way out (its time ran out) no longer counts.
    for (auto *bar : page->findChildren<SnackBar *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (bar->_timer.isActive())
            return bar;
    }
    return nullptr;
}

QString SnackBar::text() const
{
    return _label->text();
}

void SnackBar::setText(const QString &text)
{
    _label->setText(text);
    place();
    QFrame::show();
    raise();
    // Each new text restarts the full duration, so a replaced notice never closes early.
    _timer.start(Tuning::current().snackBarDuration);
}

bool SnackBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest))
        place();
    return QFrame::eventFilter(watched, event);
}

void SnackBar::place()
{
    QWidget *page = parentWidget();
    if (!page)
        return;
    const int width = page->width();
    // The wrapped height for the page's width is used when the layout gives one, else the size
    // hint, with 48 as the floor: a hint of 40 gives 48.
    const int height = std::max(48, heightForWidth(width) > 0 ? heightForWidth(width) : sizeHint().height());
    // Pinned to the page's bottom: on a 600-high page a 48-high bar stands at y 552.
    setGeometry(0, page->height() - height, width, height);
    raise();
}
