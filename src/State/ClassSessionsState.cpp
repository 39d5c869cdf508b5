#include "State/ClassSessionsState.h"

#include <algorithm>

#include "ListItem/PersonName.h"
#include "Server/LearningApi.h"
#include "Server/LearningRead.h"

ClassSessionsState::ClassSessionsState(int classId, bool staffView, std::optional<QString> initialSessionDate,
                                       Road road, QObject *parent)
    : ScreenState(parent), classId(classId), staffView(staffView), _road(std::move(road)),
      _sessionDate(std::move(initialSessionDate))
{
}

QString ClassSessionsState::base() const
{
    return learningBasePath(classId);
}

QList<Json> ClassSessionsState::checkedRows(const Json &map, const char *key)
{
    try {
        return LearningRead::rows(map, key);
    } catch (const FormatFailure &) {
        return {};
    }
}

QList<Json> ClassSessionsState::detailRows(const char *key) const
{
    return _detail ? checkedRows(*_detail, key) : QList<Json>();
}

QString ClassSessionsState::studentName(const Json &row) const
{
    const std::optional<qint64> id = LearningRead::wholeNumber(LearningRead::field(row, "studentId"));
    Json student;
    if (id) {
        for (const Json &candidate : detailRows("students")) {
            if (LearningRead::wholeNumber(LearningRead::field(candidate, "studentId")) == id) {
                student = candidate;
                break;
            }
        }
    }
    return PersonName::shown(LearningRead::textOr(student, "name"), LearningRead::textOr(student, "lastName"),
                             id.value_or(0));
}

QCoro::Task<> ClassSessionsState::load()
{
    const Guard guard(this);
    if (!guard)
        co_return;
    _loading = true;
    _loadError.reset();
    Q_EMIT changed();
    std::optional<QString> failure;
    try {
        const QString path = LearningPath::sessions(base());
        const Json overview = co_await _road(QStringLiteral("GET"), path);
        if (!guard)
            co_return;
        QList<Json> sessions = LearningRead::rows(overview, "items");
        QList<Json> summaries = LearningRead::rows(overview, "studentSummaries");
        _sessions = std::move(sessions);
        _studentSummaries = std::move(summaries);
        _canEdit = staffView && LearningRead::isTrue(overview, "canEdit");
        _defaultSessionDate = LearningRead::text(overview, "defaultSessionDate");
        _classStartDate = LearningRead::text(overview, "classStartDate");
        _classEndDate = LearningRead::text(overview, "classEndDate");
        _scheduleMessage = LearningRead::text(overview, "scheduleMessage");
        const bool listed = _sessionDate && std::any_of(_sessions.cbegin(), _sessions.cend(), [this](const Json &row) {
                                return LearningRead::text(row, "sessionDate") == _sessionDate;
                            });
        if (!listed) {
            if (_defaultSessionDate)
                _sessionDate = _defaultSessionDate;
            else if (!_sessions.isEmpty())
                _sessionDate = LearningRead::text(_sessions.first(), "sessionDate");
            else
                _sessionDate.reset();
        }
        if (!_sessionDate)
            _detail.reset();
        Q_EMIT overviewChanged();
        Q_EMIT detailChanged();
        Q_EMIT changed();
        if (_sessionDate) {
            const QString date = *_sessionDate;
            co_await select(date);
        }
    } catch (const std::exception &e) {
        failure = LearningRead::errorText(e, OverviewFailedText);
    }
    if (!guard)
        co_return;
    _loadError = failure;
    _loading = false;
    Q_EMIT changed();
    Q_EMIT loaded();
}

QCoro::Task<> ClassSessionsState::select(QString date)
{
    const Guard guard(this);
    if (!guard)
        co_return;
    const quint64 ticket = ++_selectTicket;
    _sessionDate = date;
    _detailLoading = true;
    _detail.reset();
    Q_EMIT changed();
    std::optional<Json> answer;
    std::optional<QString> failure;
    try {
        const QString path = LearningPath::session(base(), date);
        Json received = co_await _road(QStringLiteral("GET"), path);
        // Lists of another shape fail here, once, rather than in every redraw.
        for (const char *key : {"tasks", "times", "attendance", "students"})
            LearningRead::rows(received, key);
        answer = std::move(received);
    } catch (const std::exception &e) {
        failure = LearningRead::errorText(e, ActionFailedText);
    }
    if (!guard || ticket != _selectTicket)
        co_return;
    if (answer) {
        _detail = std::move(answer);
        Q_EMIT detailChanged();
    } else {
        Q_EMIT failed(*failure);
    }
    if (!guard)
        co_return;
    _detailLoading = false;
    Q_EMIT changed();
}

QCoro::Task<> ClassSessionsState::deleteTask(Json task)
{
    const Guard guard(this);
    if (!guard)
        co_return;
    _detailLoading = true;
    Q_EMIT changed();
    std::optional<QString> failure;
    // Only a whole number from the server goes into the path; anything else sends nothing.
    if (const std::optional<qint64> id = LearningRead::integer(LearningRead::field(task, "sessionTaskId"))) {
        try {
            const QString path = LearningPath::task(base(), *id);
            const Json answer = co_await _road(QStringLiteral("DELETE"), path);
            Q_UNUSED(answer);
        } catch (const std::exception &e) {
            failure = LearningRead::errorText(e, ActionFailedText);
        }
    } else {
        failure = ActionFailedText;
    }
    if (!guard)
        co_return;
    if (failure)
        Q_EMIT failed(*failure);
    else
        co_await load();
    if (!guard)
        co_return;
    _detailLoading = false;
    Q_EMIT changed();
}
