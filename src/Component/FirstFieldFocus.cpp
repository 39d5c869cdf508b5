#include "Component/FirstFieldFocus.h"

#include <QEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>
#include <QTimer>
#include <QWidget>

namespace {

bool isField(QWidget *widget)
{
    if (auto *line = qobject_cast<QLineEdit *>(widget))
        return !line->isReadOnly();
    if (auto *plain = qobject_cast<QPlainTextEdit *>(widget))
        return !plain->isReadOnly();
    if (auto *rich = qobject_cast<QTextEdit *>(widget))
        return !rich->isReadOnly();
    return false;
}

// The first field of `root` in the order Tab walks, or nothing.
QWidget *firstField(QWidget *root)
{
    QWidget *widget = root;
    do {
        if (widget != root && root->isAncestorOf(widget) && isField(widget) && widget->isVisible() &&
            widget->isEnabled() && (widget->focusPolicy() & Qt::TabFocus))
            return widget;
        widget = widget->nextInFocusChain();
    } while (widget && widget != root);
    return nullptr;
}

class FirstFieldFocus : public QObject
{
public:
    explicit FirstFieldFocus(QWidget *root) : QObject(root), _root(root) { root->installEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // After the show is done: the navigator focuses the page itself as it raises it.
        if (watched == _root && event->type() == QEvent::Show)
            QTimer::singleShot(0, this, [this] { focus(); });
        return QObject::eventFilter(watched, event);
    }

private:
    void focus()
    {
        if (_done || !_root->isVisible())
            return; // hidden again at once (a loading indicator): wait for the next show
        QWidget *focused = _root->window()->focusWidget();
        if (QWidget *field = firstField(_root); field && !(focused && isField(focused)))
            field->setFocus(Qt::OtherFocusReason);
        _done = true;
        _root->removeEventFilter(this);
        deleteLater();
    }

    QWidget *_root;
    bool _done = false;
};

} // namespace

void focusFirstFieldWhenShown(QWidget *root)
{
    new FirstFieldFocus(root);
}
