/*
 * Builds the bar below a conversation. It has a strip for the pending attachment with its remove
 * button, a progress area, and a stacked composer that switches between the text row and the
 * recording row. Buttons only forward to the Actions callbacks given at construction; the bar
 * itself never sends or records. The owner pushes changes through setPending, which replaces the
 * pending tile, and showState. showState derives every control's visibility, enabled state, icon
 * and text from the State and from whether a tile is pending. It also keeps the text box's focus
 * across a busy spell, holding it on the bar until the box opens again.
 */
#include "Chat/ChatComposeBar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QStackedWidget>
#include <QTextBlock>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "Chat/AttachmentTile.h"
#include "Component/BoxLayouts.h"
#include "Component/ButtonStyles.h"
#include "Component/FontStyles.h"
#include "Component/PageParts.h"
#include "Message/CircularProgress.h"
#include "Platform/Digits.h"
#include "Platform/Palette.h"
#include "Platform/StyleSheet.h"
#include "Platform/TypedText.h"
#include "Platform/BusyControl.h"

namespace {

using Palette::Violet;

QToolButton *composeIconButton(const QString &icon, const QString &tooltip, const QString &objectName,
                               QColor color = Violet)
{
    // A round icon button of size 44 on a faint violet background (alpha 20); the tooltip doubles
    // as the accessible name.
    QToolButton *button = PageParts::roundIconButton(icon, color, 44, Palette::withAlpha(Palette::Violet, 20));
    button->setObjectName(objectName);
    button->setToolTip(tooltip);
    button->setAccessibleName(tooltip);
    return button;
}

// A filled accent button with an icon after its text.
StyledButton *filledButton(const QString &text, const QString &icon, const QString &objectName,
                           std::function<void()> onPressed)
{
    // The model button only lends its look and is freed on return; the real button gets that look
    // plus a white 20-pixel icon.
    const std::unique_ptr<StyledButton> model(ButtonStyles().save(text, {}));
    StyledButton::Look look = model->look();
    look.image = Icons::pixmap(icon, 20, Qt::white, 2.0);
    look.imageSize = 20;
    auto *button = new StyledButton(text, look);
    button->setObjectName(objectName);
    // The callback is copied into the lambda, and the button is its context, so it lives as long
    // as the button does.
    QObject::connect(button, &QAbstractButton::clicked, button, [onPressed] { onPressed(); });
    return button;
}

} // namespace

CircularProgress *ChatComposeBar::spinnerIn(QWidget *host, QColor color)
{
    // The spinner sits centred through a new layout on the host, so the host must have no layout
    // yet. It starts hidden; showState shows it in place of the host's icon.
    auto *spinner = new CircularProgress(host, 18, color, Qt::transparent, 2.5);
    auto *layout = new QHBoxLayout(host);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(spinner, 0, Qt::AlignCenter);
    spinner->hide();
    return spinner;
}

