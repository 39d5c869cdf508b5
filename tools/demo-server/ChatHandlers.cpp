/*
 * Serves an in-memory chat for the demo server. Handlers registered on a FakeServer return pages
 * of class and direct conversations, accept text or file posts, record read marks and send
 * attachment bytes, all from one static ChatState guarded by its mutex. Class lists, recipients
 * and members come from the DemoStore's data through store.with. Messages, read marks, attachments
 * and pending replies live only in ChatState. Each handler first resolves the caller with
 * Demo::caller and answers Demo::expired when there is none; a queued reply joins its conversation
 * only when a later page, class list or read mark calls deliverReplies.
 */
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

// The most messages one GET returns for a class conversation: page keeps the newest this many
// whose ids are below beforeId.
constexpr int ClassPage = 200;
// Page size for direct conversations, used the same way as ClassPage.
constexpr int DirectPage = 300;
// Upload limit in bytes, 20 × 1024 × 1024. A larger file part gets 413 before any state is
// touched.
constexpr qint64 MaxUpload = 20971520;
// Delay before a queued reply to a direct message becomes due; post adds it to nowMs() at posting
// time.
constexpr qint64 ReplyDelayMs = 5000;
// Written by the demo's own seed for whoever asks: the caller's own messages.
const std::string Anyone = "*";

// A stored file. fileName and contentType go into message JSON through attachmentJson, and bytes
// are served by the attachments GET handler.
struct Attachment {
    std::string fileName;
    std::string contentType;
    QByteArray bytes;
};

// An automatic answer held in ChatState::replies until nowMs() reaches dueMs. deliverReplies then
// appends it to the conversation whose key is conversation.
struct PendingReply {
    std::string conversation;
    qint64 dueMs;
    std::string text;
};

// All chat data, shared by every handler through one static instance, and read or written under
// mutex once handlers run. Conversation keys are "class:<id>" or "direct:<kind>:<id>".
struct ChatState {
    std::mutex mutex;
    std::map<std::string, std::vector<Json>> conversations; // messages, oldest first
    // The newest message each caller has read, per class; a caller without a mark has the
    // seeded one, which leaves a few messages unread.
    std::map<std::string, std::map<qint64, qint64>> readUpTo;
    // Fallback read mark for callers without their own mark. seedHistory sets it only for class 1,
    // so other classes start from 0 and count every message from others.
    std::map<qint64, qint64> seededReadUpTo;
    // Keyed by attachment id. Messages carry only attachmentJson's summary, and nothing in this
    // code removes entries.
    std::map<qint64, Attachment> attachments;
    std::vector<PendingReply> replies;
    // One counter serves all conversations and grows with each message, so within a conversation a
    // higher id is always a later append, which is what beforeId paging and read marks compare.
    qint64 nextMessageId = 1;
    qint64 nextAttachmentId = 1;
};

qint64 nowMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

// Builds the identity stored as a message's author. For example, role "Teacher" with employeeId 7
// gives "Teacher:7"; a non-numeric employeeId gives "<role>:admin", and a missing role becomes
// "?".
std::string callerKey(const Json &user)
{
    const Json employee = user.value("employeeId", Json());
    return user.value("role", std::string("?")) + ":" + (employee.is_number() ? employee.dump() : "admin");
}

// A one-page PDF written out as text, used as the seeded handout attachment.
QByteArray pdfBytes()
{
    return QByteArrayLiteral(
        "%PDF-1.4\n1 0 obj<</Type/Catalog/Pages 2 0 R>>endobj\n"
        "2 0 obj<</Type/Pages/Kids[3 0 R]/Count 1>>endobj\n"
        "3 0 obj<</Type/Page/Parent 2 0 R/MediaBox[0 0 300 144]/Contents 4 0 R"
        "/Resources<</Font<</F1 5 0 R>>>>>>endobj\n"
        "4 0 obj<</Length 44>>stream\nBT /F1 24 Tf 40 70 Td (Demo handout) Tj ET\nendstream endobj\n"
        "5 0 obj<</Type/Font/Subtype/Type1/BaseFont/Helvetica>>endobj\n"
        "trailer<</Root 1 0 R>>\n%%EOF\n");
}

