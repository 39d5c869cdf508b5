#include "DemoHandlers.h"

// What the hubs ask for around the lists: the signed-in account's branches. (The unread counts
// of the class chats come with the chat endpoints.)
void registerHubHandlers(FakeServer &server, DemoStore &store)
{
    // The branches of the caller: a branch administrator's own, everyone else's institute's.
    server.on("GET", "/api/instituteBranches/filter", [&store](const FakeRequest &request) {
        const std::optional<Json> user = Demo::caller(request, store);
        if (!user)
            return Demo::expired();
        return store.with([&](Json &data) {
            const Json ids = user->value("branchIds", Json());
            const bool ownOnly = user->value("role", Json()) == "BranchAdmin" && ids.is_array();
            Json list = Json::array();
            for (const Json &branch : data.value("InstituteBranches", Json::array())) {
                if (branch.value("instituteId", Json()) != user->value("instituteId", Json()))
                    continue;
                const Json id = branch.value("instituteBranchId", Json());
                if (ownOnly && std::find(ids.begin(), ids.end(), id) == ids.end())
                    continue;
                list.push_back(branch);
            }
            return FakeResponse::json(list);
        });
    });
}
