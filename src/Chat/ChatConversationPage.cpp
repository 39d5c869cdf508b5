/*
 * Builds the screen of one conversation around its ConversationState and turns that state's
 * signals into what is shown. The constructor lays out the app bar, the refresh and older buttons,
 * a stack holding the loading box, retry box, message list and empty text, the microphone settings
 * button and the compose bar; it then wires the state's signals, runs rebuild once and only then
 * starts the state. Merges hand the state's messages to the list while keeping the scroll
 * position, and a send clears the text and tells the screen reader. Buttons and compose actions
 * call back into the state's coroutines. The destructor marks the page gone first, so downloads
 * and deferred scrolls that outlive it stop.
 */
#include "Chat/ChatConversationPage.h"

#include <QApplication>
#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include "Chat/AttachmentTile.h"
#include "Server/ChatApi.h"
#include "Chat/ChatComposeBar.h"
#include "Chat/ChatMembersSheet.h"
#include "Chat/MediaPlatformNative.h"
#include "Chat/MessageList.h"
#include "Component/ButtonStyles.h"
#include "Component/FontStyles.h"
#include "Component/PageFrame.h"
#include "Component/PlainAppBar.h"
#include "Component/RetryButton.h"
#include "Message/CircularProgress.h"
#include "Message/ShowToastError.h"
#include "Platform/Accessibility.h"
#include "Platform/AudioRecorder.h"
#include "Platform/FilePicker.h"
#include "Platform/Log.h"
#include "Platform/Navigator.h"
#include "Platform/PageGuard.h"
#include "Platform/Palette.h"
#include "Platform/StyleSheet.h"

