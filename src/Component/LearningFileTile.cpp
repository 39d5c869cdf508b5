/*
 * Builds one clickable card for a JSON file entry: an icon, a title, a subtitle (description, then
 * the date from createDate), and a trailing slot that swaps the download button for a progress
 * ring. open() is a coroutine that checks the path against the server pattern and checks that the
 * file's type can be opened. It then fetches with a size limit and tuned timeouts into a private
 * file, and closes and opens that file; any failure text ends in a toast. PageGuard and the
 * _downloads object tie the coroutine to the tile's life. Progress reports pass through a throttle
 * of ProgressInterval, whose single-shot timer shows the latest pending value.
 */
#include "Component/LearningFileTile.h"

#include <QFile>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <memory>
#include <stdexcept>

#include "Component/BoxLayouts.h"
#include "Component/ButtonStyles.h"
#include "Component/FontStyles.h"
#include "Component/PageParts.h"
#include "DateConvert/DateHelper.h"
#include "Message/CircularProgress.h"
#include "Message/ShowToastError.h"
#include "Platform/PageGuard.h"
#include "Platform/Palette.h"
#include "Platform/PrivateFiles.h"
#include "Platform/StyleSheet.h"
#include "Platform/Tuning.h"
#include "Server/LearningDownload.h"

namespace {

using Palette::Charcoal;
using Palette::Violet;
constexpr QColor SubtitleColor = Palette::QuietInk;

// The value's text form, or the fallback when the key is absent or null.
QString textOr(const Json &map, const char *key, const QString &fallback)
{
    // A non-object value, such as null or an array, has no keys and falls back.
    if (!map.is_object())
        return fallback;
    const auto found = map.find(key);
    // A present but null key also falls back, so "title": null shows DefaultTitle.
    if (found == map.end() || found->is_null())
        return fallback;
    return JsonText::textOf(*found);
}

Json tileValue(const Json &map, const char *key)
{
    if (!map.is_object())
        return nullptr;
    const auto found = map.find(key);
    return found == map.end() ? Json(nullptr) : *found;
}

void toast(const QString &text, QWidget *context)
{
    // Wrapped in an exception because showError takes one.
    const std::runtime_error error(text.toStdString());
    ShowToastError::showError(error, context);
}

} // namespace

bool LearningFileTile::isDownloadPath(const QString &path)
{
    // \A and \z anchor the whole string. "/api/portal/classes/12/files/7/download" and
    // "/api/learning/classes/3/tasks/9/download" match; the same path with a query string or an
    // extra segment does not.
    static const QRegularExpression pattern(QStringLiteral(
        "\\A/api/(?:portal/(?:classes|courses)/[0-9]+/files|learning/classes/[0-9]+/tasks)/[0-9]+/download\\z"));
    return pattern.match(path).hasMatch();
}

LearningFileTile::SizeLimit LearningFileTile::sizeLimit(const QString &path)
{
    // "/api/learning/classes/3/tasks/9/download" gets the 50 MiB task limit; every other path gets
    // the 1 GiB limit.
    if (path.startsWith(QLatin1String("/api/learning/")))
        return {TaskFileLimit, TaskFileTooLargeText};
    return {FileLimit, TooLargeText};
}

