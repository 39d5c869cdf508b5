#include <QtTest>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTabBar>
#include <QTextEdit>
#include <QTextItem>
#include <QToolButton>

#include <optional>

#include "Component/ClampedLabel.h"
#include "Component/FloatingActionButton.h"
#include "MyApp.h"
#include "Platform/BidiText.h"
#include "Platform/Navigator.h"
#include "ScreenTour.h"
#include "UiHelpers.h"

namespace {

// Whether the text holds a letter: a row of it, Persian or a Latin name, stands at the page's side.
bool hasLetter(const QString &text)
{
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.isLetter(); });
}

// Where the text of `widget` starts on screen, if it is a text widget with text: its alignment,
// in the direction that places it.
struct Shown {
    QString text;
    Qt::Alignment alignment;
    std::optional<Qt::LayoutDirection> direction = std::nullopt; // the widget's when not given
};

Qt::Alignment side(int x, int width)
{
    return (x > width / 2 ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute;
}

std::optional<Shown> shownText(QWidget *widget)
{
    // A plain label takes its side from its text's first strong letter outside isolates: a Latin
    // name, or a name in an isolate, stands at the left of a right-to-left row unless aligned
    // absolutely.
    if (auto *label = qobject_cast<QLabel *>(widget)) {
        const bool plain = label->textFormat() == Qt::PlainText ||
                           (label->textFormat() == Qt::AutoText && !Qt::mightBeRichText(label->text()));
        if (!plain)
            return Shown{label->text(), label->alignment()};
        return Shown{label->text(), label->alignment(),
                     label->text().isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight};
    }
    if (auto *edit = qobject_cast<QLineEdit *>(widget))
        return Shown{edit->text().isEmpty() ? edit->placeholderText() : edit->text(), edit->alignment()};
    // A text edit lays its lines out itself: where its text starts (the cursor at the start) tells
    // the side, typed or still empty.
    if (auto *plain = qobject_cast<QPlainTextEdit *>(widget)) {
        const QString text = plain->toPlainText();
        QTextCursor start(plain->document());
        return Shown{text.isEmpty() ? plain->placeholderText() : text,
                     side(plain->cursorRect(start).center().x(), plain->viewport()->width())};
    }
    if (auto *rich = qobject_cast<QTextEdit *>(widget)) {
        const QString text = rich->toPlainText();
        QTextCursor start(rich->document());
        return Shown{text.isEmpty() ? rich->placeholderText() : text,
                     side(rich->cursorRect(start).center().x(), rich->viewport()->width())};
    }
    if (auto *clamped = qobject_cast<ClampedLabel *>(widget))
        return Shown{clamped->text(), clamped->alignment()};
    // A button centres its text unless its style sheet aligns it, in the button's direction.
    if (auto *button = qobject_cast<QAbstractButton *>(widget)) {
        static const QRegularExpression aligned(QStringLiteral("text-align:\\s*(left|right)"));
        const QRegularExpressionMatch match = aligned.match(button->styleSheet());
        if (!match.hasMatch())
            return std::nullopt;
        return Shown{button->text(), match.captured(1) == QLatin1String("left") ? Qt::AlignLeft : Qt::AlignRight};
    }
    return std::nullopt;
}

// Every visible text under `root` that holds a letter and yet starts at the left, whatever its
// first letter: a row keeps the page's side. Text meant to read left to right (its own
// direction, or the "leftToRight" property) is left alone; centred text is at neither side.
// Labels of another text format than plain go by their own direction.
QStringList misplaced(QWidget *root)
{
    QStringList found;
    for (QWidget *widget : root->findChildren<QWidget *>()) {
        if (!widget->isVisible() || widget->visibleRegion().isEmpty() || widget->layoutDirection() == Qt::LeftToRight ||
            widget->property("leftToRight").toBool())
            continue;
        const std::optional<Shown> shown = shownText(widget);
        if (!shown || !hasLetter(shown->text))
            continue;
        const Qt::Alignment side =
            QStyle::visualAlignment(shown->direction.value_or(widget->layoutDirection()), shown->alignment) &
            Qt::AlignHorizontal_Mask;
        if (side & Qt::AlignLeft) {
            const QString name = widget->objectName().isEmpty() ? QString::fromLatin1(widget->metaObject()->className())
                                                                : widget->objectName();
            found << name + QStringLiteral(" \"") + shown->text.left(30) + QLatin1Char('"');
        }
    }
    return found;
}

// ---- What a widget paints ----------------------------------------------------------------------

// A paint device that keeps where texts and pictures were drawn instead of drawing them: what a
// button shows (its label as painted, elided or not; its icon) whatever paints it, the style or
// the button itself.
class PaintRecorder : public QPaintEngine
{
public:
    PaintRecorder() : QPaintEngine(QPaintEngine::AllFeatures) {}
    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState &) override {}
    void drawPath(const QPainterPath &) override {}
    void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}
    Type type() const override { return QPaintEngine::User; }
    void drawPixmap(const QRectF &target, const QPixmap &, const QRectF &) override
    {
        pictures << state->transform().mapRect(target);
    }
    void drawTextItem(const QPointF &at, const QTextItem &item) override
    {
        text += item.text();
        const QRectF box(at.x(), at.y() - item.ascent(), item.width(), item.ascent() + item.descent());
        textBox = textBox.united(state->transform().mapRect(box));
    }

    QList<QRectF> pictures;
    QString text;
    QRectF textBox;
};

