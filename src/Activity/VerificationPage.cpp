/*
 * Holds the state shared by the verification-code pages: a `CodeChallenge`, a busy flag, and the
 * way a failed request is reported. Both a change in the challenge and `setBusy` lead to the
 * subclass's `refresh`.
 */
#include "Activity/VerificationPage.h"

#include "Message/Attempt.h"
#include "Message/ShowToastError.h"
#include "Platform/PageGuard.h"

VerificationPage::VerificationPage(CodeChallenge::Face face, QWidget *parent) : QWidget(parent), _codeChallenge(face)
{
    // The challenge asks the page whether it is still shown before acting on its countdowns.
    _codeChallenge.setShown([this] { return PageGuard::isShown(this); });
    connect(&_codeChallenge, &CodeChallenge::changed, this, &VerificationPage::refresh);
}

void VerificationPage::setBusy(bool busy)
{
    // Clearing focus while busy ends any typing into the page's fields during the request.
    if (busy && window()->focusWidget())
        window()->focusWidget()->clearFocus();
    _busy = busy;
    refresh();
}

QCoro::Task<std::optional<VerificationChallenge>> VerificationPage::askForCode(VerificationRoad road, QString path,
                                                                               Json body, QString noChallengeText)
{
    const PageGuard guard(this);
    setBusy(true);
    QCoro::Task<VerificationChallenge> request =
        _codeChallenge.requestCode(std::move(road), std::move(path), std::move(body), std::move(noChallengeText));
    const Attempt<VerificationChallenge> asked = co_await attempt(std::move(request));
    // On failure `failed` has already toasted the text and cleared busy; on success the page stays
    // busy for the caller.
    if (!guard || failed(asked.failure))
        co_return std::nullopt;
    co_return asked.answer;
}

bool VerificationPage::failed(const std::optional<QString> &failure)
{
    if (!failure)
        return false;
    ShowToastError::showUnSuccess(*failure, this);
    setBusy(false);
    return true;
}