namespace {

using Palette::Violet;
// The frame's fill behind the whole conversation.
constexpr QColor Background = Palette::ChatBackdrop;

// A coroutine that fails once awaited: the ChatFailure thrown inside the task is stored and
// rethrown to whoever awaits it, so a tile of a page no longer shown fails like a lost connection
// instead of downloading; the co_return is what makes the function a coroutine.
QCoro::Task<QString> refused()
{
    throw ChatFailure(ChatApi::ConnectionText);
    co_return QString();
}

// A flat violet text button whose disabled rule greys its label; the icon is set only when an icon
// name is given, as the older button has none.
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

// The conversation fills `page` with no margins, and `page` forwards its focus to it.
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
    : QWidget(parent), inputs(std::move(pageInputs)), _state({inputs.classId, inputs.recipientType, inputs.recipientId},
                                                             std::make_unique<ChatApi>(this), AudioRecorder::create())
{
    // The state asks the page's guard whether the page is still shown before it acts.
    _state.setShown([this] { return PageGuard::isShown(this); });
    _bar = new PlainAppBar(inputs.title);
    // Only a class conversation has members to list, so only it gets the members action.
    if (_state.isClassConversation()) {
        QToolButton *members =
            _bar->addAction(QStringLiteral("group"), ChatMembersSheet::MembersTitle, QStringLiteral("membersButton"));
        connect(members, &QToolButton::clicked, this, &ChatConversationPage::showMembers);
    }
    const PageFrame frame(
        this, {.objectName = QStringLiteral("ChatConversationPage"), .background = Background, .ownBar = _bar});

    _refreshButton = textButton(RefreshText, QStringLiteral("refresh"), QStringLiteral("refreshConversation"));
    connect(_refreshButton, &QPushButton::clicked, this, [this] { load(false); });
    _olderButton = textButton(OlderText, QString(), QStringLiteral("olderMessages"));
    // While older messages load, rebuild hides the label and shows this spinner in its place.
    _olderProgress = ChatComposeBar::spinnerIn(_olderButton, Violet);
    connect(_olderButton, &QPushButton::clicked, this, [this] { older(); });

    _main = new QStackedWidget;
    _main->setObjectName(QStringLiteral("conversationMain"));
    // rebuild finds this box through the indicator's parentWidget(), so the indicator has to stay
    // a direct child of it.
    auto *loadingBox = new QWidget;
    _loadingIndicator = new CircularProgress(nullptr, 36, Violet);
    _loadingIndicator->setObjectName(QStringLiteral("conversationLoading"));
    auto *loadingLayout = new QVBoxLayout(loadingBox);
    loadingLayout->addWidget(_loadingIndicator, 0, Qt::AlignCenter);

    auto *retryBox = new RetryButton(RetryText, QStringLiteral("retryLoad"), [this] { load(false); });
    _retryButton = retryBox->button();

    // The loaders hold a QPointer rather than `this`: a tile can ask for its file after the page
    // is gone, and then the guard check sends it to refused() instead of touching the page.
    QPointer<ChatConversationPage> self(this);
    MessageBubble::LoaderFactory loaders = [self](const QString &downloadPath, qint64 size) -> AttachmentTile::Loader {
        return [self, downloadPath, size] {
            if (!PageGuard::isShown(self.data()))
                return refused();
            // A size of zero or less is passed as no size at all, e.g. 0 becomes std::nullopt
            // while 2048 becomes 2048.
            return self->_state.api().download(downloadPath, size > 0 ? std::optional<qint64>(size) : std::nullopt);
        };
    };
    _list = new MessageList(_state.isClassConversation(), loaders);

    _emptyText = new QLabel(EmptyText);
    _emptyText->setObjectName(QStringLiteral("emptyConversation"));
    _emptyText->setAlignment(Qt::AlignCenter);
    FontStyles::style(FontStyles::Regular, 14, Palette::QuietInk).applyTo(_emptyText);

    _main->addWidget(loadingBox);
    _main->addWidget(retryBox);
    _main->addWidget(_list);
    _main->addWidget(_emptyText);

    _micSettingsButton = textButton(MicSettingsText, QStringLiteral("settings"), QStringLiteral("micSettings"));
    // Opening the system settings can throw; the failure goes through error(), so it shows as a
    // toast only while the page is shown.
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
    // Removing the attachment clears both its bytes and its name, then rebuilds at once rather
    // than waiting for a signal.
    actions.removePending = [this] {
        _state.setPending(std::nullopt, std::nullopt);
        rebuild();
    };
    _composeBar = new ChatComposeBar(std::move(actions));

    QVBoxLayout *column = frame.column();
    column->addWidget(_refreshButton, 0, Qt::AlignHCenter);
    column->addWidget(_olderButton, 0, Qt::AlignHCenter);
    column->addWidget(_main, 1);
    column->addWidget(_micSettingsButton, 0, Qt::AlignHCenter);
    column->addWidget(_composeBar);

    _announcer = Accessibility::announcer(this, QStringLiteral("sentAnnouncer"));

    connect(qApp, &QGuiApplication::applicationStateChanged, this, &ChatConversationPage::didChangeAppLifecycleState);
    connect(&_state, &ConversationState::changed, this, &ChatConversationPage::rebuild);
    connect(&_state, &ConversationState::composerChanged, this, &ChatConversationPage::rebuildComposer);
    // The tile follows the state's pending file; with no name the tile gets an empty one.
    connect(&_state, &ConversationState::pendingChanged, this,
            [this] { _composeBar->setPending(_state.pendingBytes(), _state.pendingName().value_or(QString())); });
    connect(&_state, &ConversationState::newestMerged, this, &ChatConversationPage::showMerged);
    connect(&_state, &ConversationState::olderMerged, this, &ChatConversationPage::showOlder);
    // Only a sent text clears the box, so text typed while a file or voice note was sending stays.
    connect(&_state, &ConversationState::sent, this, [this](bool text) {
        if (text)
            _composeBar->clearText();
        announceSent();
    });
    connect(&_state, &ConversationState::sentShown, this, &ChatConversationPage::bottom);
    connect(&_state, &ConversationState::failed, this, &ChatConversationPage::showFailure);

    // The first rebuild shows the stack and compose bar in their starting state before start() can
    // emit anything.
    rebuild();
    _state.start();
}

ChatConversationPage::~ChatConversationPage()
{
    // Gone first: the state's requests resume as it goes, and must stop.
    PageGuard::markGone(this);
    // Qt's own disconnect runs only in ~QObject, after _state is destroyed; dropping the app-state
    // connection here keeps a lifecycle change from reaching a half-destroyed state.
    disconnect(qApp, nullptr, this, nullptr);
}

AttachmentTile *ChatConversationPage::pendingTile() const
{
    return _composeBar->pendingTile();
}

// Errors from a page no longer shown are dropped rather than toasted over another screen.
void ChatConversationPage::error(const std::exception &e)
{
    if (PageGuard::isShown(this))
        ShowToastError::showError(e, this);
}

// The failure is rethrown to sort it by type: a FormatFailure logs its detail to the chat debug
// category and is then toasted, any other std::exception is only toasted, and anything else is
// ignored.
void ChatConversationPage::showFailure(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const FormatFailure &e) {
        qCDebug(lcChat).noquote() << "Chat answer of the wrong shape:" << QString::fromStdString(e.detail());
        error(e);
    } catch (const std::exception &e) {
        error(e);
    } catch (...) {
    }
}