LearningFileTile::LearningFileTile(LearningFileEntry entry, QWidget *parent)
    : QFrame(parent), file(std::move(entry)), _downloads(std::make_unique<QObject>())
{
    setObjectName(QStringLiteral("learningFileTile"));
    setCursor(Qt::PointingHandCursor);
    setStyleSheet(StyleSheet::rounded(QStringLiteral("QFrame#learningFileTile"), Palette::White, 12));
    auto *shadow = new QGraphicsDropShadowEffect(this);
    shadow->setColor(Palette::withAlpha(Palette::Black, 40));
    shadow->setBlurRadius(8);
    shadow->setOffset(0, 1);
    setGraphicsEffect(shadow);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    auto *icon = new QLabel;
    icon->setObjectName(QStringLiteral("learningFileIcon"));
    icon->setPixmap(Icons::pixmap(QStringLiteral("attach-file"), 24, Violet, 2.0));
    icon->setFixedSize(24, 24);

    auto *title = new QLabel(textOr(file, "title", DefaultTitle));
    title->setObjectName(QStringLiteral("learningFileTitle"));
    title->setTextFormat(Qt::PlainText);
    title->setWordWrap(true);
    FontStyles::style(FontStyles::Regular, 16, Charcoal).applyTo(title);

    // Always two lines: the description (empty when absent), a line break, then the converted
    // date.
    const QString subtitleText = textOr(file, "description", QString()) + QLatin1Char('\n') +
                                 DateHelper::toPersianDateFromIso(tileValue(file, "createDate"));
    auto *subtitle = new QLabel(subtitleText);
    subtitle->setObjectName(QStringLiteral("learningFileSubtitle"));
    subtitle->setTextFormat(Qt::PlainText);
    subtitle->setWordWrap(true);
    FontStyles::style(FontStyles::Regular, 14, SubtitleColor).applyTo(subtitle);

    _download = new QToolButton;
    _download->setObjectName(QStringLiteral("learningFileDownload"));
    _download->setToolTip(DownloadTooltip);
    // Adding the title gives each tile's button a distinct name among many tiles.
    _download->setAccessibleName(DownloadTooltip + QLatin1Char(' ') + title->text());
    _download->setIcon(Icons::icon(QStringLiteral("download"), 24, SubtitleColor));
    _download->setIconSize(QSize(24, 24));
    _download->setFixedSize(40, 40);
    _download->setAutoRaise(true);
    _download->setStyleSheet(StyleSheet(QStringLiteral("QToolButton"))
                                 .noBorder()
                                 .radius(20)
                                 .rule(QStringLiteral("QToolButton:hover"))
                                 .background(Palette::withAlpha(Violet, 20)));
    connect(_download, &QToolButton::clicked, this, [this] { open(); });

    _ring = new CircularProgress(nullptr, 24, Violet, Palette::withAlpha(Violet, 40), 3);
    _ring->setObjectName(QStringLiteral("learningFileProgress"));

    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(title);
    texts->addWidget(subtitle);

    QWidget *trailing = PageParts::buttonSlot(_download, _ring);

    auto *row = BoxLayouts::row(this, 16, {16, 10, 12, 10});
    row->addWidget(icon, 0, Qt::AlignTop);
    row->addLayout(texts, 1);
    row->addWidget(trailing, 0, Qt::AlignVCenter);
    // Single-shot: it fires once, at the end of the interval that held back a report.
    _trailingReport.setSingleShot(true);
    connect(&_trailingReport, &QTimer::timeout, this, [this] {
        // A late firing after the tile is hidden or the download has ended shows nothing.
        if (PageGuard::isShown(this) && _downloading)
            showPendingProgress();
    });
    // Starts idle: button shown, ring hidden, pointing cursor.
    rebuild();
}

LearningFileTile::~LearningFileTile()
{
    // Gone first: the cancelled download resumes its coroutine at once, which must stop there.
    PageGuard::markGone(this);
    // Destroying this object cancels the fetch that received it as abortWith; markGone must come
    // first, so the resumed coroutine finds its guard false.
    _downloads.reset();
}

void LearningFileTile::mouseReleaseEvent(QMouseEvent *event)
{
    QFrame::mouseReleaseEvent(event);
    // Acts like a click: only a left release inside the tile opens it, and never while a download
    // runs.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && !_downloading)
        open();
}

void LearningFileTile::rebuild()
{
    _download->setVisible(!_downloading);
    _ring->setVisible(_downloading);
    // The ring gets -1 while the total is unknown.
    _ring->setValue(_progress.value_or(-1));
    setCursor(_downloading ? Qt::ArrowCursor : Qt::PointingHandCursor);
}

void LearningFileTile::setDownloading(bool on)
{
    _downloading = on;
    // Clearing the timer and _lastReport means a stale report from the previous download cannot
    // show, and the next download's first report shows at once.
    _progress.reset();
    _trailingReport.stop();
    _lastReport.invalidate();
    rebuild();
}

