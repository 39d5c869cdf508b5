/*
 * Turns the server's sign-in and registration answers into a SignInAnswer and stores one as the
 * current account. Each reader checks the whole answer first: it returns nothing for a missing
 * token or user and fails the read for a field of the wrong type. Only after that does
 * storeAccount write anything. It writes the token, begins the session and rewrites the account's
 * preferences, and it undoes both the preferences and the token if any step throws;
 * storeAccountOrLog turns that throw into false.
 */
#include "Server/SignInAnswer.h"

#include <QDebug>

#include <climits>
#include <cmath>

#include "Platform/CredentialStore.h"
#include "Platform/Log.h"
#include "Server/AccountSession.h"
#include "Server/AppPreferences.h"
#include "Server/GetData.h"
#include "Server/JsonFields.h"

std::optional<SignInAnswer> SignInAnswer::fromJson(const Json &answer, std::optional<QString> *message)
{
    const Json &object = JsonFields::object(answer, "answer");
    *message = std::nullopt;
    if (const Json *text = JsonFields::present(object, "message"); text && text->is_string())
        *message = JsonText::fromStd(text->get<std::string>());
    const Json *token = JsonFields::present(object, "token");
    const auto user = object.find("user");
    // The token is kept in its text form, whatever its type; an empty one cannot open any
    // request, so the sign-in failed.
    if (!token || token->is_null() || user == object.end() || !user->is_object())
        return std::nullopt;
    SignInAnswer account;
    account.token = HttpReplies::textForm(*token);
    if (account.token.isEmpty())
        return std::nullopt;
    account.instituteId = JsonFields::intOr(*user, "instituteId");
    // A missing "employeeId" marks the administrator, who is returned right after the name is
    // read.
    if (JsonFields::present(*user, "employeeId"))
        account.employeeId = JsonFields::requiredInt(*user, "employeeId");
    account.name = JsonFields::textOr(*user, "name");
    // An administrator has no last name: whatever the answer carries under it is not read.
    if (!account.employeeId)
        return account;
    account.lastName = JsonFields::textOr(*user, "lastName");

    const Json *role = JsonFields::present(*user, "role");
    const bool roleIsBranchAdmin = role && role->is_string() && role->get<std::string>() == "BranchAdmin";
    const Json *type = JsonFields::present(*user, "typeEmployee");
    if (type && !type->is_number())
        JsonFields::fail("typeEmployee", "a number");
    // Either test makes a branch administrator: the role "Teacher" with typeEmployee 1.0 is one,
    // while typeEmployee 2 without the "BranchAdmin" role is not.
    account.isBranchAdmin = roleIsBranchAdmin || (type && type->get<double>() == 1);
    if (account.isBranchAdmin) {
        if (const Json *ids = JsonFields::present(*user, "branchIds")) {
            if (!ids->is_array())
                JsonFields::fail("branchIds", "a list");
            // Elements that are not numbers are skipped and only the first number is read: ["x",
            // 7.9, 3] gives branchId 7.
            for (const Json &id : *ids) {
                if (!id.is_number())
                    continue;
                const double value = id.get<double>();
                // The range check comes before the cast, because converting a double outside int
                // is undefined; 2147483647.5 passes and is cut to INT_MAX.
                if (value < double(INT_MIN) || value >= double(INT_MAX) + 1.0)
                    JsonFields::fail("branchIds", "an id in range");
                account.branchId = int(value); // a fraction is cut to its whole part
                break;
            }
        }
    }
    return account;
}

std::optional<SignInAnswer> SignInAnswer::fromRegistration(const Json &answer, const QString &typedName)
{
    const Json &object = JsonFields::object(answer, "answer");
    const Json *token = JsonFields::present(object, "token");
    const Json *user = JsonFields::present(object, "user");
    if (!token)
        return std::nullopt;
    SignInAnswer account;
    account.token = HttpReplies::textForm(*token);
    if (account.token.isEmpty() || !user)
        return std::nullopt;
    if (!user->is_object())
        JsonFields::fail("user", "an object");
    const Json *id = JsonFields::present(*user, "instituteId");
    if (!id)
        return std::nullopt;
    if (!id->is_number())
        JsonFields::fail("instituteId", "a number");
    // Truncated before the range check, so 2147483647.9 becomes INT_MAX and passes, and -3.7
    // becomes -3.
    const double whole = std::trunc(id->get<double>());
    if (whole < double(INT_MIN) || whole > double(INT_MAX))
        JsonFields::fail("instituteId", "an id in range");
    account.instituteId = int(whole);
    const Json *name = JsonFields::present(*user, "name");
    // A present name is taken in its text form; only a missing one falls back to what was typed.
    account.name = name ? HttpReplies::textForm(*name) : typedName;
    return account;
}

QCoro::Task<> storeAccount(SignInAnswer account)
{
    CredentialStore &credentials = CredentialStore::instance();
    AppPreferences &preferences = AppPreferences::instance();
    std::exception_ptr failure;
    try {
        // The token is written first; if that throws, the rollback below still clears the
        // preferences and removes the token.
        co_await credentials.write(AccessTokenKey, account.token);
        AccountSession::began();
        // The earlier account's keys are cleared first, so an employee's values never remain under
        // an administrator's sign-in.
        clearAccountPreferences(preferences);
        preferences.setBool(PrefKeys::IsLogin, true);
        preferences.setInt(PrefKeys::InstituteId, account.instituteId);
        if (!account.employeeId) {
            preferences.setBool(PrefKeys::IsTeacher, false);
            preferences.setBool(PrefKeys::IsBranchAdmin, false);
            preferences.setString(PrefKeys::InstituteName, account.name);
        } else {
            preferences.setBool(PrefKeys::IsTeacher, !account.isBranchAdmin);
            preferences.setBool(PrefKeys::IsBranchAdmin, account.isBranchAdmin);
            preferences.setInt(PrefKeys::EmployeeId, *account.employeeId);
            preferences.setString(PrefKeys::EmployeeName, account.name);
            preferences.setString(PrefKeys::EmployeeLastName, account.lastName);
            if (account.isBranchAdmin)
                preferences.setInt(PrefKeys::BranchId, account.branchId);
        }
    } catch (...) {
        // The failure is only kept here, because a coroutine may not co_await inside a catch
        // handler; the cleanup's awaits run after the handler.
        failure = std::current_exception();
    }
    if (!failure)
        co_return;
    // Half an account is worse than none: the next start would open a hub that cannot work.
    try {
        // Each cleanup step has its own try, so one that fails does not skip the other, and the
        // store's failure, not a cleanup's, is rethrown.
        clearAccountPreferences(preferences);
    } catch (const std::exception &e) {
        qCDebug(lcAccount).noquote() << "Sign-in could not clear the preferences:" << e.what();
    }
    try {
        co_await credentials.remove(AccessTokenKey);
    } catch (const std::exception &e) {
        qCDebug(lcAccount).noquote() << "Sign-in could not delete the token:" << e.what();
    }
    std::rethrow_exception(failure);
}

QCoro::Task<bool> storeAccountOrLog(SignInAnswer account, const char *failureLine)
{
    bool stored = true;
    try {
        co_await storeAccount(std::move(account));
    } catch (const std::exception &e) {
        qCDebug(lcAccount).noquote() << failureLine << e.what();
        stored = false;
    }
    co_return stored;
}
