/*
 * Sets up a page from Inputs: its object name, a right-to-left direction, an optional filled
 * background, and a zero-spacing column whose first item is the bar. The bar is either the page's
 * own widget or an AppBarWidget built from Inputs::bar, and the page's toasts are placed below it.
 * The static helpers make frameless scroll areas, scroll nested areas so a widget shows, and
 * centre a width-capped column.
 */
#include "Component/PageFrame.h"

#include <QHBoxLayout>
#include <QPalette>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include "Component/BoxLayouts.h"
#include "Message/ToastHost.h"
#include "Platform/Navigator.h"

// Keeps the default toast top and the bar height equal at compile time.
static_assert(ToastHost::DefaultTop == AppBarWidget::BarHeight,
              "a page without a bar keeps toasts where a bar would end");

PageFrame::PageFrame(QWidget *page, Inputs inputs) : _page(page)
{
    if (!inputs.objectName.isEmpty())
        page->setObjectName(inputs.objectName);
    page->setLayoutDirection(Qt::RightToLeft);
    // With no background the palette is left untouched and the page draws the window's own.
    if (inputs.background) {
        page->setAutoFillBackground(true);
        QPalette background = page->palette();
        background.setColor(QPalette::Window, *inputs.background);
        page->setPalette(background);
    }

    _column = BoxLayouts::column(page, 0);

    if (inputs.ownBar) {
        _bar = inputs.ownBar;
    } else {
        // An onBack the caller gave always wins. Otherwise Back::Close makes back close this page,
        // and Back::Request leaves onBack empty for AppBarWidget.
        if (!inputs.bar.onBack && inputs.back == Back::Close)
            inputs.bar.onBack = closer(page);
        _appBar = new AppBarWidget(std::move(inputs.bar), page);
        _bar = _appBar;
    }
    _column->addWidget(_bar);
    // Runs after the bar is in the column, so toasts start under it.
    ToastHost::setTopEdge(page, _bar);
}

std::function<void()> PageFrame::closer(QWidget *page)
{
    // The QPointer makes a call after the page is deleted do nothing instead of passing a dangling
    // page to the navigator.
    return [page = QPointer<QWidget>(page)] {
        if (Navigator *navigator = navigatorKey(); navigator && page)
            navigator->close(page);
    };
}

void PageFrame::addBody(QWidget *body, int stretch) const
{
    _column->addWidget(body, stretch);
}

QScrollArea *PageFrame::scrollArea(QWidget *content, const QString &objectName)
{
    auto *scroll = new QScrollArea;
    if (!objectName.isEmpty())
        scroll->setObjectName(objectName);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    if (content)
        scroll->setWidget(content);
    return scroll;
}

void PageFrame::bringIntoView(QWidget *widget)
{
    if (!widget)
        return;
    // Inner areas first: the outer ones then bring the inner area, scrolled, into their view.
    for (QWidget *around = widget->parentWidget(); around; around = around->parentWidget()) {
        // An area counts only when the widget sits inside its content, not in its scroll bars or
        // the area itself. The 16 and 24 are the horizontal and vertical margins kept around the
        // widget.
        if (auto *scroll = qobject_cast<QScrollArea *>(around);
            scroll && scroll->widget() && scroll->widget()->isAncestorOf(widget))
            scroll->ensureWidgetVisible(widget, 16, 24);
    }
}

QScrollArea *PageFrame::addScrollBody(QWidget *content, const QString &objectName) const
{
    QScrollArea *scroll = scrollArea(content, objectName);
    addBody(scroll);
    return scroll;
}

QWidget *PageFrame::centred(QWidget *column, int maxWidth, const QMargins &margins, Qt::Alignment alignment)
{
    auto *outer = new QWidget;
    auto *centring = new QHBoxLayout(outer);
    centring->setContentsMargins(margins);
    // The cap goes on the column, so the outer widget can grow while the column stays at most
    // maxWidth wide, inside `margins`.
    column->setMaximumWidth(maxWidth);
    centring->addWidget(column, 0, alignment);
    return outer;
}
