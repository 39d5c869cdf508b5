#include "Chat/ChatConversationPage.h"

#include <QApplication>
#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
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
#include "Chat/ChatComposeBar.h"
#include "Chat/ChatMembersSheet.h"
#include "Chat/ConversationMessages.h"
#include "Chat/MediaPlatformNative.h"
#include "Chat/MessageList.h"
#include "Component/ButtonStyles.h"
#include "Component/FontStyles.h"
#include "Component/PageFrame.h"
#include "Component/PlainAppBar.h"
#include "Component/RetryButton.h"
#include "Message/CircularProgress.h"
#include "Message/ShowToastError.h"
#include "Platform/AudioRecorder.h"
#include "Platform/Clock.h"
#include "Platform/FilePicker.h"
#include "Platform/Log.h"
#include "Platform/Navigator.h"
#include "Platform/PageGuard.h"
#include "Platform/Palette.h"
#include "Platform/PrivateFiles.h"
#include "Platform/StyleSheet.h"
#include "Platform/Tuning.h"

namespace {

using Palette::Violet;
constexpr QColor Background = Palette::ChatBackdrop;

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

QPushButton *textButton(const QString &text, const QString &icon, const QString &objectName)
{
    auto *button = new QPushButton(text);
    button->setObjectName(objectName);
    if (!icon.isEmpty())
        button->setIcon(Icons::icon(icon, 20, Violet));
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    FontStyles::style(FontStyles::SemiBold, 14, Violet).applyTo(button);
    button->setStyleSheet(StyleSheet(QStringLiteral("QPushButton"))
                              .noBorder()
                              .padding(6, 12)
                              .color(Palette::Violet)
                              .iconBesideLabel()
                              .rule(QStringLiteral("QPushButton:disabled"))
                              .color(Palette::withAlpha(Palette::Black, 97)));
    return button;
}

} // namespace

QStringList ChatConversationPage::pickableExtensions()
{
    return {QStringLiteral("pdf"),  QStringLiteral("doc"), QStringLiteral("docx"), QStringLiteral("xls"),
            QStringLiteral("xlsx"), QStringLiteral("ppt"), QStringLiteral("pptx"), QStringLiteral("txt"),
            QStringLiteral("csv"),  QStringLiteral("zip"), QStringLiteral("jpg"),  QStringLiteral("jpeg"),
            QStringLiteral("png"),  QStringLiteral("gif"), QStringLiteral("webp"), QStringLiteral("mp3"),
            QStringLiteral("m4a"),  QStringLiteral("wav"), QStringLiteral("ogg"),  QStringLiteral("webm"),
            QStringLiteral("mp4"),  QStringLiteral("aac")};
}

ChatConversationPage *ChatConversationPage::filling(QWidget *page, Inputs inputs)
{
    auto *conversation = new ChatConversationPage(std::move(inputs), page);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(conversation);
    page->setFocusProxy(conversation);
    return conversation;
}

