/*
 * Sorts a widget's visible child widgets into rows by top edge, then orders each row by horizontal
 * centre starting from the layout direction's start edge. Tab stops are collected by walking that
 * order depth first. tabThrough and focusFirstControl both work from that list of stops, and
 * tabThrough steps around it in a circle. keepsTab only tells whether a text editor takes Tab for
 * itself.
 */
#include "Platform/ReadingOrder.h"

#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

#include <algorithm>

#include "Platform/Accessibility.h"
#include "Platform/FocusReturn.h"
#include "Platform/ScrollIntoView.h"

namespace {

// A control Tab stops at.
bool isTabStop(const QWidget *widget)
{
    // A widget whose focus goes to a proxy is not a stop itself, though its children are still
    // walked.
    return widget->isEnabled() && (widget->focusPolicy() & Qt::TabFocus) && !widget->focusProxy();
}

// Depth first: a parent comes before its children, and each level is in reading order.
void collectStops(QWidget *widget, QList<QWidget *> &stops)
{
    // The index where `widget` would sit. If more than one entry follows it, the scrolling area
    // holds controls and is removed. For example, an area at 3 with edits at 4 and 5 gives a size
    // of 6, which is more than 4.
    const qsizetype at = stops.size();
    const bool stop = isTabStop(widget);
    if (stop)
        stops << widget;
    for (QWidget *child : ReadingOrder::children(widget))
        collectStops(child, stops);
    // A scrolling area that holds controls is passed through, not stopped at.
    if (stop && stops.size() > at + 1 && qobject_cast<QAbstractScrollArea *>(widget))
        stops.remove(at);
}

} // namespace

namespace ReadingOrder {

QList<QWidget *> children(QWidget *parent)
{
    QList<QWidget *> shown;
    for (QObject *object : parent->children()) {
        auto *child = qobject_cast<QWidget *>(object);
        if (child && !child->isWindow() && !child->isHidden())
            shown << child;
    }
    // A stable sort keeps creation order for widgets with equal tops.
    std::stable_sort(shown.begin(), shown.end(),
                     [](const QWidget *a, const QWidget *b) { return a->geometry().top() < b->geometry().top(); });
    const bool rightToLeft = parent->layoutDirection() == Qt::RightToLeft;
    QList<QWidget *> ordered;
    for (qsizetype start = 0; start < shown.size();) {
        // A row: what begins above the middle of its first member.
        const QRect first = shown[start]->geometry();
        // For example, a first member with top 10 and height 20 has a centre y of 19. A widget at
        // top 15 joins its row, and one at top 25 starts the next row.
        qsizetype end = start + 1;
        while (end < shown.size() && shown[end]->geometry().top() < first.center().y())
            ++end;
        QList<QWidget *> row = shown.mid(start, end - start);
        // In right-to-left the larger centre x comes first, so the rightmost widget leads the row.
        std::stable_sort(row.begin(), row.end(), [rightToLeft](const QWidget *a, const QWidget *b) {
            return rightToLeft ? a->geometry().center().x() > b->geometry().center().x()
                               : a->geometry().center().x() < b->geometry().center().x();
        });
        ordered << row;
        start = end;
    }
    return ordered;
}

QList<QWidget *> stops(QWidget *root)
{
    QList<QWidget *> found;
    for (QWidget *child : children(root))
        collectStops(child, found);
    return found;
}

void tabThrough(QWidget *root, bool forward)
{
    const QList<QWidget *> all = stops(root);
    if (all.isEmpty())
        return;
    // The window's focus widget may lie outside `root`, in which case no stop matches.
    QWidget *focused = root->window()->focusWidget();
    qsizetype at = -1;
    // Climbs from the focused widget to the nearest ancestor that is a stop, so a widget inside a
    // stop counts as that stop. The climb halts at `root`.
    for (QWidget *each = focused; each && at < 0 && each != root; each = each->parentWidget())
        at = all.indexOf(each);
    const qsizetype count = all.size();
    // Example with 5 stops: backward from 0 gives (0+4)%5 = 4, and forward from 4 gives 5%5 = 0.
    // With no match, the walk starts at the first or last stop.
    const qsizetype next = at < 0 ? (forward ? 0 : count - 1) : (at + (forward ? 1 : count - 1)) % count;
    QWidget *target = all[next];
    target->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    FocusReturn::showInView(target);
}

void focusFirstControl(QWidget *page)
{
    // Reading order comes from geometry, so pending layouts are run first. A page just shown may
    // not be laid out yet.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    const QList<QWidget *> all = stops(page);
    if (!all.isEmpty()) {
        all.first()->setFocus(Qt::OtherFocusReason);
        return;
    }
    // With no control, the page itself takes the focus, named by its title unless it already has a
    // name.
    if (page->accessibleName().isEmpty())
        page->setAccessibleName(Accessibility::titleOf(page));
    page->setFocus(Qt::OtherFocusReason);
}

// Only the two Qt text editors are checked; tabChangesFocus false means Tab is typed into the
// text.
bool keepsTab(const QWidget *widget)
{
    if (const auto *plain = qobject_cast<const QPlainTextEdit *>(widget))
        return !plain->tabChangesFocus();
    if (const auto *rich = qobject_cast<const QTextEdit *>(widget))
        return !rich->tabChangesFocus();
    return false;
}

} // namespace ReadingOrder
