#include "Message/LoadingWidget.h"

#include <QLabel>
#include <QVBoxLayout>

#include "Message/CircularProgress.h"
#include "Platform/AppFonts.h"

LoadingWidget::LoadingWidget(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("loadingWidget"));
    auto *layout = new QVBoxLayout(this);
    layout->addStretch(1);
    auto *spinner = new CircularProgress(this, 36, Qt::white, QColor(0x00, 0x7F, 0x74));
    layout->addWidget(spinner, 0, Qt::AlignHCenter);
    layout->addSpacing(10);
    auto *label = new QLabel(QStringLiteral("... در حال بارگذاری"), this);
    label->setTextFormat(Qt::PlainText);
    label->setFont(AppFonts::font(QStringLiteral("iranSans-Regular"), 10));
    label->setStyleSheet(QStringLiteral("color: black; background: transparent;"));
    layout->addWidget(label, 0, Qt::AlignHCenter);
    layout->addStretch(1);
}
