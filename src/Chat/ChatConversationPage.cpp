#include "Chat/ChatConversationPage.h"

#include <QApplication>
#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTextBlock>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTimer>

#include <algorithm>
#include <cmath>
#include <vector>

#include "Chat/AttachmentTile.h"
#include "Chat/ChatApi.h"
#include "Chat/MediaPlatformNative.h"
#include "Chat/MessageList.h"
#include "Component/ButtonStyles.h"
#include "Component/CircularProgress.h"
#include "Component/FontStyles.h"
#include "Component/Palette.h"
#include "Component/PlainAppBar.h"
#include "Component/RetryButton.h"
#include "Message/ShowToastError.h"
#include "Platform/AudioRecorder.h"
#include "Platform/Clock.h"
#include "Platform/FilePicker.h"
#include "Platform/Navigator.h"
#include "Platform/PageGuard.h"

namespace {

using Palette::Violet;
const QColor Background(0xF3, 0xF0, 0xFA);

std::chrono::milliseconds g_poll = ChatConversationPage::PollInterval;
std::chrono::milliseconds g_tick = ChatConversationPage::RecordTick;

// Every item must be a message the page can key: an object with an integer "messageId" and,
// when it has an attachment, a size that reads.
// The answer's messages sorted by id; of two with one id the later in the answer stays.
// Ids are read once each: a poll with thousands shown runs this every few seconds.
QList<Json> validated(Json items)
{
    std::vector<std::pair<qint64, size_t>> order;
    order.reserve(items.size());
    bool sorted = true;
    for (Json &item : items) {
        if (!item.is_object())
            throw FormatFailure("a message that is not a JSON object");
        const qint64 id = ChatMessage::id(item);
        if (const Json *attachment = ChatMessage::attachment(item))
            ChatAttachment::size(*attachment);
        sorted = sorted && (order.empty() || order.back().first < id);
        order.emplace_back(id, order.size());
    }
    if (!sorted)
        std::stable_sort(order.begin(), order.end(),
                         [](const auto &a, const auto &b) { return a.first < b.first; });
    QList<Json> unique;
    unique.reserve(qsizetype(order.size()));
    for (size_t i = 0; i < order.size(); ++i) {
        if (i + 1 < order.size() && order[i + 1].first == order[i].first)
            continue;
        unique.append(std::move(items[order[i].second]));
    }
    return unique;
}

// Two lists sorted by id as one, each id once; where both hold an id, `winner`'s message stays.
QList<Json> mergeById(QList<Json> winner, QList<Json> other)
{
    QList<Json> merged;
    merged.reserve(winner.size() + other.size());
    qsizetype w = 0;
    qsizetype o = 0;
    const auto idAt = [](const QList<Json> &list, qsizetype at) {
        return at < list.size() ? std::optional(ChatMessage::id(list[at])) : std::nullopt;
    };
    std::optional<qint64> a = idAt(winner, 0);
    std::optional<qint64> b = idAt(other, 0);
    while (a || b) {
        if (a && (!b || *a <= *b)) {
            if (b && *a == *b)
                b = idAt(other, ++o);
            merged.append(std::move(winner[w]));
            a = idAt(winner, ++w);
        } else {
            merged.append(std::move(other[o]));
            b = idAt(other, ++o);
        }
    }
    return merged;
}

// The lowest and the highest id of a sorted list: only there can a merge change a shown message.
std::optional<std::pair<qint64, qint64>> idSpan(const QList<Json> &sorted)
{
    if (sorted.isEmpty())
        return std::pair(qint64(1), qint64(0));
    return std::pair(ChatMessage::id(sorted.first()), ChatMessage::id(sorted.last()));
}

// Reads a picked file off the UI thread; nothing when it cannot be read. One byte more than
// the limit is enough to tell a file that grew after it was picked.
QByteArray readPicked(const QString &path, qint64 limit)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray bytes = file.read(limit + 1);
    if (file.error() != QFileDevice::NoError)
        return {};
    return bytes;
}

QCoro::Task<QString> refused()
{
    throw ChatFailure(ChatApi::ConnectionText);
    co_return QString();
}

QToolButton *iconButton(const QString &icon, const QString &tooltip, const QString &objectName, QColor color = Violet)
{
    auto *button = new QToolButton;
    button->setObjectName(objectName);
    button->setToolTip(tooltip);
    QIcon shown = Icons::icon(icon, 24, color);
    QColor faded = color;
    faded.setAlphaF(0.38);
    shown.addPixmap(Icons::pixmap(icon, 24, faded), QIcon::Disabled);
    button->setIcon(shown);
    button->setIconSize(QSize(24, 24));
    button->setFixedSize(44, 44);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QToolButton { border: none; border-radius: 22px; }"
                                         "QToolButton:hover { background: rgba(81, 50, 184, 20); }"));
    return button;
}

