#pragma once

#include <QList>
#include <QStringList>
#include <QWidget>

class QAbstractButton;
class QBoxLayout;
class QLayout;
class QPushButton;
class QScrollArea;

// A row of choice chips, at most one of them lit. A tap lights its chip and reports it; a tap
// on the lit chip keeps it lit and reports it again. The row either wraps onto further lines
// (8 apart, 4 between lines) or, as a strip, stays one line that scrolls sideways.
class ChipRow : public QWidget
{
    Q_OBJECT

public:
    enum class Flow { Wrap, Strip };

    explicit ChipRow(Flow flow = Flow::Wrap, QWidget *parent = nullptr);

    // Replaces the chips (the same texts only move the light); -1 lights none.
    void setChips(const QStringList &texts, int selected);
    void setSelected(int index);
    int selected() const { return _selected; }
    int count() const { return int(_chips.size()); }
    QStringList texts() const { return _texts; }
    QAbstractButton *chip(int index) const;
    // The scroll area of a strip, else nothing.
    QScrollArea *scrollArea() const { return _scroll; }

    static constexpr int Spacing = 8;
    static constexpr int LineSpacing = 4;

Q_SIGNALS:
    // The chip at `index` was tapped and is lit now.
    void chipPressed(int index);

private:
    void restyle();

    Flow _flow;
    QStringList _texts;
    QList<QPushButton *> _chips;
    int _selected = -1;
    QWidget *_holder;
    QLayout *_layout;
    QScrollArea *_scroll = nullptr;
};
