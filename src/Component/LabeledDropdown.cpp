/*
 * Shows a caption label above an outlined frame that holds an optional icon and a combo box. The
 * box's placeholder shows the label while nothing is chosen. refresh() moves the label up into the
 * caption once an entry is chosen, and disables the box while it has no items. An event filter on
 * the box copies its focus into a "focused" property on the frame, so the frame's stylesheet can
 * draw the violet border. setItems and setCurrentIndex block the box's signals, so onChosen runs
 * only from the activated signal.
 */
#include "Component/LabeledDropdown.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QEvent>
#include <QSignalBlocker>
#include <QStyle>
#include <QVBoxLayout>

#include "Component/BoxLayouts.h"
#include "Component/ButtonStyles.h"
#include "Component/FocusMark.h"
#include "Component/FontStyles.h"
#include "Component/WheelGuard.h"
#include "Platform/Palette.h"
#include "Platform/StyleSheet.h"

namespace {
using Palette::Charcoal;
using Palette::HintGrey;
using Palette::Violet;
} // namespace

LabeledDropdown::LabeledDropdown(Inputs inputs, QWidget *parent) : QWidget(parent), _inputs(std::move(inputs))
{
    setLayoutDirection(Qt::RightToLeft);
    auto *column = BoxLayouts::column(this, 4);

    _caption = new QLabel(this);
    _caption->setObjectName(QStringLiteral("dropdownLabel"));
    _caption->setTextFormat(Qt::PlainText);
    // AlignAbsolute makes AlignRight mean the physical right edge, so the widget's right-to-left
    // direction does not turn it into the left.
    _caption->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
    FontStyles().bodySmallRegular12(Violet).applyTo(_caption);
    // Fixed to one line of its font, so the caption keeps its room while its text is empty and the
    // frame does not shift when a choice fills it.
    _caption->setFixedHeight(QFontMetrics(_caption->font()).height());
    column->addWidget(_caption);

    auto *frame = _frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("dropdownFrame"));
    // The frame is the drop-down's face: it carries the focus mark of the box inside it.
    frame->setStyleSheet(StyleSheet::card(QStringLiteral("QFrame#dropdownFrame"), 8, Palette::DisabledLine)
                             .rule(QStringLiteral("QFrame#dropdownFrame[focused=\"true\"]"))
                             .border(Violet, 2));
    auto *row = BoxLayouts::row(frame, 8, {12, 4, 12, 4});
    if (!_inputs.icon.isEmpty()) {
        auto *icon = new QLabel(frame);
        icon->setObjectName(QStringLiteral("dropdownIcon"));
        icon->setPixmap(Icons::pixmap(_inputs.icon, 20, Violet, devicePixelRatioF()));
        icon->setStyleSheet(StyleSheet().noBorder());
        row->addWidget(icon);
    }
    _box = new QComboBox(frame);
    _box->setObjectName(QStringLiteral("dropdownBox"));
    guardWheel(_box);
    // QComboBox shows this text only while its current index is -1, which is the label's resting
    // place.
    _box->setPlaceholderText(_inputs.label);
    _box->setMinimumHeight(40);
    _box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    _box->setMinimumContentsLength(8);
    FontStyles::style(FontStyles::Regular, 14, Charcoal).applyTo(_box);
    _box->setStyleSheet(StyleSheet::flat(QStringLiteral("QComboBox")));
    // Named by its label, whatever is chosen. A screen reader on Linux names a drop-down by its
    // entry and finds its label through a label beside it: one stands in the frame, unseen.
    _box->setAccessibleName(_inputs.label);
    auto *told = new QLabel(_inputs.label, frame);
    told->setObjectName(QStringLiteral("dropdownName"));
    told->setTextFormat(Qt::PlainText);
    told->setBuddy(_box);
    told->hide();
    _caption->setBuddy(_box);
    _box->setProperty(FocusMark::OwnMark, true);
    _box->installEventFilter(this);
    row->addWidget(_box, 1);
    column->addWidget(frame);

    // refresh() runs before the callback, so onChosen already sees the caption filled and the
    // box's state up to date.
    connect(_box, &QComboBox::activated, this, [this](int index) {
        refresh();
        if (index >= 0 && _inputs.onChosen)
            _inputs.onChosen(index);
    });
    refresh();
}

bool LabeledDropdown::eventFilter(QObject *watched, QEvent *event)
{
    // A stylesheet rule keyed on a dynamic property is not re-evaluated on its own, so the frame
    // is unpolished and repolished after each change.
    if (watched == _box && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        _frame->setProperty("focused", event->type() == QEvent::FocusIn);
        _frame->style()->unpolish(_frame);
        _frame->style()->polish(_frame);
    }
    // The base class decides, so focus events still reach the box.
    return QWidget::eventFilter(watched, event);
}

void LabeledDropdown::setItems(const QStringList &items, int current)
{
    const QSignalBlocker blocker(_box);
    _box->clear();
    _box->addItems(items);
    // An out-of-range current such as 5 with two items becomes -1, leaving the placeholder
    // showing.
    _box->setCurrentIndex(current >= 0 && current < items.size() ? current : -1);
    refresh();
}

void LabeledDropdown::setCurrentIndex(int index)
{
    const QSignalBlocker blocker(_box);
    _box->setCurrentIndex(index >= 0 && index < _box->count() ? index : -1);
    refresh();
}

int LabeledDropdown::currentIndex() const
{
    return _box->currentIndex();
}

QString LabeledDropdown::currentText() const
{
    // Returns an explicit empty string while nothing is chosen.
    return _box->currentIndex() >= 0 ? _box->currentText() : QString();
}

QStringList LabeledDropdown::items() const
{
    QStringList texts;
    for (int i = 0; i < _box->count(); ++i)
        texts << _box->itemText(i);
    return texts;
}

void LabeledDropdown::refresh()
{
    _caption->setText(_box->currentIndex() >= 0 ? _inputs.label : QString());
    // With zero items the box is disabled, so it cannot be opened empty.
    _box->setEnabled(_box->count() > 0);
}
