#include "Message/ToastHost.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>

#include "Component/AppBarWidget.h"
#include "Component/FontStyles.h"
#include "Platform/AppFonts.h"

namespace {
ToastHost *g_host = nullptr;

constexpr int MaxWidth = 400;
constexpr int Margin = 16;
constexpr int ToastPadding = 12;
constexpr int MaxLines = 3;

} // namespace

ToastHost::ToastHost(QWidget *window, QWidget *pages) : QObject(window), _window(window), _pages(pages)
{
    g_host = this;
    _timer.setSingleShot(true);
    connect(&_timer, &QTimer::timeout, this, &ToastHost::dismissAll);
    window->installEventFilter(this);
    if (pages)
        pages->installEventFilter(this);
}

ToastHost::~ToastHost()
{
    if (g_host == this)
        g_host = nullptr;
}

ToastHost *ToastHost::instance() { return g_host; }

void ToastHost::show(const QString &text, Kind kind)
{
    dismissAll();
    const bool error = kind == Kind::Error;
    const QString background = error ? QStringLiteral("#FEE2E2") : QStringLiteral("#DCFCE7");
    const QString accent = error ? QStringLiteral("#991B1B") : QStringLiteral("#166534");

    auto *toast = new QFrame(_window);
    toast->setObjectName(error ? QStringLiteral("errorToast") : QStringLiteral("successToast"));
    toast->setLayoutDirection(Qt::RightToLeft);
    // It only tells: the back, bell and refresh it may stand near keep their clicks.
    toast->setAttribute(Qt::WA_TransparentForMouseEvents);
    toast->setStyleSheet(QStringLiteral("QFrame#%1 { background: %2; border: 1px solid %3; border-radius: 10px; }"
                                        "QLabel { color: %3; background: transparent; border: none; }")
                             .arg(toast->objectName(), background, accent));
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

    _toast = toast;
    _text = text;
    place();
    toast->show();
    toast->raise();
    _timer.start(DurationMs);
    Q_EMIT toastShown(text, kind);
}

void ToastHost::dismissAll()
{
    _timer.stop();
    if (_toast) {
        _toast->hide();
        _toast->deleteLater();
    }
    _toast = nullptr;
    _text.clear();
}

QString ToastHost::currentText() const { return _toast ? _text : QString(); }

void ToastHost::place()
{
    if (!_toast)
        return;
    const QRect pages = _pages ? QRect(_pages->mapTo(_window, QPoint()), _pages->size()) : _window->rect();
    const int width = qMin(MaxWidth, qMax(0, pages.width() - 2 * Margin));
    _toast->setFixedWidth(width);
    _toast->adjustSize();
    // Just below the app bar, so its controls (and the tabs a bar may hold) stay in sight.
    int bar = AppBarWidget::BarHeight;
    if (_pages) {
        for (const AppBarWidget *shown : _pages->findChildren<AppBarWidget *>()) {
            if (shown->isVisible() && shown->mapTo(_pages, QPoint()).y() == 0)
                bar = qMax(bar, shown->height());
        }
    }
    _toast->move(pages.topLeft() + QPoint(Margin, bar + Margin / 2));
}

bool ToastHost::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if ((watched == _window && type == QEvent::Resize) ||
        (watched == _pages && (type == QEvent::Resize || type == QEvent::Move)))
        place();
    if (watched == _window && type == QEvent::ChildAdded && _toast)
        _toast->raise();
    return QObject::eventFilter(watched, event);
}
