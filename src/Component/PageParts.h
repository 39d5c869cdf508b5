#pragma once

#include <QColor>
#include <QFrame>
#include <QMargins>

#include <functional>

class QLabel;
class QPixmap;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QString;
class QToolButton;
class QVBoxLayout;

// Small pieces the learning pages build again and again: cards, scrolling columns, buttons.
namespace PageParts {

// A frame that runs `onTap` when a left click is released on it (its own buttons keep theirs);
// one given a focus policy runs it on Enter and Space too.
class TapFrame : public QFrame
{
public:
    explicit TapFrame(QWidget *parent = nullptr) : QFrame(parent) {}
    std::function<void()> onTap;

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
};

// A white card with a thin border and round corners, named `name` (its style sheet's selector).
QFrame *whiteCard(QWidget *parent, const char *name);
// The same as a TapFrame.
TapFrame *whiteTapCard(QWidget *parent, const char *name);

// A vertical scroll area without a frame or a horizontal bar, its content as wide as it is.
QScrollArea *scrollArea(QWidget *parent, const char *name);
// The same over a plain background of `background`.
QScrollArea *scrollList(QWidget *parent, const char *name, const QColor &background);
// Puts a fresh column into `area` and answers its layout; the old column goes later (a button
// of it may be what led here).
QVBoxLayout *freshColumn(QScrollArea *area, QMargins margins = {16, 12, 16, 24}, int spacing = 10);

// A column on `holder` without margins or spacing.
QVBoxLayout *bareColumn(QWidget *holder);
// A widget named `name`, without a parent until it is placed, and its bare column.
struct NamedColumn {
    QWidget *widget;
    QVBoxLayout *column;
};
NamedColumn namedColumn(const QString &name);

// `child` centred in a widget of its own.
QWidget *centred(QWidget *child, QWidget *parent);
// A 40 px square that holds a tile's button and the ring shown in its place while it works, both
// centred.
QWidget *buttonSlot(QWidget *button, QWidget *progress);
// A flat round button `diameter` wide that shows one of the client's icons at 24 px in `color`,
// faded while disabled, over `hover` while the pointer is on it and over `pressed` (where given)
// while it is held down.
QToolButton *roundIconButton(const QString &icon, QColor color, int diameter, QColor hover, QColor pressed = {});
// A flat violet text button.
QPushButton *textButton(const QString &text, QWidget *parent, const char *name);
// A violet button with an icon before its text; `tonal`: violet on a pale tint instead.
QPushButton *filledButton(const QString &text, const QString &icon, QWidget *parent, const char *name,
                          bool tonal = false);
// A 28 px square with `pixmap` in its centre.
QLabel *iconLabel(const QPixmap &pixmap, QWidget *parent);
// A thin bar that runs while the page waits on the server; the page shows and hides it.
QProgressBar *busyBar(QWidget *parent, const char *name);
// A multi-line field `lines` high that takes at most `limit` characters, typed or pasted.
QPlainTextEdit *limitedTextEdit(int limit, int lines, const QString &placeholder, QWidget *parent, const char *name);

} // namespace PageParts
