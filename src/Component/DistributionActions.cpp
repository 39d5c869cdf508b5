/*
 * Builds the share and support tiles and runs their actions as coroutines. The constructor starts
 * _resolve, which fills `_distribution` later; share stays disabled until it arrives. share and
 * support hold `_busy` for their whole run, so the tiles are disabled and repeat presses are
 * ignored. Both fall back to copyOrShow, which copies the text and shows a snack bar, or else
 * opens a dialog with the text. Every coroutine holds a PageGuard and checks it after each await,
 * because the widget may be destroyed meanwhile and the destructor marks it gone.
 */
#include "Component/DistributionActions.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <QCoro/QCoroFuture>

#include "Component/AccountTile.h"
#include "Component/BoxLayouts.h"
#include "Component/ConfirmDialog.h"
#include "Component/DistributionShareNative.h"
#include "Component/FontStyles.h"
#include "Component/PlainLabel.h"
#include "Message/SnackBar.h"
#include "Platform/Clipboard.h"
#include "Platform/Launcher.h"
#include "Platform/Navigator.h"
#include "Platform/PageGuard.h"
#include "Platform/Palette.h"
#include "Platform/StyleSheet.h"

DistributionActions::DistributionActions(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("distributionActions"));
    auto *column = BoxLayouts::column(this, 1);
    _shareTile = new AccountTile(QStringLiteral("share"), ShareTitle, QString(), true, this);
    _shareTile->setObjectName(QStringLiteral("shareTile"));
    connect(_shareTile, &QPushButton::clicked, this, [this] { share(); });
    column->addWidget(_shareTile);
    _supportTile = new AccountTile(QStringLiteral("support"), SupportTitle, AppDistribution::SupportEmail, true, this);
    _supportTile->setSubtitleLeftToRight();
    _supportTile->setObjectName(QStringLiteral("supportTile"));
    connect(_supportTile, &QPushButton::clicked, this, [this] { support(); });
    column->addWidget(_supportTile);
    // Before resolution completes, the share tile starts out disabled.
    refreshRows();
    _resolve();
}

DistributionActions::~DistributionActions()
{
    // The actions' coroutines may still be waiting for the system: they must find us gone.
    PageGuard::markGone(this);
}

QUrl DistributionActions::supportUri()
{
    // From bytes, so the subject travels as UTF-8 percent-encoding with %20 for blanks (QUrl's
    // own query handling would leave blanks and some characters as they are).
    const QByteArray subject = SupportSubject.toUtf8().toPercentEncoding();
    return QUrl::fromEncoded("mailto:" + AppDistribution::SupportEmail.toUtf8() + "?subject=" + subject,
                             QUrl::StrictMode);
}

QCoro::Task<> DistributionActions::_resolve()
{
    const PageGuard guard(this);
    const AppDistribution distribution = co_await AppDistribution::resolve();
    // The widget may have been destroyed during the await, so no member is touched unless the
    // guard still holds.
    if (!guard)
        co_return;
    _distribution = distribution;
    refreshRows();
}

void DistributionActions::refreshRows()
{
    // Sharing needs both an idle state and a resolved distribution; support needs only an idle
    // state.
    _shareTile->setEnabled(!_busy && _distribution.has_value());
    _supportTile->setEnabled(!_busy);
}

void DistributionActions::setBusy(bool busy)
{
    _busy = busy;
    refreshRows();
}

QCoro::Task<> DistributionActions::share()
{
    const PageGuard guard(this);
    // Ignores a repeat press during a running action, or any press before resolution.
    if (_busy || !_distribution)
        co_return;
    setBusy(true);
    const QString text = _distribution->shareText();
    std::optional<QRect> anchor;
    // The anchor is the widget's rectangle in window coordinates, and is given only when the
    // widget has a size.
    if (window() && width() > 0 && height() > 0)
        anchor = QRect(mapTo(window(), QPoint(0, 0)), size());
    bool shared = false;
    try {
        co_await DistributionShareNative::shareDistributionText(text, anchor);
        shared = true;
    } catch (...) {
        // Every failure of the facility ends in the clipboard (nothing is logged).
    }
    if (!guard)
        co_return;
    // The fallback is awaited while still busy, so the tiles stay disabled until its dialog
    // closes.
    if (!shared)
        co_await copyOrShow(text, ShareFallbackNotice);
    if (!guard)
        co_return;
    setBusy(false);
}

QCoro::Task<> DistributionActions::support()
{
    const PageGuard guard(this);
    if (_busy)
        co_return;
    setBusy(true);
    bool opened = false;
    try {
        opened = Launcher::instance().openUrl(supportUri());
    } catch (...) {
        opened = false;
    }
    // The launch runs synchronously; a false result or any exception leads to the copy fallback
    // with the support address.
    if (!opened)
        co_await copyOrShow(AppDistribution::SupportEmail, MailFallbackNotice);
    if (!guard)
        co_return;
    setBusy(false);
}

QCoro::Task<> DistributionActions::copyOrShow(QString text, QString noticeText)
{
    const PageGuard guard(this);
    bool copied = false;
    try {
        copied = Clipboard::instance().setText(text);
    } catch (...) {
        copied = false;
    }
    // On a successful copy the notice alone is shown; the caller clears the busy state.
    if (copied) {
        notice(noticeText);
        co_return;
    }
    Navigator *navigator = navigatorKey();
    // Without a live page or a navigator nothing is shown, and the caller's own guard check
    // decides whether to clear busy.
    if (!guard || !navigator)
        co_return;

    const DialogCard made = dialogCard(QStringLiteral("copyDialog"));
    // Named, not bound: a lambda below captures it.
    QFrame *const dialog = made.card;
    QVBoxLayout *const column = made.column;
    const FontStyles fonts;
    auto *title = new QLabel(CopyDialogTitle, dialog);
    title->setObjectName(QStringLiteral("copyDialogTitle"));
    fonts.titleBold18(Palette::Ink).applyTo(title);
    column->addWidget(title);
    auto *content = wrappedLabel(text, fonts.bodyRegular14(Palette::Slate), dialog, "copyDialogText");
    // The text is laid out left to right and made selectable, so the user can copy it by hand.
    content->setLayoutDirection(Qt::LeftToRight);
    content->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    content->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    column->addWidget(content);
    auto *close = new QPushButton(CloseText, dialog);
    close->setObjectName(QStringLiteral("copyDialogClose"));
    column->addWidget(close, 0, Qt::AlignLeft);
    // The navigator is looked up again at click time. The dialog is the connection's context, so
    // the connection ends when the dialog is destroyed.
    QObject::connect(close, &QPushButton::clicked, dialog, [dialog] {
        if (Navigator *shown = navigatorKey())
            shown->close(dialog);
    });
    OverlayOptions options;
    // Close is the dialog's default button.
    options.defaultButton = close;
    QFuture<QVariant> closed = navigator->showDialog(dialog, options);
    // Completes only when the dialog closes, which keeps the caller busy until then.
    co_await closed;
}

void DistributionActions::notice(const QString &text)
{
    // Only a page currently on screen gets the snack bar.
    if (PageGuard::isShown(this))
        SnackBar::show(this, text);
}
