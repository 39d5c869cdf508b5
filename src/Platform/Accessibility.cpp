#include "Platform/Accessibility.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QCoreApplication>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStyle>
#include <QTextDocument>
#include <QTimer>
#include <QWidget>

#include "Platform/Digits.h"

namespace {

const char *const RoleProperty = "a11yRole";
const char *const SelectedProperty = "a11ySelected";
const char *const CoveredProperty = "a11yCovered";
const char *const TitleProperty = "a11yTitle";

// The children a reader sees: what Qt lists, less what an overlay covers.
QList<QWidget *> readChildren(const QWidget *parent)
{
    QList<QWidget *> children;
    for (QObject *object : parent->children()) {
        auto *child = qobject_cast<QWidget *>(object);
        if (!child || child->isWindow() || Accessibility::isCovered(child) ||
            child->objectName() == QLatin1String("qt_rubberband") ||
            child->objectName() == QLatin1String("qt_spinbox_lineedit") || child->inherits("QFocusFrame") ||
            child->inherits("QMenu"))
            continue;
        children << child;
    }
    return children;
}

// A widget of the client: a container unless it was given a role.
class ClientWidget : public QAccessibleWidget
{
public:
    explicit ClientWidget(QWidget *widget) : QAccessibleWidget(widget, QAccessible::Grouping) {}

    QAccessible::Role role() const override
    {
        const QVariant role = widget()->property(RoleProperty);
        if (role.isValid())
            return QAccessible::Role(role.toInt());
        // Asked while it was still being built on its own, it may stand as a window then.
        return widget()->isWindow() ? QAccessible::Window : QAccessible::Grouping;
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name && !widget()->accessibleName().isEmpty())
            return Accessibility::spoken(widget()->accessibleName());
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        const QVariant selected = widget()->property(SelectedProperty);
        if (selected.isValid()) {
            state.selectable = true;
            state.selected = selected.toBool();
        }
        if (role() == QAccessible::Dialog)
            state.modal = true;
        return state;
    }

    int childCount() const override { return int(readChildren(widget()).size()); }
    QAccessibleInterface *child(int index) const override
    {
        const QList<QWidget *> children = readChildren(widget());
        return index >= 0 && index < children.size() ? QAccessible::queryAccessibleInterface(children[index]) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        if (!child)
            return -1;
        return int(readChildren(widget()).indexOf(qobject_cast<QWidget *>(child->object())));
    }
};

// A line of text (or a picture) the client places in a label: read by its text as said, without
// the marks that only order it on screen.
class ClientLabel : public QAccessibleWidget
{
public:
    explicit ClientLabel(QWidget *widget) : QAccessibleWidget(widget, QAccessible::StaticText) {}

    QLabel *label() const { return static_cast<QLabel *>(widget()); }

    QAccessible::Role role() const override
    {
        const QVariant role = widget()->property(RoleProperty);
        if (role.isValid())
            return QAccessible::Role(role.toInt());
        return label()->text().isEmpty() && !label()->pixmap().isNull() ? QAccessible::Graphic
                                                                        : QAccessible::StaticText;
    }

    QString text(QAccessible::Text t) const override
    {
        if (t != QAccessible::Name)
            return QAccessibleWidget::text(t);
        if (!widget()->accessibleName().isEmpty())
            return Accessibility::spoken(widget()->accessibleName());
        QString shown = label()->text();
        if (label()->textFormat() == Qt::RichText ||
            (label()->textFormat() == Qt::AutoText && Qt::mightBeRichText(shown))) {
            QTextDocument document;
            document.setHtml(shown);
            shown = document.toPlainText();
        }
        if (label()->buddy())
            shown.remove(QRegularExpression(QStringLiteral("&(?!&)")))
                .replace(QStringLiteral("&&"), QStringLiteral("&"));
        return Accessibility::spoken(shown);
    }

    QList<QPair<QAccessibleInterface *, QAccessible::Relation>> relations(QAccessible::Relation match) const override
    {
        auto related = QAccessibleWidget::relations(match);
        if ((match & QAccessible::Labelled) && label()->buddy())
            if (QAccessibleInterface *buddy = QAccessible::queryAccessibleInterface(label()->buddy()))
                related.append({buddy, QAccessible::Labelled});
        return related;
    }
};

// A drop-down says what it is (its accessible name, its label), then what is chosen.
class LabelledComboBox : public QAccessibleWidget
{
public:
    explicit LabelledComboBox(QWidget *widget) : QAccessibleWidget(widget, QAccessible::ComboBox) {}

    QComboBox *box() const { return static_cast<QComboBox *>(widget()); }

