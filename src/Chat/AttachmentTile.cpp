/*
 * A chat attachment tile: a play or download button, the file's title and size, and, for audio, a
 * seek row. A tap runs `_handleTap`. For audio it pauses, resumes, or on the first tap fetches the
 * file through the loader and starts an `AudioPlayer` on a private copy. For any other file it
 * fetches once, then copies and opens the file on each tap. `_busy` blocks overlapping taps.
 * `_cached`, `_audioCopy`, `_prepared`, `_playing`, `_position` and `_duration` drive `redraw`,
 * and the destructor removes the fetched file, then frees the player and its copy later.
 */
#include "Chat/AttachmentTile.h"

#include <QCoreApplication>
#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QSlider>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>
#include <stdexcept>

#include "Component/BoxLayouts.h"
#include "Server/ChatApi.h"
#include "Chat/MediaPlatformNative.h"
#include "Component/ButtonStyles.h"
#include "Component/ClampedLabel.h"
#include "Component/FontStyles.h"
#include "Component/PageParts.h"
#include "Message/CircularProgress.h"
#include "Message/ShowToastError.h"
#include "Platform/AudioPlayer.h"
#include "Platform/BidiText.h"
#include "Platform/Digits.h"
#include "Platform/Log.h"
#include "Platform/PageGuard.h"
#include "Platform/Palette.h"
#include "Platform/PrivateFiles.h"
#include "Platform/StyleSheet.h"

namespace {

using Palette::Violet;

// Writes the bytes to a private file and returns its path; it is a coroutine only so that it fits
// the Loader's task type.
QCoro::Task<QString> readyBytes(QByteArray bytes)
{
    co_return PrivateFiles::writeFile(bytes, QStringLiteral("attachment"));
}

// Failures are only logged, because this runs in the destructor and after the tile has gone, where
// an exception must not escape.
void removeQuietly(const std::optional<QString> &path)
{
    try {
        PrivateFiles::removeRecording(path);
    } catch (const std::exception &e) {
        qCDebug(lcChat).noquote() << "Removing a temporary file failed:" << e.what();
    }
}

// What the user reads when a temporary copy cannot be written or played: the detail (English,
// with file paths) is for the console only.
struct LocalFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

} // namespace

// The bytes are captured by value, so each call of the loader writes a fresh file from the same
// data.
AttachmentTile::Loader AttachmentTile::bytesLoader(QByteArray bytes)
{
    return [bytes] { return readyBytes(bytes); };
}