QByteArray pngBytes()
{
    // A 240×160 image with a white circle of radius 50 centred at (120, 80), encoded as PNG into
    // memory through a QBuffer.
    QImage image(240, 160, QImage::Format_RGB32);
    image.fill(QColor(0x51, 0x32, 0xB8));
    QPainter painter(&image);
    painter.setBrush(Qt::white);
    painter.drawEllipse(QPoint(120, 80), 50, 50);
    // The painter is ended before saving so the drawing is finished on the image that gets
    // encoded.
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
    // 2 s × 16000 samples/s = 32000 samples. At 2 bytes each, that is 64000 data bytes after the
    // 44-byte header.
    const int samples = 32000;
    QByteArray bytes(44 + samples * 2, '\0');
    char *h = bytes.data();
    std::memcpy(h, "RIFF", 4);
    // The RIFF size counts everything after its first 8 bytes: 36 header bytes + 64000 data bytes
    // = 64036.
    qToLittleEndian<quint32>(36 + samples * 2, h + 4);
    std::memcpy(h + 8, "WAVEfmt ", 8);
    // Format block size 16, then format 1 (PCM) and one channel.
    qToLittleEndian<quint32>(16, h + 16);
    qToLittleEndian<quint16>(1, h + 20);
    qToLittleEndian<quint16>(1, h + 22);
    qToLittleEndian<quint32>(16000, h + 24);
    // Byte rate = 16000 Hz × 1 channel × 2 bytes = 32000; block align 2 bytes; 16 bits per sample.
    qToLittleEndian<quint32>(32000, h + 28);
    qToLittleEndian<quint16>(2, h + 32);
    qToLittleEndian<quint16>(16, h + 34);
    std::memcpy(h + 36, "data", 4);
    qToLittleEndian<quint32>(samples * 2, h + 40);
    for (int i = 0; i < samples; ++i) {
        // Amplitude 8000 of the 16-bit range. Sample i sits at i/16000 s, giving 440 periods per
        // second.
        const auto value = qint16(std::lround(8000 * std::sin(2 * M_PI * 440 * i / 16000.0)));
        qToLittleEndian(value, h + 44 + 2 * i);
    }
    return bytes;
}

// size is the byte count, and downloadPath is the route served by the attachments GET handler in
// registerChatHandlers.
Json attachmentJson(qint64 id, const Attachment &attachment)
{
    return {{"fileName", attachment.fileName},
            {"contentType", attachment.contentType},
            {"size", attachment.bytes.size()},
            {"downloadPath", "/api/chat/attachments/" + std::to_string(id)}};
}

// Formats in local time, to whole seconds, with no zone suffix.
std::string stamp(qint64 ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")).toStdString();
}

// Builds a message and uses up the next message id. attachmentId must already be in
// state.attachments, because std::map::at throws otherwise.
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

