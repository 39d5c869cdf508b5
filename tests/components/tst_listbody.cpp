#include <QtTest>

#include <QAbstractScrollArea>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "Component/ListBody.h"
#include "Component/SearchBox.h"

namespace {

EmptyState::Inputs emptyWith(const QString &title)
{
    EmptyState::Inputs inputs;
    inputs.title = title;
    return inputs;
}

QString emptyTitle(ListBody *body)
{
    for (auto *label : body->findChildren<QLabel *>(QStringLiteral("emptyTitle")))
        if (label->isVisible())
            return label->text();
    return {};
}

// A window holding one list body, as a page would, with the factory's calls counted.
struct Window {
    QWidget window;
    ListBody *body = new ListBody(emptyWith(QStringLiteral("خالی")));
    QList<int> made;
    // Heights per index for measured cards; empty: every card asks for 60.
    std::function<int(int)> heightOf = [](int) { return 60; };

    Window()
    {
        window.setLayoutDirection(Qt::RightToLeft);
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(body);
        window.resize(400, 600);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }

    ListBody::CardFactory factory()
    {
        return [this](int index) {
            made << index;
            auto *card = new QLabel(QString::number(index));
            card->setObjectName(QStringLiteral("card%1").arg(index));
            card->setMinimumHeight(heightOf(index));
            return card;
        };
    }

    // Cards that show another record in place; `refuse` makes every refill fail.
    QList<int> refilled;
    bool refuse = false;
    QString list = QStringLiteral("a");
    ListBody::CardFactory namedFactory()
    {
        return [this](int index) {
            made << index;
            auto *card = new QLabel(list + QString::number(index));
            card->setMinimumHeight(heightOf(index));
            card->setFocusPolicy(Qt::StrongFocus);
            return card;
        };
    }
    ListBody::CardRefill refill()
    {
        return [this](QWidget *card, int index) {
            refilled << index;
            if (refuse)
                return false;
            auto *label = static_cast<QLabel *>(card);
            label->setText(list + QString::number(index));
            label->setMinimumHeight(heightOf(index));
            return true;
        };
    }
    // The built cards, each as its index and what it shows.
    QStringList shown() const
    {
        QStringList texts;
        for (QWidget *card : body->cards())
            texts << QString::number(body->indexOf(card)) + ":" + static_cast<QLabel *>(card)->text();
        return texts;
    }
    int cardWidgets() const
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return int(body->scrollArea()->viewport()->findChildren<QLabel *>(Qt::FindDirectChildrenOnly).size());
    }

    QScrollBar *bar() const { return body->scrollArea()->verticalScrollBar(); }
    int viewHeight() const { return body->scrollArea()->viewport()->height(); }
};

} // namespace

class ListBodyTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void tenThousandRecordsBuildOnlyTheCardsInView()
    {
        Window w;
        w.body->setGrid({.columns = 1, .cardHeight = 80, .spacing = 10});
        w.body->setCards(10000, w.factory());
        QCOMPARE(w.body->shown(), ListBody::Shown::Cards);
        const int built = int(w.body->cards().size());
        QVERIFY2(built > 0 && built < 30, qPrintable(QString::number(built)));
        QVERIFY(w.body->card(0));
        QCOMPARE(w.made.size(), built);

        // Scrolling step by step to the end never holds more than a window's worth.
        int most = 0;
        while (w.bar()->value() < w.bar()->maximum()) {
            w.bar()->setValue(w.bar()->value() + w.viewHeight());
            most = qMax(most, int(w.body->cards().size()));
        }
        QVERIFY(most < 30);
        QWidget *last = w.body->card(9999);
        QVERIFY(last);
        QCOMPARE(last->objectName(), QStringLiteral("card9999"));
        QCOMPARE(w.body->indexOf(last), 9999);
        QVERIFY(!w.body->card(0));
        // The last card ends the content, the room for the floating button under it.
        QCOMPARE(last->geometry().bottom() + 1 + ListBody::BottomRoom, w.viewHeight());

        // A jump to the middle builds that card, in view, and only its neighbours.
        w.body->scrollToIndex(5000);
        QWidget *middle = w.body->card(5000);
        QVERIFY(middle);
        QVERIFY(middle->isVisible());
        QVERIFY(w.body->scrollArea()->viewport()->rect().contains(middle->geometry()));
        QVERIFY(w.body->cards().size() < 30);
        QTRY_COMPARE(w.body->findChildren<QLabel *>(QStringLiteral("card9999")).size(), 0);
    }

    void twoColumnsOfFixedCardsRightToLeft()
    {
        Window w;
        w.body->setGrid({.columns = 2, .cardHeight = 220, .spacing = 12});
        w.body->setCards(5, w.factory());
        QWidget *first = w.body->card(0);
        QWidget *second = w.body->card(1);
        QWidget *third = w.body->card(2);
        QVERIFY(first && second && third && w.body->card(4));
        // The first card at the right, its neighbour 12 to its left, the next row 220 + 12 lower.
        QVERIFY(first->x() > second->x());
        QCOMPARE(first->x() - (second->x() + second->width()), 12);
        QCOMPARE(first->height(), 220);
        QCOMPARE(first->width(), second->width());
        QCOMPARE(third->y() - first->y(), 232);
        QCOMPARE(third->x(), first->x());
        // The odd one out stands alone at the start of the last row.
        QCOMPARE(w.body->card(4)->x(), first->x());
    }

    void measuredCardsNeverOverlap()
    {
        Window w;
        w.heightOf = [](int index) { return index % 3 == 0 ? 150 : 50; };
        w.body->setCards(300, w.factory());
        for (int step = 0; step < 6; ++step) {
            QList<QWidget *> cards = w.body->cards();
            QVERIFY(!cards.isEmpty());
            for (int i = 1; i < cards.size(); ++i) {
                const int index = w.body->indexOf(cards[i]);
                QCOMPARE(index, w.body->indexOf(cards[i - 1]) + 1);
                QCOMPARE(cards[i]->height(), w.heightOf(index));
                QCOMPARE(cards[i]->y(), cards[i - 1]->geometry().bottom() + 1 + 10);
            }
            w.bar()->setValue(w.bar()->value() + w.viewHeight());
        }
        w.body->scrollToIndex(299);
        QWidget *last = w.body->card(299);
        QVERIFY(last);
        QVERIFY(w.body->scrollArea()->viewport()->rect().contains(last->geometry()));
    }

    void newCardsReplaceTheOldOnes()
    {
        Window w;
        w.body->setCards(3, w.factory());
        QPointer<QWidget> old = w.body->card(0);
        w.made.clear();
        w.body->setCards(2, w.factory());
        QCOMPARE(w.made, (QList<int>{0, 1}));
        QVERIFY(w.body->card(0) != old);
        QTRY_VERIFY(!old);
        w.body->setCards(0, w.factory());
        QCOMPARE(w.body->shown(), ListBody::Shown::Empty);
        QVERIFY(w.body->cards().isEmpty());
    }

    // With a refill the cards a change or a scroll step no longer needs show the records coming
    // into view: the list shows what a list filled anew shows, and makes cards only where too
    // few were left (or a refill fails, or the card has the focus).
    void refilledCardsShowWhatNewOnesShow_data()
    {
        QTest::addColumn<int>("before");
        QTest::addColumn<int>("after");
        QTest::addColumn<int>("scrolled"); // pages scrolled before the change
        QTest::addColumn<bool>("refuse");
        QTest::addColumn<bool>("focusFirst");
        QTest::addColumn<bool>("makesCards");
        QTest::newRow("as long") << 500 << 500 << 0 << false << false << false;
        QTest::newRow("shorter") << 500 << 3 << 0 << false << false << false;
        QTest::newRow("longer") << 3 << 500 << 0 << false << false << true;
        QTest::newRow("after a scroll") << 500 << 500 << 3 << false << false << false;
        QTest::newRow("after a scroll, to a list that ends above it") << 500 << 20 << 6 << false << false << false;
        QTest::newRow("refills refused") << 500 << 500 << 0 << true << false << true;
        QTest::newRow("the focused card is not refilled") << 500 << 500 << 0 << false << true << true;
    }
    void refilledCardsShowWhatNewOnesShow()
    {
        QFETCH(int, before);
        QFETCH(int, after);
        QFETCH(int, scrolled);
        QFETCH(bool, refuse);
        QFETCH(bool, focusFirst);
        QFETCH(bool, makesCards);
        // The same steps on a list with a refill and on one without, in turn (one focus at a
        // time): what shows after the change and after each scroll step from there.
        struct Seen {
            QStringList shown;
            QList<QRect> places;
            int offset = 0;
            bool operator==(const Seen &) const = default;
        };
        const auto run = [&](bool refilling, bool &made, bool &focusedKept, bool &scrollMadeMore,
                             int &left) -> std::vector<Seen> {
            Window w;
            w.heightOf = [](int index) { return index % 4 == 0 ? 90 : 50; };
            const auto fill = [&](int count) {
                w.body->setCards(count, w.namedFactory(), refilling ? w.refill() : ListBody::CardRefill());
            };
            fill(before);
            for (int page = 0; page < scrolled; ++page)
                w.bar()->setValue(w.bar()->value() + w.viewHeight());
            QPointer<QWidget> focused = w.body->cards().first();
            if (focusFirst) {
                w.window.activateWindow();
                focused->setFocus();
                if (!QTest::qWaitFor([&] { return focused->hasFocus(); }))
                    return {};
            }
            w.made.clear();
            w.refuse = refuse;
            w.list = QStringLiteral("b");
            fill(after);
            made = !w.made.isEmpty();
            focusedKept = focused && w.body->cards().contains(focused.data());
            w.refuse = false;
            std::vector<Seen> seen;
            const auto look = [&] {
                Seen now{w.shown(), {}, w.bar()->value()};
                for (QWidget *card : w.body->cards())
                    now.places << card->geometry();
                seen.push_back(now);
            };
            look();
            scrollMadeMore = false;
            for (int step = 0; step < 3; ++step) {
                const int built = int(w.body->cards().size());
                w.made.clear();
                w.bar()->setValue(w.bar()->value() + w.viewHeight() / 2);
                look();
                // A step makes cards only for rows beyond those it let go.
                scrollMadeMore = scrollMadeMore || w.made.size() > qMax(0, int(w.body->cards().size()) - built);
            }
            // Whatever was set aside and not refilled goes.
            left = w.cardWidgets() - int(w.body->cards().size());
            return seen;
        };
        bool made = false, focusedKept = false, scrollMadeMore = false, plainMade = false, plainKept = false,
             plainMore = false;
        int left = -1, plainLeft = -1;
        const std::vector<Seen> refilled = run(true, made, focusedKept, scrollMadeMore, left);
        const std::vector<Seen> plain = run(false, plainMade, plainKept, plainMore, plainLeft);
        QVERIFY(!refilled.empty());
        QVERIFY(refilled == plain);
        QCOMPARE(made, makesCards);
        QVERIFY(!focusFirst || !focusedKept);
        QVERIFY(!scrollMadeMore);
        QCOMPARE(left, 0);
    }

    void emptyStateFollowsTheSearch()
    {
        Window w;
        w.body->setCards(0, w.factory());
        QCOMPARE(emptyTitle(w.body), QStringLiteral("خالی"));
        // Without a searching state the one given shows while searching too.
        w.body->setSearching(true);
        QCOMPARE(emptyTitle(w.body), QStringLiteral("خالی"));
        w.body->setEmptyStates(emptyWith(QStringLiteral("هنوز هنرجویی ثبت نشده")),
                               emptyWith(QStringLiteral("هنرجویی پیدا نشد")));
        QCOMPARE(emptyTitle(w.body), QStringLiteral("هنرجویی پیدا نشد"));
        w.body->setSearching(false);
        QCOMPARE(emptyTitle(w.body), QStringLiteral("هنوز هنرجویی ثبت نشده"));
    }

    void searchTextOutlivesTheLoadingIndicator()
    {
        Window w;
        QStringList changes;
        auto *search = new SearchBox(
            {.hint = QStringLiteral("جستجو"), .onChanged = [&changes](const QString &text) { changes << text; }});
        w.body->setTop(search);
        w.body->setCards(4, w.factory());
        QLineEdit *field = search->lineEdit();
        QCOMPARE(field->objectName(), QStringLiteral("searchField"));
        QCOMPARE(field->placeholderText(), QStringLiteral("جستجو"));
        field->setFocus();
        QTest::keyClicks(field, "ab");
        QCOMPARE(changes, (QStringList{"a", "ab"}));

        w.body->setLoading(true);
        QVERIFY(!search->isVisible());
        QCOMPARE(w.body->shown(), ListBody::Shown::Loading);
        w.body->setLoading(false);
        QPointer<SearchBox> same = w.body->findChild<SearchBox *>();
        QCOMPARE(same.data(), search);
        QVERIFY(search->isVisible());
        QCOMPARE(field->text(), QStringLiteral("ab"));
        QTRY_VERIFY(field->hasFocus());
        // Still above the empty state.
        w.body->setCards(0, w.factory());
        QVERIFY(search->isVisible());
    }

    void aHeadScrollsWithTheCardsAndFollowsItsHeight()
    {
        Window w;
        auto *head = new QWidget;
        auto *column = new QVBoxLayout(head);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        auto *filters = new QLineEdit(head);
        filters->setFixedHeight(100);
        column->addWidget(filters);
        auto *section = new QLabel(QStringLiteral("بخش"), head);
        section->setFixedHeight(300);
        section->hide();
        column->addWidget(section);
        w.body->setHead(head);
        w.body->setCards(50, w.factory());
        QCOMPARE(head->parentWidget(), w.body->scrollArea()->viewport());
        QCOMPARE(head->geometry(), QRect(0, 0, w.body->scrollArea()->viewport()->width(), 100));
        // The cards start under it, the grid's top margin apart.
        QCOMPARE(w.body->card(0)->y(), 100 + 8);

        w.bar()->setValue(50);
        QCOMPARE(head->y(), -50);
        QCOMPARE(w.body->card(0)->y(), 100 + 8 - 50);

        // A part of it shown moves the cards down; only the cards in view exist all along.
        section->show();
        QTRY_COMPARE(head->height(), 400);
        QCOMPARE(w.body->card(0)->y(), 400 + 8 - 50);
        QVERIFY(w.body->cards().size() < 30);

        // Its field, focused while scrolled away, comes into view.
        w.bar()->setValue(w.bar()->maximum());
        QVERIFY(!head->geometry().intersects(w.body->scrollArea()->viewport()->rect()));
        filters->setFocus();
        QTRY_VERIFY(filters->hasFocus());
        QTRY_COMPARE(w.bar()->value(), 0);

        // With no cards the head stays, in place of the empty state.
        w.body->setCards(0, w.factory());
        QCOMPARE(w.body->shown(), ListBody::Shown::Empty);
        QVERIFY(head->isVisible());
        QCOMPARE(emptyTitle(w.body), QString());
        w.body->setLoading(true);
        QVERIFY(!head->isVisible());
    }

    void clearButtonShowsForAnyText()
    {
        QWidget window;
        QStringList changes;
        int cleared = 0;
        auto *search = new SearchBox({.hint = {},
                                      .onChanged = [&changes](const QString &text) { changes << text; },
                                      .onCleared = [&cleared] { ++cleared; }},
                                     &window);
        window.show();
        QAbstractButton *clear = search->clearButton();
        QCOMPARE(clear->objectName(), QStringLiteral("searchClear"));
        QVERIFY(clear->isHidden());
        // Blanks alone are text: the button shows.
        QTest::keyClicks(search->lineEdit(), "  ");
        QCOMPARE(changes.last(), QStringLiteral("  "));
        QVERIFY(!clear->isHidden());
        clear->click();
        QCOMPARE(search->text(), QString());
        QVERIFY(clear->isHidden());
        QCOMPARE(cleared, 1);
        QCOMPARE(changes.size(), 2); // the clear is told through onCleared alone

        // Without onCleared the clear reads as a change to "".
        SearchBox plain({.hint = {}, .onChanged = [&changes](const QString &text) { changes << text; }});
        plain.setText(QStringLiteral("x"));
        QCOMPARE(changes.size(), 2); // set by code: no callback
        plain.clearButton()->click();
        QCOMPARE(changes.last(), QString());
    }
};

QTEST_MAIN(ListBodyTest)
#include "tst_listbody.moc"
