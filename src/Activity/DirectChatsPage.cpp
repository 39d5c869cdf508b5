/*
 * Loads the list of direct-chat recipients from the server and shows it in a stack of four views:
 * a spinner, a retry button, an empty-list text and a list of cards. load drives the State field,
 * and rebuild picks the stack page from it. Each successful load replaces _recipients, and the
 * cards are built from that list by index. The ChatRecipient functions read one recipient's JSON
 * keys. A card's click opens a DirectChatPage through Links only when both the type and the id can
 * be read.
 */
#include "Activity/DirectChatsPage.h"

#include <QDebug>
#include <QLabel>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <limits>

#include "Activity/Links.h"
#include "Component/PlainLabel.h"
#include "Server/ChatApi.h"
#include "Chat/ChatConversationPage.h"
#include "Chat/ChatListCard.h"
#include "Component/FontStyles.h"
#include "Component/ListBody.h"
#include "Component/PageFrame.h"
#include "Component/PlainAppBar.h"
#include "Component/RetryButton.h"
#include "ListItem/PersonName.h"
#include "Message/CircularProgress.h"
#include "Message/ShowToastError.h"
#include "Platform/Log.h"
#include "Platform/PageGuard.h"
#include "Platform/Palette.h"
#include "Server/GetData.h"

namespace ChatRecipient {
std::optional<QString> name(const Json &recipient)
{
    std::optional<QString> given = ChatValues::text(recipient, "name");
    // A name the server left blank is named as none, with the recipient's number.
    if (given && given->trimmed().isEmpty()) {
        // A blank name with no readable id is returned blank rather than empty, so callers'
        // value_or defaults do not replace it.
        if (const std::optional<qint64> id = recipientId(recipient))
            return PersonName::unnamed(*id);
    }
    return given;
}

QString role(const Json &recipient)
{
    return ChatValues::text(recipient, "role").value_or(QString());
}

std::optional<QString> recipientType(const Json &recipient)
{
    // Anything but an object has no keys to read.
    if (!recipient.is_object())
        return std::nullopt;
    const auto found = recipient.find("recipientType");
    // Null, objects and arrays are refused here; strings and numbers go on to textForm.
    if (found == recipient.end() || found->is_null() || found->is_object() || found->is_array())
        return std::nullopt;
    const QString kind = HttpReplies::textForm(*found);
    // Whatever else the kind holds is percent-encoded into its one segment; these are no segment.
    if (kind.isEmpty() || kind == QLatin1String(".") || kind == QLatin1String(".."))
        return std::nullopt;
    return kind;
}

std::optional<qint64> recipientId(const Json &recipient)
{
    // The bounds span all of qint64, so the range adds no limit of its own.
    return ChatValues::whole(recipient, "recipientId", std::numeric_limits<qint64>::min(),
                             std::numeric_limits<qint64>::max());
}

bool opens(const Json &recipient)
{
    // Tests that each optional is present, not its value, so an id of 0 still opens.
    return recipientType(recipient) && recipientId(recipient);
}
} // namespace ChatRecipient

DirectChatPage::DirectChatPage(QString pageRecipientType, qint64 pageRecipientId, QString pageName, QWidget *parent)
    : QWidget(parent), recipientType(std::move(pageRecipientType)), recipientId(pageRecipientId),
      name(std::move(pageName))
{
    setObjectName(QStringLiteral("DirectChatPage"));
    ChatConversationPage::Inputs inputs;
    inputs.recipientType = recipientType;
    inputs.recipientId = recipientId;
    inputs.title = name;
    // The conversation page is given this widget as its parent and fills it; the fields above are
    // copied into its inputs before it is made.
    _conversation = ChatConversationPage::filling(this, inputs);
}

DirectChatsPage::DirectChatsPage(QWidget *parent) : QWidget(parent)
{
    const PageFrame frame(this, {.objectName = QStringLiteral("DirectChatsPage"),
                                 .background = Palette::ChatBackdrop,
                                 .ownBar = new PlainAppBar(Title)});

    // Stack pages are made without parents and taken over by the stack as they are added: the
    // loading box first, then retry, the empty text and the list.
    _main = new QStackedWidget;
    _main->setObjectName(QStringLiteral("recipientsMain"));
    auto *loadingBox = new QWidget;
    _progress = new CircularProgress(nullptr, 36, Palette::Violet);
    _progress->setObjectName(QStringLiteral("recipientsLoading"));
    auto *loadingLayout = new QVBoxLayout(loadingBox);
    loadingLayout->addWidget(_progress, 0, Qt::AlignCenter);
    // The retry button simply starts another load, which supersedes any load still running.
    _retry = new RetryButton(RetryButton::TryAgainText, QStringLiteral("retryButton"), [this] { load(); });
    _emptyText = plainLabel(EmptyText, FontStyles::style(FontStyles::Regular, 14, Palette::QuietInk), nullptr,
                            "recipientsEmpty");
    _emptyText->setAlignment(Qt::AlignCenter);
    // Left at its defaults, since the page shows _emptyText itself when the list is empty.
    EmptyState::Inputs unused;
    _body = new ListBody(unused);
    _body->setObjectName(QStringLiteral("recipientsList"));
    _body->setGrid({.columns = 1, .cardHeight = 0, .spacing = 8, .margins = QMargins(16, 12, 16, 16)});
    _main->addWidget(loadingBox);
    _main->addWidget(_retry);
    _main->addWidget(_emptyText);
    _main->addWidget(_body);

    frame.addBody(_main);

    // Shows the spinner page at once, before the first request starts.
    rebuild();
    load();
}

