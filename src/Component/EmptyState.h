#pragma once

#include <QPixmap>
#include <QString>
#include <QWidget>

#include <functional>

// What a list shows when it has nothing: an icon in a grey circle, a title, a line under it and,
// when an action is given, a button with a plus that runs it.
class EmptyState : public QWidget
{
    Q_OBJECT

public:
    struct Inputs {
        QPixmap icon;
        QString title;
        QString subtitle;
        QString actionText;
        std::function<void()> onAction; // absent: no button
    };

    explicit EmptyState(Inputs inputs, QWidget *parent = nullptr);
};
