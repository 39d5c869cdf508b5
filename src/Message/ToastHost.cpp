#include "Message/ToastHost.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTextEdit>

#include <optional>

#include "Platform/Accessibility.h"
#include "Platform/AppFonts.h"
#include "Platform/ElidedLines.h"
#include "Platform/HideAndDeleteLater.h"
#include "Platform/Navigator.h"
#include "Platform/Palette.h"
#include "Platform/StyleSheet.h"

namespace {
ToastHost *g_host = nullptr;

constexpr int MaxWidth = 400;
constexpr int Margin = 16;
constexpr int ToastPadding = 12;
constexpr int MaxLines = 3;
const char *const EdgeProperty = "toastTopEdge";

// What a user presses or types into: a toast must not hide it.
bool isControl(const QWidget *widget)
{
    return qobject_cast<const QAbstractButton *>(widget) || qobject_cast<const QLineEdit *>(widget) ||
           qobject_cast<const QComboBox *>(widget) || qobject_cast<const QAbstractSpinBox *>(widget) ||
           qobject_cast<const QPlainTextEdit *>(widget) || qobject_cast<const QTextEdit *>(widget) ||
           qobject_cast<const QTabBar *>(widget);
}

// A focused page, list or scrolling body is no control to keep off: the toast could stand
// nowhere over it, and keeps off the controls inside it instead.
bool isBody(const QWidget *widget, const QRect &shown, const QRect &toast)
{
    return !isControl(widget) && shown.height() > 2 * toast.height();
}

} // namespace

ToastHost::ToastHost(QWidget *window, QWidget *pages) : QObject(window), _window(window), _pages(pages)
{
    g_host = this;
    _timer.setSingleShot(true);
    connect(&_timer, &QTimer::timeout, this, &ToastHost::dismissAll);
    window->installEventFilter(this);
    if (pages)
        pages->installEventFilter(this);
    if (auto *navigator = qobject_cast<Navigator *>(pages))
        connect(navigator, &Navigator::pagesChanged, this, &ToastHost::pagesChanged);
    // The control pressed and the focus, wherever they are in the window: the toast keeps off them.
    qApp->installEventFilter(this);
    // Placed once the focus has settled: focus also changes while a widget is being destroyed,
    // when its window's tree cannot be walked.
    connect(qApp, &QApplication::focusChanged, this, [this] {
        if (_toast)
            QMetaObject::invokeMethod(
                this,
                [this] {
                    if (_toast)
                        place();
                },
                Qt::QueuedConnection);
    });
}

void ToastHost::setTopEdge(QWidget *page, QWidget *edge)
{
    if (page)
        page->setProperty(EdgeProperty, QVariant::fromValue(QPointer<QWidget>(edge)));
}

QWidget *ToastHost::topPage() const
{
    auto *navigator = qobject_cast<Navigator *>(_pages.data());
    return navigator ? navigator->topPage() : nullptr;
}

void ToastHost::pagesChanged()
{
    if (!_toast)
        return;
    auto *navigator = qobject_cast<Navigator *>(_pages.data());
    const bool onTop = !_page || _page == topPage();
    const bool closedBySuccess = _kind == Kind::Success && !(_page && navigator && navigator->holds(_page));
    if (onTop || closedBySuccess)
        place();
    else
        dismissAll();
}

ToastHost::~ToastHost()
{
    if (g_host == this)
        g_host = nullptr;
}

ToastHost *ToastHost::instance()
{
    return g_host;
}

QWidget *ToastHost::pageOf(QWidget *context) const
{
    QWidget *found = topPage();
    if (auto *navigator = qobject_cast<Navigator *>(_pages.data()); navigator && context) {
        for (QWidget *page : navigator->pages())
            if (page && (page == context || page->isAncestorOf(context)))
                found = page;
    }
    return found;
}

void ToastHost::dismissFor(QWidget *context)
{
    if (_toast && (!_page || _page == pageOf(context)))
        dismissAll();
}