DirectChatsPage::~DirectChatsPage()
{
    // Gone first: disposing of the road resumes the request still running, which must stop.
    PageGuard::markGone(this);
    // The API object exists only if a load ever ran.
    if (_api)
        _api->dispose();
}

ChatApi &DirectChatsPage::api()
{
    // Made on first use, with the page as its parent.
    if (!_api)
        _api = std::make_unique<ChatApi>(this);
    return *_api;
}

void DirectChatsPage::rebuild()
{
    // The spinner's parent is the loading box, which is the page shown while in the Loading state.
    QWidget *shown = _progress->parentWidget();
    if (_state == State::Failed)
        shown = _retry;
    else if (_state == State::Loaded)
        shown = _recipients.isEmpty() ? static_cast<QWidget *>(_emptyText) : _body;
    _main->setCurrentWidget(shown);
}

QCoro::Task<> DirectChatsPage::load()
{
    const PageGuard guard(this);
    // Each call takes a new number, and only the newest may change the page; if loads 1 and 2
    // overlap and 1 ends last, 1 is dropped at the check below.
    const quint64 loadNumber = ++_newestLoad;
    _state = State::Loading;
    rebuild();
    std::optional<QList<Json>> loaded;
    std::exception_ptr failure;
    try {
        QCoro::Task<Json> fetching = api().messages(RecipientsPath);
        const Json items = co_await std::move(fetching);
        // If the page was destroyed while waiting, no member may be touched.
        if (!guard)
            co_return;
        QList<Json> listed;
        // A row that is not an object names no one: it is left out.
        for (const Json &item : items) {
            if (item.is_object())
                listed.append(item);
        }
        loaded = std::move(listed);
    } catch (...) {
        failure = std::current_exception();
    }
    // Checked again outside the try block, because a failure skips the check above.
    if (!guard || loadNumber != _newestLoad)
        co_return;
    // The failure is rethrown so the catch clauses can tell the kinds apart: a shape error is
    // logged with its detail and shown, any other std::exception is shown, and an unknown throw is
    // silent. Every kind ends in the Failed state.
    if (failure) {
        try {
            std::rethrow_exception(failure);
        } catch (const FormatFailure &e) {
            qCDebug(lcPage).noquote() << "Recipients answer of the wrong shape:" << QString::fromStdString(e.detail());
            ShowToastError::showError(e, this);
        } catch (const std::exception &e) {
            ShowToastError::showError(e, this);
        } catch (...) {
        }
        _state = State::Failed;
        rebuild();
        co_return;
    }
    // Reached only when nothing failed, so loaded holds a value; the previous rows are replaced as
    // a whole.
    _recipients = std::move(*loaded);
    _state = State::Loaded;
    // The list receives a count and a factory; a card is built by index from _recipients.
    _body->setCards(int(_recipients.size()), [this](int index) { return buildCard(index); });
    rebuild();
}

QWidget *DirectChatsPage::buildCard(int index)
{
    const Json &recipient = _recipients.at(index);
    ChatListCard::Inputs inputs;
    inputs.icon = QStringLiteral("person-outline");
    // DefaultName only when the key is absent or null.
    inputs.title = ChatRecipient::name(recipient).value_or(DefaultName);
    inputs.subtitle = ChatRecipient::role(recipient);
    inputs.opens = ChatRecipient::opens(recipient);
    auto *card = new ChatListCard(inputs);
    card->setObjectName(QStringLiteral("recipientCard"));
    // The recipient is captured by value, so the card keeps its own copy even if a later load
    // replaces _recipients.
    connect(card, &QAbstractButton::clicked, this, [this, recipient] { open(recipient); });
    return card;
}

void DirectChatsPage::open(const Json &recipient)
{
    // Read again here, so clicking a row that cannot open does nothing.
    const std::optional<QString> kind = ChatRecipient::recipientType(recipient);
    const std::optional<qint64> id = ChatRecipient::recipientId(recipient);
    if (!kind || !id)
        return;
    // The list waits for nothing: it is not reloaded when the conversation closes.
    Links::open(Links::directChatPage(*kind, *id, ChatRecipient::name(recipient).value_or(DefaultTitle)), this);
}