class RecordingDevice : public QPaintDevice
{
public:
    explicit RecordingDevice(QSize size) : _size(size) {}
    QPaintEngine *paintEngine() const override { return &_engine; }
    PaintRecorder &recorded() { return _engine; }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
            return _size.width();
        case PdmHeight:
            return _size.height();
        case PdmWidthMM:
            return _size.width() * 254 / 960;
        case PdmHeightMM:
            return _size.height() * 254 / 960;
        case PdmNumColors:
            return INT_MAX;
        case PdmDepth:
            return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(devicePixelRatioFScale());
        }
        return 0;
    }

private:
    QSize _size;
    mutable PaintRecorder _engine;
};

// What `button` paints itself (its children left out).
struct Painted {
    QString text;
    QRectF textBox;
    QList<QRectF> pictures;
};

Painted paintedBy(QAbstractButton *button)
{
    RecordingDevice device(button->size());
    {
        // A painter of the button's direction, as the button's own painting has on screen.
        QPainter painter(&device);
        painter.setLayoutDirection(button->layoutDirection());
        button->render(&painter, QPoint(), QRegion(), QWidget::RenderFlags());
    }
    return {device.recorded().text, device.recorded().textBox, device.recorded().pictures};
}

// ---- The layout checks -------------------------------------------------------------------------

// How a fault names a widget: its object name (else its class) and the start of its text.
QString described(const QWidget *widget)
{
    QString name =
        widget->objectName().isEmpty() ? QString::fromLatin1(widget->metaObject()->className()) : widget->objectName();
    QString text;
    if (auto *button = qobject_cast<const QAbstractButton *>(widget))
        text = button->text();
    else if (auto *label = qobject_cast<const QLabel *>(widget))
        text = label->text();
    if (!text.isEmpty())
        name += QStringLiteral(" \"") + text.left(24) + QLatin1Char('"');
    return name;
}

QString sizeText(const QRect &rect)
{
    return QStringLiteral("%1,%2 %3x%4").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
}

// Parts a widget draws of its own (the arrow of a drop-down, the buttons of a tab bar that
// scrolls, a field's clear button): they are the widget's business, not the page's.
bool isWhole(const QWidget *widget)
{
    return qobject_cast<const QComboBox *>(widget) || qobject_cast<const QAbstractSpinBox *>(widget) ||
           qobject_cast<const QTabBar *>(widget) || qobject_cast<const QLineEdit *>(widget) ||
           qobject_cast<const QTextEdit *>(widget) || qobject_cast<const QPlainTextEdit *>(widget) ||
           qobject_cast<const QScrollBar *>(widget);
}

bool isControl(const QWidget *widget)
{
    return qobject_cast<const QAbstractButton *>(widget) || qobject_cast<const QComboBox *>(widget) ||
           qobject_cast<const QAbstractSpinBox *>(widget) || qobject_cast<const QLineEdit *>(widget) ||
           qobject_cast<const QTextEdit *>(widget) || qobject_cast<const QPlainTextEdit *>(widget) ||
           qobject_cast<const QTabBar *>(widget);
}

// The scroll area whose moving content `widget` is (its viewport's child), if it is.
const QAbstractScrollArea *scrolledBy(const QWidget *widget)
{
    const QWidget *parent = widget->parentWidget();
    const auto *area = parent ? qobject_cast<const QAbstractScrollArea *>(parent->parentWidget()) : nullptr;
    return area && area->viewport() == parent ? area : nullptr;
}