    QString text(QAccessible::Text t) const override
    {
        const QString value =
            box()->isEditable() && box()->lineEdit() ? box()->lineEdit()->text() : box()->currentText();
        if (t == QAccessible::Value)
            return Accessibility::spoken(value);
        if (t != QAccessible::Name)
            return QAccessibleWidget::text(t);
        const QString label = Accessibility::spoken(box()->accessibleName());
        if (value.isEmpty() || label.isEmpty())
            return label.isEmpty() ? Accessibility::spoken(value) : label;
        return label + QStringLiteral("، ") + Accessibility::spoken(value);
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.expandable = true;
        state.expanded = box()->view() && box()->view()->isVisible();
        state.collapsed = !state.expanded;
        state.editable = box()->isEditable();
        return state;
    }

    QStringList actionNames() const override
    {
        return QStringList{showMenuAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString &action) override
    {
        if (action == showMenuAction() || action == pressAction())
            box()->showPopup();
        else
            QAccessibleWidget::doAction(action);
    }
};

// A button the client reads in its own way: named by its accessible name, else its text, and
// pressed as a click. As a page tab (a chip or tab among others) it says whether it is the
// chosen one; as a radio button (one of a few checkable buttons of which only one stands
// checked, whatever it looks like) whether it is checked, so that a reader says it excludes the
// others (Qt reads a tool button as a check box).
class ClientButton : public QAccessibleWidget
{
public:
    ClientButton(QWidget *widget, QAccessible::Role role) : QAccessibleWidget(widget, role) {}

    QAbstractButton *button() const { return static_cast<QAbstractButton *>(widget()); }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return Accessibility::spoken(widget()->accessibleName().isEmpty() ? button()->text()
                                                                              : widget()->accessibleName());
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        if (role() == QAccessible::PageTab) {
            state.selectable = true;
            state.selected = widget()->property(SelectedProperty).toBool();
        } else {
            state.checkable = true;
            state.checked = button()->isChecked();
        }
        return state;
    }
    QStringList actionNames() const override { return QStringList{pressAction()} + QAccessibleWidget::actionNames(); }
    void doAction(const QString &action) override
    {
        if (action == pressAction())
            button()->click();
        else
            QAccessibleWidget::doAction(action);
    }
};

// Qt's own interface stands for these only as a container (a window's role, or a filler, or the
// "layered pane" of a stack, of which only one page shows at a time anyway).
bool plainContainer(const QWidget *widget)
{
    const QMetaObject *meta = widget->metaObject();
    while (meta && meta->className()[0] != 'Q')
        meta = meta->superClass();
    if (!meta)
        return false;
    const QLatin1String name(meta->className());
    return name == QLatin1String("QWidget") || name == QLatin1String("QFrame") ||
           name == QLatin1String("QAbstractScrollArea") || name == QLatin1String("QScrollArea") ||
           name == QLatin1String("QStackedWidget");
}

QAccessibleInterface *clientInterface(const QString &className, QObject *object)
{
    // Decided once, for the class the object is, whenever it is first asked for (a widget is
    // often asked while it is still built on its own, before it has a parent); Qt's own factory
    // answers for what is left.
    auto *widget = qobject_cast<QWidget *>(object);
    if (!widget || className != QLatin1String(object->metaObject()->className()))
        return nullptr;
    if (qobject_cast<QComboBox *>(widget))
        return new LabelledComboBox(widget);
    if (qobject_cast<QLabel *>(widget))
        return new ClientLabel(widget);
    if (auto *button = qobject_cast<QAbstractButton *>(widget)) {
        if (button->property(SelectedProperty).isValid())
            return new ClientButton(widget, QAccessible::PageTab);
        if (button->property(RoleProperty).toInt() == QAccessible::RadioButton)
            return new ClientButton(widget, QAccessible::RadioButton);
    }
    if (widget->property(RoleProperty).isValid() || plainContainer(widget))
        return new ClientWidget(widget);
    return nullptr;
}

// Qt asks for a widget's interface as soon as a change of it is told, often while it is still
// being built (as its base class, before its role was given): one made then that is not the
// client's is dropped, so that the next question is answered with the role given now.
void decideAgain(QWidget *widget)
{
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(widget);
    if (face && !dynamic_cast<ClientWidget *>(face) && !dynamic_cast<ClientLabel *>(face) &&
        !dynamic_cast<ClientButton *>(face) && !dynamic_cast<LabelledComboBox *>(face))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(face));
}

void sendNameChange(QWidget *widget)
{
    QAccessibleEvent event(widget, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&event);
}

QAccessible::UpdateHandler secretsNext = nullptr;

void toReader(QAccessibleEvent *event)
{
    if (secretsNext) {
        secretsNext(event);
        return;
    }
    // No handler after this one: the platform's bridge hears what Qt sends with none installed.
    QAccessible::installUpdateHandler(nullptr);
    QAccessible::updateAccessibility(event);
    QAccessible::installUpdateHandler(Accessibility::guardedUpdate);
}

