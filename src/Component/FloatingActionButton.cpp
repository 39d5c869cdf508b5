/*
 * Builds a round violet button that floats at the host's bottom corner and runs a callback when
 * clicked. The constructor styles it and gives it a shadow. It then installs itself as an event
 * filter on the host and places itself. After that, eventFilter places it again whenever the host
 * resizes or changes layout direction, and place() works out the corner from the host's size and
 * direction.
 */
#include "Component/FloatingActionButton.h"

#include <QEvent>
#include <QGraphicsDropShadowEffect>

#include "Component/ButtonStyles.h"
#include "Platform/Palette.h"
#include "Platform/StyleSheet.h"

FloatingActionButton::FloatingActionButton(const QString &icon, std::function<void()> onPressed, QWidget *host)
    : QToolButton(host)
{
    setObjectName(QStringLiteral("floatingButton"));
    setFixedSize(Size, Size);
    setCursor(Qt::PointingHandCursor);
    setIcon(Icons::icon(icon, 24, Qt::white));
    setIconSize(QSize(24, 24));
    setStyleSheet(StyleSheet(QStringLiteral("QToolButton"))
                      .background(Palette::Violet)
                      .noBorder()
                      .radius(Size / 2)
                      .rule(QStringLiteral("QToolButton:hover"))
                      .background(Palette::FabHover));
    auto *shadow = new QGraphicsDropShadowEffect(this);
    shadow->setBlurRadius(12);
    shadow->setOffset(0, 3);
    shadow->setColor(Palette::withAlpha(Palette::Black, 70));
    setGraphicsEffect(shadow);
    // The callback is moved into the lambda and tested there, so an empty std::function gives a
    // button that does nothing when pressed.
    connect(this, &QToolButton::clicked, this, [onPressed = std::move(onPressed)] {
        if (onPressed)
            onPressed();
    });
    // The filter goes on the host, not the button, so the button hears the host's resizes; host
    // must not be null, as place() reads it too.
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
    // For a host of 400×600, left to right gives x = 400 - 56 - 16 = 328; right to left gives x =
    // 16; y is 600 - 56 - 16 = 528 in both.
    const int x = rtl ? Margin : host->width() - Size - Margin;
    move(x, host->height() - Size - Margin);
}
