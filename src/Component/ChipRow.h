#pragma once

#include <QList>
#include <QStringList>
#include <QWidget>

#include <map>
#include <vector>

class QAbstractButton;
class QBoxLayout;
class QLayout;
class QPushButton;
class QScrollArea;

// A row of choice chips, at most one of them lit. A tap lights its chip and reports it; a tap
// on the lit chip keeps it lit and reports it again. The row either wraps onto further lines
// (8 apart, 4 between lines) or, as a strip, stays one line that scrolls sideways. A strip may
// hold hundreds (a year of days): only the chips in view and a margin exist, made as it scrolls.
class ChipRow : public QWidget
{
    Q_OBJECT

public:
    enum class Flow { Wrap, Strip };

    explicit ChipRow(Flow flow = Flow::Wrap, QWidget *parent = nullptr);

    // Replaces the chips (the same texts only move the light); -1 lights none.
    void setChips(const QStringList &texts, int selected);
    void setSelected(int index);
    // What the chips choose (a date), said before each chip's text; before setChips.
    void setChipName(const QString &what) { _chipName = what; }
    int selected() const { return _selected; }
    int count() const { return int(_texts.size()); }
    QStringList texts() const { return _texts; }
    // The chip at `index`; in a strip it is made when asked for, and goes again once out of
    // view (like a list's card).
    QAbstractButton *chip(int index) const;
    // The scroll area of a strip, else nothing.
    QScrollArea *scrollArea() const { return _scroll; }

    static constexpr int Spacing = 8;
    static constexpr int LineSpacing = 4;

Q_SIGNALS:
    // The chip at `index` was tapped and is lit now.
    void chipPressed(int index);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPushButton *makeChip(int index, QWidget *holder) const;
    void restyle();
    // A strip: sizes its holder to all the chips and makes and places those in view.
    void layoutStrip() const;
    void placeStrip() const;
    QPushButton *stripChip(int index) const;

    Flow _flow;
    QString _chipName;
    QStringList _texts;
    QList<QPushButton *> _chips; // a wrapping row's, all of them
    // A strip's: where each chip starts from the reading start, its width, and those made.
    std::vector<int> _starts;
    std::vector<int> _widths;
    int _chipHeight = 0;
    mutable std::map<int, QPushButton *> _built;
    mutable int _asked = -1;
    mutable bool _laying = false;
    mutable bool _layAgain = false;
    int _selected = -1;
    QWidget *_holder;
    QLayout *_layout;
    QScrollArea *_scroll = nullptr;
};
