#pragma once

#include <QString>
#include <QWidget>

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

// The outline of a text field with its label: the label rests inside the field while it is
// empty and unfocused, and floats onto the top edge otherwise, where the outline breaks around
// it. An icon may stand at the start and a small widget (a toggle) at the end.
class OutlinedField : public QWidget
{
public:
    OutlinedField(QLineEdit *edit, QWidget *parent);
    // A field of several lines: the resting label stands on its first line.
    OutlinedField(QPlainTextEdit *edit, QWidget *parent);

    void setLabel(const QString &label);
    QString label() const { return _label; }
    void setRadius(qreal radius);
    // One of the client's icons (assets/icons), drawn at the start in the outline's colour.
    void setLeadingIcon(const QString &icon);
    // Placed after the text; the outline takes it over.
    void addTrailing(QWidget *widget);
    bool floating() const;

    static constexpr int LabelRise = 8;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void adopt(QWidget *edit);
    bool hasText() const;
    // Where the resting label stands: the line the first typed character would take.
    QRect restingBand() const;

    QWidget *_edit;
    QLineEdit *_line = nullptr;
    QPlainTextEdit *_plain = nullptr;
    QHBoxLayout *_row;
    QLabel *_icon = nullptr;
    QString _iconName;
    QString _label;
    qreal _radius = 8;
};