// Content of an overlay that is taller than the window: its layer scrolls it.
bool scrolledByLayer(const QWidget *widget)
{
    const QWidget *parent = widget->parentWidget();
    if (!parent || parent->objectName() != QLatin1String("overlayBarrier"))
        return false;
    const auto *bar = parent->findChild<QScrollBar *>(QStringLiteral("overlayScrollBar"), Qt::FindDirectChildrenOnly);
    return bar && bar->isVisible();
}

// Every visible widget under `root` that the checks look at: the parts of whole widgets left out.
QList<QWidget *> shownUnder(QWidget *root)
{
    QList<QWidget *> found;
    const std::function<void(QWidget *)> walk = [&](QWidget *parent) {
        for (QObject *child : parent->children()) {
            auto *widget = qobject_cast<QWidget *>(child);
            if (!widget || !widget->isVisible() || widget->isWindow() || widget->width() <= 0 || widget->height() <= 0)
                continue;
            if (widget->objectName().startsWith(QLatin1String("qt_scrollarea"))) {
                walk(widget); // a viewport: its content is the page's
                continue;
            }
            found << widget;
            if (!isWhole(widget))
                walk(widget);
        }
    };
    walk(root);
    return found;
}

// What the user has in front: the dialog on top (its layer), else the page on top.
// A child standing out of its parent, or the page out of the window. Scrolling content may be
// larger than its viewport, but not wider where the area does not scroll sideways.
QStringList cutWidgets(QWidget *root)
{
    QStringList found;
    QWidget *window = root->window();
    if (!window->rect().contains(QRect(root->mapTo(window, QPoint()), root->size())))
        found << described(root) + QStringLiteral(" cut by the window at ") +
                     sizeText(QRect(root->mapTo(window, QPoint()), root->size()));
    for (QWidget *widget : shownUnder(root)) {
        QWidget *parent = widget->parentWidget();
        const QRect box = widget->geometry();
        if (const QAbstractScrollArea *area = scrolledBy(widget)) {
            if (area->horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOff &&
                (box.left() < -1 || box.right() > parent->width() + 1))
                found << described(widget) + QStringLiteral(" wider than ") + described(area) +
                             QStringLiteral(", which does not scroll sideways: ") + QString::number(box.width()) +
                             QStringLiteral(" in ") + QString::number(parent->width());
            if (area->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff &&
                (box.top() < -1 || box.bottom() > parent->height() + 1) && qobject_cast<const QScrollArea *>(area))
                found << described(widget) + QStringLiteral(" taller than ") + described(area) +
                             QStringLiteral(", which does not scroll");
            continue;
        }
        if (scrolledByLayer(widget))
            continue;
        if (!parent->rect().adjusted(-1, -1, 1, 1).contains(box))
            found << described(widget) + QStringLiteral(" cut by ") + described(parent) + QStringLiteral(": ") +
                         sizeText(box) + QStringLiteral(" in ") + QString::number(parent->width()) + QLatin1Char('x') +
                         QString::number(parent->height());
    }
    return found;
}

// A floating button stands over a list by design: the list scrolls under it.
bool floatsOver(const QWidget *floating, const QWidget *under)
{
    if (!qobject_cast<const FloatingActionButton *>(floating))
        return false;
    for (const QWidget *at = under; at; at = at->parentWidget())
        if (scrolledBy(at))
            return true;
    return false;
}

// Two controls one over the other, where the user sees them.
QStringList overlappingControls(QWidget *root)
{
    QWidget *window = root->window();
    QList<std::pair<QWidget *, QRect>> controls;
    for (QWidget *widget : shownUnder(root)) {
        if (!isControl(widget))
            continue;
        // The part of the widget itself in sight (a shadow effect reaches beyond it).
        const QRect shown = widget->visibleRegion().boundingRect().intersected(widget->rect());
        if (!shown.isEmpty())
            controls.append({widget, shown.translated(widget->mapTo(window, QPoint()))});
    }
    QStringList found;
    for (qsizetype i = 0; i < controls.size(); ++i) {
        for (qsizetype j = i + 1; j < controls.size(); ++j) {
            QWidget *a = controls[i].first;
            QWidget *b = controls[j].first;
            if (a->isAncestorOf(b) || b->isAncestorOf(a) || floatsOver(a, b) || floatsOver(b, a))
                continue;
            const QRect common = controls[i].second.intersected(controls[j].second);
            if (common.width() > 2 && common.height() > 2)
                found << described(a) + QStringLiteral(" over ") + described(b) + QStringLiteral(" at ") +
                             sizeText(common);
        }
    }
    return found;
}