ChatConversationPage::ChatConversationPage(Inputs pageInputs, QWidget *parent)
    : QWidget(parent), inputs(std::move(pageInputs)), _recorder(AudioRecorder::create())
{
    _bar = new PlainAppBar(inputs.title);
    if (isClassConversation()) {
        QToolButton *members =
            _bar->addAction(QStringLiteral("group"), MembersTooltip, QStringLiteral("membersButton"));
        connect(members, &QToolButton::clicked, this, &ChatConversationPage::showMembers);
    }
    const PageFrame frame(
        this, {.objectName = QStringLiteral("ChatConversationPage"), .background = Background, .ownBar = _bar});

    _refreshButton = textButton(RefreshText, QStringLiteral("refresh"), QStringLiteral("refreshConversation"));
    connect(_refreshButton, &QPushButton::clicked, this, [this] { load(false); });
    _olderButton = textButton(OlderText, QString(), QStringLiteral("olderMessages"));
    _olderProgress = ChatComposeBar::spinnerIn(_olderButton, Violet);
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
    MessageBubble::LoaderFactory loaders = [self](const QString &downloadPath, qint64 size) -> AttachmentTile::Loader {
        return [self, downloadPath, size] {
            if (!PageGuard::isShown(self.data()))
                return refused();
            return self->api().download(downloadPath, size > 0 ? std::optional<qint64>(size) : std::nullopt);
        };
    };
    _list = new MessageList(isClassConversation(), loaders);

    _emptyText = new QLabel(EmptyText);
    _emptyText->setObjectName(QStringLiteral("emptyConversation"));
    _emptyText->setAlignment(Qt::AlignCenter);
    FontStyles::style(FontStyles::Regular, 14, Palette::QuietInk).applyTo(_emptyText);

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

    ChatComposeBar::Actions actions;
    actions.send = [this] { send(); };
    actions.pickFile = [this] { pickFile(); };
    actions.startRecording = [this] { startRecording(); };
    actions.stopRecording = [this](bool discard) { stopRecording(discard); };
    actions.removePending = [this] {
        setPending(std::nullopt, std::nullopt);
        rebuild();
    };
    _composeBar = new ChatComposeBar(std::move(actions));

    QVBoxLayout *column = frame.column();
    column->addWidget(_refreshButton, 0, Qt::AlignHCenter);
    column->addWidget(_olderButton, 0, Qt::AlignHCenter);
    column->addWidget(_main, 1);
    column->addWidget(_micSettingsButton, 0, Qt::AlignHCenter);
    column->addWidget(_composeBar);

    connect(qApp, &QGuiApplication::applicationStateChanged, this, &ChatConversationPage::didChangeAppLifecycleState);
    if (_recorder)
        connect(_recorder.get(), &AudioRecorder::interrupted, this, [this] {
            if (_recording && !_recorderBusy)
                stopRecording(false);
        });
    _recordTimer.setInterval(Tuning::current().chatRecordTick);
    connect(&_recordTimer, &QTimer::timeout, this, &ChatConversationPage::tick);
    _pollTimer.setInterval(Tuning::current().chatPollInterval);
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
        PrivateFiles::removeRecording(path);
    } catch (const std::exception &e) {
        qCDebug(lcChat).noquote() << "Recorder clean-up failed:" << e.what();
    }
}

AttachmentTile *ChatConversationPage::pendingTile() const
{
    return _composeBar->pendingTile();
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

QString ChatConversationPage::requiredPath() const
{
    const std::optional<QString> conversation = path();
    if (!conversation)
        throw ChatFailure(ChatApi::InvalidConversationText);
    return *conversation;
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
        qCDebug(lcChat).noquote() << "Chat answer of the wrong shape:" << QString::fromStdString(e.detail());
        page->error(e);
    } catch (const std::exception &e) {
        page->error(e);
    } catch (...) {
    }
}
} // namespace

void ChatConversationPage::settleNoted(bool &busy, const std::exception_ptr &failure)
{
    if (failure)
        showNoted(this, failure);
    busy = false;
    rebuild();
}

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
        const QString conversation = requiredPath();
        QCoro::Task<ConversationMessages::Page> fetching = api().messagePage(conversation);
        ConversationMessages::Page answered = co_await std::move(fetching);
        if (!guard)
            co_return;
        // The last item in the order received decides "changed".
        const std::optional<qint64> lastReceived = answered.lastReceived;
        QList<ChatMessage::Message> received = std::move(answered.messages);
        const bool near = nearBottom();
        bool changed = received.size() != _messages.size();
        if (!changed && !received.isEmpty())
            changed = lastReceived != _messages.last().id;

        // A full newest page that is all newer than what is shown leaves a gap behind it: it is
        // shown alone, and paging back fills in from its oldest message.
        const bool gap =
            !_messages.isEmpty() && received.size() >= pageSize() && received.first().id > _messages.last().id;
        if (_messages.isEmpty() || gap)
            _hasOlder = received.size() >= pageSize();
        const std::optional<std::pair<qint64, qint64>> span = ConversationMessages::idSpan(received);
        if (gap)
            _messages = ConversationMessages::Messages(std::move(received));
        else
            ConversationMessages::mergeInto(_messages, std::move(received), true);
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
        const QString conversation = requiredPath();
        const QString address = conversation + QStringLiteral("?beforeId=") + QString::number(_messages.first().id);
        QCoro::Task<ConversationMessages::Page> fetching = api().messagePage(address);
        ConversationMessages::Page answered = co_await std::move(fetching);
        if (!guard)
            co_return;
        QList<ChatMessage::Message> received = std::move(answered.messages);
        const qsizetype receivedCount = received.size();
        // What was in view stays in view: the first visible bubble keeps its place, whatever a
        // poll appended meanwhile.
        const std::optional<std::pair<qint64, int>> anchor = _list->isVisible() ? _list->firstVisible() : std::nullopt;
        // A shown message wins over an older page's copy.
        const std::optional<std::pair<qint64, qint64>> span = ConversationMessages::idSpan(received);
        ConversationMessages::mergeInto(_messages, std::move(received), false);
        _hasOlder = receivedCount >= pageSize();
        _list->setMessages(_messages, span);
        rebuild();
        // The list kept the first message in view where it stood: a jump to where the view
        // already is would build a second slice of bubbles in this same turn.
        if (anchor) {
            const int target = std::clamp(_list->topOf(anchor->first) - anchor->second, 0, _list->maximum());
            if (target != _list->offset())
                _list->jumpTo(target);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!guard)
        co_return;
    settleNoted(_loadingOlder, failure);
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
    navigator->showBottomSheet(new ChatMembersSheet(_members));
}

