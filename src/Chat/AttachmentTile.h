#pragma once

#include <QByteArray>
#include <QFrame>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

#include "Server/ChatApi.h"

class AudioPlayer;
class CircularProgress;
class ClampedLabel;
class QLabel;
class QSlider;
class QToolButton;
class QWidget;

// The row of one file in a conversation: a message's attachment or the pending file. An audio
// file plays inline (play, pause, replay from the start, a seek slider, elapsed and total
// time); any other file is fetched once and opened as a temporary copy in the default
// application. Nothing is fetched before the first tap, and a file of a type that will not be
// opened is never fetched. The fetched file is kept on disk, never in memory; the player is
// made at the first play and released, with the temporary files, after the tile has gone.
class AttachmentTile : public QFrame
{
    Q_OBJECT

public:
    // Supplies the file as a new private file, which the tile then owns; called again only
    // after a failed call.
    using Loader = std::function<QCoro::Task<QString>()>;

    struct Inputs {
        QString fileName;
        QString contentType;
        qint64 size = 0;
        bool isMine = false;
        bool pending = false;
        // Where the loader fetches a message's file from; nothing for a file already here. A
        // path the chat road would refuse is refused at the tap, before anything else.
        std::optional<QString> downloadPath;
        Loader loader;
    };

    explicit AttachmentTile(Inputs inputs, QWidget *parent = nullptr);
    ~AttachmentTile() override;

    const Inputs &inputs() const { return _inputs; }
    bool isAudio() const;

    // The tap of the icon button.
    QCoro::Task<> _handleTap();

    bool busy() const { return _busy; }
    bool playing() const { return _playing; }
    bool prepared() const { return _prepared; }
    bool hasCachedBytes() const { return _cached.has_value(); }
    qint64 position() const { return _position; }
    qint64 duration() const { return _duration; }
    // Whether it holds something a rebuild must not lose: a fetched file, a player, a running tap.
    bool holdsState() const { return _busy || _prepared || _cached.has_value(); }

    // Minutes, ":" and the seconds on two digits, in Persian digits (۰:۰۷, ۳:۰۵, ۱۲:۳۰).
    static QString timeText(qint64 milliseconds);
    // Bytes as kilobytes, rounded up.
    static qint64 kilobytes(qint64 size);
    // A loader that writes bytes already in memory to a private file, without any request.
    static Loader bytesLoader(QByteArray bytes);

    static inline const QString VoiceTitle = QStringLiteral("پیام صوتی");
    static inline const QString PauseTooltip = QStringLiteral("توقف");
    static inline const QString PlayTooltip = QStringLiteral("پخش ویس");
    static inline const QString DownloadTooltip = QStringLiteral("دریافت فایل");
    static inline const QString ReadyPrefix = QStringLiteral("آماده ارسال • ");
    static inline const QString KilobytesSuffix = QStringLiteral(" کیلوبایت");
    static inline const QString NoOutputText = QStringLiteral("دستگاه پخش صدا پیدا نشد.");
    static inline const QString SaveFailedText = ChatApi::SaveFailedText;
    static inline const QString PlaybackFailedText = QStringLiteral("پخش فایل صوتی شروع نشد.");

Q_SIGNALS:
    // The tile changed what it shows (busy, playing, prepared, position, duration).
    void changed();

private:
    void subscribe();
    void redraw();

    Inputs _inputs;
    std::unique_ptr<AudioPlayer> _player;
    std::optional<QString> _cached; // the fetched file
    std::optional<QString> _audioCopy;
    bool _busy = false;
    bool _playing = false;
    bool _prepared = false;
    qint64 _position = 0;
    qint64 _duration = 0;

    QToolButton *_button;
    CircularProgress *_progress;
    ClampedLabel *_title;
    QLabel *_sizeLine;
    QWidget *_seekRow;
    QLabel *_positionText;
    QSlider *_slider;
    QLabel *_durationText;
};