QList<QAbstractButton *> labelledButtons(QWidget *root)
{
    QList<QAbstractButton *> found;
    for (QWidget *widget : shownUnder(root)) {
        auto *button = qobject_cast<QAbstractButton *>(widget);
        if (button && !button->text().trimmed().isEmpty() && !button->visibleRegion().isEmpty())
            found << button;
    }
    return found;
}

// The least width that shows a button's label whole: its text and its icon beside it.
int labelWidth(const QAbstractButton *button)
{
    const int text = button->fontMetrics().horizontalAdvance(button->text());
    const int icon = button->icon().isNull() ? 0 : button->iconSize().width() + 4;
    return text + icon;
}

// A label shortened with "…" where the button draws it, or a button given less than its label needs.
QStringList elidedButtons(QWidget *root)
{
    QStringList found;
    const QChar ellipsis(0x2026);
    for (QAbstractButton *button : labelledButtons(root)) {
        const Painted painted = paintedBy(button);
        if (painted.text.contains(ellipsis) && !button->text().contains(ellipsis))
            found << described(button) + QStringLiteral(" drawn as \"") + painted.text + QLatin1Char('"');
        else if (const int needs = labelWidth(button); button->width() < needs)
            found << described(button) + QStringLiteral(" ") + QString::number(button->width()) +
                         QStringLiteral(" wide, its label needs ") + QString::number(needs);
    }
    return found;
}

// How far the icon `button` paints stands from its label, at the button's present width.
qreal iconGap(QAbstractButton *button)
{
    const Painted painted = paintedBy(button);
    qreal widest = 0;
    if (painted.textBox.isEmpty())
        return widest;
    for (const QRectF &picture : painted.pictures) {
        if (picture.width() < 8 || picture.width() > 64 || picture.height() > 64)
            continue;
        widest = std::max({widest, painted.textBox.left() - picture.right(), picture.left() - painted.textBox.right()});
    }
    return widest;
}

// An icon drawn away from its label (the label at one edge, the icon in the middle): as the
// button stands, and as it would stand were a layout to widen it (a wider window, a longer
// neighbour), so that a button split only when wide is found at any size.
QStringList iconsApart(QWidget *root)
{
    constexpr qreal MostGap = 16;
    constexpr int Widening = 240;
    QStringList found;
    for (QAbstractButton *button : labelledButtons(root)) {
        if (button->icon().isNull())
            continue;
        if (const qreal gap = iconGap(button); gap > MostGap) {
            found << described(button) + QStringLiteral(" icon ") + QString::number(qRound(gap)) +
                         QStringLiteral(" from its label");
            continue;
        }
        const QSize size = button->size();
        const int wide = std::min(button->maximumWidth(), size.width() + Widening);
        if (wide <= size.width())
            continue;
        button->resize(wide, size.height());
        const qreal gap = iconGap(button);
        button->resize(size);
        if (gap > MostGap)
            found << described(button) + QStringLiteral(" icon ") + QString::number(qRound(gap)) +
                         QStringLiteral(" from its label when ") + QString::number(wide) + QStringLiteral(" wide");
    }
    return found;
}

// A button that no scrolling brings into the window.
QStringList unreachableButtons(QWidget *root)
{
    QStringList found;
    QWidget *window = root->window();
    for (QWidget *widget : shownUnder(root)) {
        auto *button = qobject_cast<QAbstractButton *>(widget);
        if (!button || !button->isEnabled())
            continue;
        QWidget *at = button;
        QRect box = button->rect();
        while (at != window && at->parentWidget()) {
            QWidget *parent = at->parentWidget();
            if (const QAbstractScrollArea *area = scrolledBy(at)) {
                // Scrolling shows all of its content, but sideways where it does not scroll.
                const bool sideways = area->horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff;
                const bool down = area->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff;
                const QRect within = at->rect();
                const QRect room(sideways ? within.left() : -at->x(), down ? within.top() : -at->y(),
                                 sideways ? within.width() : parent->width(),
                                 down ? within.height() : parent->height());
                if (!room.adjusted(-1, -1, 1, 1).contains(box)) {
                    found << described(button) + QStringLiteral(" out of the reach of ") + described(area);
                    break;
                }
                at = const_cast<QAbstractScrollArea *>(area);
                box = at->rect();
                continue;
            }
            if (scrolledByLayer(at)) {
                at = parent;
                box = parent->rect();
                continue;
            }
            box.translate(at->pos());
            if (!parent->rect().adjusted(-1, -1, 1, 1).contains(box)) {
                found << described(button) + QStringLiteral(" out of ") + described(parent) + QStringLiteral(" at ") +
                             sizeText(box);
                break;
            }
            at = parent;
        }
    }
    return found;
}

