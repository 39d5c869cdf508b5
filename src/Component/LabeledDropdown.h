#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

class QComboBox;
class QFrame;
class QLabel;

// A small labelled drop-down of the forms: an outlined box with an optional icon at its start,
// the label inside it while nothing is chosen and above it once something is. Items are plain
// text. Only the user's choice calls onChosen (QComboBox::activated): filling or refilling the
// items, or setting the current entry, never does. Without items it cannot be opened.
class LabeledDropdown : public QWidget
{
    Q_OBJECT

public:
    struct Inputs {
        QString label;
        QString icon; // an assets/icons name; empty: no icon
        std::function<void(int index)> onChosen;
    };

    explicit LabeledDropdown(Inputs inputs, QWidget *parent = nullptr);

    // Replaces the items; `current` -1 shows nothing chosen.
    void setItems(const QStringList &items, int current = -1);
    void setCurrentIndex(int index);
    int currentIndex() const;
    QString currentText() const;
    QStringList items() const;
    QString label() const { return _inputs.label; }
    QComboBox *comboBox() const { return _box; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refresh();

    Inputs _inputs;
    QLabel *_caption;
    QFrame *_frame;
    QComboBox *_box;
};
