#pragma once

#include <QPixmap>
#include <QString>
#include <QWidget>

#include <functional>

// What a list shows when it has nothing: an icon in a grey circle (when given), a title, a line
// under it and, when an action is given, a button with an icon (a plus unless told) that runs it.
class EmptyState : public QWidget
{
    Q_OBJECT

public:
    struct Inputs {
        QPixmap icon;
        QString title;
        QString subtitle;
        QString actionText;
        std::function<void()> onAction;              // absent: no button
        QString actionIcon = QStringLiteral("plus"); // of the icon set
        int actionHeight = 0;                        // 0: the button's own
    };

    explicit EmptyState(Inputs inputs, QWidget *parent = nullptr);
};
