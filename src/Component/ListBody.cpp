#include "Component/ListBody.h"

#include <QScrollArea>
#include <QVBoxLayout>

#include "Message/LoadingWidget.h"

ListBody::ListBody(QWidget *emptyState, QWidget *parent) : QStackedWidget(parent), _empty(emptyState)
{
    setObjectName(QStringLiteral("listBody"));
    _loadingWidget = new LoadingWidget;
    addWidget(_loadingWidget);

    _scroll = new QScrollArea;
    _scroll->setObjectName(QStringLiteral("listScroll"));
    _scroll->setWidgetResizable(true);
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto *holder = new QWidget;
    holder->setObjectName(QStringLiteral("listHolder"));
    holder->setAutoFillBackground(false);
    _cardColumn = new QVBoxLayout(holder);
    _cardColumn->setContentsMargins(16, 8, 16, BottomRoom);
    _cardColumn->setSpacing(10);
    _cardColumn->addStretch(1);
    _scroll->setWidget(holder);
    _scroll->viewport()->setAutoFillBackground(false);
    addWidget(_scroll);

    addWidget(_empty);
    showCurrent();
}

void ListBody::setCards(const QList<QWidget *> &cards)
{
    for (const QPointer<QWidget> &card : std::as_const(_cards)) {
        if (card) {
            card->hide();
            // Later: the old card may hold the button whose press led here.
            card->deleteLater();
        }
    }
    _cards.clear();
    int at = 0;
    for (QWidget *card : cards) {
        _cardColumn->insertWidget(at++, card);
        _cards.append(card);
    }
    showCurrent();
}

void ListBody::setLoading(bool loading)
{
    _loading = loading;
    showCurrent();
}

ListBody::Shown ListBody::shown() const
{
    if (_loading)
        return Shown::Loading;
    return _cards.isEmpty() ? Shown::Empty : Shown::Cards;
}

QList<QWidget *> ListBody::cards() const
{
    QList<QWidget *> result;
    for (const QPointer<QWidget> &card : _cards)
        if (card)
            result.append(card);
    return result;
}

void ListBody::showCurrent()
{
    switch (shown()) {
    case Shown::Loading:
        setCurrentWidget(_loadingWidget);
        break;
    case Shown::Cards:
        setCurrentWidget(_scroll);
        break;
    case Shown::Empty:
        setCurrentWidget(_empty);
        break;
    }
}