QPushButton *textButton(const QString &text, const QString &icon, const QString &objectName)
{
    auto *button = new QPushButton(text);
    button->setObjectName(objectName);
    if (!icon.isEmpty())
        button->setIcon(Icons::icon(icon, 20, Violet));
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    FontStyles::style(FontStyles::SemiBold, 14, Violet).applyTo(button);
    button->setStyleSheet(QStringLiteral("QPushButton { border: none; padding: 6px 12px; color: #5132B8; }"
                                         "QPushButton:disabled { color: rgba(0, 0, 0, 97); }"));
    return button;
}

// A filled accent button with an icon after its text.
StyledButton *filledButton(const QString &text, const QString &icon, const QString &objectName,
                           std::function<void()> onPressed)
{
    const std::unique_ptr<StyledButton> model(ButtonStyles().save(text, {}));
    StyledButton::Look look = model->look();
    look.image = Icons::pixmap(icon, 20, Qt::white, 2.0);
    look.imageSize = 20;
    auto *button = new StyledButton(text, look);
    button->setObjectName(objectName);
    QObject::connect(button, &QAbstractButton::clicked, button, [onPressed] { onPressed(); });
    return button;
}

// A button that holds a small spinner in place of its content while busy.
CircularProgress *spinnerIn(QWidget *host, QColor color)
{
    auto *spinner = new CircularProgress(host, 18, color, Qt::transparent, 2.5);
    auto *layout = new QHBoxLayout(host);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(spinner, 0, Qt::AlignCenter);
    spinner->hide();
    return spinner;
}

} // namespace

void ChatConversationPage::setTimingForTests(std::chrono::milliseconds poll, std::chrono::milliseconds tick)
{
    g_poll = poll;
    g_tick = tick;
}

void ChatConversationPage::resetTiming()
{
    g_poll = PollInterval;
    g_tick = RecordTick;
}

QStringList ChatConversationPage::pickableExtensions()
{
    return {QStringLiteral("pdf"), QStringLiteral("doc"), QStringLiteral("docx"), QStringLiteral("xls"),
            QStringLiteral("xlsx"), QStringLiteral("ppt"), QStringLiteral("pptx"), QStringLiteral("txt"),
            QStringLiteral("csv"), QStringLiteral("zip"), QStringLiteral("jpg"), QStringLiteral("jpeg"),
            QStringLiteral("png"), QStringLiteral("gif"), QStringLiteral("webp"), QStringLiteral("mp3"),
            QStringLiteral("m4a"), QStringLiteral("wav"), QStringLiteral("ogg"), QStringLiteral("webm"),
            QStringLiteral("mp4"), QStringLiteral("aac")};
}

