/*
 * Builds the small widgets the learning pages repeat, each returned already configured. TapFrame
 * turns a released left click inside it, or Enter, Return or Space, into a call of onTap. The card
 * helpers share one styling template. The scroll helpers build on PageFrame::scrollArea, and
 * freshColumn swaps an area's content for a new column, deleting the old one later. The button
 * helpers set the icon, colours, cursor and font in one call.
 */
#include "Component/PageParts.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "Component/BoxLayouts.h"
#include "Component/ButtonStyles.h"
#include "Component/FontStyles.h"
#include "Component/PageFrame.h"
#include "Platform/BidiText.h"
#include "Platform/HideAndDeleteLater.h"
#include "Platform/Palette.h"
#include "Platform/StyleSheet.h"
#include "Platform/TypedText.h"

namespace PageParts {

void TapFrame::mouseReleaseEvent(QMouseEvent *event)
{
    // The release must fall inside the frame, so dragging off before letting go cancels the tap.
    // The event still goes to QFrame.
    if (onTap && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        onTap();
    QFrame::mouseReleaseEvent(event);
}

void TapFrame::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    // Auto-repeat is ignored, so holding a key taps once. The key is accepted and not passed on,
    // so a parent does not act on it too.
    if (onTap && !event->isAutoRepeat() && (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space)) {
        event->accept();
        onTap();
        return;
    }
    QFrame::keyPressEvent(event);
}

namespace {

template <class Frame> Frame *styledCard(QWidget *parent, const char *name)
{
    auto *card = new Frame(parent);
    card->setObjectName(QString::fromLatin1(name));
    // The selector names this card's object, so the border does not spread to child QFrames such
    // as QLabel.
    card->setStyleSheet(StyleSheet::card(QStringLiteral("QFrame#") + card->objectName(), 14, Palette::CardLine));
    return card;
}

} // namespace

QFrame *whiteCard(QWidget *parent, const char *name)
{
    return styledCard<QFrame>(parent, name);
}

TapFrame *whiteTapCard(QWidget *parent, const char *name)
{
    return styledCard<TapFrame>(parent, name);
}

QScrollArea *scrollArea(QWidget *parent, const char *name)
{
    // Built with no content and then given its parent; the caller fills it, for example with
    // freshColumn.
    QScrollArea *area = PageFrame::scrollArea(nullptr, QString::fromLatin1(name));
    area->setParent(parent);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return area;
}

QScrollArea *scrollList(QWidget *parent, const char *name, const QColor &background)
{
    QScrollArea *area = scrollArea(parent, name);
    QPalette palette = area->palette();
    palette.setColor(QPalette::Window, background);
    area->setPalette(palette);
    // The viewport shows behind the content, so it gets the palette and fills itself too; the
    // area's palette alone would not show.
    area->viewport()->setPalette(palette);
    area->viewport()->setAutoFillBackground(true);
    return area;
}

QVBoxLayout *freshColumn(QScrollArea *area, QMargins margins, int spacing)
{
    // takeWidget hands the old column back to the caller, and it is hidden and deleted later
    // rather than at once.
    hideAndDeleteLater(area->takeWidget());
    auto *column = new QWidget;
    column->setObjectName(QStringLiteral("sectionColumn"));
    // The column stays transparent so the area's background shows through.
    column->setAutoFillBackground(false);
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(margins);
    layout->setSpacing(spacing);
    area->setWidget(column);
    return layout;
}

QVBoxLayout *bareColumn(QWidget *holder)
{
    return BoxLayouts::column(holder, 0);
}

NamedColumn namedColumn(const QString &name)
{
    auto *widget = new QWidget;
    widget->setObjectName(name);
    // The widget has no parent until the caller places it.
    return {widget, bareColumn(widget)};
}

QWidget *centred(QWidget *child, QWidget *parent)
{
    auto *holder = new QWidget(parent);
    auto *row = new QHBoxLayout(holder);
    row->addWidget(child, 0, Qt::AlignCenter);
    return holder;
}

QWidget *buttonSlot(QWidget *button, QWidget *progress)
{
    auto *slot = new QWidget;
    // The fixed 40 px square keeps the tile's layout still whether the button or the progress ring
    // is visible.
    slot->setFixedSize(40, 40);
    auto *layout = new QHBoxLayout(slot);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(button, 0, Qt::AlignCenter);
    layout->addWidget(progress, 0, Qt::AlignCenter);
    return slot;
}

QToolButton *roundIconButton(const QString &icon, QColor color, int diameter, QColor hover, QColor pressed)
{
    auto *button = new QToolButton;
    QIcon shown = Icons::icon(icon, 24, color);
    QColor faded = color;
    // The disabled icon is the same glyph at 0.38 opacity, with pixmaps for device ratios 1 and 2
    // so it stays sharp on high-density screens.
    faded.setAlphaF(0.38);
    for (const qreal ratio : {1.0, 2.0})
        shown.addPixmap(Icons::pixmap(icon, 24, faded, ratio), QIcon::Disabled);
    button->setIcon(shown);
    button->setIconSize(QSize(24, 24));
    button->setFixedSize(diameter, diameter);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    StyleSheet sheet(QStringLiteral("QToolButton"));
    // Half the diameter as radius makes it round: 40 px wide gives a radius of 20.
    sheet.noBorder().radius(diameter / 2).background(Qt::transparent);
    sheet.rule(QStringLiteral("QToolButton:hover")).background(hover);
    // A default QColor is invalid, so no pressed rule is written unless a colour is given.
    if (pressed.isValid())
        sheet.rule(QStringLiteral("QToolButton:pressed")).background(pressed);
    button->setStyleSheet(sheet);
    return button;
}

QPushButton *textButton(const QString &text, QWidget *parent, const char *name)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(StyleSheet(QStringLiteral("QPushButton"))
                              .background(Qt::transparent)
                              .color(Palette::Violet)
                              .noBorder()
                              .padding(6, 12)
                              .iconBesideLabel()
                              .rule(QStringLiteral("QPushButton:disabled"))
                              .color(Palette::Muted));
    FontStyles::style(FontStyles::SemiBold, 14, Palette::Violet).applyTo(button);
    return button;
}