// An empty list counts as at the bottom, so the first messages scroll to the end; a hidden list
// never does. Otherwise the remaining distance decides: maximum 1000 and offset 900 leaves 100,
// under NearBottom (120), so near; offset 850 leaves 150, so not.
bool ChatConversationPage::nearBottom() const
{
    // The list still shows what the state held before its merge.
    if (_list->count() == 0)
        return true;
    if (!_list->isVisible())
        return false;
    return std::max(0, _list->maximum() - _list->offset()) < NearBottom;
}

void ChatConversationPage::showMerged(ConversationState::Span span, bool newestChanged)
{
    // Read before setMessages, whose new bubbles raise the maximum and would make a reader at the
    // end look far from it.
    const bool near = nearBottom();
    _list->setMessages(_state.messages(), span);
    rebuild();
    if (newestChanged && near)
        bottom();
}

void ChatConversationPage::showOlder(ConversationState::Span span)
{
    // What was in view stays in view: the first visible bubble keeps its place, whatever a poll
    // appended meanwhile.
    const std::optional<std::pair<qint64, int>> anchor = _list->isVisible() ? _list->firstVisible() : std::nullopt;
    _list->setMessages(_state.messages(), span);
    rebuild();
    // The list kept the first message in view where it stood: a jump to where the view already
    // is would build a second slice of bubbles in this same turn.
    if (anchor) {
        // The new top of the anchored message less the saved amount, kept inside the scroll range:
        // a top of 640 with 40 saved gives 600, and a negative result becomes 0.
        const int target = std::clamp(_list->topOf(anchor->first) - anchor->second, 0, _list->maximum());
        if (target != _list->offset())
            _list->jumpTo(target);
    }
}

void ChatConversationPage::announceSent()
{
    Accessibility::announce(_announcer, SentText);
}

// Deferred to the next event-loop turn so the new bubbles are laid out first; activating the
// layout makes the list's maximum include them before the animation starts. A page hidden by then,
// or a hidden list, is not scrolled.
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

void ChatConversationPage::showMembers()
{
    // With no navigator there is nowhere to show the sheet, and the tap does nothing.
    Navigator *navigator = navigatorKey();
    if (!navigator)
        return;
    navigator->showBottomSheet(new ChatMembersSheet(_state.members()));
}

// Refresh is offered only when a silent refresh failed with messages still on screen. While older
// messages load, the older button is disabled, emptied and held at 120 wide so the spinner has
// room. The stack shows, in order of precedence: loading, then the retry box, then the list if
// there are messages, else the empty text.
void ChatConversationPage::rebuild()
{
    const bool loadingOlder = _state.loadingOlder();
    _refreshButton->setVisible(_state.refreshFailed() && !_state.messages().isEmpty());
    _olderButton->setVisible(_state.hasOlder());
    _olderButton->setEnabled(!loadingOlder);
    _olderButton->setText(loadingOlder ? QString() : OlderText);
    _olderProgress->setVisible(loadingOlder);
    _olderButton->setMinimumWidth(loadingOlder ? 120 : 0);

    QWidget *shown = _emptyText;
    if (_state.initialLoading())
        shown = _loadingIndicator->parentWidget();
    else if (_state.loadFailed())
        shown = _retryButton->parentWidget();
    else if (!_state.messages().isEmpty())
        shown = _list;
    _main->setCurrentWidget(shown);
    rebuildComposer();
}

// The compose bar gets a fresh snapshot of every flag at once, and the microphone settings button
// shows only when the state asks for it.
void ChatConversationPage::rebuildComposer()
{
    _micSettingsButton->setVisible(_state.showMicSettings());
    _composeBar->showState({.sending = _state.sending(),
                            .preparing = _state.preparing(),
                            .recording = _state.recording(),
                            .recorderBusy = _state.recorderBusy(),
                            .uploadProgress = _state.uploadProgress(),
                            .recordSeconds = _state.recordSeconds()});
}

QCoro::Task<> ChatConversationPage::send()
{
    // The state receives the text without its surrounding whitespace.
    return _state.send(_composeBar->text().trimmed());
}

QCoro::Task<> ChatConversationPage::pickFile()
{
    // The picker is wrapped in a callable so the state decides when to open it, limited to the
    // extensions the state accepts.
    ConversationState::Pick pick = [this] {
        FilePicker::Request request;
        request.extensions = ConversationState::pickableExtensions();
        return FilePicker::instance().pickFile(this, std::move(request));
    };
    return _state.pickFile(std::move(pick));
}
