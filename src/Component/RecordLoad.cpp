#include "Component/RecordLoad.h"

#include <QDebug>

#include "Message/ShowToastError.h"

void reportLoadFailure(const QString &consolePrefix, const std::exception &failure, QWidget *context)
{
    qDebug().noquote() << consolePrefix + QString::fromUtf8(failure.what());
    // What did not fit, for the developer; the user sees the fixed text only.
    if (const auto *format = dynamic_cast<const FormatFailure *>(&failure); format && !format->detail().empty())
        qDebug().noquote() << QString::fromStdString(format->detail());
    if (PageGuard::isShown(context))
        ShowToastError::showError(failure, context);
}
