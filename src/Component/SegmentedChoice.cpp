#include "Component/SegmentedChoice.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPushButton>

#include "Component/BoxLayouts.h"
#include "Component/ButtonStyles.h"
#include "Component/FontStyles.h"
#include "Platform/Palette.h"
#include "Platform/StyleSheet.h"

namespace {
using Palette::Violet;
} // namespace

SegmentedChoice::SegmentedChoice(const QStringList &segments, int chosen, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("segmentedChoice"));
    auto *row = BoxLayouts::row(this, 0);
    const QFont font = FontStyles().bodySemiBold14().font;
    for (qsizetype i = 0; i < segments.size(); ++i) {
        auto *button = new QPushButton(segments[i], this);
        button->setObjectName(QStringLiteral("segment%1").arg(i));
        button->setCheckable(true);
        button->setFont(font);
        button->setMinimumHeight(40);
        button->setCursor(Qt::PointingHandCursor);
        row->addWidget(button, 1);
        _segments.append(button);
        // Each segment is a Tab stop of its own (a button group would keep only the chosen one in
        // the Tab order); choosing one unchecks the others here.
        connect(button, &QAbstractButton::clicked, this, [this, index = int(i)] {
            if (index == _chosen) {
                restyle(); // a press on the chosen one leaves it chosen
                return;
            }
            _chosen = index;
            restyle();
            Q_EMIT chosenChanged(index);
        });
    }
    setChosen(chosen);
}

void SegmentedChoice::setChosen(int index)
{
    if (index < 0 || index >= count())
        return;
    _chosen = index;
    restyle();
}

void SegmentedChoice::restyle()
{
    // The outer corners are rounded; in a right-to-left row the first segment stands at the right.
    const bool rtl = isRightToLeft();
    for (int i = 0; i < count(); ++i) {
        QPushButton *button = _segments[i];
        const bool chosen = i == _chosen;
        button->setChecked(chosen);
        const bool first = i == 0;
        const bool last = i == count() - 1;
        const bool roundRight = rtl ? first : last;
        const bool roundLeft = rtl ? last : first;
        button->setIcon(chosen ? Icons::icon(QStringLiteral("check-circle"), 16, Violet) : QIcon());
        button->setStyleSheet(StyleSheet(QStringLiteral("QPushButton"))
                                  .background(chosen ? Palette::TileViolet : Palette::White)
                                  .color(chosen ? Palette::Violet : Palette::Slate)
                                  .border(Palette::Violet)
                                  .padding(0, 12)
                                  .rightRadius(roundRight ? 20 : 0)
                                  .leftRadius(roundLeft ? 20 : 0)
                                  .iconBesideLabel()
                                  .disabledButton());
    }
}

void SegmentedChoice::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange)
        restyle();
}
