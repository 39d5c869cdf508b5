#include "Component/TimePicker.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

#include <QCoro/QCoroFuture>

#include "Component/FontStyles.h"
#include "Component/Palette.h"
#include "Component/WheelGuard.h"
#include "DateConvert/DateHelper.h"
#include "Platform/Navigator.h"
#include "Platform/PageGuard.h"

namespace {

using Palette::Violet;
using Palette::Charcoal;

QComboBox *numbers(const QString &objectName, int count, int current)
{
    auto *box = new QComboBox;
    box->setObjectName(objectName);
    guardWheel(box);
    box->setMaxVisibleItems(12);
    box->setMinimumHeight(40);
    FontStyles::style(FontStyles::Regular, 14, Charcoal).applyTo(box);
    for (int value = 0; value < count; ++value)
        box->addItem(DateHelper::persianDigits(QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'))), value);
    box->setCurrentIndex(current);
    return box;
}

QPushButton *action(const QString &text, const QString &objectName, bool filled)
{
    auto *button = new QPushButton(text);
    button->setObjectName(objectName);
    button->setCursor(Qt::PointingHandCursor);
    FontStyles().bodyRegular14(filled ? QColor(Qt::white) : Violet).applyTo(button);
    button->setStyleSheet(filled ? QStringLiteral("QPushButton { border: none; background: #5132B8; color: white;"
                                                  " padding: 8px 20px; border-radius: 18px; }"
                                                  "QPushButton:hover { background: #5f42c4; }")
                                 : QStringLiteral("QPushButton { border: none; background: transparent; color: #5132B8;"
                                                  " padding: 8px 12px; border-radius: 18px; }"
                                                  "QPushButton:hover { background: rgba(81, 50, 184, 20); }"));
    return button;
}

} // namespace

TimePickerDialog::TimePickerDialog(QTime initial, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("timePickerDialog"));
    setAttribute(Qt::WA_TranslucentBackground);
    setLayoutDirection(Qt::RightToLeft);
    if (!initial.isValid())
        initial = QTime(0, 0);

    _hours = numbers(QStringLiteral("timePickerHour"), 24, initial.hour());
    _minutes = numbers(QStringLiteral("timePickerMinute"), 60, initial.minute());

    auto *fields = new QHBoxLayout;
    fields->setSpacing(12);
    const std::pair<QString, QComboBox *> columns[] = {{HourText, _hours}, {MinuteText, _minutes}};
    for (const auto &[name, box] : columns) {
        auto *label = new QLabel(name);
        label->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
        FontStyles().bodySmallRegular12(Violet).applyTo(label);
        auto *column = new QVBoxLayout;
        column->setSpacing(4);
        column->addWidget(label);
        column->addWidget(box);
        fields->addLayout(column, 1);
    }

    auto *cancel = action(CancelText, QStringLiteral("timePickerCancel"), false);
    auto *confirm = action(ConfirmText, QStringLiteral("timePickerConfirm"), true);
    connect(cancel, &QPushButton::clicked, this, [this] {
        if (Navigator *navigator = navigatorKey())
            navigator->closeOverlay(this, QVariant());
    });
    connect(confirm, &QPushButton::clicked, this, [this] {
        if (Navigator *navigator = navigatorKey())
            navigator->closeOverlay(this, QVariant::fromValue(selectedTime()));
    });
    auto *actions = new QHBoxLayout;
    actions->setSpacing(8);
    actions->addStretch(1);
    actions->addWidget(cancel);
    actions->addWidget(confirm);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 20);
    layout->setSpacing(16);
    layout->addLayout(fields);
    layout->addLayout(actions);
}

QTime TimePickerDialog::selectedTime() const
{
    return QTime(_hours->currentData().toInt(), _minutes->currentData().toInt());
}

QSize TimePickerDialog::sizeHint() const
{
    const QSize natural = QWidget::sizeHint();
    return {std::max(300, natural.width()), natural.height()};
}

void TimePickerDialog::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    card.addRoundedRect(QRectF(rect()), 24, 24);
    painter.fillPath(card, Qt::white);
}

QCoro::Task<std::optional<QTime>> showTimePicker(QWidget *context, QTime initial)
{
    Navigator *navigator = navigatorKey();
    if (!navigator || !PageGuard::isShown(context))
        co_return std::nullopt;
    auto *dialog = new TimePickerDialog(initial);
    OverlayOptions options;
    options.closeOnTapOutside = true;
    options.defaultButton = dialog->findChild<QPushButton *>(QStringLiteral("timePickerConfirm"));
    options.owner = context;
    const QFuture<QVariant> closed = navigator->showDialog(dialog, options);
    const QVariant result = co_await closed;
    if (result.typeId() != QMetaType::QTime)
        co_return std::nullopt;
    co_return result.toTime();
}