ChatConversationPage::ChatConversationPage(Inputs pageInputs, QWidget *parent)
    : QWidget(parent), inputs(std::move(pageInputs)), _recorder(AudioRecorder::create())
{
    setObjectName(QStringLiteral("ChatConversationPage"));
    setLayoutDirection(Qt::RightToLeft);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Background);
    setPalette(palette);

    _bar = new PlainAppBar(inputs.title);
    if (isClassConversation()) {
        QToolButton *members =
            _bar->addAction(QStringLiteral("group"), MembersTooltip, QStringLiteral("membersButton"));
        connect(members, &QToolButton::clicked, this, &ChatConversationPage::showMembers);
    }

    _refreshButton = textButton(RefreshText, QStringLiteral("refresh"), QStringLiteral("refreshConversation"));
    connect(_refreshButton, &QPushButton::clicked, this, [this] { load(false); });
    _olderButton = textButton(OlderText, QString(), QStringLiteral("olderMessages"));
    _olderProgress = spinnerIn(_olderButton, Violet);
    connect(_olderButton, &QPushButton::clicked, this, [this] { older(); });

    _main = new QStackedWidget;
    _main->setObjectName(QStringLiteral("conversationMain"));
    auto *loadingBox = new QWidget;
    _loadingIndicator = new CircularProgress(nullptr, 36, Violet);
    _loadingIndicator->setObjectName(QStringLiteral("conversationLoading"));
    auto *loadingLayout = new QVBoxLayout(loadingBox);
    loadingLayout->addWidget(_loadingIndicator, 0, Qt::AlignCenter);

    auto *retryBox = new RetryButton(RetryText, QStringLiteral("retryLoad"), [this] { load(false); });
    _retryButton = retryBox->button();

    QPointer<ChatConversationPage> self(this);
    MessageBubble::LoaderFactory loaders = [self](const QString &downloadPath) -> AttachmentTile::Loader {
        return [self, downloadPath] {
            if (!PageGuard::isShown(self.data()))
                return refused();
            return self->api().download(downloadPath);
        };
    };
    _list = new MessageList(isClassConversation(), loaders);

    _emptyText = new QLabel(EmptyText);
    _emptyText->setObjectName(QStringLiteral("emptyConversation"));
    _emptyText->setAlignment(Qt::AlignCenter);
    FontStyles::style(FontStyles::Regular, 14, QColor(0x49, 0x45, 0x4F)).applyTo(_emptyText);

    _main->addWidget(loadingBox);
    _main->addWidget(retryBox);
    _main->addWidget(_list);
    _main->addWidget(_emptyText);

    _micSettingsButton = textButton(MicSettingsText, QStringLiteral("settings"), QStringLiteral("micSettings"));
    connect(_micSettingsButton, &QPushButton::clicked, this, [this] {
        try {
            MediaPlatformNative::openMicrophoneSettings();
        } catch (const std::exception &e) {
            error(e);
        }
    });

    _pendingBar = new QFrame;
    _pendingBar->setObjectName(QStringLiteral("pendingBar"));
    _pendingBar->setStyleSheet(QStringLiteral("QFrame#pendingBar { background: white; }"));
    _removePending = iconButton(QStringLiteral("close"), RemovePendingTooltip, QStringLiteral("removePending"));
    connect(_removePending, &QToolButton::clicked, this, [this] {
        setPending(std::nullopt, std::nullopt);
        rebuild();
    });
    auto *pendingLayout = new QHBoxLayout(_pendingBar);
    pendingLayout->setContentsMargins(12, 6, 12, 6);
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
    FontStyles::style(FontStyles::Regular, 11, QColor(0x49, 0x45, 0x4F)).applyTo(_progressLabel);
    auto *progressLayout = new QVBoxLayout(_progressArea);
    progressLayout->setContentsMargins(12, 4, 12, 4);
    progressLayout->setSpacing(4);
    progressLayout->addWidget(_progressBar);
    progressLayout->addWidget(_progressLabel);

    // The compose bar while recording.
    auto *recordingRow = new QWidget;
    recordingRow->setObjectName(QStringLiteral("recordingRow"));
    auto *micIcon = new QLabel;
    micIcon->setPixmap(Icons::pixmap(QStringLiteral("mic"), 24, QColor(0xD3, 0x2F, 0x2F), devicePixelRatioF()));
    _recordingText = new QLabel;
    _recordingText->setObjectName(QStringLiteral("recordingText"));
    _recordingText->setTextFormat(Qt::PlainText);
    FontStyles::style(FontStyles::Regular, 14, Qt::black).applyTo(_recordingText);
    _cancelRecording = iconButton(QStringLiteral("delete"), CancelRecordingTooltip, QStringLiteral("cancelRecording"));
    connect(_cancelRecording, &QToolButton::clicked, this, [this] { stopRecording(true); });
    _stopRecording = filledButton(StopRecordingText, QStringLiteral("stop"), QStringLiteral("stopRecording"),
                                  [this] { stopRecording(false); });
    auto *recordingLayout = new QHBoxLayout(recordingRow);
    recordingLayout->setContentsMargins(0, 0, 0, 0);
    recordingLayout->setSpacing(0);
    recordingLayout->addWidget(micIcon);
    recordingLayout->addSpacing(8);
    recordingLayout->addWidget(_recordingText, 1);
    recordingLayout->addWidget(_cancelRecording);
    recordingLayout->addWidget(_stopRecording);

    // The compose bar otherwise.
    auto *composeRow = new QWidget;
    composeRow->setObjectName(QStringLiteral("composeRow"));
    _attachButton = iconButton(QStringLiteral("attach-file"), AttachTooltip, QStringLiteral("attachButton"));
    connect(_attachButton, &QToolButton::clicked, this, [this] { pickFile(); });
    _recordButton = iconButton(QStringLiteral("mic-outline"), RecordTooltip, QStringLiteral("recordButton"));
    _recordProgress = spinnerIn(_recordButton, Violet);
    connect(_recordButton, &QToolButton::clicked, this, [this] { startRecording(); });
    _composeBox = new QPlainTextEdit;
    _composeBox->setObjectName(QStringLiteral("composeBox"));
    _composeBox->setTabChangesFocus(true);
    _composeBox->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    _composeBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    FontStyles::style(FontStyles::Regular, 14, Qt::black).applyTo(_composeBox);
    // A plain text box aligns its lines to the left of its text option, whatever their direction.
    QTextOption composeOption = _composeBox->document()->defaultTextOption();
    composeOption.setAlignment(Qt::AlignRight | Qt::AlignAbsolute);
    _composeBox->document()->setDefaultTextOption(composeOption);
    _composeBox->setStyleSheet(QStringLiteral("QPlainTextEdit { background: white; border: 1px solid #79747E;"
                                              " border-radius: 12px; padding: 4px 8px; }"
                                              "QPlainTextEdit:focus { border: 2px solid #5132B8; }"));
    // One to four lines, growing with the text.
    const auto fitCompose = [this] {
        const QFontMetrics metrics(_composeBox->font());
        int lines = 0;
        for (QTextBlock block = _composeBox->document()->begin(); block.isValid(); block = block.next())
            lines += std::max(1, block.layout() ? block.layout()->lineCount() : 1);
        lines = std::clamp(lines, 1, 4);
        const int frame = 2 * _composeBox->frameWidth() + 16;
        _composeBox->setFixedHeight(lines * metrics.lineSpacing() + frame);
    };
    connect(_composeBox->document(), &QTextDocument::contentsChanged, this, fitCompose);
    fitCompose();
    _sendButton = iconButton(QStringLiteral("send"), SendTooltip, QStringLiteral("sendButton"), Qt::white);
    _sendButton->setStyleSheet(QStringLiteral("QToolButton { border: none; border-radius: 22px; background: #5132B8; }"
                                              "QToolButton:disabled { background: rgba(81, 50, 184, 97); }"));
    _sendProgress = spinnerIn(_sendButton, Qt::white);
    connect(_sendButton, &QToolButton::clicked, this, [this] { send(); });
    auto *composeLayout = new QHBoxLayout(composeRow);
    composeLayout->setContentsMargins(0, 0, 0, 0);
    composeLayout->setSpacing(0);
    composeLayout->addWidget(_attachButton, 0, Qt::AlignBottom);
    composeLayout->addWidget(_recordButton, 0, Qt::AlignBottom);
    composeLayout->addWidget(_composeBox, 1);
    composeLayout->addSpacing(6);
    composeLayout->addWidget(_sendButton, 0, Qt::AlignBottom);

    _composer = new QStackedWidget;
    _composer->setObjectName(QStringLiteral("composer"));
    _composer->addWidget(composeRow);
    _composer->addWidget(recordingRow);
    auto *composerBox = new QFrame;
    composerBox->setObjectName(QStringLiteral("composerBox"));
    composerBox->setStyleSheet(QStringLiteral("QFrame#composerBox { background: white; }"));
    auto *composerLayout = new QVBoxLayout(composerBox);
    composerLayout->setContentsMargins(8, 8, 8, 8);
    composerLayout->addWidget(_composer);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(_bar);
    column->addWidget(_refreshButton, 0, Qt::AlignHCenter);
    column->addWidget(_olderButton, 0, Qt::AlignHCenter);
    column->addWidget(_main, 1);
    column->addWidget(_micSettingsButton, 0, Qt::AlignHCenter);
    column->addWidget(_pendingBar);
    column->addWidget(_progressArea);
    column->addWidget(composerBox);

    connect(qApp, &QGuiApplication::applicationStateChanged, this,
            &ChatConversationPage::didChangeAppLifecycleState);
    if (_recorder)
        connect(_recorder.get(), &AudioRecorder::interrupted, this, [this] {
            if (_recording && !_recorderBusy)
                stopRecording(false);
        });
    _recordTimer.setInterval(g_tick);
    connect(&_recordTimer, &QTimer::timeout, this, &ChatConversationPage::tick);
    _pollTimer.setInterval(g_poll);
    connect(&_pollTimer, &QTimer::timeout, this, [this] {
        if (PageGuard::isShown(this))
            load(true);
    });

    rebuild();
    load(false);
    if (isClassConversation())
        loadMembers();
    _pollTimer.start();
}

