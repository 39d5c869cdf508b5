#include "Component/FloatingActionButton.h"

#include <QEvent>
#include <QGraphicsDropShadowEffect>

#include "Component/ButtonStyles.h"

FloatingActionButton::FloatingActionButton(const QString &icon, std::function<void()> onPressed, QWidget *host)
    : QToolButton(host)
{
    setObjectName(QStringLiteral("floatingButton"));
    setFixedSize(Size, Size);
    setCursor(Qt::PointingHandCursor);
    setIcon(Icons::icon(icon, 24, Qt::white));
    setIconSize(QSize(24, 24));
    setStyleSheet(QStringLiteral("QToolButton { background: #5132B8; border: none; border-radius: %1px; }"
                                 "QToolButton:hover { background: #5F40C8; }")
                      .arg(Size / 2));
    auto *shadow = new QGraphicsDropShadowEffect(this);
    shadow->setBlurRadius(12);
    shadow->setOffset(0, 3);
    shadow->setColor(QColor(0, 0, 0, 70));
    setGraphicsEffect(shadow);
    connect(this, &QToolButton::clicked, this, [onPressed = std::move(onPressed)] {
        if (onPressed)
            onPressed();
    });
    host->installEventFilter(this);
    place();
    raise();
}

bool FloatingActionButton::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() &&
        (event->type() == QEvent::Resize || event->type() == QEvent::LayoutDirectionChange)) {
        place();
        raise();
    }
    return QToolButton::eventFilter(watched, event);
}

void FloatingActionButton::place()
{
    QWidget *host = parentWidget();
    const bool rtl = host->layoutDirection() == Qt::RightToLeft;
    const int x = rtl ? Margin : host->width() - Size - Margin;
    move(x, host->height() - Size - Margin);
}
