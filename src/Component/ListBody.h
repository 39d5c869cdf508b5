#pragma once

#include <QList>
#include <QPointer>
#include <QStackedWidget>

class QScrollArea;
class QVBoxLayout;

// The body of a list page, by the first rule that holds: the loading indicator while the page
// loads, else its cards, else its empty state. The page hands over new cards after every load.
class ListBody : public QStackedWidget
{
    Q_OBJECT

public:
    enum class Shown { Loading, Cards, Empty };

    // `emptyState` is kept for the life of the body.
    explicit ListBody(QWidget *emptyState, QWidget *parent = nullptr);

    // Replaces the cards; the old ones go.
    void setCards(const QList<QWidget *> &cards);
    void setLoading(bool loading);

    Shown shown() const;
    QList<QWidget *> cards() const;
    QScrollArea *scrollArea() const { return _scroll; }

    // Room left under the last card, so the floating button never covers it.
    static constexpr int BottomRoom = 88;

private:
    void showCurrent();

    bool _loading = false;
    QList<QPointer<QWidget>> _cards;
    QWidget *_loadingWidget;
    QScrollArea *_scroll;
    QVBoxLayout *_cardColumn;
    QWidget *_empty;
};