ChatConversationPage::~ChatConversationPage()
{
    // Gone first: disposing of the road resumes the requests still running, which must stop.
    PageGuard::markGone(this);
    disconnect(qApp, nullptr, this, nullptr);
    _pollTimer.stop();
    _recordTimer.stop();
    if (_api)
        _api->dispose();
    _disposeRecorder(std::move(_recorder), _recordingFile);
}

QCoro::Task<> ChatConversationPage::_disposeRecorder(std::unique_ptr<AudioRecorder> recorder,
                                                    std::optional<QString> path)
{
    // After the page has gone: a start still running on the recorder resumes first.
    QTimer later;
    later.setSingleShot(true);
    later.start(0);
    co_await later;
    try {
        if (recorder && recorder->isRecording())
            co_await recorder->cancel();
        recorder.reset();
        MediaPlatformNative::removeRecording(path);
    } catch (const std::exception &e) {
        qDebug().noquote() << "Recorder clean-up failed:" << e.what();
    }
}

ChatApi &ChatConversationPage::api()
{
    if (!_api)
        _api = std::make_unique<ChatApi>(this);
    return *_api;
}

std::optional<QString> ChatConversationPage::path() const
{
    if (inputs.classId)
        return ChatApi::classPath(*inputs.classId);
    return ChatApi::directPath(inputs.recipientType.value_or(QString()), inputs.recipientId.value_or(0));
}

void ChatConversationPage::error(const std::exception &e)
{
    if (PageGuard::isShown(this))
        ShowToastError::showError(e, this);
}

