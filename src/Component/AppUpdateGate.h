#pragma once

#include <QPointer>
#include <QString>
#include <QUrl>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>

#include "Server/Json.h"
#include "Server/UpdateCheck.h"

class QLabel;
class BusyIconButton;
class QScrollArea;
class CircularProgress;
class UpdateGateBarrier;

// Stands over the whole window: at every start it asks the host which build runs, asks the
// server whether a newer one exists, and covers the window while it starts up and while an
// update the user has not put off is on offer. A required update blocks until a newer build
// is installed. The wrapped content stays built underneath and keeps its state.
class AppUpdateGate : public QWidget
{
    Q_OBJECT

public:
    AppUpdateGate(QString app, QString packageId, QString baseUrl, QWidget *child, QWidget *parent = nullptr);
    ~AppUpdateGate() override;

    const QString app;
    const QString packageId;
    const QString baseUrl;
    QWidget *child() const { return _child; }

    // The state.
    bool initialising() const { return _initialising; }
    bool checking() const { return _checking; }
    bool downloading() const { return _downloading; }
    int buildNumber() const { return _buildNumber; }
    QString channel() const { return _channel; }
    QString platform() const { return _platform; }
    std::optional<QString> errorText() const { return _errorText; }
    const std::optional<Json> &updateDescriptor() const { return _descriptor; }
    // Whether the gate covers the window now.
    bool blocked() const { return _initialising || _visible(); }

    // The decision, as plain functions of the running build, the last valid answer and the
    // build the user put off.
    static int _integer(const Json &value) { return UpdateCheck::integer(value); }
    static bool _matches(const Json &answer, const QString &app, const QString &platform, const QString &channel)
    {
        return UpdateCheck::matches(answer, app, platform, channel);
    }
    static bool _hasUpdate(int buildNumber, const std::optional<Json> &descriptor)
    {
        return UpdateCheck::hasUpdate(buildNumber, descriptor);
    }
    static bool _required(int buildNumber, const std::optional<Json> &descriptor)
    {
        return UpdateCheck::required(buildNumber, descriptor);
    }
    static bool _visible(int buildNumber, const std::optional<Json> &descriptor, std::optional<int> dismissed)
    {
        return UpdateCheck::visible(buildNumber, descriptor, dismissed);
    }
    // The same for this gate's state.
    bool _hasUpdate() const { return _hasUpdate(_buildNumber, _descriptor); }
    bool _required() const { return _required(_buildNumber, _descriptor); }
    bool _visible() const { return _visible(_buildNumber, _descriptor, _dismissed); }

    // Stored answer and put-off build; both survive sign-out.
    QString _cacheKey() const;
    QString _dismissedKey() const { return _cacheKey() + QStringLiteral("_dismissed"); }

    // Actions (the card's buttons run these). None of them throws.
    QCoro::Task<> _check(bool manual = false);
    void _later();
    void _download();
    std::optional<QUrl> _downloadUri() const;

    inline static const QString CheckFailedText =
        QStringLiteral("بررسی نسخه ممکن نشد. اتصال اینترنت را بررسی و دوباره تلاش کنید.");
    inline static const QString NoAddressText =
        QStringLiteral("نشانی دریافت نسخه در دسترس نیست؛ با پشتیبانی تماس بگیرید.");
    inline static const QString OpenFailedText = QStringLiteral("باز کردن صفحهٔ دانلود ممکن نشد. دوباره تلاش کنید.");

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QCoro::Task<> _initialize();
    void _onApplicationState(Qt::ApplicationState state);
    void _buildCard();
    void _rebuild();

    QWidget *_child;

    bool _initialising = false;
    bool _checking = false;
    bool _downloading = false;
    int _buildNumber = 0;
    QString _channel = QStringLiteral("website");
    QString _platform;
    std::optional<QString> _errorText;
    std::optional<Json> _descriptor;
    bool _hasPreferences = false;
    // Monotonic milliseconds, so that a clock set back does not stop re-checks.
    std::optional<qint64> _lastCheckMs;
    std::optional<int> _dismissed;

    UpdateGateBarrier *_barrier = nullptr;
    CircularProgress *_startSpinner = nullptr;
    QScrollArea *_cardScroll = nullptr;
    QWidget *_card = nullptr;
    QLabel *_title = nullptr;
    QLabel *_version = nullptr;
    QLabel *_lead = nullptr;
    QLabel *_message = nullptr;
    QLabel *_error = nullptr;
    BusyIconButton *_downloadButton = nullptr;
    BusyIconButton *_recheckButton = nullptr;
    BusyIconButton *_laterButton = nullptr;
};