ChatComposeBar::ChatComposeBar(Actions actions, QWidget *parent) : QWidget(parent), _actions(std::move(actions))
{
    setObjectName(QStringLiteral("composeBar"));
    _pendingBar = new QFrame;
    _pendingBar->setObjectName(QStringLiteral("pendingBar"));
    _pendingBar->setStyleSheet(StyleSheet(QStringLiteral("QFrame#pendingBar")).background(Palette::White));
    _removePending = composeIconButton(QStringLiteral("close"), RemovePendingTooltip, QStringLiteral("removePending"));
    connect(_removePending, &QToolButton::clicked, this, [this] { _actions.removePending(); });
    auto *pendingLayout = new QHBoxLayout(_pendingBar);
    pendingLayout->setContentsMargins(12, 6, 12, 6);
    // The stretch pushes the remove button to the end; setPending inserts the tile at index 0,
    // before it.
    pendingLayout->addStretch(1);
    pendingLayout->addWidget(_removePending);

    _progressArea = new QWidget;
    _progressArea->setObjectName(QStringLiteral("progressArea"));
    _progressBar = new QProgressBar;
    _progressBar->setObjectName(QStringLiteral("uploadProgress"));
    _progressBar->setTextVisible(false);
    _progressBar->setFixedHeight(4);
    _progressLabel = new QLabel;
    _progressLabel->setObjectName(QStringLiteral("progressLabel"));
    _progressLabel->setTextFormat(Qt::PlainText);
    // The label's text is set in showState and depends on what is being sent.
    FontStyles::style(FontStyles::Regular, 11, Palette::QuietInk).applyTo(_progressLabel);
    auto *progressLayout = BoxLayouts::column(_progressArea, 4, {12, 4, 12, 4});
    progressLayout->addWidget(_progressBar);
    progressLayout->addWidget(_progressLabel);

    _composer = new QStackedWidget;
    _composer->setObjectName(QStringLiteral("composer"));
    // Page order matters: showState picks index 1 while recording and 0 otherwise.
    _composer->addWidget(buildComposeRow());
    _composer->addWidget(buildRecordingRow());
    auto *composerBox = new QFrame;
    composerBox->setObjectName(QStringLiteral("composerBox"));
    composerBox->setStyleSheet(StyleSheet(QStringLiteral("QFrame#composerBox")).background(Palette::White));
    auto *composerLayout = new QVBoxLayout(composerBox);
    composerLayout->setContentsMargins(8, 8, 8, 8);
    composerLayout->addWidget(_composer);

    // Top to bottom: the pending file, the progress area, then the composer.
    auto *column = BoxLayouts::column(this, 0);
    column->addWidget(_pendingBar);
    column->addWidget(_progressArea);
    column->addWidget(composerBox);
}

QWidget *ChatComposeBar::buildRecordingRow()
{
    auto *recordingRow = new QWidget;
    recordingRow->setObjectName(QStringLiteral("recordingRow"));
    auto *micIcon = new QLabel;
    micIcon->setPixmap(Icons::pixmap(QStringLiteral("mic"), 24, Palette::ErrorRed, devicePixelRatioF()));
    _recordingText = new QLabel;
    _recordingText->setObjectName(QStringLiteral("recordingText"));
    _recordingText->setTextFormat(Qt::PlainText);
    FontStyles::style(FontStyles::Regular, 14, Qt::black).applyTo(_recordingText);
    _cancelRecording =
        composeIconButton(QStringLiteral("delete"), CancelRecordingTooltip, QStringLiteral("cancelRecording"));
    // The cancel button passes true and the stop button false to the same stopRecording action.
    connect(_cancelRecording, &QToolButton::clicked, this, [this] { _actions.stopRecording(true); });
    _stopRecording = filledButton(StopRecordingText, QStringLiteral("stop"), QStringLiteral("stopRecording"),
                                  [this] { _actions.stopRecording(false); });
    auto *recordingLayout = BoxLayouts::row(recordingRow, 0);
    recordingLayout->addWidget(micIcon);
    recordingLayout->addSpacing(8);
    recordingLayout->addWidget(_recordingText, 1);
    recordingLayout->addWidget(_cancelRecording);
    recordingLayout->addWidget(_stopRecording);
    return recordingRow;
}