// Runs once at registration, before any handler is registered, so it fills ChatState without
// taking the lock.
void seedHistory(ChatState &state)
{
    const std::vector<std::pair<std::string, std::string>> people = {
        {"student:1", "سارا کریمی"}, {"student:2", "رضا محمدی"}, {"student:3", "نگار حسینی"}};
    const std::vector<std::string> lines = {
        "سلام، تمرین جلسه بعد چیست؟",
        "فایل درس را فرستادم.",
        "ممنون، دریافت شد.",
        "کلاس فردا ساعت چهار برگزار می‌شود.",
        "من کمی دیرتر می‌رسم.",
        "لطفاً صفحه ۱۲ تا ۱۵ را بخوانید و خلاصه‌ای بنویسید؛ در جلسه بعد درباره آن گفتگو می‌کنیم."};
    // Stores an attachment under the next attachment id and returns that id for the message that
    // refers to it.
    const auto add = [&state](Attachment attachment) {
        const qint64 id = state.nextAttachmentId++;
        state.attachments[id] = std::move(attachment);
        return id;
    };
    const qint64 pdf = add({"جزوه جلسه اول.pdf", "application/pdf", pdfBytes()});
    const qint64 png = add({"تخته کلاس.png", "image/png", pngBytes()});
    const qint64 tone = add({"voice-demo.wav", "audio/wav", toneBytes()});
    const qint64 exe = add({"setup.exe", "application/octet-stream", QByteArray("MZ demo installer")});

    // History starts 30 days back: 30 × 24 × 3600 × 1000 ms before now.
    const qint64 start = nowMs() - 30LL * 24 * 3600 * 1000;
    auto &classChat = state.conversations["class:1"];
    for (int i = 0; i < 450; ++i) {
        // Class messages are 90 minutes apart, so the 450 of them span 449 × 90 min ≈ 28 days and
        // all lie in the past.
        const qint64 sent = start + qint64(i) * 90 * 60 * 1000;
        // Every fourth message (i = 3, 7, 11, …) is authored by Anyone, so page marks it isMine
        // for whoever reads it; the others cycle through the three people and the six lines by i.
        const bool mine = i % 4 == 3;
        const auto &person = people[size_t(i) % people.size()];
        std::optional<qint64> attachment;
        // The attachments sit on messages 440–448, within the newest page of 200.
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
    // Takes the next id after class 1's 450 messages (ids 1–450), so class 2's only message is id
    // 451.
    state.conversations["class:2"].push_back(message(state, "student:2", "رضا محمدی", "سلام به همه", start + 1000));
    // Class 1 opens with its last three messages from others unread; class 2 with its one.
    int others = 0;
    // Walks back from the newest message counting messages not by Anyone. The newest are i = 449,
    // 448 (others), 447 (Anyone), 446 and 445 (others), so the mark lands on i = 445 (id 446),
    // leaving i = 446, 448 and 449 unread.
    for (auto it = classChat.rbegin(); it != classChat.rend(); ++it) {
        if ((*it)["author"] != Anyone && ++others == 4) {
            state.seededReadUpTo[1] = (*it)["messageId"].get<qint64>();
            break;
        }
    }
    // Same key form the direct routes build from their two captures, "direct:<kind>:<id>".
    auto &direct = state.conversations["direct:employee:2"];
    for (int i = 0; i < 320; ++i) {
        // Direct messages are 2 h apart, ending 319 × 2 h ≈ 26.6 days after start. Even i is
        // Anyone, odd i the other employee, and i = 318 carries the tone.
        const qint64 sent = start + qint64(i) * 2 * 3600 * 1000;
        const bool mine = i % 2 == 0;
        direct.push_back(message(state, mine ? Anyone : "employee:2", mine ? "شما" : "مریم احمدی",
                                 lines[size_t(i) % lines.size()], sent, i == 318 ? std::optional(tone) : std::nullopt));
    }
}

// Answers due by now join their conversations.
void deliverReplies(ChatState &state)
{
    // now is read once, so one pass delivers everything due by that moment.
    const qint64 now = nowMs();
    for (auto it = state.replies.begin(); it != state.replies.end();) {
        if (it->dueMs <= now) {
            // The reply is appended at the end with a new id, while its sentAt is the due time
            // rather than the delivery time.
            state.conversations[it->conversation].push_back(
                message(state, "reply", "پاسخ خودکار", it->text, it->dueMs));
            // erase returns the following element, which keeps the loop valid while removing.
            it = state.replies.erase(it);
        } else {
            ++it;
        }
    }
}

// Returns the newest size messages with ids below beforeId, oldest first. For class 1 with no
// beforeId, that is ids 251–450; with beforeId=251 it is ids 51–250.
FakeResponse page(ChatState &state, const std::string &conversation, int size, const FakeRequest &request,
                  const std::string &caller)
{
    std::lock_guard lock(state.mutex);
    // Due replies are added first so they can appear in this page.
    deliverReplies(state);
    // operator[] inserts an empty conversation for an unknown key, so such a request gets an empty
    // list.
    const std::vector<Json> &all = state.conversations[conversation];
    // Without beforeId, every message qualifies.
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
    // Start index that keeps the last size items; with size or fewer items it is 0 and all are
    // returned.
    const size_t from = older.size() > size_t(size) ? older.size() - size_t(size) : 0;
    Json items = Json::array();
    for (size_t i = from; i < older.size(); ++i) {
        Json item = older[i];
        const std::string author = item.value("author", "");
        // isMine is worked out per caller, and seeded Anyone messages count as the caller's own.
        // author is then dropped from the response copy.
        item["isMine"] = author == Anyone || author == caller;
        item.erase("author");
        items.push_back(std::move(item));
    }
    return FakeResponse::json({{"items", items}});
}

// Stores a text or file message in conversation and returns it as the caller sees it. A file post
// has empty text, and a text post has no attachment.
FakeResponse post(ChatState &state, const std::string &conversation, const FakeRequest &request, const Json &user,
                  bool file)
{
    std::optional<qint64> attachmentId;
    std::string text;
    if (file) {
        const FakePart *part = request.part(QStringLiteral("file"));
        // The file part must exist and carry a file name; otherwise the request gets 400.
        if (!part || !part->fileName)
            return FakeResponse::json({{"message", "فایلی ارسال نشد."}}, 400);
        // The size is checked before locking or assigning an id, so a rejected upload consumes no
        // attachment id.
        if (part->content.size() > MaxUpload)
            return FakeResponse::text("Request Entity Too Large", 413);
        // This lock ends with the block, before the message lock below; the attachment is already
        // stored when message() looks it up.
        std::lock_guard lock(state.mutex);
        attachmentId = state.nextAttachmentId++;
        state.attachments[*attachmentId] = {
            part->fileName->toStdString(),
            part->contentType.isEmpty() ? "application/octet-stream" : part->contentType.toStdString(), part->content};
    } else {
        Json body;
        // An unparsable body makes request.json() throw, and the request gets 400.
        try {
            body = request.json();
        } catch (const std::exception &) {
            return FakeResponse::json({{"message", "متن پیام خوانده نشد."}}, 400);
        }
        // text must be a non-empty string; a missing, non-string or empty value gets 400.
        if (!body.is_object() || !body.value("text", Json()).is_string() || body["text"].get<std::string>().empty())
            return FakeResponse::json({{"message", "متن پیام خالی است."}}, 400);
        text = body["text"].get<std::string>();
    }
    std::lock_guard lock(state.mutex);
    // The sender name comes from the user JSON, with a fixed fallback when name is not a string.
    const std::string name = user.value("name", Json()).is_string() ? user["name"].get<std::string>() : "شما";
    Json item = message(state, callerKey(user), name, text, nowMs(), attachmentId);
    state.conversations[conversation].push_back(item);
    // rfind at position 0 tests for the "direct:" prefix, so only direct conversations queue the
    // automatic reply, due ReplyDelayMs after posting.
    if (conversation.rfind("direct:", 0) == 0)
        state.replies.push_back({conversation, nowMs() + ReplyDelayMs,
                                 "پیام شما رسید؛ به‌زودی پاسخ می‌دهم."});
    // The stored copy keeps author; only the returned copy gets isMine and loses author.
    item["isMine"] = true;
    item.erase("author");
    return FakeResponse::json(item);
}

// The classes a caller sees: a teacher their own, a branch administrator those of their
// branches, an institute administrator every class of the institute.
std::vector<Json> visibleClasses(const Json &data, const Json &user)
{
    const std::string role = user.value("role", std::string());
    const Json employeeId = user.value("employeeId", Json());
    const Json branchIds = user.value("branchIds", Json());
    std::vector<Json> classes;
    for (const Json &item : data.value("Classes", Json::array())) {
        const Json branchId = item.value("instituteBranchId", Json());
        bool shown = false;
        // A caller without employeeId sees no class as a teacher.
        if (role == "Teacher") {
            shown = !employeeId.is_null() && item.value("employeeId", Json()) == employeeId;
        } else if (role == "BranchAdmin") {
            // The class's instituteBranchId must appear in the caller's branchIds array.
            shown = branchIds.is_array() && std::find(branchIds.begin(), branchIds.end(), branchId) != branchIds.end();
        } else {
            // Any other role sees a class when its branch row's instituteId equals the caller's
            // instituteId.
            for (const Json &branch : data.value("InstituteBranches", Json::array())) {
                if (branch.value("instituteBranchId", Json()) == branchId &&
                    branch.value("instituteId", Json()) == user.value("instituteId", Json()))
                    shown = true;
            }
        }
        if (shown)
            classes.push_back(item);
    }
    return classes;
}

// Joins name and lastName with a space when lastName is a non-empty string. A row without a string
// name gives no result.
std::optional<std::string> fullName(const Json &person)
{
    const Json name = person.value("name", Json());
    if (!name.is_string())
        return std::nullopt;
    const Json last = person.value("lastName", Json());
    return last.is_string() && !last.get<std::string>().empty()
               ? name.get<std::string>() + " " + last.get<std::string>()
               : name.get<std::string>();
}

// Finds the first row in collection whose idKey equals id. Branch rows yield their name alone,
// other rows fullName; a null id or no match gives nullopt.
std::optional<std::string> nameIn(const Json &data, const char *collection, const char *idKey, const Json &id)
{
    if (id.is_null())
        return std::nullopt;
    for (const Json &row : data.value(collection, Json::array())) {
        if (row.value(idKey, Json()) == id)
            return collection == std::string("InstituteBranches") ? row.value("name", Json()).get<std::string>()
                                                                  : fullName(row);
    }
    return std::nullopt;
}

// Messages of the class from others after what the caller has read. Called under the lock.
qint64 unreadOf(ChatState &state, const std::string &caller, qint64 classId)
{
    // The mark is the caller's own for this class if set, else the seeded one, else 0. A new
    // caller on class 1 therefore uses the seeded mark and gets 3.
    const auto marks = state.readUpTo.find(caller);
    qint64 read = state.seededReadUpTo.count(classId) ? state.seededReadUpTo[classId] : 0;
    if (marks != state.readUpTo.end() && marks->second.count(classId))
        read = marks->second.at(classId);
    qint64 count = 0;
    // Counts messages above the mark written by neither Anyone nor the caller; operator[] may
    // insert an empty conversation for the class.
    for (const Json &item : state.conversations["class:" + std::to_string(classId)]) {
        const std::string author = item.value("author", "");
        if (item["messageId"].get<qint64>() > read && author != Anyone && author != caller)
            ++count;
    }
    return count;
}

// Whom the caller may write to: a teacher their classes' students and their branches'
// administrators; a branch administrator the teachers and students of their branches; an
// institute administrator its staff. Two rows the client must take as they come: one whose
// kind is a number and one without a name.
Json recipientsOf(const Json &data, const Json &user)
{
    const std::string role = user.value("role", std::string());
    // branchIds defaults to an empty array, so a caller without it matches no branch.
    const Json branchIds = user.value("branchIds", Json::array());
    const auto inBranches = [&branchIds](const Json &id) {
        return branchIds.is_array() && std::find(branchIds.begin(), branchIds.end(), id) != branchIds.end();
    };
    Json items = Json::array();
    std::vector<Json> seen;
    // Adds one row per (kind, id) pair, skipping null ids and pairs already added; name is left
    // out when it is unknown.
    const auto add = [&](const std::string &kind, const Json &id, std::optional<std::string> name, const char *what) {
        const Json key = Json::array({kind, id});
        if (id.is_null() || std::find(seen.begin(), seen.end(), key) != seen.end())
            return;
        seen.push_back(key);
        Json row = {{"recipientType", kind}, {"recipientId", id}, {"role", what}};
        if (name)
            row["name"] = *name;
        items.push_back(std::move(row));
    };
    // Lists employees with the given typeEmployee linked to the caller's branches, or to any
    // branch for role Admin, and leaves out the caller. An employee linked to several branches is
    // kept once by add.
    const auto employeesOf = [&](int type, const char *what) {
        for (const Json &link : data.value("InstituteBranchEmployees", Json::array())) {
            if (role != "Admin" && !inBranches(link.value("instituteBranchId", Json())))
                continue;
            const Json id = link.value("employeeId", Json());
            for (const Json &employee : data.value("Employees", Json::array())) {
                if (employee.value("employeeId", Json()) == id && employee.value("typeEmployee", Json()) == type &&
                    id != user.value("employeeId", Json()))
                    add("employee", id, fullName(employee), what);
            }
        }
    };
    // A teacher gets the students of each visible class, then type 1 employees of their branches.
    if (role == "Teacher") {
        for (const Json &item : visibleClasses(data, user)) {
            for (const Json &member : data.value("ClassStudents", Json::array())) {
                if (member.value("classId", Json()) != item.value("classId", Json()))
                    continue;
                const Json id = member.value("studentId", Json());
                add("student", id, nameIn(data, "Students", "studentId", id), "هنرجو");
            }
        }
        employeesOf(1, "مدیر شعبه");
    } else {
        // Other roles get type 0 employees; a BranchAdmin then adds its branches' students, and
        // any other role adds type 1 employees.
        employeesOf(0, "استاد");
        if (role == "BranchAdmin") {
            for (const Json &student : data.value("Students", Json::array())) {
                if (inBranches(student.value("instituteBranchId", Json())))
                    add("student", student.value("studentId", Json()), fullName(student), "هنرجو");
            }
        } else {
            employeesOf(1, "مدیر شعبه");
        }
    }
    // Both fixed rows bypass add, so they are appended even when the same pair is already listed.
    items.push_back({{"recipientType", 3}, {"recipientId", 1}, {"name", "دفتر موسسه"}, {"role", "پشتیبانی"}});
    items.push_back({{"recipientType", "student"}, {"recipientId", 99}, {"role", "هنرجوی مهمان"}});
    return items;
}

} // namespace