void ToastHost::show(const QString &text, Kind kind, QWidget *context)
{
    dismissAll();
    _kind = kind;
    _page = pageOf(context);
    const bool error = kind == Kind::Error;
    const QColor background = error ? Palette::ErrorTint : Palette::SuccessTint;
    const QColor accent = error ? Palette::ErrorInk : Palette::SuccessInk;

    auto *toast = new QFrame(_window);
    toast->setObjectName(error ? QStringLiteral("errorToast") : QStringLiteral("successToast"));
    toast->setLayoutDirection(Qt::RightToLeft);
    // It only tells: the back, bell and refresh it may stand near keep their clicks.
    toast->setAttribute(Qt::WA_TransparentForMouseEvents);
    toast->setStyleSheet(StyleSheet(QStringLiteral("QFrame#") + toast->objectName())
                             .background(background)
                             .border(accent)
                             .radius(10)
                             .rule(QStringLiteral("QLabel"))
                             .color(accent)
                             .background(Qt::transparent)
                             .noBorder());
    auto *layout = new QHBoxLayout(toast);
    layout->setContentsMargins(ToastPadding, ToastPadding, ToastPadding, ToastPadding);
    auto *mark = new QLabel(error ? QStringLiteral("!") : QStringLiteral("✓"), toast);
    mark->setFont(AppFonts::font(QStringLiteral("yekanBakh-Bold"), 15));
    auto *label = new QLabel(toast);
    label->setObjectName(QStringLiteral("toastText"));
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
    const QFont font = AppFonts::font(QStringLiteral("iranSans-Regular"), 13);
    label->setFont(font);
    const int textWidth = MaxWidth - 2 * ToastPadding - 24;
    label->setText(elidedLines(text, font, textWidth, MaxLines).join(QLatin1Char('\n')));
    layout->addWidget(mark, 0, Qt::AlignTop);
    layout->addWidget(label, 1);

    // Read whole, however many lines are drawn, and told as it comes.
    toast->setAccessibleName(Accessibility::spoken(text));
    Accessibility::setRole(toast, Accessibility::AnnouncementRole);
    _toast = toast;
    _text = text;
    place();
    toast->show();
    toast->raise();
    Accessibility::alert(toast);
    _timer.start(DurationMs);
    Q_EMIT toastShown(text, kind);
}

void ToastHost::dismissAll()
{
    _timer.stop();
    hideAndDeleteLater(_toast);
    _toast = nullptr;
    _page = nullptr;
    _text.clear();
}

QString ToastHost::currentText() const
{
    return _toast ? _text : QString();
}

void ToastHost::place()
{
    if (!_toast)
        return;
    const QRect pages = _pages ? QRect(_pages->mapTo(_window, QPoint()), _pages->size()) : _window->rect();
    const int width = qMin(MaxWidth, qMax(0, pages.width() - 2 * Margin));
    _toast->setFixedWidth(width);
    _toast->adjustSize();
    // Just below the edge the page told (its app bar, with the tabs it may hold), so that its
    // controls stay in sight.
    QWidget *page = topPage();
    int top = pages.top() + DefaultTop;
    const QPointer<QWidget> edge = page ? page->property(EdgeProperty).value<QPointer<QWidget>>() : nullptr;
    if (edge && edge->isVisible() && page->isAncestorOf(edge))
        top = edge->mapTo(_window, QPoint(0, edge->height())).y();
    QRect box(QPoint(pages.left() + Margin, top + Margin / 2), _toast->size());
    // Lower, past the controls it would hide (a date to choose, a tab, the fields of a form):
    // the first free room from the top. Where the page has none, past the focused control and
    // the one just pressed at least, which the user is working with.
    if (page) {
        const auto shownBox = [this](const QWidget *each) {
            const QRegion shown = each->visibleRegion();
            return shown.isEmpty() ? QRect() : shown.boundingRect().translated(each->mapTo(_window, QPoint()));
        };
        QList<QRect> controls;
        for (QWidget *each : page->findChildren<QWidget *>()) {
            if (!isControl(each) || !each->isVisible() || !each->isEnabled() || (edge && edge->isAncestorOf(each)))
                continue;
            if (const QRect shown = shownBox(each); !shown.isEmpty())
                controls << shown;
        }
        QList<QRect> inUse;
        for (QWidget *each : {QApplication::focusWidget(), _pressed.data()}) {
            if (each && each->isVisible() && each->window() == _window && !_toast->isAncestorOf(each))
                if (const QRect shown = shownBox(each); !shown.isEmpty() && !isBody(each, shown, box))
                    inUse << shown;
        }
        // The first place from `box` down that meets none of `avoid`, if one is within the pages.
        const auto firstFree = [&](const QList<QRect> &avoid) -> std::optional<QRect> {
            QRect free = box;
            for (bool moved = true; moved;) {
                moved = false;
                for (const QRect &control : avoid) {
                    if (control.intersects(free)) {
                        free.moveTop(control.bottom() + 1 + Margin / 2);
                        moved = true;
                    }
                }
                if (free.bottom() > pages.bottom())
                    return std::nullopt;
            }
            return free;
        };
        if (const std::optional<QRect> free = firstFree(controls + inUse))
            box = *free;
        else if (const std::optional<QRect> clear = firstFree(inUse))
            box = *clear;
    }
    _toast->move(box.topLeft());
}

bool ToastHost::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::MouseButtonPress && watched->isWidgetType()) {
        auto *widget = static_cast<QWidget *>(watched);
        if (widget->window() == _window) {
            while (widget && !isControl(widget) && widget != _window)
                widget = widget->parentWidget();
            _pressed = widget && widget != _window ? widget : nullptr;
        }
        return false;
    }
    if ((watched == _window && type == QEvent::Resize) ||
        (watched == _pages && (type == QEvent::Resize || type == QEvent::Move)))
        place();
    if (watched == _window && type == QEvent::ChildAdded && _toast)
        _toast->raise();
    return QObject::eventFilter(watched, event);
}