QWidget *ChatComposeBar::buildComposeRow()
{
    auto *composeRow = new QWidget;
    composeRow->setObjectName(QStringLiteral("composeRow"));
    _attachButton = composeIconButton(QStringLiteral("attach-file"), AttachTooltip, QStringLiteral("attachButton"));
    connect(_attachButton, &QToolButton::clicked, this, [this] { _actions.pickFile(); });
    _recordButton = composeIconButton(QStringLiteral("mic-outline"), RecordTooltip, QStringLiteral("recordButton"));
    // The spinner lives inside the record button; showState clears the icon while it shows.
    _recordProgress = spinnerIn(_recordButton, Violet);
    connect(_recordButton, &QToolButton::clicked, this, [this] { _actions.startRecording(); });
    _composeBox = new QPlainTextEdit;
    _composeBox->setObjectName(QStringLiteral("composeBox"));
    TypedText::dropControls(_composeBox);
    _composeBox->setAccessibleName(ComposeName);
    _composeBox->setTabChangesFocus(true);
    _composeBox->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    _composeBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    FontStyles::style(FontStyles::Regular, 14, Qt::black).applyTo(_composeBox);
    // A plain text box aligns its lines to the left of its text option, whatever their direction.
    QTextOption composeOption = _composeBox->document()->defaultTextOption();
    // AlignAbsolute makes right mean the physical right, so lines of either direction start at the
    // right edge.
    composeOption.setAlignment(Qt::AlignRight | Qt::AlignAbsolute);
    _composeBox->document()->setDefaultTextOption(composeOption);
    _composeBox->setStyleSheet(StyleSheet::card(QStringLiteral("QPlainTextEdit"), 12, Palette::ComposeOutline)
                                   .padding(4, 8)
                                   .rule(QStringLiteral("QPlainTextEdit:focus"))
                                   .border(Palette::Violet, 2));
    // One to four lines, growing with the text.
    const auto fitCompose = [this] {
        const QFontMetrics metrics(_composeBox->font());
        int lines = 0;
        for (QTextBlock block = _composeBox->document()->begin(); block.isValid(); block = block.next())
            lines += std::max(1, block.layout() ? block.layout()->lineCount() : 1);
        // Clamped to one to four lines: text of seven lines gives a four-line box, and the rest
        // scroll.
        lines = std::clamp(lines, 1, 4);
        // The height adds twice the frame width and 16 to the lines' spacing.
        const int frame = 2 * _composeBox->frameWidth() + 16;
        _composeBox->setFixedHeight(lines * metrics.lineSpacing() + frame);
    };
    connect(_composeBox->document(), &QTextDocument::contentsChanged, this, fitCompose);
    // Run once now so the empty box starts one line high, then again after every edit.
    fitCompose();
    _sendButton = composeIconButton(QStringLiteral("send"), SendTooltip, QStringLiteral("sendButton"), Qt::white);
    // While disabled, the send button keeps its violet at a lower alpha.
    _sendButton->setStyleSheet(StyleSheet(QStringLiteral("QToolButton"))
                                   .noBorder()
                                   .radius(22)
                                   .background(Palette::Violet)
                                   .rule(QStringLiteral("QToolButton:disabled"))
                                   .background(Palette::withAlpha(Palette::Violet, 97)));
    _sendProgress = spinnerIn(_sendButton, Qt::white);
    connect(_sendButton, &QToolButton::clicked, this, [this] { _actions.send(); });
    auto *composeLayout = BoxLayouts::row(composeRow, 0);
    composeLayout->addWidget(_attachButton, 0, Qt::AlignBottom);
    composeLayout->addWidget(_recordButton, 0, Qt::AlignBottom);
    composeLayout->addWidget(_composeBox, 1);
    composeLayout->addSpacing(6);
    composeLayout->addWidget(_sendButton, 0, Qt::AlignBottom);
    return composeRow;
}

QString ChatComposeBar::text() const
{
    return _composeBox->toPlainText();
}

void ChatComposeBar::clearText()
{
    _composeBox->clear();
}

void ChatComposeBar::setPending(const std::optional<QByteArray> &bytes, const QString &name)
{
    // A new attachment gets a new tile: one tile's bytes and player belong to one attachment.
    delete _pendingTile;
    _pendingTile = nullptr;
    // No bytes only removes the tile.
    if (!bytes)
        return;
    AttachmentTile::Inputs tileInputs;
    tileInputs.fileName = name;
    // Only a name ending exactly in ".wav" (case-sensitive) makes the tile audio; every other
    // pending file is a generic binary.
    tileInputs.contentType = tileInputs.fileName.endsWith(QLatin1String(".wav"))
                                 ? QStringLiteral("audio/wav")
                                 : QStringLiteral("application/octet-stream");
    tileInputs.size = bytes->size();
    tileInputs.isMine = false;
    tileInputs.pending = true;
    // The bytes go to a loader, so the tile writes them to a file only at its first tap.
    tileInputs.loader = AttachmentTile::bytesLoader(*bytes);
    _pendingTile = new AttachmentTile(std::move(tileInputs));
    _pendingTile->setObjectName(QStringLiteral("pendingTile"));
    // At index 0 the tile comes before the stretch and the remove button, and its stretch of 1
    // takes the spare width.
    static_cast<QHBoxLayout *>(_pendingBar->layout())->insertWidget(0, _pendingTile, 1);
}

