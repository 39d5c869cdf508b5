/*
 * Runs an asynchronous request from a plain test function and records how it ended, and captures
 * debug output. capture stores either the value or a classified failure in a shared Outcome, then
 * sets done, so a test can poll done and read the rest. LogCapture installs a Qt message handler
 * for its lifetime and forwards each message to the handler it replaced. The handler finds its
 * instance through one static slot, which is set before installing and cleared after restoring.
 */
#pragma once

#include <QMutex>
#include <QMutexLocker>
#include <QStringList>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <typeinfo>

#include "Message/RequestFailure.h"
#include "Server/Json.h"
#include "Server/LearningApi.h"

// What one awaited request ended with.
struct Outcome {
    bool done = false;
    std::optional<Json> value;
    QString failureKind; // "RequestFailure", "FormatFailure", "LearningFormatError", other: the type name
    QString failureText;
    bool shown = false;
};

using Started = std::function<QCoro::Task<Json>()>;

// Starts a request from a plain test function and records how it ended; tests QTRY the result.
inline QCoro::Task<> capture(Started start, std::shared_ptr<Outcome> outcome)
{
    try {
        // Starting inside the try records a throw from start() itself, not only one from the
        // awaited task.
        QCoro::Task<Json> task = start();
        Json value = co_await std::move(task);
        outcome->value = std::move(value);
    } catch (const LearningFormatError &e) {
        outcome->failureKind = QStringLiteral("LearningFormatError");
        outcome->failureText = e.message;
    } catch (const RequestFailure &e) {
        outcome->failureKind = QStringLiteral("RequestFailure");
        outcome->failureText = e.message;
        outcome->shown = e.shown;
    } catch (const FormatFailure &e) {
        outcome->failureKind = QStringLiteral("FormatFailure");
        outcome->failureText = QString::fromUtf8(e.what());
    } catch (const std::exception &e) {
        // typeid names are implementation-defined, often mangled.
        outcome->failureKind = QString::fromLatin1(typeid(e).name());
        outcome->failureText = QString::fromUtf8(e.what());
    }
    // Set after every other field, so a test that sees done reads the final value or failure.
    outcome->done = true;
}

inline std::shared_ptr<Outcome> start(Started started)
{
    auto outcome = std::make_shared<Outcome>();
    // The shared pointer keeps the Outcome alive for the coroutine even after the caller drops its
    // copy.
    capture(std::move(started), outcome);
    return outcome;
}

// Every debug line written while it exists, for checks of what reaches the console.
class LogCapture
{
public:
    LogCapture()
    {
        current() = this;
        _previous = qInstallMessageHandler(&LogCapture::handler);
    }
    ~LogCapture()
    {
        qInstallMessageHandler(_previous);
        current() = nullptr;
    }
    QStringList lines() const
    {
        QMutexLocker lock(&_mutex);
        return _lines;
    }
    QStringList linesStartingWith(const QString &prefix) const
    {
        QStringList found;
        for (const QString &line : lines()) {
            if (line.startsWith(prefix))
                found.append(line);
        }
        return found;
    }

private:
    static LogCapture *&current()
    {
        // One slot shared by every instance: a newer capture replaces the older one.
        static LogCapture *capture = nullptr;
        return capture;
    }
    static void handler(QtMsgType type, const QMessageLogContext &context, const QString &text)
    {
        if (LogCapture *self = current()) {
            {
                // Scoped so the previous handler runs without holding the mutex.
                QMutexLocker lock(&self->_mutex);
                self->_lines.append(text);
            }
            if (self->_previous)
                self->_previous(type, context, text);
        }
    }

    mutable QMutex _mutex;
    QStringList _lines;
    QtMessageHandler _previous = nullptr;
};

// A page on the navigator for requests to be made for.
inline QWidget *makePage(const QString &name = QStringLiteral("RoadPage"))
{
    auto *page = new QWidget;
    page->setObjectName(name);
    return page;
}
