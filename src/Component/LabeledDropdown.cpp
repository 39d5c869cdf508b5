#include "Component/LabeledDropdown.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "Component/ButtonStyles.h"
#include "Component/FontStyles.h"
#include "Component/Palette.h"
#include "Component/WheelGuard.h"

namespace {
using Palette::Violet;
using Palette::Charcoal;
using Palette::HintGrey;
} // namespace

LabeledDropdown::LabeledDropdown(Inputs inputs, QWidget *parent) : QWidget(parent), _inputs(std::move(inputs))
{
    setLayoutDirection(Qt::RightToLeft);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);

    _caption = new QLabel(this);
    _caption->setObjectName(QStringLiteral("dropdownLabel"));
    _caption->setTextFormat(Qt::PlainText);
    _caption->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
    FontStyles().bodySmallRegular12(Violet).applyTo(_caption);
    _caption->setFixedHeight(QFontMetrics(_caption->font()).height());
    column->addWidget(_caption);

    auto *frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("dropdownFrame"));
    frame->setStyleSheet(QStringLiteral("QFrame#dropdownFrame { background: white; border: 1px solid #BDBDBD;"
                                        " border-radius: 8px; }"));
    auto *row = new QHBoxLayout(frame);
    row->setContentsMargins(12, 4, 12, 4);
    row->setSpacing(8);
    if (!_inputs.icon.isEmpty()) {
        auto *icon = new QLabel(frame);
        icon->setObjectName(QStringLiteral("dropdownIcon"));
        icon->setPixmap(Icons::pixmap(_inputs.icon, 20, Violet, devicePixelRatioF()));
        icon->setStyleSheet(QStringLiteral("border: none;"));
        row->addWidget(icon);
    }
    _box = new QComboBox(frame);
    _box->setObjectName(QStringLiteral("dropdownBox"));
    guardWheel(_box);
    _box->setPlaceholderText(_inputs.label);
    _box->setMinimumHeight(40);
    _box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    _box->setMinimumContentsLength(8);
    FontStyles::style(FontStyles::Regular, 14, Charcoal).applyTo(_box);
    _box->setStyleSheet(QStringLiteral("QComboBox { border: none; background: transparent; }"));
    row->addWidget(_box, 1);
    column->addWidget(frame);

    connect(_box, &QComboBox::activated, this, [this](int index) {
        refresh();
        if (index >= 0 && _inputs.onChosen)
            _inputs.onChosen(index);
    });
    refresh();
}

void LabeledDropdown::setItems(const QStringList &items, int current)
{
    const QSignalBlocker blocker(_box);
    _box->clear();
    _box->addItems(items);
    _box->setCurrentIndex(current >= 0 && current < items.size() ? current : -1);
    refresh();
}

void LabeledDropdown::setCurrentIndex(int index)
{
    const QSignalBlocker blocker(_box);
    _box->setCurrentIndex(index >= 0 && index < _box->count() ? index : -1);
    refresh();
}

int LabeledDropdown::currentIndex() const { return _box->currentIndex(); }

QString LabeledDropdown::currentText() const { return _box->currentIndex() >= 0 ? _box->currentText() : QString(); }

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
    _box->setEnabled(_box->count() > 0);
}
