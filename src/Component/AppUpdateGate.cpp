#include "Component/AppUpdateGate.h"

#include <QApplication>
#include <QFutureWatcher>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <QCoro/QCoroSignal>

#include <functional>
#include <limits>

#include "Component/BoxLayouts.h"
#include "Component/BusyIconButton.h"
#include "Message/CircularProgress.h"
#include "Platform/AppFonts.h"
#include "Platform/AppMetadata.h"
#include "Platform/Clock.h"
#include "Platform/InputCover.h"
#include "Platform/Launcher.h"
#include "Platform/PageGuard.h"
#include "Platform/Palette.h"
#include "Platform/StyleSheet.h"
#include "Platform/Tuning.h"
#include "Server/UpdateCheck.h"
#include "Server/AppPreferences.h"

namespace {

constexpr QColor AppUpdateGateViolet = Palette::UpdateViolet;
constexpr QColor ErrorColor = Palette::AlertRed;
const QString DefaultUpdateTitle = QStringLiteral("نسخهٔ جدید وِسک آماده است");
const QString RequiredLead = QStringLiteral("برای ادامهٔ استفاده، برنامه را از سایت وِسک به\u200Cروزرسانی کنید.");
const QString OptionalLead = QStringLiteral("نسخهٔ تازهٔ برنامه را از سایت وِسک دریافت کنید.");
const QString VersionPrefix = QStringLiteral("نسخهٔ ");
const QString DownloadText = QStringLiteral("دریافت از سایت وِسک");
const QString RecheckText = QStringLiteral("بررسی دوباره");
const QString LaterText = QStringLiteral("بعداً دانلود می\u200Cکنم");

// What the host answered, as JSON, so that the answer reads like the server's numbers.
Json toJson(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
        return Json(value.toLongLong());
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
        return Json(value.toULongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return Json(value.toDouble());
    case QMetaType::QString:
        return Json(value.toString().toStdString());
    case QMetaType::Bool:
        return Json(value.toBool());
    default:
        return Json();
    }
}

// The host's answer, or nothing when it fails or does not answer in time.
QCoro::Task<std::optional<QVariantMap>> askHost(int timeoutMs)
{
    QFuture<QVariantMap> future;
    try {
        future = AppMetadata::instance().getAppInfo();
    } catch (...) {
        co_return std::nullopt;
    }
    if (!future.isFinished()) {
        QFutureWatcher<QVariantMap> watcher;
        watcher.setFuture(future);
        const auto finished =
            co_await qCoro(&watcher, &QFutureWatcherBase::finished, std::chrono::milliseconds(timeoutMs));
        if (!finished.has_value())
            co_return std::nullopt;
    }
    try {
        if (future.resultCount() > 0)
            co_return future.result();
    } catch (...) {
    }
    co_return std::nullopt;
}

QPixmap iconPixmap(int size, const std::function<void(QPainter &, qreal)> &draw)
{
    constexpr qreal ratio = 2;
    QPixmap pixmap(int(size * ratio), int(size * ratio));
    pixmap.fill(Qt::transparent);
    pixmap.setDevicePixelRatio(ratio);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    draw(painter, size);
    return pixmap;
}

// A phone with an arrow pointing down into it.
QPixmap systemUpdateIcon(int size, const QColor &color)
{
    return iconPixmap(size, [color](QPainter &p, qreal s) {
        p.setPen(QPen(color, s * 0.08, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawRoundedRect(QRectF(s * 0.25, s * 0.06, s * 0.5, s * 0.88), s * 0.08, s * 0.08);
        p.drawLine(QPointF(s * 0.5, s * 0.28), QPointF(s * 0.5, s * 0.64));
        p.drawPolyline(QPolygonF{{s * 0.38, s * 0.52}, {s * 0.5, s * 0.66}, {s * 0.62, s * 0.52}});
    });
}

QPixmap downloadIcon(int size, const QColor &color)
{
    return iconPixmap(size, [color](QPainter &p, qreal s) {
        p.setPen(QPen(color, s * 0.11, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawLine(QPointF(s * 0.5, s * 0.12), QPointF(s * 0.5, s * 0.64));
        p.drawPolyline(QPolygonF{{s * 0.28, s * 0.44}, {s * 0.5, s * 0.66}, {s * 0.72, s * 0.44}});
        p.drawLine(QPointF(s * 0.18, s * 0.86), QPointF(s * 0.82, s * 0.86));
    });
}

QPixmap refreshIcon(int size, const QColor &color)
{
    return iconPixmap(size, [color](QPainter &p, qreal s) {
        p.setPen(QPen(color, s * 0.11, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        const QRectF ring(s * 0.18, s * 0.18, s * 0.64, s * 0.64);
        p.drawArc(ring, 60 * 16, 300 * 16);
        p.drawPolyline(QPolygonF{{s * 0.56, s * 0.1}, {s * 0.68, s * 0.23}, {s * 0.52, s * 0.3}});
    });
}

} // namespace

// The darkened layer: it takes every press, wheel turn and key from the window under it.
class UpdateGateBarrier : public InputCover
{
public:
    explicit UpdateGateBarrier(QWidget *parent) : InputCover(parent, Palette::withAlpha(Palette::Black, 0xA6))
    {
        setObjectName(QStringLiteral("updateGateBarrier"));
        setFocusPolicy(Qt::StrongFocus);
    }
};

AppUpdateGate::AppUpdateGate(QString app, QString packageId, QString baseUrl, QWidget *child, QWidget *parent)
    : QWidget(parent), app(std::move(app)), packageId(std::move(packageId)), baseUrl(std::move(baseUrl)), _child(child)
{
    setObjectName(QStringLiteral("appUpdateGate"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(child);

    _barrier = new UpdateGateBarrier(this);
    auto *barrierLayout = new QVBoxLayout(_barrier);
    barrierLayout->setContentsMargins(0, 0, 0, 0);
    _startSpinner = new CircularProgress(_barrier, 36, Qt::white);
    _startSpinner->setObjectName(QStringLiteral("updateGateSpinner"));
    barrierLayout->addWidget(_startSpinner, 0, Qt::AlignCenter);
    // The card is built when an update is first on offer: most starts never show it.
    _barrier->hide();

    if (auto *application = qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        connect(application, &QGuiApplication::applicationStateChanged, this, &AppUpdateGate::_onApplicationState);

    _initialising = true;
    _rebuild();
    _initialize();
}

AppUpdateGate::~AppUpdateGate()
{
    PageGuard::markGone(this);
}

void AppUpdateGate::_buildCard()
{
    _cardScroll = new QScrollArea(_barrier);
    _cardScroll->setObjectName(QStringLiteral("updateCardScroll"));
    _cardScroll->setFrameShape(QFrame::NoFrame);
    _cardScroll->setWidgetResizable(true);
    _cardScroll->setStyleSheet(StyleSheet(QStringLiteral("QScrollArea")).background(Qt::transparent));
    _cardScroll->viewport()->setAutoFillBackground(false);
    auto *holder = new QWidget;
    holder->setAutoFillBackground(false);
    auto *holderLayout = new QVBoxLayout(holder);
    holderLayout->setContentsMargins(16, 16, 16, 16);
    holderLayout->addStretch();

    _card = new QWidget;
    _card->setObjectName(QStringLiteral("updateCard"));
    _card->setAttribute(Qt::WA_StyledBackground);
    _card->setStyleSheet(StyleSheet::rounded(QStringLiteral("#updateCard"), Palette::White, 24));
    _card->setMaximumWidth(460);
    _card->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    auto *cardLayout = BoxLayouts::column(_card, 12, {24, 24, 24, 24});

    auto *icon = new QLabel(_card);
    icon->setObjectName(QStringLiteral("updateIcon"));
    icon->setPixmap(systemUpdateIcon(48, AppUpdateGateViolet));
    icon->setFixedSize(48, 48);
    cardLayout->addWidget(icon, 0, Qt::AlignHCenter);

    auto makeLabel = [this, cardLayout](const char *name, const QFont &font, Qt::Alignment alignment,
                                        const QColor &color) {
        auto *label = new QLabel(_card);
        label->setObjectName(QString::fromLatin1(name));
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        label->setAlignment(alignment);
        label->setFont(font);
        label->setStyleSheet(StyleSheet().color(color));
        cardLayout->addWidget(label);
        return label;
    };
    const QColor ink = Palette::NearBlack;
    _title = makeLabel("updateTitle", AppFonts::font(QStringLiteral("yekanBakh-Bold"), 22), Qt::AlignCenter, ink);
    _version =
        makeLabel("updateVersion", AppFonts::font(QStringLiteral("yekanBakh-Regular"), 14), Qt::AlignCenter, ink);
    _lead = makeLabel("updateLead", AppFonts::font(QStringLiteral("yekanBakh-Regular"), 14), Qt::AlignCenter, ink);
    _message = makeLabel("updateMessage", AppFonts::font(QStringLiteral("yekanBakh-Regular"), 14),
                         Qt::AlignRight | Qt::AlignAbsolute, ink);
    _error =
        makeLabel("updateError", AppFonts::font(QStringLiteral("yekanBakh-Regular"), 14), Qt::AlignCenter, ErrorColor);

    cardLayout->addSpacing(4);
    auto *download = new BusyIconButton(DownloadText, downloadIcon(18, Qt::white), 18, Qt::white, _card);
    download->setObjectName(QStringLiteral("updateDownloadButton"));
    download->spinner()->setObjectName(QStringLiteral("updateDownloadSpinner"));
    download->setStyleSheet(StyleSheet(QStringLiteral("QPushButton"))
                                .background(AppUpdateGateViolet)
                                .noBorder()
                                .radius(20)
                                .rule(QStringLiteral("QPushButton:disabled"))
                                .background(Palette::UpdateVioletDisabled));
    connect(download, &QPushButton::clicked, this, [this] { _download(); });
    _downloadButton = download;
    cardLayout->addWidget(download);

    auto *recheck =
        new BusyIconButton(RecheckText, refreshIcon(16, AppUpdateGateViolet), 16, AppUpdateGateViolet, _card);
    recheck->setObjectName(QStringLiteral("updateRecheckButton"));
    recheck->spinner()->setObjectName(QStringLiteral("updateRecheckSpinner"));
    connect(recheck, &QPushButton::clicked, this, [this] { _check(true); });
    _recheckButton = recheck;
    auto *later = new BusyIconButton(LaterText, QPixmap(), 16, AppUpdateGateViolet, _card);
    later->setObjectName(QStringLiteral("updateLaterButton"));
    connect(later, &QPushButton::clicked, this, [this] { _later(); });
    _laterButton = later;
    for (QPushButton *button : {_recheckButton, _laterButton}) {
        button->setStyleSheet(StyleSheet::flat(QStringLiteral("QPushButton"))
                                  .rule(QStringLiteral("QPushButton:hover"))
                                  .background(Palette::HoverWash)
                                  .radius(20));
        cardLayout->addWidget(button);
    }

    // Side stretches let the card grow to its widest before they take any room.
    auto *row = new QHBoxLayout;
    row->addStretch(0);
    row->addWidget(_card, 1);
    row->addStretch(0);
    holderLayout->addLayout(row);
    holderLayout->addStretch();
    _cardScroll->setWidget(holder);
    holder->setStyleSheet(StyleSheet().background(Qt::transparent));
}

void AppUpdateGate::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    _barrier->setGeometry(rect());
}

QString AppUpdateGate::_cacheKey() const
{
    return PrefKeys::UpdateGatePrefix + packageId + QLatin1Char('_') + _platform + QLatin1Char('_') + _channel;
}

QCoro::Task<> AppUpdateGate::_initialize()
{
    const PageGuard guard(this);
    try {
        const int hostMs = int(Tuning::current().updateHostWait.count());
        const std::optional<QVariantMap> info = co_await askHost(hostMs);
        if (!guard)
            co_return;
        const QVariant packageName = info ? info->value(AppMetadata::PackageNameKey) : QVariant();
        if (info && packageName.typeId() == QMetaType::QString && packageName.toString() == packageId) {
            _buildNumber = _integer(toJson(info->value(AppMetadata::BuildNumberKey)));
            if (_buildNumber >= 1) {
                _platform = QStringLiteral("windows");
                AppPreferences &preferences = AppPreferences::instance();
                _hasPreferences = true;
                _dismissed = preferences.getInt(_dismissedKey());
                const std::optional<QString> cached = preferences.getString(_cacheKey());
                if (cached) {
                    std::optional<Json> parsed;
                    try {
                        parsed = JsonText::parse(cached->toUtf8());
                    } catch (const FormatFailure &) {
                        preferences.remove(_cacheKey());
                    }
                    if (parsed && parsed->is_object() && _matches(*parsed, app, _platform, _channel))
                        _descriptor = std::move(parsed);
                }
                if (_required()) {
                    // A build already known to be too old is blocked at once, not after the check.
                    _initialising = false;
                    _rebuild();
                }
                co_await _check();
            }
        }
    } catch (const std::exception &) {
        // A host or store that fails leaves the check off for this run; nothing is shown.
    }
    if (!guard)
        co_return;
    _initialising = false;
    _rebuild();
}

QCoro::Task<> AppUpdateGate::_check(bool manual)
{
    if (_checking || _buildNumber <= 0)
        co_return;
    const PageGuard guard(this);
    _lastCheckMs = Clock::monotonicMs();
    _checking = true;
    if (manual)
        _errorText.reset();
    _rebuild();

    const std::optional<QUrl> url = UpdateCheck::address(baseUrl, app, _platform, _channel, _buildNumber);
    const int checkMs = int(Tuning::current().updateCheckWait.count());
    std::optional<Json> answer;
    if (url) {
        const QString appName = app;
        const QString platformName = _platform;
        const QString channelName = _channel;
        auto received = co_await UpdateCheck::fetch(*url, appName, platformName, channelName, checkMs);
        answer = std::move(received);
    }
    if (!guard)
        co_return;

    if (answer) {
        if (_hasPreferences) {
            // A store that refuses the answer does not make the answer less valid for this run.
            try {
                AppPreferences::instance().setString(_cacheKey(), QString::fromUtf8(JsonText::dump(*answer)));
            } catch (const std::exception &) {
            }
        }
        _descriptor = std::move(answer);
        _errorText.reset();
    } else if (manual) {
        _errorText = CheckFailedText;
    }
    _checking = false;
    _rebuild();
}

void AppUpdateGate::_later()
{
    if (_required() || !_descriptor)
        return;
    const int latest = _integer(UpdateCheck::field(*_descriptor, "latestBuildNumber"));
    _dismissed = latest;
    if (_hasPreferences) {
        // Put off for this run even when the store refuses; the card then returns next start.
        try {
            AppPreferences::instance().setInt(_dismissedKey(), latest);
        } catch (const std::exception &) {
        }
    }
    _rebuild();
}

std::optional<QUrl> AppUpdateGate::_downloadUri() const
{
    return UpdateCheck::downloadUri(_descriptor);
}

void AppUpdateGate::_download()
{
    const std::optional<QUrl> address = _downloadUri();
    if (!address) {
        _errorText = NoAddressText;
        _rebuild();
        return;
    }
    const PageGuard guard(this);
    _downloading = true;
    _errorText.reset();
    _rebuild();
    bool opened = false;
    try {
        opened = Launcher::instance().openUrl(*address);
    } catch (const std::exception &) {
        opened = false;
    }
    if (!guard)
        return;
    if (!opened)
        _errorText = OpenFailedText;
    _downloading = false;
    _rebuild();
}

void AppUpdateGate::_onApplicationState(Qt::ApplicationState state)
{
    if (state != Qt::ApplicationActive || _buildNumber <= 0)
        return;
    constexpr qint64 DayMs = 24LL * 60 * 60 * 1000;
    const qint64 age = _lastCheckMs ? Clock::monotonicMs() - *_lastCheckMs : DayMs;
    if (age >= Tuning::current().updateRecheckAfter.count())
        _check();
}

void AppUpdateGate::_rebuild()
{
    const bool isBlocked = blocked();
    if (isBlocked && !_barrier->engaged())
        _barrier->engage(_child);
    else if (!isBlocked && _barrier->engaged())
        _barrier->release();
    _barrier->setGeometry(rect());
    _barrier->setVisible(isBlocked);
    if (isBlocked)
        _barrier->raise();

    _startSpinner->setVisible(_initialising);
    const bool showCard = !_initialising && _visible();
    if (showCard && !_cardScroll) {
        _buildCard();
        _barrier->layout()->addWidget(_cardScroll);
    }
    if (_cardScroll)
        _cardScroll->setVisible(showCard);
    if (!showCard)
        return;

    const Json &descriptor = *_descriptor;
    const QString title = UpdateCheck::textForm(UpdateCheck::field(descriptor, "title")).trimmed();
    _title->setText(title.isEmpty() ? DefaultUpdateTitle : title);
    const QString version = UpdateCheck::textForm(UpdateCheck::field(descriptor, "latestVersion"));
    _version->setText(VersionPrefix + version);
    _version->setVisible(!version.isEmpty());
    const bool required = _required();
    _lead->setText(required ? RequiredLead : OptionalLead);
    const QString message = UpdateCheck::textForm(UpdateCheck::field(descriptor, "message")).trimmed();
    _message->setText(message);
    _message->setVisible(!message.isEmpty());
    _error->setText(_errorText.value_or(QString()));
    _error->setVisible(_errorText.has_value() && !_errorText->isEmpty());

    _downloadButton->setBusy(_downloading);
    _recheckButton->setVisible(required);
    _recheckButton->setBusy(_checking);
    _laterButton->setVisible(!required);
}
