#pragma once

#include <QPushButton>
#include <QString>

class QLabel;

// One row of the account centre's cards: an icon at the start, the title with an optional
// subtitle under it and, for rows that open a page, a forward chevron at the end. Server-free
// texts only, but shown as plain text all the same.
class AccountTile : public QPushButton
{
    Q_OBJECT

public:
    // `icon` of the icon set; no subtitle line when it is empty.
    AccountTile(const QString &icon, const QString &title, const QString &subtitle, bool chevron,
                QWidget *parent = nullptr);

    // An e-mail address reads left to right.
    void setSubtitleLeftToRight();

    QString title() const;
    QString subtitle() const;
    void setSubtitle(const QString &text);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *_title;
    QLabel *_subtitle;
};

// A white rounded card holding tiles one under the other, with thin dividers between the ones
// shown.
class AccountCard : public QWidget
{
    Q_OBJECT

public:
    explicit AccountCard(QWidget *parent = nullptr);
    void addRow(QWidget *row);

protected:
    void paintEvent(QPaintEvent *event) override;
};
