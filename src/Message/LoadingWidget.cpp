/*
 * Builds the loading placeholder: stretches above and below centre a spinner and a plain-text
 * label vertically. The spinner keeps its default negative value, so it turns as long as it is
 * shown and animations are on.
 */
#include "Message/LoadingWidget.h"

#include <QLabel>
#include <QVBoxLayout>

#include "Message/CircularProgress.h"
#include "Platform/AppFonts.h"
#include "Platform/Palette.h"
#include "Platform/StyleSheet.h"

LoadingWidget::LoadingWidget(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("loadingWidget"));
    auto *layout = new QVBoxLayout(this);
    layout->addStretch(1);
    // White arc over a teal track.
    auto *spinner = new CircularProgress(this, 36, Qt::white, Palette::Teal);
    layout->addWidget(spinner, 0, Qt::AlignHCenter);
    layout->addSpacing(10);
    auto *label = new QLabel(QStringLiteral("... در حال بارگذاری"), this);
    // Plain text, so the label is never read as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setFont(AppFonts::font(QStringLiteral("iranSans-Regular"), 10));
    label->setStyleSheet(StyleSheet::text(Palette::Black));
    layout->addWidget(label, 0, Qt::AlignHCenter);
    layout->addStretch(1);
}
