#pragma once

#include <QAccessible>
#include <QString>

class QWidget;

// What a screen reader is told about the client's own widgets, in one place. Qt gives every
// plain container the role of a window ("frame" on Linux), and a reader drops the focus of any
// control inside one as not active; drop-downs are named by their current entry alone. The
// interfaces installed here give containers the role of what they are (a group by default, a
// dialog, a list, a list item, an alert, a text the client draws itself), a drop-down its label
// before its value, and leave out of the tree what an overlay covers.
namespace Accessibility {

// Installs the interfaces; later calls do nothing. Before the first widget is asked for one.
void install();

// Every accessibility event passes here on its way to the reader (installed by install()): what a
// password field sends reaches it masked. The events then go to `next` when one is set, else to
// the platform's bridge; returns the one set before.
void guardedUpdate(QAccessibleEvent *event);
QAccessible::UpdateHandler guardSecrets(QAccessible::UpdateHandler next);

// The role a reader gives `widget`, and its name when one is given.
void setRole(QWidget *widget, QAccessible::Role role, const QString &name = {});
bool hasRole(const QWidget *widget);
// A text the client draws itself (not in a label): read as a line with `text`.
void setText(QWidget *widget, const QString &text);
// A control that shows a value (a date, a time): named by what it sets, then its value, if any.
void nameWithValue(QWidget *widget, const QString &what, const QString &value);
// A chip or tab that stands chosen among others (a button is then read as a tab; mark it so
// before it is first shown).
void setSelected(QWidget *widget, bool selected);
// The checkable buttons right inside `group` are one choice of which one stands checked: each is
// read as a radio button, the arrows move the choice among them, and the group is read by `name`.
void setExclusive(QWidget *group, const QString &name);
// What an overlay covers is out of the reader's tree while it is covered.
void setCovered(QWidget *widget, bool covered);
bool isCovered(const QWidget *widget);
// A widget to be read as the title of the page it stands on.
void markTitle(QWidget *widget);
// The title of `page` as read: the name of its first shown title, else its own name.
QString titleOf(QWidget *page);

// The one way the client tells the reader that something came: `widget` (a toast, a field's
// error, the announcer of a page) takes the role a reader speaks as it shows (a notification:
// one on Linux speaks an alert only when it takes the focus, as a message box does), and its
// coming is sent as an alert event. The reader is told of it once the client has gone quiet: a
// reader that falls behind a burst of events (a list built anew) drops what shows meanwhile.
constexpr QAccessible::Role AnnouncementRole = QAccessible::Notification;
void alert(QWidget *widget);
// A widget on `parent` that draws nothing and takes nothing, for `announce` to say texts through.
QWidget *announcer(QWidget *parent, const QString &objectName);
// Says `text` through `announcer` (from `announcer()`), as an announcement that comes anew.
void announce(QWidget *announcer, const QString &text);

// A text as a reader should say it: without the direction isolates that only order it on
// screen, its digits in Persian, runs of spaces as one.
QString spoken(const QString &text);

} // namespace Accessibility
