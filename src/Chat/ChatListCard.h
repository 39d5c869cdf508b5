#pragma once

#include <QAbstractButton>
#include <QString>

#include <optional>

class QLabel;

// A row that leads to a conversation: a round avatar holding an icon, with a count badge while
// the count is above 0 (never capped), a bold title, a subtitle of a few lines cut with an
// ellipsis, and a chevron pointing left. A card that cannot open anything shows no chevron and
// takes no press. Every text is plain text.
class ChatListCard : public QAbstractButton
{
    Q_OBJECT

public:
    struct Inputs {
        QString icon; // of the icon set
        QString title;
        QString subtitle; // lines break at "\n"
        int subtitleLines = 1;
        std::optional<qint64> badge; // shown above 0
        bool opens = true;
    };

    explicit ChatListCard(Inputs inputs, QWidget *parent = nullptr);

    bool opens() const { return _opens; }

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool hitButton(const QPoint &pos) const override;

private:
    bool _opens;
};
