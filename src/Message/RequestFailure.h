#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

// The failure of the main request road: the Persian text shown to the user, and whether it
// has already been toasted (a failure is toasted at most once, wherever it travels).
class RequestFailure : public std::exception
{
public:
    explicit RequestFailure(QString text) : message(std::move(text)), _utf8(message.toUtf8()) {}

    const char *what() const noexcept override { return _utf8.constData(); }

    QString message;
    mutable bool shown = false;

private:
    QByteArray _utf8;
};