// A reader that falls behind a burst of events (a list built anew after a save) drops what
// comes meanwhile, an announcement too: orca leaves out whatever shows while its queue is long,
// unless it has the focus. So an announcement's coming is told the reader once the client has
// gone quiet and the reader has had the time to work through the burst (QuietMs, and PerEventMs
// for each event of it), at the latest LatestMs after it came, while a toast still shows.
class Herald : public QObject
{
public:
    static constexpr int QuietMs = 250;
    static constexpr int PerEventMs = 3;
    static constexpr int LatestMs = 2500;

    static Herald *instance()
    {
        static QPointer<Herald> herald;
        if (!herald && QCoreApplication::instance())
            herald = new Herald(QCoreApplication::instance());
        return herald;
    }

    // Holds the coming of an announcement; any other event restarts the wait for quiet.
    bool hold(QAccessibleEvent *event)
    {
        auto *widget = qobject_cast<QWidget *>(event->object());
        const bool coming = event->type() == QAccessible::ObjectShow || event->type() == QAccessible::Alert;
        if (coming && widget && widget->property(RoleProperty).toInt() == Accessibility::AnnouncementRole) {
            if (!_pending.contains(widget))
                _pending.append(widget);
            if (!_latest.isActive()) {
                _burst = 0;
                _latest.start();
            }
            _quiet.start(QuietMs + _burst * PerEventMs);
            return true;
        }
        if (!_pending.isEmpty())
            _quiet.start(QuietMs + std::min(++_burst, LatestMs / PerEventMs) * PerEventMs);
        return false;
    }

private:
    explicit Herald(QObject *parent) : QObject(parent)
    {
        for (QTimer *timer : {&_quiet, &_latest}) {
            timer->setSingleShot(true);
            connect(timer, &QTimer::timeout, this, &Herald::release);
        }
        _latest.setInterval(LatestMs);
    }

    void release()
    {
        _quiet.stop();
        _latest.stop();
        const QList<QPointer<QWidget>> pending = std::exchange(_pending, {});
        for (const QPointer<QWidget> &widget : pending) {
            // Gone or hidden meanwhile: nothing is left to tell.
            if (!widget || !widget->isVisible())
                continue;
            QAccessibleEvent shown(widget, QAccessible::ObjectShow);
            toReader(&shown);
            QAccessibleEvent alert(widget, QAccessible::Alert);
            toReader(&alert);
        }
    }

    QTimer _quiet;
    QTimer _latest;
    int _burst = 0; // events since the first one held
    QList<QPointer<QWidget>> _pending;
};

QLineEdit *secretEdit(QAccessibleEvent *event)
{
    auto *edit = qobject_cast<QLineEdit *>(event->object());
    return edit && edit->echoMode() != QLineEdit::Normal ? edit : nullptr;
}

} // namespace

namespace Accessibility {

void install()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QAccessible::installFactory(clientInterface);
    guardSecrets(QAccessible::installUpdateHandler(guardedUpdate));
}

void guardedUpdate(QAccessibleEvent *event)
{
    if (Herald *herald = Herald::instance(); herald && herald->hold(event))
        return;
    QLineEdit *edit = secretEdit(event);
    if (!edit) {
        toReader(event);
        return;
    }
    // Qt's line control puts the typed characters themselves in its text events; a reader would
    // say them aloud. They go on as masks, and with no echo at all not even their count.
    if (edit->echoMode() == QLineEdit::NoEcho &&
        (event->type() == QAccessible::TextInserted || event->type() == QAccessible::TextRemoved ||
         event->type() == QAccessible::TextUpdated))
        return;
    const QChar maskChar(edit->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, edit));
    const auto mask = [maskChar](const QString &text) { return QString(text.size(), maskChar); };
    switch (event->type()) {
    case QAccessible::TextInserted: {
        auto *inserted = static_cast<QAccessibleTextInsertEvent *>(event);
        QAccessibleTextInsertEvent masked(edit, inserted->changePosition(), mask(inserted->textInserted()));
        toReader(&masked);
        return;
    }
    case QAccessible::TextRemoved: {
        auto *removed = static_cast<QAccessibleTextRemoveEvent *>(event);
        QAccessibleTextRemoveEvent masked(edit, removed->changePosition(), mask(removed->textRemoved()));
        toReader(&masked);
        return;
    }
    case QAccessible::TextUpdated: {
        auto *updated = static_cast<QAccessibleTextUpdateEvent *>(event);
        QAccessibleTextUpdateEvent masked(edit, updated->changePosition(), mask(updated->textRemoved()),
                                          mask(updated->textInserted()));
        toReader(&masked);
        return;
    }
    default:
        toReader(event);
    }
}