namespace {
// Shows a failure noted inside a catch block, once the block is left.
void showNoted(ChatConversationPage *page, const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const FormatFailure &e) {
        qDebug().noquote() << "Chat answer of the wrong shape:" << QString::fromStdString(e.detail());
        page->error(e);
    } catch (const std::exception &e) {
        page->error(e);
    } catch (...) {
    }
}
} // namespace

bool ChatConversationPage::nearBottom()
{
    if (_messages.isEmpty())
        return true;
    if (!_list->isVisible())
        return false;
    return std::max(0, _list->maximum() - _list->offset()) < NearBottom;
}

QCoro::Task<> ChatConversationPage::load(bool silent)
{
    const PageGuard guard(this);
    if (_loadInFlight)
        co_return;
    _loadInFlight = true;

    std::exception_ptr failure;
    try {
        const std::optional<QString> conversation = path();
        if (!conversation)
            throw ChatFailure(ChatApi::InvalidConversationText);
        QCoro::Task<Json> fetching = api().messages(*conversation);
        Json items = co_await std::move(fetching);
        if (!guard)
            co_return;
        // The last item in the order received decides "changed".
        const std::optional<qint64> lastReceived =
            items.is_array() && !items.empty() && items.back().is_object()
            ? std::optional(ChatMessage::id(items.back()))
            : std::nullopt;
        QList<Json> received = validated(std::move(items));
        const bool near = nearBottom();
        bool changed = received.size() != _messages.size();
        if (!changed && !received.isEmpty())
            changed = lastReceived != ChatMessage::id(_messages.last());

        // A full newest page that is all newer than what is shown leaves a gap behind it: it is
        // shown alone, and paging back fills in from its oldest message.
        const bool gap = !_messages.isEmpty() && received.size() >= pageSize() &&
                         ChatMessage::id(received.first()) > ChatMessage::id(_messages.last());
        if (_messages.isEmpty() || gap)
            _hasOlder = received.size() >= pageSize();
        const std::optional<std::pair<qint64, qint64>> span = idSpan(received);
        _messages = gap ? std::move(received) : mergeById(std::move(received), std::move(_messages));
        _initialLoading = false;
        _loadFailed = false;
        _refreshFailed = false;
        _list->setMessages(_messages, span);
        rebuild();
        if (changed && near)
            bottom();

        if (inputs.classId) {
            QCoro::Task<> marking = api().markRead(*inputs.classId);
            co_await std::move(marking);
            if (!guard)
                co_return;
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!guard)
        co_return;
    if (failure) {
        _initialLoading = false;
        _loadFailed = _messages.isEmpty();
        _refreshFailed = true;
        rebuild();
        if (!silent)
            showNoted(this, failure);
    }
    _loadInFlight = false;
}

void ChatConversationPage::bottom()
{
    QTimer::singleShot(0, this, [this] {
        if (!PageGuard::isShown(this) || !_list->isVisible())
            return;
        if (layout())
            layout()->activate();
        _list->animateToEnd();
    });
}

QCoro::Task<> ChatConversationPage::older()
{
    const PageGuard guard(this);
    if (_loadingOlder || _messages.isEmpty())
        co_return;
    _loadingOlder = true;
    rebuild();

    std::exception_ptr failure;
    try {
        const std::optional<QString> conversation = path();
        if (!conversation)
            throw ChatFailure(ChatApi::InvalidConversationText);
        const QString address =
            *conversation + QStringLiteral("?beforeId=") + QString::number(ChatMessage::id(_messages.first()));
        QCoro::Task<Json> fetching = api().messages(address);
        Json items = co_await std::move(fetching);
        if (!guard)
            co_return;
        QList<Json> received = validated(std::move(items));
        const qsizetype receivedCount = received.size();
        // What was in view stays in view: the first visible bubble keeps its place, whatever a
        // poll appended meanwhile.
        const std::optional<std::pair<qint64, int>> anchor =
            _list->isVisible() ? _list->firstVisible() : std::nullopt;
        // A shown message wins over an older page's copy.
        const std::optional<std::pair<qint64, qint64>> span = idSpan(received);
        _messages = mergeById(std::move(_messages), std::move(received));
        _hasOlder = receivedCount >= pageSize();
        _list->setMessages(_messages, span);
        rebuild();
        if (anchor)
            _list->jumpTo(_list->topOf(anchor->first) - anchor->second);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!guard)
        co_return;
    if (failure)
        showNoted(this, failure);
    _loadingOlder = false;
    rebuild();
}

QCoro::Task<> ChatConversationPage::loadMembers()
{
    const PageGuard guard(this);
    try {
        const QString address = QStringLiteral("/api/chat/classes/%1/members").arg(inputs.classId.value_or(0));
        QCoro::Task<Json> fetching = api().messages(address);
        const Json items = co_await std::move(fetching);
        if (!guard)
            co_return;
        QList<Json> members;
        for (const Json &item : items)
            members.append(item);
        _members = std::move(members);
    } catch (...) {
        // The member list is a convenience: without it the sheet shows its title alone.
    }
}

void ChatConversationPage::showMembers()
{
    Navigator *navigator = navigatorKey();
    if (!navigator)
        return;
    auto *sheet = new QFrame;
    sheet->setObjectName(QStringLiteral("membersSheet"));
    sheet->setLayoutDirection(Qt::RightToLeft);
    sheet->setStyleSheet(QStringLiteral("QFrame#membersSheet { background: white; border-top-left-radius: 16px;"
                                        " border-top-right-radius: 16px; }"));
    sheet->setMinimumWidth(360);
    auto *handle = new QFrame;
    handle->setFixedSize(32, 4);
    handle->setStyleSheet(QStringLiteral("background: rgba(0, 0, 0, 60); border-radius: 2px;"));

    auto *rows = new QWidget;
    auto *rowsLayout = new QVBoxLayout(rows);
    rowsLayout->setContentsMargins(16, 8, 16, 16);
    rowsLayout->setSpacing(8);
    auto *title = new QLabel(MembersTitle);
    title->setObjectName(QStringLiteral("membersTitle"));
    FontStyles::style(FontStyles::Bold, 16, Qt::black).applyTo(title);
    rowsLayout->addWidget(title);
    for (const Json &member : std::as_const(_members)) {
        auto *row = new QWidget;
        row->setObjectName(QStringLiteral("memberRow"));
        auto *avatar = new QLabel;
        avatar->setFixedSize(40, 40);
        avatar->setAlignment(Qt::AlignCenter);
        avatar->setStyleSheet(QStringLiteral("background: #E8DEF8; border-radius: 20px;"));
        avatar->setPixmap(Icons::pixmap(QStringLiteral("person-outline"), 22, Violet, devicePixelRatioF()));
        auto *name = new QLabel(ChatMember::name(member));
        name->setObjectName(QStringLiteral("memberName"));
        name->setTextFormat(Qt::PlainText);
        FontStyles::style(FontStyles::Regular, 15, Qt::black).applyTo(name);
        auto *role = new QLabel(ChatMember::role(member));
        role->setObjectName(QStringLiteral("memberRole"));
        role->setTextFormat(Qt::PlainText);
        FontStyles::style(FontStyles::Regular, 12, QColor(0x49, 0x45, 0x4F)).applyTo(role);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(0);
        texts->addWidget(name);
        texts->addWidget(role);
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(16);
        line->addWidget(avatar);
        line->addLayout(texts, 1);
        rowsLayout->addWidget(row);
    }
    rowsLayout->addStretch(1);
    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setWidget(rows);

    auto *column = new QVBoxLayout(sheet);
    column->setContentsMargins(0, 8, 0, 0);
    column->addWidget(handle, 0, Qt::AlignHCenter);
    column->addWidget(scroll, 1);
    navigator->showBottomSheet(sheet);
}

void ChatConversationPage::setPending(std::optional<QByteArray> bytes, std::optional<QString> name)
{
    _pendingBytes = std::move(bytes);
    _pendingName = std::move(name);
    // A new attachment gets a new tile: one tile's bytes and player belong to one attachment.
    delete _pendingTile;
    _pendingTile = nullptr;
    if (_pendingBytes) {
        AttachmentTile::Inputs tileInputs;
        tileInputs.fileName = _pendingName.value_or(QString());
        tileInputs.contentType = tileInputs.fileName.endsWith(QLatin1String(".wav"))
            ? QStringLiteral("audio/wav")
            : QStringLiteral("application/octet-stream");
        tileInputs.size = _pendingBytes->size();
        tileInputs.isMine = false;
        tileInputs.pending = true;
        tileInputs.loader = AttachmentTile::bytesLoader(*_pendingBytes);
        _pendingTile = new AttachmentTile(std::move(tileInputs));
        _pendingTile->setObjectName(QStringLiteral("pendingTile"));
        static_cast<QHBoxLayout *>(_pendingBar->layout())->insertWidget(0, _pendingTile, 1);
    }
}

void ChatConversationPage::rebuild()
{
    _refreshButton->setVisible(_refreshFailed && !_messages.isEmpty());
    _olderButton->setVisible(_hasOlder);
    _olderButton->setEnabled(!_loadingOlder);
    _olderButton->setText(_loadingOlder ? QString() : OlderText);
    _olderProgress->setVisible(_loadingOlder);
    _olderButton->setMinimumWidth(_loadingOlder ? 120 : 0);

    QWidget *shown = _emptyText;
    if (_initialLoading)
        shown = _loadingIndicator->parentWidget();
    else if (_loadFailed)
        shown = _retryButton->parentWidget();
    else if (!_messages.isEmpty())
        shown = _list;
    _main->setCurrentWidget(shown);
    rebuildComposer();
}

void ChatConversationPage::rebuildComposer()
{
    // The window's focus, not the application's: it holds also while the window is inactive.
    const bool hadFocus = window()->focusWidget() == _composeBox;
    const bool busy = _sending || _preparing || _recorderBusy;
    _micSettingsButton->setVisible(_showMicSettings);
    _pendingBar->setVisible(_pendingBytes.has_value());
    _removePending->setEnabled(!busy);

    _progressArea->setVisible(_sending || _preparing);
    const bool uploading = _sending && _pendingBytes;
    if (uploading && _uploadProgress && *_uploadProgress != 1.0) {
        _progressBar->setRange(0, 1000);
        _progressBar->setValue(int(std::lround(*_uploadProgress * 1000)));
    } else {
        _progressBar->setRange(0, 0);
    }
    if (_preparing)
        _progressLabel->setText(PreparingText);
    else if (!_pendingBytes)
        _progressLabel->setText(SendingTextText);
    else if (_uploadProgress && *_uploadProgress == 1.0)
        _progressLabel->setText(SavingFileText);
    else
        _progressLabel->setText(SendingFilePrefix +
                                QString::number(std::lround(_uploadProgress.value_or(0) * 100)) +
                                QStringLiteral("٪"));

    _composer->setCurrentIndex(_recording ? 1 : 0);
    _recordingText->setText(RecordingPrefix + QStringLiteral("%1:%2").arg(_recordSeconds / 60).arg(
                                                  _recordSeconds % 60, 2, 10, QLatin1Char('0')));
    _cancelRecording->setEnabled(!_recorderBusy);
    _stopRecording->setEnabled(!_recorderBusy);

    _attachButton->setEnabled(!busy);
    _recordButton->setEnabled(!busy && !_pendingBytes);
    _recordProgress->setVisible(_recorderBusy);
    _recordButton->setIcon(_recorderBusy ? QIcon() : Icons::icon(QStringLiteral("mic-outline"), 24, Violet));
    const bool composeOpen = !busy && !_pendingBytes;
    _composeBox->setEnabled(composeOpen);
    _composeBox->setPlaceholderText(_pendingBytes ? PendingHint : MessageHint);
    _sendButton->setEnabled(!busy);
    _sendProgress->setVisible(_sending);
    _sendButton->setIcon(_sending ? QIcon() : Icons::icon(QStringLiteral("send"), 24, Qt::white));

    // A box disabled while it had the focus takes it back when it opens again, unless the user
    // has put the focus elsewhere meanwhile: what is typed after a send goes on in the box.
    if (hadFocus && !composeOpen) {
        _focusTakenBy = window()->focusWidget();
    } else if (composeOpen && _focusTakenBy) {
        if (*_focusTakenBy == window()->focusWidget())
            _composeBox->setFocus(Qt::OtherFocusReason);
        _focusTakenBy.reset();
    }
}

void ChatConversationPage::setUploadProgress(qint64 sent, qint64 total)
{
    if (total < 1)
        _uploadProgress.reset();
    else
        _uploadProgress = std::clamp(double(sent) / double(total), 0.0, 1.0);
    rebuildComposer();
}

QCoro::Task<> ChatConversationPage::send()
{
    const PageGuard guard(this);
    const QString text = _composeBox->toPlainText().trimmed();
    if (_sending || _preparing || _recorderBusy || _recording)
        co_return;
    if (!_pendingBytes && text.isEmpty())
        co_return;
    _sending = true;
    _uploadProgress.reset();
    rebuild();

    std::exception_ptr failure;
    try {
        const std::optional<QString> conversation = path();
        if (!conversation)
            throw ChatFailure(ChatApi::InvalidConversationText);
        if (!_pendingBytes) {
            QCoro::Task<> sending = api().send(*conversation, text);
            co_await std::move(sending);
            if (!guard)
                co_return;
            _composeBox->clear();
        } else {
            const QPointer<ChatConversationPage> page(this);
            const ChatApi::Progress progress = [page](qint64 sent, qint64 total) {
                if (PageGuard::isShown(page.data()))
                    page->setUploadProgress(sent, total);
            };
            QCoro::Task<> uploading = api().upload(*conversation, *_pendingBytes, _pendingName.value_or(QString()), progress);
            co_await std::move(uploading);
            if (!guard)
                co_return;
            setPending(std::nullopt, std::nullopt);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!guard)
        co_return;
    if (failure) {
        showNoted(this, failure);
    } else {
        co_await load(true);
        if (!guard)
            co_return;
        bottom();
    }
    _sending = false;
    _uploadProgress.reset();
    rebuild();
}

QCoro::Task<> ChatConversationPage::pickFile()
{
    const PageGuard guard(this);
    if (_sending || _preparing || _recorderBusy || _recording)
        co_return;
    _preparing = true;
    rebuild();

    std::exception_ptr failure;
    try {
        FilePicker::Request request;
        request.extensions = pickableExtensions();
        QCoro::Task<std::optional<PickedFile>> picking = FilePicker::instance().pickFile(this, request);
        const std::optional<PickedFile> picked = co_await std::move(picking);
        if (!guard)
            co_return;
        if (picked) {
            if (picked->size > MaxFileBytes)
                throw ChatFailure(TooLargeText);
            const QString filePath = picked->path;
            QFuture<QByteArray> reading = QtConcurrent::run(readPicked, filePath, MaxFileBytes);
            QByteArray bytes = co_await reading;
            if (!guard)
                co_return;
            if (bytes.size() > MaxFileBytes)
                throw ChatFailure(TooLargeText);
            if (bytes.isEmpty())
                throw ChatFailure(EmptyFileText);
            setPending(std::move(bytes), picked->name);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!guard)
        co_return;
    if (failure)
        showNoted(this, failure);
    _preparing = false;
    rebuild();
}

QCoro::Task<> ChatConversationPage::startRecording()
{
    const PageGuard guard(this);
    if (_sending || _preparing || _recorderBusy || _recording || _pendingBytes || !_recorder)
        co_return;
    _recorderBusy = true;
    rebuild();

    AudioRecorder *recorder = _recorder.get();
    std::optional<QString> file;
    std::optional<QString> failureText;
    try {
        QCoro::Task<bool> asking = recorder->hasPermission();
        const bool allowed = co_await std::move(asking);
        if (!guard)
            co_return;
        if (!allowed)
            throw ChatFailure(MicDeniedText);
        file = MediaPlatformNative::recordingPath();
        _recordingFile = file;
        RecordConfig config;
        QCoro::Task<> starting = recorder->start(config, *file);
        co_await std::move(starting);
        if (guard) {
            _recording = true;
            _recordSeconds = 0;
            _showMicSettings = false;
            _recordTimer.start(g_tick);
        }
    } catch (const ChatFailure &e) {
        failureText = e.message;
    } catch (const std::exception &e) {
        qDebug().noquote() << "Recording did not start:" << e.what();
        failureText = StartFailedText;
    }
    if (!guard) {
        // The recorder is the disposal's now; the file this start made is ours to remove.
        try {
            MediaPlatformNative::removeRecording(file);
        } catch (const std::exception &) {
        }
        co_return;
    }
    if (failureText) {
        try {
            MediaPlatformNative::removeRecording(file);
        } catch (const std::exception &) {
        }
        _recordingFile.reset();
        _showMicSettings = true;
        const ChatFailure shown(*failureText);
        error(shown);
    }
    _recorderBusy = false;
    rebuild();
}

void ChatConversationPage::tick()
{
    if (!PageGuard::isShown(this) || !_recording)
        return;
    ++_recordSeconds;
    rebuildComposer();
    if (_recordSeconds >= MaxRecordSeconds)
        stopRecording(false);
}

QCoro::Task<> ChatConversationPage::stopRecording(bool discard)
{
    const PageGuard guard(this);
    if (!_recording || _recorderBusy || !_recorder)
        co_return;
    _recordTimer.stop();
    _recorderBusy = true;
    rebuild();

    AudioRecorder *recorder = _recorder.get();
    const std::optional<QString> noted = _recordingFile;
    std::optional<QString> yielded;
    std::optional<QString> failureText;
    try {
        if (discard) {
            QCoro::Task<> cancelling = recorder->cancel();
            co_await std::move(cancelling);
        } else {
            QCoro::Task<std::optional<QString>> stopping = recorder->stop();
            yielded = co_await std::move(stopping);
            if (yielded) {
                QByteArray bytes = MediaPlatformNative::readRecording(*yielded);
                if (guard && bytes.size() > 44) {
                    const QString name =
                        QStringLiteral("voice-%1.wav").arg(Clock::now().toMSecsSinceEpoch());
                    setPending(std::move(bytes), name);
                }
            }
        }
    } catch (const ChatFailure &e) {
        failureText = e.message;
    } catch (const std::exception &e) {
        qDebug().noquote() << "Stopping the recording failed:" << e.what();
        failureText = TakeFailedText;
    }
    try {
        MediaPlatformNative::removeRecording(yielded ? yielded : noted);
    } catch (const std::exception &) {
    }
    if (!guard)
        co_return;
    _recordingFile.reset();
    if (failureText) {
        const ChatFailure shown(*failureText);
        error(shown);
    }
    _recording = false;
    _recorderBusy = false;
    rebuild();
}

void ChatConversationPage::didChangeAppLifecycleState(Qt::ApplicationState state)
{
    const bool leaving = state == Qt::ApplicationInactive || state == Qt::ApplicationHidden ||
                         state == Qt::ApplicationSuspended;
    if (leaving && _recording && !_recorderBusy)
        stopRecording(false);
}
