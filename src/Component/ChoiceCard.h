#pragma once

#include <QSize>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>

class QBoxLayout;
class QComboBox;
class QHBoxLayout;
class QPushButton;

// The pieces a small picker card is made of (the Jalali date dialog, the time picker): its
// choice lists, each under its label, a cancel and a confirm button, the white rounded card
// drawn behind them, and showing it over the window. A card's own widget holds these and keeps
// only what it picks.
namespace ChoiceCard {

// A choice list in the cards' style.
QComboBox *choices(const QString &objectName);
// box under its label, added to row.
void addLabelled(QBoxLayout *row, const QString &label, QComboBox *box, int stretch = 0);

struct Actions {
    QHBoxLayout *row;
    QPushButton *confirm;
};
// The two buttons every card ends with.
inline const QString CancelText = QStringLiteral("انصراف");
inline const QString ConfirmText = QStringLiteral("تأیید");
// "<prefix>Cancel" closes card with nothing, "<prefix>Confirm" with what chosen() gives.
Actions actions(QWidget *card, const QString &prefix, std::function<QVariant()> chosen);

// At least minimumWidth wide.
QSize atLeast(QSize natural, int minimumWidth);
// The white rounded card, from the card's paintEvent.
void paint(QWidget *card);

// A card's own widget: painted as the white rounded card, and at least `minimumWidth` wide.
class Card : public QWidget
{
public:
    explicit Card(int minimumWidth, QWidget *parent = nullptr) : QWidget(parent), _minimumWidth(minimumWidth) {}

    QSize sizeHint() const override { return atLeast(QWidget::sizeHint(), _minimumWidth); }

protected:
    void paintEvent(QPaintEvent *) override { paint(this); }

private:
    const int _minimumWidth;
};

// Shows card over the window (a tap outside closes it; confirm has the focus) while context
// is shown; what it closed with. A null value at once, the card deleted, when context is no
// longer shown.
QCoro::Task<QVariant> show(QWidget *context, QWidget *card, QPushButton *confirm);

} // namespace ChoiceCard
