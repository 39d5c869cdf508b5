#include "Component/AppDistribution.h"

#include <QTimer>

#include <QCoro/QCoroTimer>

QCoro::Task<AppDistribution> AppDistribution::resolve()
{
    QTimer turn;
    turn.setSingleShot(true);
    turn.start(0);
    co_await turn;
    co_return AppDistribution{};
}

QString AppDistribution::shareText() const
{
    return QStringLiteral(
               "با «وسک موسسه» مدیریت شعبه\u200Cها، کلاس\u200Cها و ارتباط با هنرجویان را ساده\u200Cتر کنید.") +
           QLatin1Char('\n') + QStringLiteral("برای آشنایی و شروع، این لینک را باز کنید:") + QLatin1Char('\n') +
           PortalUrl;
}
