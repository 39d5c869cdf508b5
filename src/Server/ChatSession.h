#pragma once

#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

#include "Server/AccountSession.h"

class QWidget;

// What the learning road, the learning-file tile and messaging share: the token, the base
// address for their absolute "/api/..." paths, and the way to end an expired session.

// The stored bearer token, read anew; nothing when none is stored.
QCoro::Task<std::optional<QString>> chatToken();

// Addresses::BaseUrl without its trailing slashes.
QString chatBaseUrl();

// Ends the session of a request sent in `session` (see AccountSession::expire): runs the shared
// single-flight sign-out and completes when it has run, while that sign-in is still the current
// one; a store's failure reaches the caller.
QCoro::Task<> expireChatSession(QWidget *context, AccountSession::Session session);
