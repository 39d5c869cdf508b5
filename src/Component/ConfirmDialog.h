#pragma once

#include <QString>

#include <QCoro/QCoroTask>

class QFrame;
class QVBoxLayout;

// A yes-or-no question over the window. It opens focused on the cancel button, the one that
// changes nothing: Enter there cancels, as Escape does. Answers true only when the user confirmed; cancelling, Escape,
// a tap outside (where allowed) or the dialog being closed answer false.
struct ConfirmDialogLook {
    QString title;
    QString message;
    QString cancelText = QStringLiteral("انصراف");
    QString confirmText;
    QString icon;               // an icon name, or a ":/" image tinted like one; none when empty
    bool outlinedCancel = true; // an outlined cancel button beside the filled one, else a text button
    bool closeOnTapOutside = false;
    // A delete: the icon in red, in a red-tinted circle beside the title, and a red confirm button.
    bool destructive = false;

    // The question before a delete: "حذف" on the red confirm button, beside a text cancel button.
    static ConfirmDialogLook deleting(QString title, QString message = {});
};

QCoro::Task<bool> askConfirmation(ConfirmDialogLook look);

// The white rounded card of a dialog over the window, named `name`, right to left, at least 340
// wide, and its column: 24 around, 20 under the last row, 12 between rows.
struct DialogCard {
    QFrame *card;
    QVBoxLayout *column;
};
DialogCard dialogCard(const QString &name);
