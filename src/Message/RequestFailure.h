#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

// The failure of a request on any road, as a page reads it: what went wrong (kind), the status
// of a refusal, the Persian text shown to the user, and whether it has already been toasted (a
// failure is toasted at most once, wherever it travels). Its text form is the message alone.
// The roads that name their failures (ChatFailure, LearningFormatError,
// RegistrationRequestFailure) throw this type under their own name; a page may catch any of
// them as a RequestFailure.
class RequestFailure : public std::exception
{
public:
    enum class Kind {
        Local,          // the page's own check, before or after the server
        Refused,        // the server answered with a failed status (`status`)
        NoAnswer,       // refused, reset, cut or aborted: no whole answer
        TimedOut,       // no whole answer within the road's time
        TooLarge,       // an answer or a file past its limit
        SessionExpired, // the session ended (a 401 of its own sign-in, or no token)
        File,           // a file that could not be read or saved
    };

    explicit RequestFailure(QString text, Kind kind = Kind::Local, int status = 0)
        : message(std::move(text)), kind(kind), status(status), _utf8(message.toUtf8())
    {
    }

    const char *what() const noexcept override { return _utf8.constData(); }

    QString message;
    Kind kind;
    int status; // 0 unless the server answered
    mutable bool shown = false;

private:
    QByteArray _utf8;
};
