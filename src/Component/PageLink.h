#pragma once

#include <QFuture>
#include <QVariant>

#include <functional>

class QAbstractButton;
class QWidget;

// How an opener (a card's button, a side-menu entry, an app-bar action, a tile) reaches a page:
// the page's factory and the pushes that open it. The catalogue of the client's pages
// (Activity/Links.h) answers these factories; components take them as inputs.
namespace Links {

// Makes the page when the user opens it; empty while the page does not exist.
using PageLink = std::function<QWidget *()>;
// Told the page's result when the page has closed, only while its opener is still shown.
using OnClosed = std::function<void(const QVariant &result)>;

// Pushes the page of `link` on the navigator for `opener` (nothing for an empty link). With
// `onClosed`, the opener hears the page's result once it closes, if the opener is still shown.
void open(const PageLink &link, QWidget *opener, OnClosed onClosed = {});

// The same push for an opener that awaits the page: the navigator's future, completing with the
// page's result when it closes. Nothing is pushed for an empty link or an opener no longer
// shown; the future has then already completed without a result.
QFuture<QVariant> push(const PageLink &link, QWidget *opener);

// Binds a button (a card's add or view button, a side-menu entry, a tile): disabled while the
// link is empty, pushing the page on a click otherwise. The button is the opener.
void bind(QAbstractButton *button, PageLink link, OnClosed onClosed = {});

// The same for inputs that take a callback (an app bar's profile and notifications actions):
// an empty callback while the link is empty, so the control shows disabled.
std::function<void()> opener(PageLink link, QWidget *context, OnClosed onClosed = {});

} // namespace Links
