#include "Component/FocusMark.h"

#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>

#include "Platform/Palette.h"

namespace FocusMark {

void paint(QPainter &painter, const QRectF &box, qreal radius)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setOpacity(1.0);
    const QRectF outer = box.adjusted(1, 1, -1, -1);
    painter.setPen(QPen(Palette::Violet, 2));
    painter.drawRoundedRect(outer, radius, radius);
    const qreal inner = std::max<qreal>(0, radius - 1.75);
    painter.setPen(QPen(Qt::white, 1.5));
    painter.drawRoundedRect(outer.adjusted(1.75, 1.75, -1.75, -1.75), inner, inner);
    painter.restore();
}

namespace {

bool marked(const QWidget *widget)
{
    if (!widget || widget->property(OwnMark).toBool())
        return false;
    // A page or a container given the focus so that its keys work is no control: a ring around
    // it would stand at the window's edges and be drawn again with every part that repaints.
    if (widget->focusPolicy() == Qt::NoFocus)
        return false;
    // A text box shows its cursor; a scrolling area paints under its viewport.
    return !qobject_cast<const QLineEdit *>(widget) && !qobject_cast<const QAbstractScrollArea *>(widget) &&
           !qobject_cast<const QAbstractSpinBox *>(widget);
}

// Paints the mark after the focused widget has painted itself.
class Follower : public QObject
{
public:
    explicit Follower(QObject *parent) : QObject(parent)
    {
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) { moveTo(now); });
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != _widget || event->type() != QEvent::Paint)
            return false;
        // event() itself, not notify(): the widget paints once, under the mark.
        QWidget *widget = _widget;
        static_cast<QObject *>(widget)->event(event);
        if (widget->hasFocus()) {
            QPainter painter(widget);
            const QRectF box = QRectF(widget->rect());
            const qreal side = std::min(box.width(), box.height());
            paint(painter, box, side <= 48 ? side / 2 : 8);
        }
        return true;
    }

private:
    void moveTo(QWidget *now)
    {
        if (_widget) {
            _widget->removeEventFilter(this);
            _widget->update();
        }
        _widget = marked(now) ? now : nullptr;
        if (_widget) {
            _widget->installEventFilter(this);
            _widget->update();
        }
    }

    QPointer<QWidget> _widget;
};

} // namespace

void follow()
{
    static QPointer<Follower> follower;
    if (!follower && qApp)
        follower = new Follower(qApp);
}

} // namespace FocusMark
