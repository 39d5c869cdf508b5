#pragma once

#include <QString>
#include <QWidget>

#include <functional>

class StyledButton;

// What a list or a conversation shows in place of what failed to load: a filled accent button
// with a refresh icon after its text, centred in the room it is given.
class RetryButton : public QWidget
{
    Q_OBJECT

public:
    RetryButton(const QString &text, const QString &buttonName, std::function<void()> onPressed,
                QWidget *parent = nullptr);

    StyledButton *button() const { return _button; }

    static inline const QString TryAgainText = QStringLiteral("تلاش دوباره");

private:
    StyledButton *_button;
};