// Example: 125000 ms is 125 s, giving "2:05" before Digits::persian. A negative time shows as
// 0:00.
QString AttachmentTile::timeText(qint64 milliseconds)
{
    const qint64 seconds = std::max<qint64>(0, milliseconds / 1000);
    return Digits::persian(QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0')));
}

// Rounds up: 1 gives 1, 1024 gives 1, 1025 gives 2, and 0 or less gives 0.
qint64 AttachmentTile::kilobytes(qint64 size)
{
    return size <= 0 ? 0 : (size + 1023) / 1024;
}

AttachmentTile::AttachmentTile(Inputs inputs, QWidget *parent) : QFrame(parent), _inputs(std::move(inputs))
{
    setObjectName(QStringLiteral("attachmentTile"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // White on the user's own messages, violet on others'; the size line uses the same colour at
    // 70% opacity.
    const QColor accent = _inputs.isMine ? QColor(Qt::white) : Violet;
    QColor faded = accent;
    faded.setAlphaF(0.7);

    _button = new QToolButton;
    _button->setObjectName(QStringLiteral("attachmentButton"));
    _button->setFixedSize(40, 40);
    _button->setIconSize(QSize(30, 30));
    _button->setAutoRaise(true);
    _button->setStyleSheet(StyleSheet(QStringLiteral("QToolButton")).noBorder().radius(20));
    connect(_button, &QToolButton::clicked, this, [this] { _handleTap(); });

    _progress = new CircularProgress(nullptr, 22, accent, Qt::transparent, 2.5);
    _progress->setObjectName(QStringLiteral("attachmentProgress"));

    // The button and the spinner share one slot, and `redraw` shows exactly one of them.
    QWidget *leading = PageParts::buttonSlot(_button, _progress);

    _title = new ClampedLabel(isAudio() ? VoiceTitle : BidiText::fileName(_inputs.fileName),
                              FontStyles::style(FontStyles::SemiBold, 13, accent), 2, Qt::AlignLeading);
    _title->setObjectName(QStringLiteral("attachmentTitle"));

    const QString kb = Digits::persian(kilobytes(_inputs.size)) + KilobytesSuffix;
    _sizeLine = new QLabel(_inputs.pending ? ReadyPrefix + kb : kb);
    _sizeLine->setObjectName(QStringLiteral("attachmentSize"));
    _sizeLine->setTextFormat(Qt::PlainText);
    FontStyles::style(FontStyles::Regular, 11, faded).applyTo(_sizeLine);

    auto *texts = BoxLayouts::column(2);
    texts->addWidget(_title);
    texts->addWidget(_sizeLine);

    auto *row = BoxLayouts::row(8);
    row->addWidget(leading, 0, Qt::AlignVCenter);
    row->addLayout(texts, 1);

    _seekRow = new QWidget;
    _seekRow->setObjectName(QStringLiteral("attachmentSeekRow"));
    _positionText = new QLabel;
    _positionText->setObjectName(QStringLiteral("attachmentPosition"));
    _durationText = new QLabel;
    _durationText->setObjectName(QStringLiteral("attachmentDuration"));
    for (QLabel *label : {_positionText, _durationText}) {
        label->setTextFormat(Qt::PlainText);
        FontStyles::style(FontStyles::Regular, 10, accent).applyTo(label);
    }
    _slider = new QSlider(Qt::Horizontal);
    _slider->setObjectName(QStringLiteral("attachmentSlider"));
    _slider->setStyleSheet(StyleSheet(QStringLiteral("QSlider::sub-page:horizontal")).background(accent));
    // Dragging seeks; the player's next position report moves the slider.
    connect(_slider, &QSlider::sliderMoved, this, [this](int value) {
        if (_player && _prepared)
            _player->seek(value);
    });
    auto *seekLayout = BoxLayouts::row(_seekRow, 6);
    seekLayout->addWidget(_positionText);
    seekLayout->addWidget(_slider, 1);
    seekLayout->addWidget(_durationText);

    auto *column = BoxLayouts::column(this, 2);
    column->addLayout(row);
    column->addWidget(_seekRow);
    redraw();
}

// Marking the tile gone first makes any suspended `_handleTap` return at its next guard check, and
// disconnecting stops player signals from reaching a tile being destroyed. The player and its copy
// are freed on the next event-loop turn, player first, so the copy is no longer in use when it is
// removed.
AttachmentTile::~AttachmentTile()
{
    // Gone first: a tap resuming after this point must stop.
    PageGuard::markGone(this);
    if (_player)
        _player->disconnect(this);
    // The fetched file is the tile's alone; copies opened elsewhere stay.
    removeQuietly(_cached);
    // Released after the tile has gone, without being waited for: the player first, then its
    // temporary copy.
    AudioPlayer *player = _player.release();
    const std::optional<QString> copy = _audioCopy;
    if (player || copy) {
        QTimer::singleShot(0, QCoreApplication::instance(), [player, copy] {
            delete player;
            removeQuietly(copy);
        });
    }
}

// Audio is recognised only by an "audio/" content-type prefix; every other type takes the
// open-file path.
bool AttachmentTile::isAudio() const
{
    return _inputs.contentType.startsWith(QLatin1String("audio/"));
}

// Called once, when the player is created. Each handler ignores reports while the tile is not
// shown.
void AttachmentTile::subscribe()
{
    connect(_player.get(), &AudioPlayer::stateChanged, this, [this](AudioPlayer::State state) {
        if (!PageGuard::isShown(this))
            return;
        _playing = state == AudioPlayer::State::Playing;
        redraw();
    });
    connect(_player.get(), &AudioPlayer::positionChanged, this, [this](qint64 position) {
        if (!PageGuard::isShown(this))
            return;
        _position = position;
        redraw();
    });
    connect(_player.get(), &AudioPlayer::durationChanged, this, [this](qint64 duration) {
        if (!PageGuard::isShown(this))
            return;
        _duration = duration;
        redraw();
    });
}

// Redraws everything from the state fields and emits `changed` on every call. The duration is
// clamped to int for the slider, and its range never ends at 0: a duration of 0 gives the range 0
// to 1. The slider is not moved while the user holds it.
void AttachmentTile::redraw()
{
    _button->setVisible(!_busy);
    _progress->setVisible(_busy);
    _button->setEnabled(!_busy);
    if (isAudio()) {
        _button->setIcon(Icons::icon(_playing ? QStringLiteral("pause-circle") : QStringLiteral("play-circle"), 30,
                                     _inputs.isMine ? QColor(Qt::white) : Violet));
        _button->setToolTip(_playing ? PauseTooltip : PlayTooltip);
    } else {
        _button->setIcon(Icons::icon(QStringLiteral("download"), 26, _inputs.isMine ? QColor(Qt::white) : Violet));
        _button->setToolTip(DownloadTooltip);
    }
    // The action and the file it acts on: a conversation holds many tiles.
    _button->setAccessibleName(_button->toolTip() + QLatin1Char(' ') + _inputs.fileName);
    const bool showSeek = isAudio() && _prepared;
    _seekRow->setVisible(showSeek);
    if (showSeek) {
        const int durationMs = int(std::clamp<qint64>(_duration, 0, INT_MAX));
        _slider->setRange(0, durationMs > 0 ? durationMs : 1);
        if (!_slider->isSliderDown())
            _slider->setValue(int(std::clamp<qint64>(_position, 0, durationMs)));
        _positionText->setText(timeText(_position));
        _durationText->setText(timeText(_duration));
    }
    Q_EMIT changed();
}

// Three cases: playing audio pauses; prepared audio resumes, starting over from 0 if playback had
// completed; anything else fetches the file first. `_busy` makes a second tap during the await
// return at once.
QCoro::Task<> AttachmentTile::_handleTap()
{
    const PageGuard guard(this);
    if (_busy)
        co_return;
    _busy = true;
    redraw();

    std::optional<QString> failure;
    try {
        if (isAudio() && _playing) {
            _player->pause();
        } else if (isAudio() && _prepared) {
            if (_player->state() == AudioPlayer::State::Completed)
                _player->seek(0);
            _player->resume();
        } else {
            // Refused before anything is fetched: an address that is not the chat road's first,
            // then a type that nothing here opens.
            if (_inputs.downloadPath && !ChatApi::isChatPath(*_inputs.downloadPath))
                throw ChatFailure(ChatApi::InvalidFileAddressText);
            if (!isAudio() && !PrivateFiles::canOpen(PrivateFiles::_name(_inputs.fileName)))
                throw std::runtime_error(PrivateFiles::NoApplicationText);
            // The file is fetched once and `_cached` is reused on later taps: a document opens
            // again without a new download, and audio can retry after a failed start.
            if (!_cached) {
                QCoro::Task<QString> loading = _inputs.loader();
                QString fetched = co_await std::move(loading);
                // The destructor has already run and could not see this file, so it is removed
                // here.
                if (!guard) {
                    removeQuietly(fetched);
                    co_return;
                }
                _cached = std::move(fetched);
            }
            if (isAudio()) {
                // The player is created on the first audio tap, and only then are its signals
                // subscribed. A null player means there is no audio output.
                if (!_player) {
                    _player = AudioPlayer::create();
                    if (!_player)
                        throw ChatFailure(NoOutputText);
                    subscribe();
                }
                QString path;
                try {
                    // Any failure to copy or play is logged with its detail and shown as
                    // PlaybackFailedText.
                    const QString copy = PrivateFiles::copyFile(*_cached, _inputs.fileName);
                    path = co_await MediaPlatformNative::playFile(_player.get(), copy, _inputs.contentType);
                } catch (const std::exception &e) {
                    qCDebug(lcChat).noquote() << "Playback failed:" << e.what();
                    throw LocalFailure(PlaybackFailedText.toStdString());
                }
                if (!guard) {
                    // The clean-up of the tile has already run: this copy is ours to remove.
                    removeQuietly(path);
                    co_return;
                }
                _audioCopy = path;
                _prepared = true;
                // Played from the copy from now on.
                removeQuietly(std::exchange(_cached, std::nullopt));
            } else {
                // Each open uses a new copy. The no-application error is rethrown unchanged so its
                // own text reaches the user; any other failure is logged and shown as
                // SaveFailedText.
                try {
                    PrivateFiles::openFile(PrivateFiles::copyFile(*_cached, _inputs.fileName));
                } catch (const std::exception &e) {
                    const QString text = QString::fromUtf8(e.what());
                    if (text == QString::fromUtf8(PrivateFiles::NoApplicationText))
                        throw;
                    qCDebug(lcChat).noquote() << "Opening the file failed:" << text;
                    throw LocalFailure(SaveFailedText.toStdString());
                }
            }
        }
    } catch (const std::exception &e) {
        // Only the text is kept, so the toast below can be skipped if the tile went during an
        // await.
        failure = ShowToastError::errorText(e);
    }
    if (!guard)
        co_return;
    if (failure) {
        const std::runtime_error shown(failure->toStdString());
        ShowToastError::showError(shown, this);
    }
    // `_busy` is cleared on every path where the tile still exists, failures included, so the
    // button comes back.
    _busy = false;
    redraw();
}
