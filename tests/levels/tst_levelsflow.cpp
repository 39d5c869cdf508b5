/*
 * Drives the levels screens end to end against a fake server. The hub opens the list, the list
 * opens the add and edit forms, and delete goes through a confirmation overlay. Each step is
 * checked by the name of the page on top of the navigator. An in-test store answers the four level
 * endpoints, so each save or delete changes what the next list request returns. The list page
 * pointer is taken once and read again after each form closes, so the flow relies on going back to
 * that same page instance.
 */
#include "LevelsFixture.h"

#include <mutex>

#include "Activity/ShowMenuListPage.h"

namespace {
// The levels resource as a server keeps it, reached from the server's threads.
class LevelStore
{
public:
    // Registers handlers that capture this store, so the store must outlive any request the server
    // still serves. Each handler takes the mutex because requests arrive on the server's threads.
    void install(FakeServer &server)
    {
        // The stored integer institute id is compared as text with the query value. A request for
        // 12 therefore skips the seeded level of institute 99, and the list starts empty.
        server.on("GET", "/api/Levels/filter", [this](const FakeRequest &request) {
            std::lock_guard lock(_mutex);
            Json list = Json::array();
            for (const Json &level : _levels)
                if (QString::number(level["instituteId"].get<int>()) == request.queryValue("instituteId"))
                    list.push_back(level);
            return FakeResponse::json(list);
        });
        server.on("POST", "/api/Levels/add", [this](const FakeRequest &request) {
            std::lock_guard lock(_mutex);
            // Only the first element of items is read. Ids continue from _lastId, so the first
            // level added gets id 2 after the seeded id 1.
            const Json item = request.json()["items"][0];
            _levels.push_back(levelJson(++_lastId, QString::fromStdString(item["name"].get<std::string>()),
                                        item["instituteId"].get<int>()));
            return FakeResponse::json({{"isSuccess", true}});
        });
        server.on("PUT", "/api/Levels/update", [this](const FakeRequest &request) {
            std::lock_guard lock(_mutex);
            // Only the name of the entry whose levelId matches is changed. An unknown id leaves
            // the store as it was and still reports success.
            const Json item = request.json()["items"][0];
            for (Json &level : _levels)
                if (level["levelId"] == item["levelId"])
                    level["name"] = item["name"];
            return FakeResponse::json({{"isSuccess", true}});
        });
        server.on("DELETE", "/api/Levels/delete", [this](const FakeRequest &request) {
            std::lock_guard lock(_mutex);
            // Rebuilds the array without the first requested id. A missing id removes nothing and
            // still returns success.
            const Json id = request.json()["levelIds"][0];
            Json kept = Json::array();
            for (const Json &level : _levels)
                if (level["levelId"] != id)
                    kept.push_back(level);
            _levels = kept;
            return FakeResponse::json({{"isSuccess", true}});
        });
    }

private:
    std::mutex _mutex;
    // The seeded level belongs to institute 99, not the one the test uses, so it shows that the
    // filter keeps other institutes' levels out.
    Json _levels = Json::array({levelJson(1, "مقطع دیگر", 99)});
    int _lastId = 1;
};
} // namespace

class LevelsFlowTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void addEditAndDeleteFromTheHub()
    {
        LevelsEnvironment env;
        LevelStore store;
        store.install(*env.server);
        // The hub is built for institute 12, the id that the later requests and the add form
        // carry.
        auto *hub = new ShowMenuListPage(12);
        env.app->setPage(hub);

        findButton(hub->findChild<QWidget *>("levelsCard"), "viewButton")->click();
        QTRY_COMPARE(topPageName(env.app->navigator()), QStringLiteral("ShowAllLevelsPage"));
        // Kept for the rest of the test. The checks after each form closes read this same page, so
        // going back must reveal it rather than build a new one.
        auto *list = static_cast<ShowAllLevelsPage *>(env.app->navigator()->topPage());
        QTRY_COMPARE(bodyShown(list), ListBody::Shown::Empty);

        findButton(list, "addLevelButton")->click();
        QTRY_COMPARE(topPageName(env.app->navigator()), QStringLiteral("AddLevelPage"));
        QWidget *add = env.app->navigator()->topPage();
        // Typed with surrounding blanks. The card expected below has none, so the name is trimmed
        // before it reaches the list.
        typeText(add->findChild<InputStyles *>("levelNameField"), QStringLiteral(" مقدماتی "));
        findButton(add, "saveButton")->click();
        QTRY_COMPARE(topPageName(env.app->navigator()), QStringLiteral("ShowAllLevelsPage"));
        QTRY_COMPARE(cardNames(list), QStringList{"مقدماتی"});
        // The count label uses Persian digits and follows the number of cards.
        QCOMPARE(countText(list), QStringLiteral("۱"));

        findButton(list, "editButton")->click();
        QTRY_COMPARE(topPageName(env.app->navigator()), QStringLiteral("EditLevelPage"));
        QWidget *edit = env.app->navigator()->topPage();
        auto *field = edit->findChild<InputStyles *>("levelNameField");
        // The edit form opens prefilled with the stored, already trimmed name.
        QCOMPARE(field->lineEdit()->text(), QStringLiteral("مقدماتی"));
        typeText(field, QStringLiteral("مقدماتی ۱"));
        findButton(edit, "saveButton")->click();
        QTRY_COMPARE(topPageName(env.app->navigator()), QStringLiteral("ShowAllLevelsPage"));
        QTRY_COMPARE(cardNames(list), QStringList{"مقدماتی ۱"});

        findButton(list, "deleteButton")->click();
        // The confirmation overlay appears asynchronously, so the test waits for its accept button
        // to exist before clicking it.
        QTRY_VERIFY(overlayButton(*env.app, "confirmAccept"));
        overlayButton(*env.app, "confirmAccept")->click();
        QTRY_COMPARE(bodyShown(list), ListBody::Shown::Empty);
        QCOMPARE(countText(list), QStringLiteral("۰"));
        // Toasts build up over the whole flow, one per action, in the order add, edit, delete.
        QCOMPARE(env.app->successToasts(),
                 (QStringList{"مقطع با موفقیت اضافه شد", "مقطع با موفقیت ویرایش شد", "مقطع با موفقیت حذف شد"}));
        QVERIFY(env.app->errorToasts().isEmpty());

        // The hub's add action opens the form straight away.
        env.app->navigator()->maybePop();
        QTRY_COMPARE(topPageName(env.app->navigator()), QStringLiteral("ShowMenuListPage"));
        findButton(hub->findChild<QWidget *>("levelsCard"), "addButton")->click();
        QTRY_COMPARE(topPageName(env.app->navigator()), QStringLiteral("AddLevelPage"));
        // The form opened this way still carries the hub's institute id.
        QCOMPARE(static_cast<AddLevelPage *>(env.app->navigator()->topPage())->instituteId, 12);
    }
};

QTEST_MAIN(LevelsFlowTest)
#include "tst_levelsflow.moc"
