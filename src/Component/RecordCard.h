#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QFrame>
#include <QList>
#include <QPixmap>
#include <QPointer>

class QHBoxLayout;
class QLabel;
class QPainter;
struct TextStyle;

// The white card of a list: the record's own content on top, its buttons (edit, delete, ...)
// in a row under it. Buttons with a stretch share the row's width by it; when none has one
// they keep their size and stand centred.
class RecordCard : public QFrame
{
    Q_OBJECT

public:
    struct Action {
        QWidget *button = nullptr;
        int stretch = 0;
    };

    RecordCard(QWidget *content, const QList<Action> &actions, QWidget *parent = nullptr);

    // A rounded square of `background` holding an icon, as the cards and headers show them.
    static QLabel *iconTile(const QPixmap &icon, int size, QColor background, int radius, QWidget *parent = nullptr);
    // An image of the client (assets/images) inset on a rounded square filled with a gradient
    // from the top left to the bottom right. Painted once per image and size: lists make cards
    // while they scroll.
    static QPixmap gradientBadge(const QString &image, int size, QColor from, QColor to, qreal radius, qreal inset);
    static QLabel *badgeLabel(const QPixmap &badge, int size, QWidget *parent);
    // A card's heading row: `badge` at the start (at `badgeAlignment`), then the title in `style`
    // over at most `lines` lines, named `name`, filling the rest on the right of the screen, with
    // `spacing` between them.
    static QHBoxLayout *heading(QWidget *badge, Qt::Alignment badgeAlignment, const QString &title,
                                const TextStyle &style, int lines, const QString &name, QWidget *content,
                                int spacing = 10);
    // A transparent square `size` wide at twice the pixels, to paint a sign on.
    static QPixmap clearCanvas(int size);
    // A card's face on `painter`: `fill` rounded by `radius`, inside a 1 px `border` that runs
    // within `rect`, smoothed. The pen stays the border's.
    static void paintFace(QPainter &painter, const QRect &rect, QColor border, QColor fill, qreal radius);

    // A press anywhere on the card that no button took is a press of `button`, which does
    // nothing while the button is disabled.
    void setPressButton(QAbstractButton *button) { _pressButton = button; }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    // Painted, not style-sheeted: a list builds cards while it scrolls, and a style sheet per
    // card costs more than the card.
    void paintEvent(QPaintEvent *event) override;

private:
    QPointer<QAbstractButton> _pressButton;
};