void LearningFileTile::reportProgress(qint64 received, qint64 total)
{
    _pendingReceived = received;
    _pendingTotal = total;
    const qint64 interval = ProgressInterval.count();
    // With a 100 ms interval: a report at 0 ms shows; one at 30 ms starts the timer for 70 ms; one
    // at 60 ms only replaces the pending values; at 100 ms the timer shows the 60 ms values.
    if (!_lastReport.isValid() || _lastReport.elapsed() >= interval) {
        _trailingReport.stop();
        showPendingProgress();
    } else if (!_trailingReport.isActive()) {
        // The elapsed time is below the interval here, so the delay lies between 1 and 100 ms.
        _trailingReport.start(int(interval - _lastReport.elapsed()));
    }
}

void LearningFileTile::showPendingProgress()
{
    // Restarted before the values show, so the next interval counts from this one.
    _lastReport.start();
    setProgress(_pendingReceived, _pendingTotal);
}

void LearningFileTile::setProgress(qint64 received, qint64 total)
{
    // A total below 1 means no size was given, so the progress is unknown. Otherwise 30 of 120
    // bytes gives 0.25, and received past total is clamped to 1.
    if (total >= 1)
        _progress = std::clamp(qreal(received) / qreal(total), 0.0, 1.0);
    else
        _progress.reset();
    rebuild();
    Q_EMIT progressReported();
}

QCoro::Task<> LearningFileTile::open()
{
    // Made before any suspension, so every later check knows whether the tile is still alive.
    const PageGuard guard(this);
    // The check and setDownloading run before the first co_await, so a second tap during a
    // download returns here.
    if (_downloading)
        co_return;
    setDownloading(true);

    std::optional<QString> failure;
    // A missing "file" key gives an empty path, which fails the pattern and shows
    // InvalidAddressText.
    const QString path = textOr(file, "file", QString());
    const QString fileName = textOr(file, "fileName", DefaultFileName);
    if (!isDownloadPath(path)) {
        failure = InvalidAddressText;
    } else if (!PrivateFiles::canOpen(PrivateFiles::_name(fileName))) {
        // Refused before anything is fetched.
        failure = QString::fromUtf8(PrivateFiles::NoApplicationText);
    } else {
        const SizeLimit limit = sizeLimit(path);
        LearningDownload::Order order;
        order.path = path;
        // A factory: fetch decides when to create the file, not this method.
        order.createFile = [fileName] { return PrivateFiles::createFile(fileName); };
        order.limit = limit.bytes;
        order.tooLargeText = limit.text;
        // Tuning is read at each download, so a changed setting applies to the next one.
        order.connect = Tuning::current().fileConnect;
        order.stall = Tuning::current().fileStall;
        order.total = Tuning::current().fileTotal;
        // Every arrival counts, not only Qt's own reports, which it sends at most every 100 ms
        // and so can leave out the last chunk.
        const QPointer<LearningFileTile> self(this);
        order.onReceived = [self](qint64 received, qint64 total) {
            if (self && PageGuard::isShown(self))
                self->reportProgress(received, total);
        };
        order.abortWith = _downloads.get();
        // The tile may be destroyed while the coroutine is suspended here; the guard check below
        // stops before any member is touched.
        LearningDownload::Outcome outcome = co_await LearningDownload::fetch(this, std::move(order));
        if (!guard)
            co_return;
        failure = outcome.failure;
        // When the fetch produced a file, it is closed and then opened; an exception from either
        // step replaces the failure text.
        if (outcome.file) {
            try {
                PrivateFiles::openFile(PrivateFiles::closeFile(*outcome.file));
            } catch (const std::exception &e) {
                failure = QString::fromUtf8(e.what());
            }
        }
    }
    // Checked again on every path, since the guard is the only sign of whether the tile still
    // exists.
    if (!guard)
        co_return;
    if (failure)
        toast(*failure, this);
    // Every path that reaches here restores the download button, whether or not it failed.
    setDownloading(false);
}
