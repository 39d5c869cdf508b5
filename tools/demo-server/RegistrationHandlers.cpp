/*
 * Runs two SMS-style flows over one VerificationState: registering an institute and resetting a
 * portal password. A send-code endpoint validates the request, then startChallenge makes a
 * six-digit code under a random challenge id, prints it, and starts the resend wait. The next
 * endpoint checks that the challenge id, purpose, mobile and code fit with challengeProblem,
 * consuming the challenge when the flow completes. Registration then adds an institute, its first
 * branch, a profile and an admin account, and signs the new user in; recovery's verify step checks
 * without consuming, and reset consumes the challenge and rewrites the password.
 */
#include "DemoHandlers.h"

#include <QRandomGenerator>
#include <QRegularExpression>

#include <chrono>
#include <cstdio>
#include <memory>

// Institute registration and password recovery with SMS codes. No SMS leaves this server: each
// code is printed on its console. A code lives and a new one waits as long as the seed's
// "verification" says (300 s and 60 s unless it says otherwise).
namespace {

using Clock = std::chrono::steady_clock;

// One code sent. used is set once the code completes a flow, so the same challenge cannot complete
// twice; expires and code are filled in by startChallenge.
struct Challenge {
    std::string purpose; // "register" or "recovery"
    std::string mobile;
    std::string userName; // recovery only
    std::string code;
    Clock::time_point expires;
    bool used = false;
};

// One instance is shared by every handler of a server; its mutex guards both maps. Challenges stay
// in the map after use or expiry and are refused through used and expires.
struct VerificationState {
    std::mutex mutex;
    std::map<std::string, Challenge> challenges;
    std::map<std::string, Clock::time_point> nextCodeAllowed; // by purpose + mobile
    // Defaults that the seed's "verification" timings may replace when the handlers are
    // registered.
    qint64 lifetimeSeconds = 300;
    qint64 waitSeconds = 60;
};

FakeResponse problem(int status, const std::string &message)
{
    return FakeResponse::json({{"message", message}}, status);
}

std::optional<Json> bodyOf(const FakeRequest &request)
{
    try {
        Json body = request.json();
        if (body.is_object())
            return body;
    } catch (const std::exception &) {
    }
    return std::nullopt;
}

std::string text(const Json &body, const char *key)
{
    const auto found = body.find(key);
    return found != body.end() && found->is_string() ? found->get<std::string>() : std::string();
}

bool matches(const std::string &value, const char *pattern)
{
    return QRegularExpression(QString::fromLatin1(pattern)).match(QString::fromStdString(value)).hasMatch();
}

bool validNationalCode(const std::string &code)
{
    // The regex runs first, so code[0] is only read on a ten-digit string; ten copies of one digit
    // are refused.
    if (!matches(code, "^[0-9]{10}$") || code == std::string(10, code[0]))
        return false;
    // Weights 10 down to 2 over the first nine digits, with r = sum mod 11; the last digit must be
    // r when r < 2, otherwise 11 − r. For "0000000019" the sum is 1 × 2 = 2, so r = 2 and the
    // check digit must be 9, which it is.
    int sum = 0;
    for (int i = 0; i < 9; ++i)
        sum += (code[size_t(i)] - '0') * (10 - i);
    const int r = sum % 11;
    return code[9] - '0' == (r < 2 ? r : 11 - r);
}

std::optional<FakeResponse> consentProblem(const Json &body)
{
    // acceptedPolicies must be exactly true, and both version fields must equal the one fixed
    // version text; anything else refuses the request.
    if (body.value("acceptedPolicies", Json()) != Json(true) || text(body, "termsVersion") != "2026-10-03" ||
        text(body, "privacyVersion") != "2026-10-03")
        return problem(400, "پذیرش قوانین و حریم خصوصی لازم است.");
    return std::nullopt;
}

std::string masked(const std::string &mobile)
{
    // Shorter values are returned whole. An 11-digit mobile keeps its first and last four digits:
    // "09000000000" becomes "0900***0000".
    if (mobile.size() < 8)
        return mobile;
    return mobile.substr(0, 4) + "***" + mobile.substr(mobile.size() - 4);
}

// Starts a challenge unless the wait for this purpose and mobile still runs; answers the
// seconds left of that wait instead.
std::variant<std::string, qint64> startChallenge(VerificationState &state, Challenge challenge)
{
    std::lock_guard lock(state.mutex);
    // The user name is part of the key (it is empty for registration), so recovery for two user
    // names on one mobile wait separately.
    const std::string waitKey = challenge.purpose + ":" + challenge.mobile + ":" + challenge.userName;
    const auto now = Clock::now();
    const auto allowed = state.nextCodeAllowed.find(waitKey);
    if (allowed != state.nextCodeAllowed.end() && allowed->second > now)
        return qint64(std::chrono::ceil<std::chrono::seconds>(allowed->second - now).count());
    // The wait restarts only when a code is actually sent; a refused request leaves it unchanged.
    state.nextCodeAllowed[waitKey] = now + std::chrono::seconds(state.waitSeconds);
    // bounded() excludes the upper bound, so codes run from 100000 to 999999 and always have six
    // digits.
    challenge.code = QString::number(QRandomGenerator::system()->bounded(100000, 1000000)).toStdString();
    challenge.expires = now + std::chrono::seconds(state.lifetimeSeconds);
    const std::string id = "ch-" + QString::number(QRandomGenerator::system()->generate64(), 16).toStdString();
    // Printing to the console is the only delivery; the flush makes the code visible at once.
    std::printf("demo code for %s (%s): %s\n", challenge.mobile.c_str(), challenge.purpose.c_str(),
                challenge.code.c_str());
    std::fflush(stdout);
    state.challenges[id] = std::move(challenge);
    return id;
}

// The challenge a request names, when its code, mobile and purpose fit and it is still valid.
std::optional<FakeResponse> challengeProblem(VerificationState &state, const std::string &id,
                                             const std::string &purpose, const std::string &mobile,
                                             const std::string &code, bool consume)
{
    std::lock_guard lock(state.mutex);
    const auto found = state.challenges.find(id);
    // An unknown id, a wrong purpose or mobile, and an already used challenge all get the same
    // answer. Expiry is checked next and the code last, so a used challenge never reports a wrong
    // code.
    if (found == state.challenges.end() || found->second.purpose != purpose || found->second.mobile != mobile ||
        found->second.used)
        return problem(400, "درخواست تأیید معتبر نیست؛ دوباره کد بگیرید.");
    if (found->second.expires <= Clock::now())
        return problem(400, "کد منقضی شده است؛ دوباره کد بگیرید.");
    if (found->second.code != code)
        return problem(400, "کد تأیید درست نیست.");
    // Only a completing step consumes; verify-code passes false, so the same code can be checked
    // first and then used by reset.
    if (consume)
        found->second.used = true;
    return std::nullopt;
}

// Each route builds its own reply from the shared state; the shared_ptr copies in the lambdas keep
// the state alive for as long as the server holds its handlers.
void registerInstituteHandlers(FakeServer &server, DemoStore &store, const std::shared_ptr<VerificationState> &shared)
{
    server.on("POST", "/api/auth/register-institute/send-code", [&store, shared](const FakeRequest &request) {
        VerificationState &state = *shared;
        const std::optional<Json> body = bodyOf(request);
        if (!body)
            return problem(400, "درخواست نامعتبر است.");
        if (auto refused = consentProblem(*body))
            return *refused;
        const std::string mobile = text(*body, "mobile");
        if (!matches(mobile, "^09[0-9]{9}$"))
            return problem(400, "شماره موبایل معتبر نیست.");
        // A mobile counts as taken only by an account whose user has no employeeId, which the
        // registration below gives its admin users, so an employee account with the same mobile
        // does not block it.
        const bool taken = store.with([&](Json &data) {
            for (const Json &account : data.value("accounts", Json::array()))
                if (account.value("mobile", "") == mobile &&
                    account.value("user", Json::object())["employeeId"].is_null())
                    return true;
            return false;
        });
        if (taken)
            return problem(409, "با این شماره موبایل قبلاً مؤسسه ثبت شده است.");
        Challenge challenge;
        challenge.purpose = "register";
        challenge.mobile = mobile;
        const auto started = startChallenge(state, challenge);
        if (const qint64 *wait = std::get_if<qint64>(&started))
            return FakeResponse::json({{"message", "برای کد جدید کمی صبر کنید."}, {"retryAfterSeconds", *wait}}, 429);
        return FakeResponse::json({{"challengeId", std::get<std::string>(started)},
                                   {"expiresInSeconds", state.lifetimeSeconds},
                                   {"retryAfterSeconds", state.waitSeconds}});
    });

    server.on("POST", "/api/auth/register-institute", [&store, shared](const FakeRequest &request) {
        VerificationState &state = *shared;
        const std::optional<Json> body = bodyOf(request);
        if (!body)
            return problem(400, "درخواست نامعتبر است.");
        if (auto refused = consentProblem(*body))
            return *refused;
        const std::string mobile = text(*body, "mobile");
        const std::string nationalCode = text(*body, "nationalCode");
        const std::string name = text(*body, "name");
        const std::string userName = text(*body, "userName");
        const std::string password = text(*body, "password");
        if (!matches(mobile, "^09[0-9]{9}$") || !validNationalCode(nationalCode))
            return problem(400, "شماره موبایل یا کد ملی معتبر نیست.");
        if (name.empty() || userName.empty() || QString::fromStdString(password).size() < 6)
            return problem(400, "نام مؤسسه، نام کاربری و رمز حداقل ۶ کاراکتری لازم است.");
        // Conflicts are checked before the challenge is consumed, so a taken user name leaves the
        // code usable for a corrected retry.
        const std::string conflict = store.with([&](Json &data) -> std::string {
            for (const Json &account : data.value("accounts", Json::array())) {
                if (account.value("userName", "") == userName)
                    return "این نام کاربری قبلاً گرفته شده است.";
                if (account.value("mobile", "") == mobile &&
                    account.value("user", Json::object())["employeeId"].is_null())
                    return "با این شماره موبایل قبلاً مؤسسه ثبت شده است.";
            }
            return {};
        });
        if (!conflict.empty())
            return problem(409, conflict);
        if (auto refused = challengeProblem(state, text(*body, "challengeId"), "register", mobile,
                                            text(*body, "verificationCode"), true))
            return *refused;

        // The new institute id is one above the largest found on account users and branches; with
        // 4 the largest, the institute gets 5. Its branch takes the default name when branchName
        // is empty.
        const Json user = store.with([&](Json &data) {
            qint64 instituteId = 0;
            for (const Json &account : data.value("accounts", Json::array()))
                instituteId =
                    std::max<qint64>(instituteId, account.value("user", Json::object()).value("instituteId", 0));
            for (const Json &branch : data.value("InstituteBranches", Json::array()))
                instituteId = std::max<qint64>(instituteId, branch.value("instituteId", 0));
            ++instituteId;
            Json &branches = data["InstituteBranches"];
            if (!branches.is_array())
                branches = Json::array();
            const std::string branchName = text(*body, "branchName");
            branches.push_back({{"instituteBranchId", DemoStore::nextId(branches, "instituteBranchId")},
                                {"instituteId", instituteId},
                                {"name", branchName.empty() ? "شعبه اصلی" : branchName},
                                {"address", ""},
                                {"phone", ""},
                                {"codePosti", ""},
                                {"createDate", DemoStore::now()},
                                {"updateDate", DemoStore::now()}});
            Json made = {{"instituteId", instituteId}, {"employeeId", nullptr}, {"name", name},
                         {"lastName", nullptr},        {"role", "Admin"},       {"typeEmployee", nullptr},
                         {"branchIds", nullptr}};
            Json &profiles = data["instituteProfiles"];
            if (!profiles.is_array())
                profiles = Json::array();
            profiles.push_back(
                {{"instituteId", instituteId}, {"name", name}, {"nationalCode", nationalCode}, {"mobile", mobile}});
            data["accounts"].push_back({{"userName", userName},
                                        {"password", password},
                                        {"role", "institute administrator"},
                                        {"mobile", mobile},
                                        {"user", made}});
            return made;
        });
        // The token is issued after `with` has returned, because issueToken locks the same store
        // mutex.
        std::printf("registered institute %lld for %s\n", user.value("instituteId", 0LL), userName.c_str());
        std::fflush(stdout);
        return FakeResponse::json({{"token", store.issueToken(user)}, {"user", user}});
    });
}

void registerRecoveryHandlers(FakeServer &server, DemoStore &store, const std::shared_ptr<VerificationState> &shared)
{
    // The account a request names by its user name and registered mobile.
    const auto accountExists = [&store](const std::string &userName, const std::string &mobile) {
        return store.with([&](Json &data) {
            for (const Json &account : data.value("accounts", Json::array()))
                if (account.value("userName", "") == userName && account.value("mobile", "") == mobile)
                    return true;
            return false;
        });
    };

    server.on("POST", "/api/auth/password-recovery/send-code", [shared, accountExists](const FakeRequest &request) {
        VerificationState &state = *shared;
        const std::optional<Json> body = bodyOf(request);
        // Only the "portal" account type is handled; any other type, or none, gets the generic
        // 400.
        if (!body || text(*body, "accountType") != "portal")
            return problem(400, "درخواست نامعتبر است.");
        const std::string userName = text(*body, "userName");
        const std::string mobile = text(*body, "mobile");
        if (!accountExists(userName, mobile))
            return problem(404, "حسابی با این نام کاربری و شماره موبایل پیدا نشد.");
        Challenge challenge;
        challenge.purpose = "recovery";
        challenge.mobile = mobile;
        challenge.userName = userName;
        const auto started = startChallenge(state, challenge);
        // Here the wait is sent as a Retry-After header and the body carries only the message.
        if (const qint64 *wait = std::get_if<qint64>(&started))
            return FakeResponse::json({{"message", "برای کد جدید کمی صبر کنید."}}, 429)
                .withHeader("Retry-After", QByteArray::number(*wait));
        return FakeResponse::json({{"challengeId", std::get<std::string>(started)},
                                   {"expiresInSeconds", state.lifetimeSeconds},
                                   {"retryAfterSeconds", state.waitSeconds},
                                   {"maskedMobile", masked(mobile)}});
    });

    // Shared by verify-code and reset. It first confirms that the challenge was issued for this
    // user name, because challengeProblem compares only purpose, mobile and code.
    const auto checked = [shared, accountExists](const Json &body, bool consume) -> std::optional<FakeResponse> {
        VerificationState &state = *shared;
        if (text(body, "accountType") != "portal")
            return problem(400, "درخواست نامعتبر است.");
        const std::string userName = text(body, "userName");
        const std::string mobile = text(body, "mobile");
        if (!accountExists(userName, mobile))
            return problem(404, "حسابی با این نام کاربری و شماره موبایل پیدا نشد.");
        {
            std::lock_guard lock(state.mutex);
            const auto found = state.challenges.find(text(body, "challengeId"));
            if (found == state.challenges.end() || found->second.userName != userName)
                return problem(400, "درخواست تأیید معتبر نیست؛ دوباره کد بگیرید.");
        }
        return challengeProblem(state, text(body, "challengeId"), "recovery", mobile, text(body, "code"), consume);
    };

    server.on("POST", "/api/auth/password-recovery/verify-code", [checked](const FakeRequest &request) {
        const std::optional<Json> body = bodyOf(request);
        if (!body)
            return problem(400, "درخواست نامعتبر است.");
        if (auto refused = checked(*body, false))
            return *refused;
        return FakeResponse::json(Json::object());
    });

    server.on("POST", "/api/auth/password-recovery/reset", [&store, checked](const FakeRequest &request) {
        const std::optional<Json> body = bodyOf(request);
        if (!body)
            return problem(400, "درخواست نامعتبر است.");
        const QString password = QString::fromStdString(text(*body, "newPassword"));
        // Length is checked in UTF-16 units before the challenge is looked at, so a rejected
        // password does not spend the code.
        if (password.size() < 6 || password.size() > 256)
            return problem(400, "رمز جدید باید بین ۶ تا ۲۵۶ کاراکتر باشد.");
        if (auto refused = checked(*body, true))
            return *refused;
        // Sets the new password on every account with this user name.
        store.with([&](Json &data) {
            for (Json &account : data["accounts"])
                if (account.value("userName", "") == text(*body, "userName"))
                    account["password"] = password.toStdString();
        });
        return FakeResponse::json({{"message", "رمز عبور تغییر کرد؛ با رمز جدید وارد شوید."}});
    });
}

} // namespace

void registerRegistrationHandlers(FakeServer &server, DemoStore &store)
{
    // One per server, held by its handlers: a later server in the same process (a test's, the
    // tour's next window size) starts with no code sent and no wait.
    const auto state = std::make_shared<VerificationState>();
    // Missing keys in the seed's "verification" keep the 300 s lifetime and 60 s wait.
    store.with([&state](Json &data) {
        const Json timing = data.value("verification", Json::object());
        state->lifetimeSeconds = timing.value("codeLifetimeSeconds", state->lifetimeSeconds);
        state->waitSeconds = timing.value("resendWaitSeconds", state->waitSeconds);
    });
    registerInstituteHandlers(server, store, state);
    registerRecoveryHandlers(server, store, state);
}
