#pragma once

#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

#include "Server/Json.h"
#include "State/ScreenState.h"

// What the sessions screen of one class knows: the overview (the session dates, the students'
// final scores, the class's range, whether the account may edit), the selected date and its
// detail, and what is loading. Everything travels on the learning road. Only the newest of
// overlapping detail loads is applied.
class ClassSessionsState : public ScreenState
{
    Q_OBJECT

public:
    // The learning road as the screen asks it (the screen is the context a sign-out starts from).
    using Road = std::function<QCoro::Task<Json>(QString method, QString path)>;

    ClassSessionsState(int classId, bool staffView, std::optional<QString> initialSessionDate, Road road,
                       QObject *parent = nullptr);

    const int classId;
    const bool staffView;

    QString base() const;

    // Loads the overview, keeps the selected date while it is listed (else the server's default
    // date, else the first), then loads its detail.
    QCoro::Task<> load();
    // Selects a date and loads its detail.
    QCoro::Task<> select(QString date);
    // Deletes a task of the selected date, then loads anew; a task without a whole id sends
    // nothing and fails.
    QCoro::Task<> deleteTask(Json task);

    bool isLoading() const { return _loading; }
    bool isDetailLoading() const { return _detailLoading; }
    bool canEdit() const { return _canEdit; }
    const QList<Json> &sessions() const { return _sessions; }
    const QList<Json> &studentSummaries() const { return _studentSummaries; }
    const std::optional<Json> &detail() const { return _detail; }
    const std::optional<QString> &sessionDate() const { return _sessionDate; }
    const std::optional<QString> &loadError() const { return _loadError; }
    const std::optional<QString> &defaultSessionDate() const { return _defaultSessionDate; }
    const std::optional<QString> &classStartDate() const { return _classStartDate; }
    const std::optional<QString> &classEndDate() const { return _classEndDate; }
    const std::optional<QString> &scheduleMessage() const { return _scheduleMessage; }
    // The detail's list under `key` ("tasks", "times", "attendance", "students"); checked when it
    // arrived, so it never throws.
    QList<Json> detailRows(const char *key) const;
    // A list of an answer already checked when it arrived: a redraw never throws on it.
    static QList<Json> checkedRows(const Json &map, const char *key);
    // The name of the detail's student that `row` ("studentId") names.
    QString studentName(const Json &row) const;

    static inline const QString OverviewFailedText = QStringLiteral("دریافت جلسه\u200Cها ممکن نشد.");
    static inline const QString ActionFailedText = QStringLiteral("انجام عملیات ممکن نشد.");

Q_SIGNALS:
    // A flag, the selected date or the load error changed.
    void changed();
    // A new overview: the dates, the final scores and the range.
    void overviewChanged();
    // The detail was replaced (or dropped with its date).
    void detailChanged();
    // A detail load or a delete failed: the text to show.
    void failed(const QString &text);
    // A load ended, well or not, on a screen still shown.
    void loaded();

private:
    const Road _road;
    QList<Json> _sessions;
    QList<Json> _studentSummaries;
    std::optional<Json> _detail;
    std::optional<QString> _sessionDate;
    std::optional<QString> _loadError;
    std::optional<QString> _defaultSessionDate;
    std::optional<QString> _classStartDate;
    std::optional<QString> _classEndDate;
    std::optional<QString> _scheduleMessage;
    bool _loading = true;
    bool _detailLoading = false;
    bool _canEdit = false;
    quint64 _selectTicket = 0;
};
