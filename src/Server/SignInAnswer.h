#pragma once

#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

#include "Server/Json.h"

// The server's answer to a sign-in or to an institute's registration, read and checked as a
// whole before anything is stored. Each of the two reads the answer its own way.
struct SignInAnswer {
    QString token;
    int instituteId = 0;
    std::optional<int> employeeId; // none: the institute's administrator
    QString name;
    QString lastName;
    bool isBranchAdmin = false;
    int branchId = 0; // the first numeric element of "branchIds", for a branch administrator

    // The login's reading. Nothing when the answer carries no usable token or no user: the
    // caller shows `message` (or its own text). A field of the wrong type throws FormatFailure.
    static std::optional<SignInAnswer> fromJson(const Json &answer, std::optional<QString> *message);

    // The registration's reading: always an institute administrator. Nothing when the token,
    // the user or its "instituteId" is missing; a "user" that is no object, or an
    // "instituteId" that is no number or lies outside int, throws FormatFailure. A missing name
    // is `typedName`.
    static std::optional<SignInAnswer> fromRegistration(const Json &answer, const QString &typedName);
};

// Stores the signed-in account: the token first, then the preferences anew. On any failure
// nothing of it is left behind. Throws StoreFailure.
QCoro::Task<> storeAccount(SignInAnswer account);
// The same, answering whether it was stored; a failure goes to the console after `failureLine`.
QCoro::Task<bool> storeAccountOrLog(SignInAnswer account, const char *failureLine);
