#pragma once

#include <QColor>
#include <QPushButton>
#include <QString>

#include <functional>

class CircularProgress;

// The main buttons of the registration and recovery steps: filled, outlined or plain text.
// While busy it shows a small turning circle in place of its text and cannot be pressed.
class BusyButton : public QPushButton
{
    Q_OBJECT

public:
    enum class Kind { filled, outlined, text };

    BusyButton(const QString &text, Kind kind, QWidget *parent = nullptr);
    // One named `name` that runs `onClick` on each click.
    static BusyButton *named(const QString &text, Kind kind, QWidget *parent, const QString &name,
                             std::function<void()> onClick);

    void setBusy(bool busy);
    bool busy() const { return _busy; }
    // The text shown while not busy.
    void setLabel(const QString &text);
    QString label() const { return _label; }

    QSize sizeHint() const override;
    // Never below the room of the whole label: a layout short of room grows it, never cuts it.
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    static constexpr int Gap = 6; // between icon and label

    QString _label;
    QColor _spinnerColor;
    bool _busy = false;
    CircularProgress *_spinner = nullptr;
};