QAccessible::UpdateHandler guardSecrets(QAccessible::UpdateHandler next)
{
    const QAccessible::UpdateHandler before = secretsNext;
    secretsNext = next == guardedUpdate ? nullptr : next;
    return before;
}

void setRole(QWidget *widget, QAccessible::Role role, const QString &name)
{
    if (!widget)
        return;
    const bool first = !hasRole(widget);
    widget->setProperty(RoleProperty, int(role));
    if (first)
        decideAgain(widget);
    if (!name.isNull())
        widget->setAccessibleName(spoken(name));
}

bool hasRole(const QWidget *widget)
{
    return widget && widget->property(RoleProperty).isValid();
}

void setText(QWidget *widget, const QString &text)
{
    if (!widget)
        return;
    if (!hasRole(widget)) {
        widget->setProperty(RoleProperty, int(QAccessible::StaticText));
        decideAgain(widget);
    } else {
        widget->setProperty(RoleProperty, int(QAccessible::StaticText));
    }
    const QString name = spoken(text);
    if (widget->accessibleName() != name) {
        widget->setAccessibleName(name);
        sendNameChange(widget);
    }
}

void nameWithValue(QWidget *widget, const QString &what, const QString &value)
{
    if (widget)
        widget->setAccessibleName(
            spoken(value.isEmpty() || value == what ? what : what + QStringLiteral("، ") + value));
}

void setSelected(QWidget *widget, bool selected)
{
    if (!widget || widget->property(SelectedProperty) == QVariant(selected))
        return;
    const bool first = !widget->property(SelectedProperty).isValid();
    widget->setProperty(SelectedProperty, selected);
    if (first)
        decideAgain(widget);
    QAccessible::State changed;
    changed.selected = true;
    QAccessibleStateChangeEvent event(widget, changed);
    QAccessible::updateAccessibility(&event);
}

void setExclusive(QWidget *group, const QString &name)
{
    if (!group)
        return;
    setRole(group, QAccessible::Grouping, name);
    for (QAbstractButton *button : group->findChildren<QAbstractButton *>(Qt::FindDirectChildrenOnly)) {
        if (!button->isCheckable())
            continue;
        button->setAutoExclusive(true);
        setRole(button, QAccessible::RadioButton);
    }
}

void setCovered(QWidget *widget, bool covered)
{
    if (!widget || isCovered(widget) == covered)
        return;
    widget->setProperty(CoveredProperty, covered);
    if (QWidget *parent = widget->parentWidget()) {
        QAccessibleEvent event(parent, QAccessible::ObjectReorder);
        QAccessible::updateAccessibility(&event);
    }
}

bool isCovered(const QWidget *widget)
{
    return widget && widget->property(CoveredProperty).toBool();
}

void markTitle(QWidget *widget)
{
    if (widget)
        widget->setProperty(TitleProperty, true);
}

QString titleOf(QWidget *page)
{
    if (!page)
        return {};
    for (QWidget *each : page->findChildren<QWidget *>()) {
        if (!each->property(TitleProperty).toBool() || each->isHidden())
            continue;
        QAccessibleInterface *face = QAccessible::queryAccessibleInterface(each);
        QString name = face ? face->text(QAccessible::Name).trimmed() : QString();
        if (!name.isEmpty())
            return name;
    }
    return spoken(page->accessibleName());
}

QWidget *announcer(QWidget *parent, const QString &objectName)
{
    auto *widget = new QWidget(parent);
    widget->setObjectName(objectName);
    widget->setAttribute(Qt::WA_TransparentForMouseEvents);
    widget->setFocusPolicy(Qt::NoFocus);
    widget->setGeometry(0, 0, 1, 1);
    setRole(widget, AnnouncementRole);
    widget->hide();
    return widget;
}

void announce(QWidget *announcer, const QString &text)
{
    if (!announcer)
        return;
    announcer->hide();
    announcer->setAccessibleName(text);
    announcer->show();
    announcer->lower();
    alert(announcer);
}

void alert(QWidget *widget)
{
    if (!widget)
        return;
    setRole(widget, AnnouncementRole);
    QAccessibleEvent event(widget, QAccessible::Alert);
    QAccessible::updateAccessibility(&event);
}

QString spoken(const QString &text)
{
    QString said;
    said.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == 0x2066 || u == 0x2067 || u == 0x2068 || u == 0x2069 || u == 0x200E || u == 0x200F)
            continue;
        if (c.isSpace() && (said.isEmpty() || said.back() == QLatin1Char(' ')))
            continue;
        said.append(c.isSpace() ? QChar(u' ') : c);
    }
    while (said.endsWith(QLatin1Char(' ')))
        said.chop(1);
    return Digits::persian(said);
}

} // namespace Accessibility