void registerChatHandlers(FakeServer &server, DemoStore &store)
{
    // A single static ChatState for the process; the handlers use it directly rather than
    // capturing it.
    static ChatState state;
    seedHistory(state);

    // Class routes capture the class id and build "class:<id>"; direct routes capture a kind and
    // an id and build "direct:<kind>:<id>".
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
    // One loop registers the text and attachment POST routes for both conversation types. file
    // picks the pattern and is captured by value into each handler.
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
                       const std::optional<Json> user = Demo::caller(request, store);
                       if (!user)
                           return Demo::expired();
                       // The mark becomes the newest class message id at this moment, after due
                       // replies are added, or 0 for an empty class.
                       const qint64 classId = request.captures[0].toLongLong();
                       std::lock_guard lock(state.mutex);
                       deliverReplies(state);
                       const std::vector<Json> &all = state.conversations["class:" + std::to_string(classId)];
                       // Marks are keyed by callerKey, so callers with the same role and
                       // employeeId share them.
                       state.readUpTo[callerKey(*user)][classId] =
                           all.empty() ? 0 : all.back()["messageId"].get<qint64>();
                       return FakeResponse::empty(204);
                   });

    server.onMatch("GET", QRegularExpression(QStringLiteral("/api/chat/classes/([0-9]+)/members")),
                   [&store](const FakeRequest &request) {
                       if (!Demo::caller(request, store))
                           return Demo::expired();
                       const std::string classId = request.captures[0].toStdString();
                       // Members are read from the store's chatMembers object, keyed by the class
                       // id string; an absent entry gives an empty array.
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
                       // Looks up the captured id: an unknown id gives 404, otherwise the stored
                       // bytes are returned with their stored content type.
                       const auto found = state.attachments.find(request.captures[0].toLongLong());
                       if (found == state.attachments.end())
                           return FakeResponse::json({{"message", "فایل پیدا نشد."}}, 404);
                       return FakeResponse::bytes(found->second.bytes, 200,
                                                  QByteArray::fromStdString(found->second.contentType));
                   });

    server.on("GET", "/api/chat/recipients", [&store](const FakeRequest &request) {
        const std::optional<Json> user = Demo::caller(request, store);
        if (!user)
            return Demo::expired();
        // Recipients are built from the store's data handed to store.with.
        const Json items = store.with([&user](Json &data) { return recipientsOf(data, *user); });
        return FakeResponse::json({{"items", items}});
    });

    // Ongoing classes (held) or, with "history=true", the cancelled and finished ones.
    server.on("GET", "/api/portal/classes", [&store](const FakeRequest &request) {
        const std::optional<Json> user = Demo::caller(request, store);
        if (!user)
            return Demo::expired();
        // Any value other than exactly "true" or "false" gets 400.
        const QString history = request.queryValue(QStringLiteral("history"));
        if (history != QLatin1String("true") && history != QLatin1String("false"))
            return FakeResponse::json({{"message", "history باید true یا false باشد."}}, 400);
        const bool past = history == QLatin1String("true");
        Json items = Json::array();
        store.with([&](Json &data) {
            for (const Json &item : visibleClasses(data, *user)) {
                // A missing classStatus counts as 0. past keeps the classes with a nonzero status;
                // otherwise only status 0 is kept.
                if ((item.value("classStatus", 0) != 0) != past)
                    continue;
                Json entry = {{"classId", item.value("classId", Json())}, {"className", item.value("name", Json())}};
                if (const auto teacher = nameIn(data, "Employees", "employeeId", item.value("employeeId", Json())))
                    entry["teacherName"] = *teacher;
                if (const auto branch =
                        nameIn(data, "InstituteBranches", "instituteBranchId", item.value("instituteBranchId", Json())))
                    entry["branchName"] = *branch;
                // startDate and endDate are copied only when the class row has them.
                for (const char *key : {"startDate", "endDate"}) {
                    if (item.contains(key))
                        entry[key] = item[key];
                }
                items.push_back(std::move(entry));
            }
            // items is filled by reference; the lambda's return value is not used.
            return 0;
        });
        // Unread counts are added after store.with returns, under the chat lock, so the store
        // access and the chat lock are never held together here.
        std::lock_guard lock(state.mutex);
        for (Json &entry : items)
            entry["unreadCount"] = unreadOf(state, callerKey(*user), entry["classId"].get<qint64>());
        return FakeResponse::json({{"items", items}});
    });

    // The caller's class conversations: each with its branch, its newest message (none when
    // empty) and what the caller has not read yet.
    server.on("GET", "/api/chat/classes", [&store](const FakeRequest &request) {
        const std::optional<Json> user = Demo::caller(request, store);
        if (!user)
            return Demo::expired();
        Json items = Json::array();
        store.with([&](Json &data) {
            for (const Json &item : visibleClasses(data, *user)) {
                Json entry = {{"classId", item.value("classId", Json())}, {"className", item.value("name", Json())}};
                if (const auto branch =
                        nameIn(data, "InstituteBranches", "instituteBranchId", item.value("instituteBranchId", Json())))
                    entry["branchName"] = *branch;
                items.push_back(std::move(entry));
            }
            return 0;
        });
        std::lock_guard lock(state.mutex);
        // Due replies are delivered before the newest message is read, so an answer that just fell
        // due shows as lastMessage.
        deliverReplies(state);
        for (Json &entry : items) {
            const qint64 classId = entry["classId"].get<qint64>();
            const std::vector<Json> &all = state.conversations["class:" + std::to_string(classId)];
            if (!all.empty()) {
                const Json &newest = all.back();
                const std::string text = newest.value("text", "");
                // An empty text with an attachment shows the file name; otherwise the text is
                // shown as it is.
                entry["lastMessage"] =
                    text.empty() && newest.contains("attachment") ? newest["attachment"].value("fileName", "") : text;
            }
            entry["unreadCount"] = unreadOf(state, callerKey(*user), classId);
        }
        return FakeResponse::json({{"items", items}});
    });
}
