#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QIcon>
#include <QMargins>
#include <QPixmap>
#include <QString>

#include <functional>
#include <optional>

#include "Component/ColorStyles.h"
#include "Component/FontStyles.h"

// The icons drawn for this client (assets/icons/<name>.svg), tinted in one colour.
namespace Icons {
QPixmap pixmap(const QString &name, int size, QColor color, qreal devicePixelRatio = 1.0);
QIcon icon(const QString &name, int size, QColor color);
} // namespace Icons

// A button that draws its own box: a colour or a gradient, an outline, rounded corners, a
// glow, the text in up to a given number of lines and an optional image after it. The glow is
// painted by the button itself (a graphics effect per button made long lists crawl), so a
// button with one is larger than its box by glowMargins(); presses count inside the box only.
class StyledButton : public QAbstractButton
{
    Q_OBJECT

public:
    struct Look {
        QColor background = Qt::white;
        std::optional<QColor> gradientEnd; // left to right from `background`
        QColor border = Qt::transparent;
        qreal borderWidth = 0;
        qreal radius = 6;
        TextStyle text;
        int maxLines = 1;
        QPixmap image;                  // drawn after the text
        int imageSize = 0;              // logical pixels; 0 = no image
        bool leftToRight = false;       // text then image from left to right, whatever the page's direction
        std::optional<QSize> fixedSize; // of the box
        QColor shadow = Qt::transparent;
        qreal shadowBlur = 0;
        QPointF shadowOffset{0, 0};
    };

    StyledButton(const QString &text, Look look, QWidget *parent = nullptr);

    // A white box outlined in `colour` (1 px, radius 8) with one of the client's icons in the
    // same colour after the text.
    static Look outlined(QColor colour, TextStyle text, const QString &icon, int iconSize);

    const Look &look() const { return _look; }
    // Room around the box for the glow; none without one.
    QMargins glowMargins() const;
    QRect boxRect() const { return rect().marginsRemoved(glowMargins()); }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool hitButton(const QPoint &pos) const override;

private:
    static constexpr int PaddingH = 12;
    static constexpr int PaddingV = 8;
    static constexpr int ImageGap = 6;

    Look _look;
};

// The ready-made buttons of the forms and cards. Each calls its callback once per press, with
// no argument, and is never disabled.
class ButtonStyles
{
public:
    FontStyles fontStyles;
    ColorStyles colorStyles;

    StyledButton *save(const QString &text, std::function<void()> onPressed) const;
    StyledButton *backgroundWhiteButton(const QString &text, std::function<void()> onPressed) const;
    StyledButton *addRightPlus(const QString &text, std::function<void()> onPressed) const;
    // addRightPlus with another icon of the set (assets/icons/<icon>.svg).
    StyledButton *addRightIcon(const QString &text, const QString &icon, std::function<void()> onPressed) const;
    StyledButton *SeeItemTecher(std::function<void()> onPressed) const;
    StyledButton *editByIconButton12Bold(const QString &text, std::function<void()> onPressed) const;
    StyledButton *deleteByIconButton12Bold(std::function<void()> onPressed) const;
    StyledButton *editByIconButton10Bold(std::function<void()> onPressed) const;
    StyledButton *deleteByIconButton10Bold(std::function<void()> onPressed) const;

    static inline const QString SeeText = QStringLiteral("مشاهده");
    static inline const QString EditText = QStringLiteral("ویرایش");
    static inline const QString DeleteText = QStringLiteral("حذف");
};