QStringList persianAtTheLeft(QWidget *root)
{
    return misplaced(root);
}

// A control that the floating button covers once its list is scrolled to the end: the list
// leaves room under its last card for the button.
QStringList underTheFloatingButton(QWidget *root)
{
    QStringList found;
    QWidget *window = root->window();
    for (auto *floating : root->findChildren<FloatingActionButton *>()) {
        if (!floating->isVisible())
            continue;
        const QRect button(floating->mapTo(window, QPoint()), floating->size());
        for (QAbstractScrollArea *area : floating->parentWidget()->findChildren<QAbstractScrollArea *>()) {
            if (!area->isVisible() || area->verticalScrollBar()->maximum() == 0)
                continue;
            QScrollBar *bar = area->verticalScrollBar();
            const int before = bar->value();
            bar->setValue(bar->maximum());
            QCoreApplication::processEvents(); // a list builds the cards that come into view
            for (QWidget *widget : shownUnder(area->viewport())) {
                const QRect shown = widget->visibleRegion().boundingRect().translated(widget->mapTo(window, QPoint()));
                if (isControl(widget) && shown.intersects(button))
                    found << described(widget) + QStringLiteral(" under the floating button at the end of ") +
                                 described(area);
            }
            bar->setValue(before);
            QCoreApplication::processEvents();
        }
    }
    return found;
}

// Whether `text` is there and yet reads nothing: blanks and direction marks alone.
bool readsNothing(const QString &text)
{
    return !text.isEmpty() && BidiText::withoutDirectionControls(text).trimmed().isEmpty();
}

// A record shown without its name: a text, or a row of a list, that is there and reads
// nothing (a name and a last name both blank, joined by a space), or a control's accessible
// name with a blank where the record's name should stand ("ویرایش  ").
QStringList blankNames(QWidget *root)
{
    QStringList found;
    for (QWidget *widget : shownUnder(root)) {
        const QStringList texts = ScreenTour::shownTexts(widget);
        if (std::any_of(texts.cbegin(), texts.cend(), readsNothing))
            found << described(widget) + QStringLiteral(" reads nothing");
        // A button is named by its action and its record ("حذف سارا کریمی"); a field by its
        // label, which may be a fixed text closed by a blank.
        const QString name = widget->accessibleName();
        const bool openEnded = qobject_cast<QAbstractButton *>(widget) && name != name.trimmed();
        if (!name.isEmpty() && (openEnded || name.contains(QStringLiteral("  ")) || readsNothing(name)))
            found << described(widget) + QStringLiteral(" named \"") + name + QLatin1Char('"');
        if (auto *view = qobject_cast<QAbstractItemView *>(widget); view && view->model()) {
            for (int row = 0; row < view->model()->rowCount(view->rootIndex()); ++row) {
                const QString shown = view->model()->index(row, 0, view->rootIndex()).data().toString();
                if (readsNothing(shown) || shown != shown.trimmed())
                    found << described(widget) + QStringLiteral(" row ") + QString::number(row) +
                                 QStringLiteral(" reads \"") + shown + QLatin1Char('"');
            }
        }
    }
    return found;
}

struct LayoutCheck {
    const char *name;
    QStringList (*run)(QWidget *root);
};

const LayoutCheck Checks[] = {
    {"cut", cutWidgets},        {"overlap", overlappingControls},          {"elided", elidedButtons},
    {"icon apart", iconsApart}, {"unreachable", unreachableButtons},       {"persian at the left", persianAtTheLeft},
    {"blank name", blankNames}, {"floating over", underTheFloatingButton},
};

