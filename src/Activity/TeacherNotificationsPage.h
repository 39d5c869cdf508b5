#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>

#include "Component/PageFrame.h"
#include "Server/Json.h"

class ListBody;

// The notifications the server holds for the signed-in account, whatever its role. Tapping an
// unread one marks it read and loads the list again.
class TeacherNotificationsPage : public QWidget
{
    Q_OBJECT

public:
    explicit TeacherNotificationsPage(QWidget *parent = nullptr);

    bool isLoading() const { return _inFlight > 0; }
    const QList<Json> &items() const { return _items; }
    ListBody *body() const { return _body; }

    QCoro::Task<> load();
    QCoro::Task<> markRead(qint64 id);

    // The id a tap may send: a JSON integer from 0 up, nothing for anything else.
    static std::optional<qint64> notificationId(const Json &item);
    static bool isRead(const Json &item);
    static QString titleOf(const Json &item);
    static QString messageOf(const Json &item);

    inline static const QString Title = QStringLiteral("اعلان\u200Cها");
    inline static const QString EmptyText = QStringLiteral("اعلانی برای شما ثبت نشده است.");
    inline static const QString NotReceivedText = QStringLiteral("اعلان\u200Cها دریافت نشد");
    inline static const QString InvalidText = QStringLiteral("پاسخ سرور معتبر نیست");
    inline static const QString DefaultTitle = QStringLiteral("اعلان");
    inline static const QString Path = QStringLiteral("api/notifications");

private:
    void rebuild();
    QWidget *buildCard(int index);

    QList<Json> _items;
    int _inFlight = 0;
    quint64 _newestLoad = 0;
    PageFrame _frame;
    ListBody *_body;
};