void ChatConversationPage::setPending(std::optional<QByteArray> bytes, std::optional<QString> name)
{
    _pendingBytes = std::move(bytes);
    _pendingName = std::move(name);
    _composeBar->setPending(_pendingBytes, _pendingName.value_or(QString()));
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
    _micSettingsButton->setVisible(_showMicSettings);
    _composeBar->showState({.sending = _sending,
                            .preparing = _preparing,
                            .recording = _recording,
                            .recorderBusy = _recorderBusy,
                            .uploadProgress = _uploadProgress,
                            .recordSeconds = _recordSeconds});
}

void ChatConversationPage::setUploadProgress(qint64 sent, qint64 total)
{
    _uploadProgress = CircularProgress::fraction(sent, total);
    rebuildComposer();
}

QCoro::Task<> ChatConversationPage::send()
{
    const PageGuard guard(this);
    const QString text = _composeBar->text().trimmed();
    if (_sending || _preparing || _recorderBusy || _recording)
        co_return;
    if (!_pendingBytes && text.isEmpty())
        co_return;
    _sending = true;
    _uploadProgress.reset();
    rebuild();

    std::exception_ptr failure;
    try {
        const QString conversation = requiredPath();
        if (!_pendingBytes) {
            QCoro::Task<> sending = api().send(conversation, text);
            co_await std::move(sending);
            if (!guard)
                co_return;
            _composeBar->clearText();
        } else {
            const QPointer<ChatConversationPage> page(this);
            const ChatApi::Progress progress = [page](qint64 sent, qint64 total) {
                if (PageGuard::isShown(page.data()))
                    page->setUploadProgress(sent, total);
            };
            QCoro::Task<> uploading =
                api().upload(conversation, *_pendingBytes, _pendingName.value_or(QString()), progress);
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
    settleNoted(_preparing, failure);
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
        file = PrivateFiles::recordingPath();
        _recordingFile = file;
        RecordConfig config;
        QCoro::Task<> starting = recorder->start(config, *file);
        co_await std::move(starting);
        if (guard) {
            _recording = true;
            _recordSeconds = 0;
            _showMicSettings = false;
            _recordTimer.start(Tuning::current().chatRecordTick);
        }
    } catch (const ChatFailure &e) {
        failureText = e.message;
    } catch (const std::exception &e) {
        qCDebug(lcChat).noquote() << "Recording did not start:" << e.what();
        failureText = StartFailedText;
    }
    if (!guard) {
        // The recorder is the disposal's now; the file this start made is ours to remove.
        try {
            PrivateFiles::removeRecording(file);
        } catch (const std::exception &) {
        }
        co_return;
    }
    if (failureText) {
        try {
            PrivateFiles::removeRecording(file);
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
                QByteArray bytes = PrivateFiles::readRecording(*yielded);
                if (guard && bytes.size() > 44) {
                    const QString name = QStringLiteral("voice-%1.wav").arg(Clock::now().toMSecsSinceEpoch());
                    setPending(std::move(bytes), name);
                }
            }
        }
    } catch (const ChatFailure &e) {
        failureText = e.message;
    } catch (const std::exception &e) {
        qCDebug(lcChat).noquote() << "Stopping the recording failed:" << e.what();
        failureText = TakeFailedText;
    }
    try {
        PrivateFiles::removeRecording(yielded ? yielded : noted);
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
    const bool leaving =
        state == Qt::ApplicationInactive || state == Qt::ApplicationHidden || state == Qt::ApplicationSuspended;
    if (leaving && _recording && !_recorderBusy)
        stopRecording(false);
}