QPushButton *filledButton(const QString &text, const QString &icon, QWidget *parent, const char *name, bool tonal)
{
    // One ink colours the icon, text and font: white on violet, or violet on the pale tint when
    // tonal.
    const QColor ink = tonal ? Palette::Violet : QColor(Qt::white);
    auto *button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setCursor(Qt::PointingHandCursor);
    button->setMinimumHeight(42);
    button->setIcon(Icons::icon(icon, 18, ink));
    button->setStyleSheet(StyleSheet(QStringLiteral("QPushButton"))
                              .background(tonal ? Palette::TileViolet : Palette::Violet)
                              .color(ink)
                              .noBorder()
                              .radius(10)
                              .padding(0, 16)
                              .iconBesideLabel()
                              .disabledFilledButton());
    FontStyles::style(FontStyles::SemiBold, 14, ink).applyTo(button);
    return button;
}

QLabel *iconLabel(const QPixmap &pixmap, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setPixmap(pixmap);
    label->setFixedSize(28, 28);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

QProgressBar *busyBar(QWidget *parent, const char *name)
{
    auto *bar = new QProgressBar(parent);
    bar->setObjectName(QString::fromLatin1(name));
    // A 0 to 0 range makes QProgressBar run as a busy indicator with no value.
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedHeight(4);
    return bar;
}

QPlainTextEdit *limitedTextEdit(int limit, int lines, const QString &placeholder, QWidget *parent, const char *name)
{
    auto *edit = new QPlainTextEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setPlaceholderText(placeholder);
    edit->setTabChangesFocus(true);
    TypedText::dropControls(edit);
    BidiText::startLinesAtRight(edit);
    FontStyles::style(FontStyles::Regular, 14, Palette::TextDark).applyTo(edit);
    edit->setStyleSheet(StyleSheet::card(QStringLiteral("QPlainTextEdit"), 8, Palette::Outline)
                            .padding(4)
                            .rule(QStringLiteral("QPlainTextEdit:focus"))
                            .borderColor(Palette::Violet)
                            .rule(QStringLiteral("QPlainTextEdit:disabled"))
                            .color(Palette::Grey));
    // Example: lineSpacing 20 and 3 lines give 20 × 3 + 20 = 80 px. The 20 leaves room for the
    // padding and border.
    edit->setFixedHeight(edit->fontMetrics().lineSpacing() * lines + 20);
    // Cuts after the change, so a paste keeps its first `limit` characters. setPlainText fires
    // textChanged again, but the text then fits and the handler returns.
    QObject::connect(edit, &QPlainTextEdit::textChanged, edit, [edit, limit] {
        const QString text = edit->toPlainText();
        if (text.size() <= limit)
            return;
        QTextCursor cursor = edit->textCursor();
        // setPlainText moves the cursor, so the old position is clamped and restored. Example:
        // limit 10 and a paste leaving the cursor at 12 gives text cut to 10 with the cursor at
        // 10.
        const int position = std::min(cursor.position(), limit);
        edit->setPlainText(text.left(limit));
        cursor = edit->textCursor();
        cursor.setPosition(position);
        edit->setTextCursor(cursor);
    });
    return edit;
}

} // namespace PageParts
