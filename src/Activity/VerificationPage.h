#pragma once

#include <QString>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>

#include "Server/Json.h"
#include "Server/VerificationRequest.h"
#include "State/CodeChallenge.h"

// What the pages of a verification code share, password recovery and institute registration:
// the code's challenge with its countdowns, the busy state while one of their requests runs,
// and how a request's failure reaches the user. A page redraws itself in `refresh`, which runs
// whenever the challenge or the busy state changes.
class VerificationPage : public QWidget
{
    Q_OBJECT

public:
    bool busy() const { return _busy; }
    bool timerRunning() const { return _codeChallenge.ticking(); }

protected:
    VerificationPage(CodeChallenge::Face face, QWidget *parent);

    virtual void refresh() = 0;
    // Typing ends while a request runs.
    void setBusy(bool busy);
    // Asks for a code with the page busy: the challenge the server gave, for the page to take
    // and `issue`, still busy. None when the page went, or after the failure was shown and the
    // page is no longer busy.
    QCoro::Task<std::optional<VerificationChallenge>> askForCode(VerificationRoad road, QString path, Json body,
                                                                 QString noChallengeText);
    // Whether a request of the step failed; when it did, its text is shown and the page is no
    // longer busy.
    bool failed(const std::optional<QString> &failure);

    CodeChallenge _codeChallenge;

private:
    bool _busy = false;
};
