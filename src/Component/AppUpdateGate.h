#pragma once

#include <QString>
#include <QWidget>

// Wraps the whole window's content. For now it passes its child through unchanged.
class AppUpdateGate : public QWidget
{
    Q_OBJECT

public:
    AppUpdateGate(QString app, QString packageId, QString baseUrl, QWidget *child, QWidget *parent = nullptr);

    const QString app;
    const QString packageId;
    const QString baseUrl;
};