QStringList checkScreen(QWidget *window)
{
    QStringList found;
    QWidget *root = ScreenTour::inFront(window);
    if (!root)
        return found;
    for (const LayoutCheck &check : Checks)
        for (const QString &fault : check.run(root))
            found << QString::fromLatin1(check.name) + QStringLiteral(": ") + fault;
    return found;
}

} // namespace

// Every screen of the tour at every size: nothing cut, nothing over anything else, every label
// whole and beside its icon, every button within reach, Persian text at the right, and no
// drop-down that a passing wheel turns.
class TourTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void theCheckTellsTheSides()
    {
        QWidget root;
        root.setLayoutDirection(Qt::RightToLeft);
        const QString persian = QStringLiteral("شعبه مرکزی");
        auto *bare = new QLabel(persian, &root);
        bare->setObjectName(QStringLiteral("bare"));
        bare->setAlignment(Qt::AlignRight);
        (new QLabel(persian, &root))->setAlignment(Qt::AlignRight | Qt::AlignAbsolute);
        (new QLabel(persian, &root))->setAlignment(Qt::AlignHCenter);
        auto *latin = new QLabel(QStringLiteral("9:30 PM"), &root);
        latin->setAlignment(Qt::AlignRight);
        auto *leftToRight = new QLabel(persian, &root);
        leftToRight->setLayoutDirection(Qt::LeftToRight);
        // A plain label goes by its text: a Latin name, or a Persian one in an isolate, at the
        // left of the row unless aligned absolutely.
        (new QLabel(QStringLiteral("Sara Smith"), &root))->setObjectName(QStringLiteral("latinName"));
        (new QLabel(QStringLiteral("\u2068سارا کریمی\u2069"), &root))->setObjectName(QStringLiteral("isolatedName"));
        (new QLabel(QStringLiteral("Sara Smith"), &root))->setAlignment(Qt::AlignRight | Qt::AlignAbsolute);
        auto *latinLeft = new QLabel(QStringLiteral("Sara Smith"), &root);
        latinLeft->setProperty("leftToRight", true);
        auto *search = new QLineEdit(&root);
        search->setObjectName(QStringLiteral("search"));
        search->setPlaceholderText(QStringLiteral("جستجو"));
        search->setAlignment(Qt::AlignRight);
        auto *clamped = new ClampedLabel(persian, TextStyle{}, 1, Qt::AlignRight, &root);
        clamped->setObjectName(QStringLiteral("clamped"));
        auto *description = new QPlainTextEdit(&root);
        description->setObjectName(QStringLiteral("description"));
        description->setPlaceholderText(QStringLiteral("توضیحات"));
        QTextOption option = description->document()->defaultTextOption();
        option.setTextDirection(Qt::LeftToRight);
        description->document()->setDefaultTextOption(option);
        description->setGeometry(0, 0, 300, 100);
        auto *entry = new QPushButton(persian, &root);
        entry->setObjectName(QStringLiteral("entry"));
        entry->setStyleSheet(QStringLiteral("QPushButton { text-align: right; }"));
        (new QPushButton(persian, &root))->setStyleSheet(QStringLiteral("QPushButton { text-align: left; }"));
        new QPushButton(persian, &root);
        root.show();
        QCOMPARE(misplaced(&root),
                 (QStringList{"bare \"شعبه مرکزی\"", "latinName \"Sara Smith\"",
                              "isolatedName \"\u2068سارا کریمی\u2069\"", "search \"جستجو\"", "clamped \"شعبه مرکزی\"",
                              "description \"توضیحات\"", "entry \"شعبه مرکزی\""}));
    }

    // Each check on a small screen made with one fault of its kind, beside widgets that are sound.
    void eachCheckFindsItsFault_data()
    {
        QTest::addColumn<int>("check");
        QTest::addColumn<QStringList>("wanted");
        QTest::newRow("cut") << 0
                             << QStringList{"cut \"ذخیره\" cut by box: 150,10 100x30 in 200x50",
                                            "content wider than list, which does not scroll sideways: 500 in "};
        QTest::newRow("overlap") << 1 << QStringList{"first \"ذخیره\" over second \"انصراف\" at 40,100 20x30"};
        QTest::newRow("elided")
            << 2 << QStringList{"narrow \"ذخیره و ادامهٔ ثبت‌نام\" 40 wide, its label needs "};
        QTest::newRow("icon apart") << 3 << QStringList{"wide \"انتخاب فایل\" icon ", "snug \"بازخوانی\" icon "};
        QTest::newRow("unreachable") << 4
                                     << QStringList{"far \"ادامه\" out of screen at 10,520 80x30",
                                                    "inner \"حذف\" out of the reach of list"};
        QTest::newRow("floating over") << 7
                                       << QStringList{
                                              "lastEdit \"ویرایش\" under the floating button at the end of shelfList"};
        QTest::newRow("blank name") << 6
                                    << QStringList{"nameless \" \" reads nothing",
                                                   "first \"ذخیره\" named \"ویرایش  \""};
    }

    void eachCheckFindsItsFault()
    {
        QFETCH(int, check);
        QFETCH(QStringList, wanted);
        // Right to left as the client runs (a painter takes its direction from the application).
        QGuiApplication::setLayoutDirection(Qt::RightToLeft);
        const auto leftToRight = qScopeGuard([] { QGuiApplication::setLayoutDirection(Qt::LeftToRight); });
        QWidget screen;
        screen.setObjectName(QStringLiteral("screen"));
        screen.setLayoutDirection(Qt::RightToLeft);
        screen.resize(400, 500);
        auto *box = new QWidget(&screen);
        box->setObjectName(QStringLiteral("box"));
        box->setGeometry(0, 0, 200, 50);
        auto *cut = new QPushButton(QStringLiteral("ذخیره"), box);
        cut->setObjectName(QStringLiteral("cut"));
        cut->setGeometry(150, 10, 100, 30);
        auto *first = new QPushButton(QStringLiteral("ذخیره"), &screen);
        first->setObjectName(QStringLiteral("first"));
        first->setGeometry(0, 100, 60, 30);
        auto *second = new QPushButton(QStringLiteral("انصراف"), &screen);
        second->setObjectName(QStringLiteral("second"));
        second->setGeometry(40, 100, 120, 30);
        auto *narrow = new QPushButton(QStringLiteral("ذخیره و ادامهٔ ثبت‌نام"), &screen);
        narrow->setObjectName(QStringLiteral("narrow"));
        narrow->setGeometry(0, 150, 40, 30);
        // Qt's own push button, wide, in right to left: its label at the edge, its icon in the middle.
        auto *wide = new QPushButton(QIcon(QPixmap(16, 16)), QStringLiteral("انتخاب فایل"), &screen);
        wide->setObjectName(QStringLiteral("wide"));
        wide->setGeometry(0, 200, 380, 36);
        // Aligned to its start by a style sheet, the label stands beside the icon.
        auto *sound = new QPushButton(QIcon(QPixmap(16, 16)), QStringLiteral("ثبت"), &screen);
        sound->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding: 4px; }"));
        sound->setGeometry(0, 250, 380, 36);
        // Snug as its layout leaves it, a style sheet without a text alignment splits it only
        // once a layout widens it.
        auto *snug = new QPushButton(QIcon(QPixmap(16, 16)), QStringLiteral("بازخوانی"), &screen);
        snug->setObjectName(QStringLiteral("snug"));
        snug->setStyleSheet(QStringLiteral("QPushButton { border: none; padding: 6px 12px; }"));
        snug->setGeometry(QRect(QPoint(0, 440), snug->sizeHint()));
        // A tool button keeps its icon beside its label at any width.
        auto *tool = new QToolButton(&screen);
        tool->setText(QStringLiteral("حاضر"));
        tool->setIcon(QIcon(QPixmap(16, 16)));
        tool->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        tool->setGeometry(QRect(QPoint(200, 440), tool->sizeHint()));
        // A record whose name and last name are both blank, on its row and in its button's name.
        auto *nameless = new QLabel(QStringLiteral(" "), &screen);
        nameless->setObjectName(QStringLiteral("nameless"));
        nameless->setGeometry(200, 100, 100, 20);
        first->setAccessibleName(QStringLiteral("ویرایش  "));
        // A list whose last card ends at its bottom, with the floating button over it.
        auto *shelf = new QWidget(&screen);
        shelf->setGeometry(290, 300, 110, 190);
        auto *shelfList = new QScrollArea(shelf);
        shelfList->setObjectName(QStringLiteral("shelfList"));
        shelfList->setFrameShape(QFrame::NoFrame);
        shelfList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        shelfList->setGeometry(0, 0, 110, 190);
        auto *cards = new QWidget;
        cards->setFixedSize(90, 400);
        auto *lastEdit = new QPushButton(QStringLiteral("ویرایش"), cards);
        lastEdit->setObjectName(QStringLiteral("lastEdit"));
        lastEdit->setGeometry(0, 360, 90, 36);
        shelfList->setWidget(cards);
        new FloatingActionButton(
            QStringLiteral("person-add"), [] {}, shelf);
        auto *far = new QPushButton(QStringLiteral("ادامه"), &screen);
        far->setObjectName(QStringLiteral("far"));
        far->setGeometry(10, 520, 80, 30);
        auto *list = new QScrollArea(&screen);
        list->setObjectName(QStringLiteral("list"));
        list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        list->setFrameShape(QFrame::NoFrame);
        list->setGeometry(0, 300, 280, 100);
        auto *content = new QWidget;
        content->setObjectName(QStringLiteral("content"));
        content->setFixedSize(500, 300);
        auto *inner = new QPushButton(QStringLiteral("حذف"), content);
        inner->setObjectName(QStringLiteral("inner"));
        inner->setGeometry(20, 250, 80, 30); // at the far left: off the right-to-left view
        list->setWidget(content);
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        QStringList found = Checks[check].run(&screen);
        // Only the sound parts of the screen are left once each wanted fault is found.
        for (const QString &fault : wanted) {
            qsizetype at = found.size() - 1;
            while (at >= 0 && !found[at].startsWith(fault))
                --at;
            QVERIFY2(at >= 0, qPrintable(fault + QStringLiteral(" not in: ") + found.join(QStringLiteral(" | "))));
            found.removeAt(at);
        }
        QVERIFY2(found.isEmpty() || check == 0 || check == 4, qPrintable(found.join(QStringLiteral(" | "))));
    }

    // Every screen of the tour, at each window size (and, run at a display scale, at that).
    void everyScreenOfTheTour_data()
    {
        QTest::addColumn<QSize>("size");
        const qreal scale = qApp->devicePixelRatio();
        if (scale > 1) {
            // The 1280x800 screen at that scale.
            QTest::addRow("%dx%d at %g", int(1280 / scale), int(800 / scale), scale)
                << QSize(int(1280 / scale), int(800 / scale));
            return;
        }
        QTest::newRow("1280x800") << QSize(1280, 800);
        QTest::newRow("900x500") << QSize(900, 500);
        QTest::newRow("1024x600") << QSize(1024, 600);
        // A 1366x768 laptop at 150 %: the window a maximised client gets there.
        QTest::newRow("895x472") << QSize(895, 472);
    }

    void everyScreenOfTheTour()
    {
        QFETCH(QSize, size);
        const QString where = QString::fromLatin1(QTest::currentDataTag());
        QStringList screens;
        QStringList faults;
        QStringList turned;
        const QStringList problems = ScreenTour::walk(
            [&](const QString &name, const QString &kind, QWidget *window) {
                screens << name;
                for (const QString &fault : checkScreen(window)) {
                    const QString line = where + QStringLiteral(" ") + name + QStringLiteral(" (") + kind +
                                         QStringLiteral("): ") + fault;
                    faults << line;
                }
                QWidget *root = ScreenTour::inFront(window);
                for (QComboBox *box : root->findChildren<QComboBox *>()) {
                    if (!box->isVisible() || !box->isEnabled() || box->hasFocus() || box->count() < 2)
                        continue;
                    const int before = box->currentIndex();
                    wheelOver(box, before + 1 < box->count() ? 1 : -1);
                    if (box->currentIndex() != before) {
                        turned << name + QStringLiteral(": ") + box->objectName();
                        box->setCurrentIndex(before);
                    }
                }
            },
            size);
        for (const QString &problem : problems)
            faults.prepend(where + QStringLiteral(" tour: ") + problem);
        // One line each: a long failure message would be cut.
        for (const QString &fault : std::as_const(faults))
            qWarning().noquote() << "layout fault:" << fault;
        QVERIFY2(faults.isEmpty(), qPrintable(QString::number(faults.size()) + QStringLiteral(" layout faults at ") +
                                              where + QStringLiteral(", each in a line above")));
        QVERIFY2(screens.size() >= 30, qPrintable(screens.join(QLatin1Char(' '))));
        QCOMPARE(turned, QStringList());
    }
};

QTEST_MAIN(TourTest)
#include "tst_tour.moc"
