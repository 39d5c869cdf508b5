#include "DemoHandlers.h"

// The update check. The seed's "appUpdate" decides what it offers: absent or "none" offers
// nothing, "optional" a newer build that may wait, "required" one the running build must
// install; an object in place of the word overrides the offer's fields.
namespace {

Json offer(const Json &setting, qint64 running)
{
    const std::string mode = setting.is_string()   ? setting.get<std::string>()
                             : setting.is_object() ? setting.value("mode", std::string("optional"))
                                                   : std::string("none");
    Json answer = {{"app", "institute"},
                   {"platform", "windows"},
                   {"channel", "website"},
                   {"hasUpdate", false},
                   {"latestBuildNumber", running},
                   {"minSupportedBuildNumber", 1},
                   {"latestVersion", ""},
                   {"title", ""},
                   {"message", ""},
                   {"downloadUrl", "https://example.com/download"}};
    if (mode == "optional" || mode == "required") {
        answer["hasUpdate"] = true;
        answer["latestBuildNumber"] = running + 1;
        answer["minSupportedBuildNumber"] = mode == "required" ? running + 1 : 1;
        answer["latestVersion"] = "2.0.0";
        answer["message"] = mode == "required" ? "این نسخه دیگر پشتیبانی نمیشود." : "بهبود سرعت و رفع چند خطا.";
    }
    if (setting.is_object()) {
        for (const auto &[key, value] : setting.items())
            if (key != "mode")
                answer[key] = value;
    }
    return answer;
}

} // namespace

void registerAppUpdateHandlers(FakeServer &server, DemoStore &store)
{
    server.on("GET", "/api/app-updates/check", [&store](const FakeRequest &request) {
        bool ok = false;
        const qint64 running = request.queryValue("buildNumber").toLongLong(&ok);
        if (!ok || running < 1)
            return FakeResponse::json({{"message", "شماره نسخه نامعتبر است."}}, 400);
        const Json setting = store.with([](Json &data) { return data.value("appUpdate", Json()); });
        Json answer = offer(setting, running);
        // The client requires its own app, platform and channel back; echo what it sent.
        answer["app"] = request.queryValue("app").toStdString();
        answer["platform"] = request.queryValue("platform").toStdString();
        answer["channel"] = request.queryValue("channel").toStdString();
        return FakeResponse::json(answer);
    });
}
