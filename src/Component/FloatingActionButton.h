#pragma once

#include <QToolButton>

#include <functional>

// The round button that floats over a page's bottom end corner (left in a right-to-left page)
// and follows the page's size.
class FloatingActionButton : public QToolButton
{
    Q_OBJECT

public:
    FloatingActionButton(const QString &icon, std::function<void()> onPressed, QWidget *host);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void place();

    static constexpr int Size = 56;
    static constexpr int Margin = 16;
};
