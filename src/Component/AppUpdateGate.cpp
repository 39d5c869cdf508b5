#include "Component/AppUpdateGate.h"

#include <QVBoxLayout>

AppUpdateGate::AppUpdateGate(QString app, QString packageId, QString baseUrl, QWidget *child, QWidget *parent)
    : QWidget(parent), app(std::move(app)), packageId(std::move(packageId)), baseUrl(std::move(baseUrl))
{
    setObjectName(QStringLiteral("appUpdateGate"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(child);
}