void ChatComposeBar::showState(const State &state)
{
    // The window's focus, not the application's: it holds also while the window is inactive.
    const bool hadFocus = window()->focusWidget() == _composeBox;
    // Sending, preparing or a recorder at work all lock the same controls.
    const bool busy = state.sending || state.preparing || state.recorderBusy;
    const bool pending = _pendingTile != nullptr;
    _pendingBar->setVisible(pending);
    _removePending->setEnabled(!busy);

    // Hidden while idle, though the label below is still updated.
    _progressArea->setVisible(state.sending || state.preparing);
    const std::optional<double> &progress = state.uploadProgress;
    // The bar is determinate only while a pending file is uploading below 1.0: 0.42 becomes 420 of
    // 1000. Otherwise a 0..0 range makes QProgressBar show its busy animation.
    if (state.sending && pending && progress && *progress != 1.0) {
        _progressBar->setRange(0, 1000);
        _progressBar->setValue(int(std::lround(*progress * 1000)));
    } else {
        _progressBar->setRange(0, 0);
    }
    // Label precedence: preparing first, then a text-only send, then an upload at 1.0 being saved,
    // else the percent. A progress of 0.426 shows 43, and no progress yet shows 0.
    if (state.preparing)
        _progressLabel->setText(PreparingText);
    else if (!pending)
        _progressLabel->setText(SendingTextText);
    else if (progress && *progress == 1.0)
        _progressLabel->setText(SavingFileText);
    else
        _progressLabel->setText(SendingFilePrefix + Digits::persian(std::lround(progress.value_or(0) * 100)) +
                                QStringLiteral("٪"));

    // The box takes typing only when nothing runs and no file is pending, since a pending file
    // goes without text.
    const bool composeOpen = !busy && !pending;
    // A box about to be disabled with the focus in it would pass the focus on to whatever comes
    // next (a file tile out of sight): the bar holds it meanwhile and gives it back once the box
    // opens again, unless the user has put the focus elsewhere.
    if (hadFocus && !composeOpen) {
        setFocus(Qt::OtherFocusReason);
        _focusHeld = true;
    }

    // The recording page replaces the text row; 125 seconds read 2:05 before the digits turn
    // Persian.
    _composer->setCurrentIndex(state.recording ? 1 : 0);
    _recordingText->setText(RecordingPrefix +
                            Digits::persian(QStringLiteral("%1:%2")
                                                .arg(state.recordSeconds / 60)
                                                .arg(state.recordSeconds % 60, 2, 10, QLatin1Char('0'))));
    // Cancel and stop wait while the recorder is busy starting or stopping.
    _cancelRecording->setEnabled(!state.recorderBusy);
    _stopRecording->setEnabled(!state.recorderBusy);

    _attachButton->setEnabled(!busy);
    // Recording also needs no pending file, while attaching only needs the bar idle.
    _recordButton->setEnabled(!busy && !pending);
    _recordProgress->setVisible(state.recorderBusy);
    // The icon is cleared so the spinner shows alone.
    _recordButton->setIcon(state.recorderBusy ? QIcon() : Icons::icon(QStringLiteral("mic-outline"), 24, Violet));
    _composeBox->setEnabled(composeOpen);
    _composeBox->setPlaceholderText(pending ? PendingHint : MessageHint);
    // Pressed, it keeps the focus while the message goes: a second Enter sends nothing else.
    BusyControl::setBusy(_sendButton, busy);
    // Once idle, the send button is enabled again explicitly, whatever setBusy left.
    if (!busy)
        _sendButton->setEnabled(true);
    // The spinner stands in for the send icon only while sending, not while preparing.
    _sendProgress->setVisible(state.sending);
    _sendButton->setIcon(state.sending ? QIcon() : Icons::icon(QStringLiteral("send"), 24, Qt::white));

    // What is typed after a send goes on in the box.
    if (composeOpen && _focusHeld) {
        // The focus goes back only if the bar still has it; focus the user moved elsewhere stays
        // there, and the hold ends either way.
        if (window()->focusWidget() == this)
            _composeBox->setFocus(Qt::OtherFocusReason);
        _focusHeld = false;
    }
}
