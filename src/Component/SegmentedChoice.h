#pragma once

#include <QList>
#include <QStringList>
#include <QWidget>

class QPushButton;

// A single-choice control of side-by-side segments (the first at the start, right to left):
// exactly one segment is chosen at any time. Pressing another segment chooses it and reports
// the choice; pressing the chosen one changes nothing.
class SegmentedChoice : public QWidget
{
    Q_OBJECT

public:
    SegmentedChoice(const QStringList &segments, int chosen, QWidget *parent = nullptr);

    int chosen() const { return _chosen; }
    // Shows `index` as chosen without reporting it.
    void setChosen(int index);
    int count() const { return int(_segments.size()); }
    QPushButton *segment(int index) const { return _segments.value(index); }

Q_SIGNALS:
    // The user chose another segment.
    void chosenChanged(int index);

protected:
    void changeEvent(QEvent *event) override;

private:
    void restyle();

    QList<QPushButton *> _segments;
    int _chosen = 0;
};
