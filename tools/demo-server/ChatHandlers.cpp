#include "DemoHandlers.h"

#include <QBuffer>
#include <QDateTime>
#include <QImage>
#include <QPainter>
#include <QtEndian>

#include <chrono>
#include <cmath>
#include <map>
#include <mutex>

// Class and direct conversations: pages of messages with "?beforeId=", text and file posts,
// marking a class read, a class's members and the attachments' bytes. The history is made at
// start (450 class messages, 320 direct ones, with a PDF, a PNG, a WAV tone and an installer
// among them); a direct message gets an answer 5 s later.
namespace {

constexpr int ClassPage = 200;
constexpr int DirectPage = 300;
constexpr qint64 MaxUpload = 20971520;
constexpr qint64 ReplyDelayMs = 5000;
// Written by the demo's own seed for whoever asks: the caller's own messages.
const std::string Anyone = "*";

struct Attachment {
    std::string fileName;
    std::string contentType;
    QByteArray bytes;
};

struct PendingReply {
    std::string conversation;
    qint64 dueMs;
    std::string text;
};

struct ChatState {
    std::mutex mutex;
    std::map<std::string, std::vector<Json>> conversations; // messages, oldest first
    std::map<qint64, Attachment> attachments;
    std::vector<PendingReply> replies;
    qint64 nextMessageId = 1;
    qint64 nextAttachmentId = 1;
};

qint64 nowMs() { return QDateTime::currentMSecsSinceEpoch(); }

std::string callerKey(const Json &user)
{
    const Json employee = user.value("employeeId", Json());
    return user.value("role", std::string("?")) + ":" + (employee.is_number() ? employee.dump() : "admin");
}

QByteArray pdfBytes()
{
    return QByteArrayLiteral("%PDF-1.4\n1 0 obj<</Type/Catalog/Pages 2 0 R>>endobj\n"
                             "2 0 obj<</Type/Pages/Kids[3 0 R]/Count 1>>endobj\n"
                             "3 0 obj<</Type/Page/Parent 2 0 R/MediaBox[0 0 300 144]/Contents 4 0 R"
                             "/Resources<</Font<</F1 5 0 R>>>>>>endobj\n"
                             "4 0 obj<</Length 44>>stream\nBT /F1 24 Tf 40 70 Td (Demo handout) Tj ET\nendstream endobj\n"
                             "5 0 obj<</Type/Font/Subtype/Type1/BaseFont/Helvetica>>endobj\n"
                             "trailer<</Root 1 0 R>>\n%%EOF\n");
}

QByteArray pngBytes()
{
    QImage image(240, 160, QImage::Format_RGB32);
    image.fill(QColor(0x51, 0x32, 0xB8));
    QPainter painter(&image);
    painter.setBrush(Qt::white);
    painter.drawEllipse(QPoint(120, 80), 50, 50);
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Two seconds of a 440 Hz tone: 16000 Hz, mono, 16-bit PCM.
QByteArray toneBytes()
{
    const int samples = 32000;
    QByteArray bytes(44 + samples * 2, '\0');
    char *h = bytes.data();
    std::memcpy(h, "RIFF", 4);
    qToLittleEndian<quint32>(36 + samples * 2, h + 4);
    std::memcpy(h + 8, "WAVEfmt ", 8);
    qToLittleEndian<quint32>(16, h + 16);
    qToLittleEndian<quint16>(1, h + 20);
    qToLittleEndian<quint16>(1, h + 22);
    qToLittleEndian<quint32>(16000, h + 24);
    qToLittleEndian<quint32>(32000, h + 28);
    qToLittleEndian<quint16>(2, h + 32);
    qToLittleEndian<quint16>(16, h + 34);
    std::memcpy(h + 36, "data", 4);
    qToLittleEndian<quint32>(samples * 2, h + 40);
    for (int i = 0; i < samples; ++i) {
        const auto value = qint16(std::lround(8000 * std::sin(2 * M_PI * 440 * i / 16000.0)));
        qToLittleEndian(value, h + 44 + 2 * i);
    }
    return bytes;
}

Json attachmentJson(qint64 id, const Attachment &attachment)
{
    return {{"fileName", attachment.fileName},
            {"contentType", attachment.contentType},
            {"size", attachment.bytes.size()},
            {"downloadPath", "/api/chat/attachments/" + std::to_string(id)}};
}

std::string stamp(qint64 ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")).toStdString();
}

Json message(ChatState &state, const std::string &author, const std::string &name, const std::string &text,
             qint64 sentMs, std::optional<qint64> attachmentId = std::nullopt)
{
    Json item = {{"messageId", state.nextMessageId++},
                 {"author", author},
                 {"senderName", name},
                 {"text", text},
                 {"sentAt", stamp(sentMs)}};
    if (attachmentId)
        item["attachment"] = attachmentJson(*attachmentId, state.attachments.at(*attachmentId));
    return item;
}

void seedHistory(ChatState &state)
{
    const std::vector<std::pair<std::string, std::string>> people = {
        {"student:1", "سارا کریمی"}, {"student:2", "رضا محمدی"}, {"student:3", "نگار حسینی"}};
    const std::vector<std::string> lines = {
        "سلام، تمرین جلسه بعد چیست؟", "فایل درس را فرستادم.", "ممنون، دریافت شد.",
        "کلاس فردا ساعت چهار برگزار می‌شود.", "من کمی دیرتر می‌رسم.",
        "لطفاً صفحه ۱۲ تا ۱۵ را بخوانید و خلاصه‌ای بنویسید؛ در جلسه بعد درباره آن گفتگو می‌کنیم."};
    const auto add = [&state](Attachment attachment) {
        const qint64 id = state.nextAttachmentId++;
        state.attachments[id] = std::move(attachment);
        return id;
    };
    const qint64 pdf = add({"جزوه جلسه اول.pdf", "application/pdf", pdfBytes()});
    const qint64 png = add({"تخته کلاس.png", "image/png", pngBytes()});
    const qint64 tone = add({"voice-demo.wav", "audio/wav", toneBytes()});
    const qint64 exe = add({"setup.exe", "application/octet-stream", QByteArray("MZ demo installer")});

    const qint64 start = nowMs() - 30LL * 24 * 3600 * 1000;
    auto &classChat = state.conversations["class:1"];
    for (int i = 0; i < 450; ++i) {
        const qint64 sent = start + qint64(i) * 90 * 60 * 1000;
        const bool mine = i % 4 == 3;
        const auto &person = people[size_t(i) % people.size()];
        std::optional<qint64> attachment;
        if (i == 440)
            attachment = pdf;
        else if (i == 444)
            attachment = png;
        else if (i == 447)
            attachment = tone;
        else if (i == 448)
            attachment = exe;
        classChat.push_back(message(state, mine ? Anyone : person.first, mine ? "شما" : person.second,
                                    lines[size_t(i) % lines.size()], sent, attachment));
    }
    state.conversations["class:2"].push_back(
        message(state, "student:2", "رضا محمدی", "سلام به همه", start + 1000));
    auto &direct = state.conversations["direct:employee:2"];
    for (int i = 0; i < 320; ++i) {
        const qint64 sent = start + qint64(i) * 2 * 3600 * 1000;
        const bool mine = i % 2 == 0;
        direct.push_back(message(state, mine ? Anyone : "employee:2", mine ? "شما" : "مریم احمدی",
                                 lines[size_t(i) % lines.size()], sent, i == 318 ? std::optional(tone) : std::nullopt));
    }
}

// Answers due by now join their conversations.
void deliverReplies(ChatState &state)
{
    const qint64 now = nowMs();
    for (auto it = state.replies.begin(); it != state.replies.end();) {
        if (it->dueMs <= now) {
            state.conversations[it->conversation].push_back(
                message(state, "reply", "پاسخ خودکار", it->text, it->dueMs));
            it = state.replies.erase(it);
        } else {
            ++it;
        }
    }
}

FakeResponse page(ChatState &state, const std::string &conversation, int size, const FakeRequest &request,
                  const std::string &caller)
{
    std::lock_guard lock(state.mutex);
    deliverReplies(state);
    const std::vector<Json> &all = state.conversations[conversation];
    qint64 before = std::numeric_limits<qint64>::max();
    if (request.hasQuery(QStringLiteral("beforeId"))) {
        bool ok = false;
        before = request.queryValue(QStringLiteral("beforeId")).toLongLong(&ok);
        if (!ok)
            return FakeResponse::json({{"message", "beforeId نامعتبر است."}}, 400);
    }
    std::vector<Json> older;
    for (const Json &item : all) {
        if (item["messageId"].get<qint64>() < before)
            older.push_back(item);
    }
    const size_t from = older.size() > size_t(size) ? older.size() - size_t(size) : 0;
    Json items = Json::array();
    for (size_t i = from; i < older.size(); ++i) {
        Json item = older[i];
        const std::string author = item.value("author", "");
        item["isMine"] = author == Anyone || author == caller;
        item.erase("author");
        items.push_back(std::move(item));
    }
    return FakeResponse::json({{"items", items}});
}

FakeResponse post(ChatState &state, const std::string &conversation, const FakeRequest &request, const Json &user,
                  bool file)
{
    std::optional<qint64> attachmentId;
    std::string text;
    if (file) {
        const FakePart *part = request.part(QStringLiteral("file"));
        if (!part || !part->fileName)
            return FakeResponse::json({{"message", "فایلی ارسال نشد."}}, 400);
        if (part->content.size() > MaxUpload)
            return FakeResponse::text("Request Entity Too Large", 413);
        std::lock_guard lock(state.mutex);
        attachmentId = state.nextAttachmentId++;
        state.attachments[*attachmentId] = {part->fileName->toStdString(),
                                            part->contentType.isEmpty() ? "application/octet-stream"
                                                                        : part->contentType.toStdString(),
                                            part->content};
    } else {
        Json body;
        try {
            body = request.json();
        } catch (const std::exception &) {
            return FakeResponse::json({{"message", "متن پیام خوانده نشد."}}, 400);
        }
        if (!body.is_object() || !body.value("text", Json()).is_string() || body["text"].get<std::string>().empty())
            return FakeResponse::json({{"message", "متن پیام خالی است."}}, 400);
        text = body["text"].get<std::string>();
    }
    std::lock_guard lock(state.mutex);
    const std::string name = user.value("name", Json()).is_string() ? user["name"].get<std::string>() : "شما";
    Json item = message(state, callerKey(user), name, text, nowMs(), attachmentId);
    state.conversations[conversation].push_back(item);
    if (conversation.rfind("direct:", 0) == 0)
        state.replies.push_back({conversation, nowMs() + ReplyDelayMs, "پیام شما رسید؛ به‌زودی پاسخ می‌دهم."});
    item["isMine"] = true;
    item.erase("author");
    return FakeResponse::json(item);
}

} // namespace

void registerChatHandlers(FakeServer &server, DemoStore &store)
{
    static ChatState state;
    seedHistory(state);

    const QRegularExpression classMessages(QStringLiteral("/api/chat/classes/([0-9]+)/messages"));
    const QRegularExpression classAttachment(QStringLiteral("/api/chat/classes/([0-9]+)/messages/attachment"));
    const QRegularExpression directMessages(QStringLiteral("/api/chat/direct/([^/]+)/([0-9]+)/messages"));
    const QRegularExpression directAttachment(QStringLiteral("/api/chat/direct/([^/]+)/([0-9]+)/messages/attachment"));

    server.onMatch("GET", classMessages, [&store](const FakeRequest &request) {
        const std::optional<Json> user = Demo::caller(request, store);
        if (!user)
            return Demo::expired();
        return page(state, "class:" + request.captures[0].toStdString(), ClassPage, request, callerKey(*user));
    });
    server.onMatch("GET", directMessages, [&store](const FakeRequest &request) {
        const std::optional<Json> user = Demo::caller(request, store);
        if (!user)
            return Demo::expired();
        const std::string key = "direct:" + request.captures[0].toStdString() + ":" + request.captures[1].toStdString();
        return page(state, key, DirectPage, request, callerKey(*user));
    });
    for (const bool file : {false, true}) {
        server.onMatch("POST", file ? classAttachment : classMessages, [&store, file](const FakeRequest &request) {
            const std::optional<Json> user = Demo::caller(request, store);
            if (!user)
                return Demo::expired();
            return post(state, "class:" + request.captures[0].toStdString(), request, *user, file);
        });
        server.onMatch("POST", file ? directAttachment : directMessages, [&store, file](const FakeRequest &request) {
            const std::optional<Json> user = Demo::caller(request, store);
            if (!user)
                return Demo::expired();
            const std::string key =
                "direct:" + request.captures[0].toStdString() + ":" + request.captures[1].toStdString();
            return post(state, key, request, *user, file);
        });
    }

    server.onMatch("POST", QRegularExpression(QStringLiteral("/api/chat/classes/([0-9]+)/read")),
                   [&store](const FakeRequest &request) {
                       if (!Demo::caller(request, store))
                           return Demo::expired();
                       const qint64 classId = request.captures[0].toLongLong();
                       store.with([classId](Json &data) {
                           for (Json &entry : data["chatClasses"]) {
                               if (entry.value("classId", Json()) == classId)
                                   entry["unreadCount"] = 0;
                           }
                           return 0;
                       });
                       return FakeResponse::empty(204);
                   });

    server.onMatch("GET", QRegularExpression(QStringLiteral("/api/chat/classes/([0-9]+)/members")),
                   [&store](const FakeRequest &request) {
                       if (!Demo::caller(request, store))
                           return Demo::expired();
                       const std::string classId = request.captures[0].toStdString();
                       const Json members = store.with([&classId](Json &data) {
                           return data.value("chatMembers", Json::object()).value(classId, Json::array());
                       });
                       return FakeResponse::json({{"items", members}});
                   });

    server.onMatch("GET", QRegularExpression(QStringLiteral("/api/chat/attachments/([0-9]+)")),
                   [&store](const FakeRequest &request) {
                       if (!Demo::caller(request, store))
                           return Demo::expired();
                       std::lock_guard lock(state.mutex);
                       const auto found = state.attachments.find(request.captures[0].toLongLong());
                       if (found == state.attachments.end())
                           return FakeResponse::json({{"message", "فایل پیدا نشد."}}, 404);
                       return FakeResponse::bytes(found->second.bytes, 200,
                                                  QByteArray::fromStdString(found->second.contentType));
                   });
}
