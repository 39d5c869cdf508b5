#pragma once

#include <QByteArray>
#include <QColor>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class AttachmentTile;
class CircularProgress;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QStackedWidget;
class QToolButton;
class StyledButton;

// The bottom of a conversation: the attachment waiting to be sent, the progress of a send, and
// the compose row (attach, record, the text, send) or, while recording, the recording row. It
// shows the state its page gives it; its buttons run the page's actions.
class ChatComposeBar : public QWidget
{
    Q_OBJECT

public:
    struct Actions {
        std::function<void()> send;
        std::function<void()> pickFile;
        std::function<void()> startRecording;
        std::function<void(bool discard)> stopRecording;
        std::function<void()> removePending;
    };

    struct State {
        bool sending = false;
        bool preparing = false;
        bool recording = false;
        bool recorderBusy = false;
        std::optional<double> uploadProgress; // of a file's upload, 0 to 1
        int recordSeconds = 0;
    };

    explicit ChatComposeBar(Actions actions, QWidget *parent = nullptr);

    void showState(const State &state);

    QString text() const;
    void clearText();

    // The attachment waiting to be sent, as a tile over the compose row; none removes it.
    void setPending(const std::optional<QByteArray> &bytes, const QString &name);
    AttachmentTile *pendingTile() const { return _pendingTile; }

    // A small spinner over `host`, in place of its content while it is busy; hidden at first.
    static CircularProgress *spinnerIn(QWidget *host, QColor color);

    static inline const QString RemovePendingTooltip = QStringLiteral("حذف پیوست");
    static inline const QString PreparingText = QStringLiteral("در حال آماده\u200Cسازی فایل…");
    static inline const QString SendingTextText = QStringLiteral("در حال ارسال پیام…");
    static inline const QString SavingFileText = QStringLiteral("در حال ثبت فایل…");
    static inline const QString SendingFilePrefix = QStringLiteral("در حال ارسال فایل ");
    static inline const QString RecordingPrefix = QStringLiteral("در حال ضبط ");
    static inline const QString CancelRecordingTooltip = QStringLiteral("لغو ضبط");
    static inline const QString StopRecordingText = QStringLiteral("پایان ضبط");
    static inline const QString AttachTooltip = QStringLiteral("پیوست فایل");
    static inline const QString RecordTooltip = QStringLiteral("ضبط ویس");
    static inline const QString MessageHint = QStringLiteral("پیام…");
    static inline const QString PendingHint = QStringLiteral("پیوست آماده ارسال");
    static inline const QString SendTooltip = QStringLiteral("ارسال");
    static inline const QString ComposeName = QStringLiteral("متن پیام");

private:
    QWidget *buildRecordingRow();
    QWidget *buildComposeRow();

    Actions _actions;
    // Where the focus went when the compose box was disabled under it.
    bool _focusHeld = false; // the bar holds the focus of the box while the box is closed

    QWidget *_pendingBar;
    AttachmentTile *_pendingTile = nullptr;
    QToolButton *_removePending;
    QWidget *_progressArea;
    QProgressBar *_progressBar;
    QLabel *_progressLabel;
    QStackedWidget *_composer;
    QLabel *_recordingText;
    QToolButton *_cancelRecording;
    StyledButton *_stopRecording;
    QToolButton *_attachButton;
    QToolButton *_recordButton;
    CircularProgress *_recordProgress;
    QPlainTextEdit *_composeBox;
    QToolButton *_sendButton;
    CircularProgress *_sendProgress;
};
