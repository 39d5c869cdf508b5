/*
 * Shows one class's exercise files as a column of collapsible cards, inside a stacked widget that
 * switches between a loading view and the scrolled list. The constructor builds the cards from the
 * files the shared class record already holds, then queues _loadItems. Each successful load or
 * delete writes the new list back into that record and hands it to setItems, which keeps the cards
 * whose tile entry is unchanged and builds the rest. _loads tracks requests in flight. rebuild
 * reads it to pick the view, disable the card buttons and drop the refresh action, and each
 * request method returns at once while it is set.
 */
#include "Activity/ShowClassFilesPage.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <QCoro/QCoroFuture>

#include "Activity/ClassFileFormPage.h"
#include "Activity/ClassPageParts.h"
#include "Activity/Links.h"
#include "Component/BoxLayouts.h"
#include "Component/ClampedLabel.h"
#include "Component/ConfirmDialog.h"
#include "Component/LearningFileTile.h"
#include "Component/PageFrame.h"
#include "Component/PlainLabel.h"
#include "Component/RecordCard.h"
#include "Component/RecordWrite.h"
#include "Message/LoadingWidget.h"
#include "Platform/BidiText.h"
#include "Platform/Navigator.h"
#include "Platform/PageGuard.h"
#include "Platform/Palette.h"
#include "Platform/StyleSheet.h"
#include "Server/Addresses.h"
#include "Server/GetData.h"

namespace {
using Palette::Ink;
using Palette::Magenta;
using Palette::MagentaTint;
using Palette::Muted;

} // namespace

ShowClassFilesPage::ShowClassFilesPage(std::shared_ptr<ClassList> classItem, QWidget *parent)
    : QWidget(parent), classItem(std::move(classItem))
{
    // The profile button is shown without an action.
    _frame = PageFrame(this, {.objectName = QStringLiteral("ShowClassFilesPage"),
                              .bar = {.title = AppTitle, .showProfile = true},
                              .back = PageFrame::Back::Close});

    // The loading view is index 0 and the scroll area is index 1; rebuild chooses between them by
    // pointer.
    _stack = new QStackedWidget(this);
    _loadingView = new LoadingWidget;
    _stack->addWidget(_loadingView);
    QScrollArea *scroll = PageFrame::scrollArea(nullptr, QStringLiteral("filesScroll"));
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *content = new QWidget;
    auto *list = BoxLayouts::column(content, 12, {16, 16, 16, 16});
    list->addWidget(_header());
    // placeCards shows this only while there are no cards; the cards column below it is then
    // empty.
    _emptyText = wrappedLabel(EmptyText, _fontStyles.bodyRegular14(Muted), content, "filesEmpty");
    _emptyText->setAlignment(Qt::AlignCenter);
    list->addWidget(_emptyText);
    // setItems and placeCards add cards to this column and take them out; the stretch after it
    // keeps a few cards at the top of the page.
    _cardsColumn = new QVBoxLayout;
    _cardsColumn->setSpacing(12);
    list->addLayout(_cardsColumn);
    list->addStretch(1);
    scroll->setWidget(content);
    _listView = scroll;
    _stack->addWidget(_listView);
    _frame.addBody(_stack);

    // A class's files are tens, not thousands: every card exists, so one that is downloading
    // can outlive a reload that left its file as it was.
    setItems(this->classItem ? this->classItem->classFiles : QList<ClassFileList>());
    // Once the page stands on the navigator.
    QTimer::singleShot(0, this, [this] { _loadItems(); });
}

QWidget *ShowClassFilesPage::_header()
{
    return ClassPageParts::listHeading(QStringLiteral("filesHeader"), QStringLiteral("document"), Magenta, HeaderText);
}

QString ShowClassFilesPage::headText(const ClassFileList &file)
{
    // Every type other than ClassFileType::train gets the second word.
    return BidiText::serverText(file.title) + QStringLiteral(" - ") +
           (file.classFileType == ClassFileType::train ? QStringLiteral("تمرین") : QStringLiteral("تکلیف"));
}

ClassFileCard *ShowClassFilesPage::_card(const ClassFileList &file)
{
    // The card keeps its file and the tile entry derived from it, and its signals are tied to that
    // card, so edit and delete act on the file the card was built from.
    auto *card = new ClassFileCard(file, ClassFileFormPage::tileEntry(file, classItem->classId));
    connect(card, &ClassFileCard::headTapped, this, [this, card] { toggleCard(card); });
    connect(card, &ClassFileCard::editRequested, this, [this, card] { _edit(card->file); });
    connect(card, &ClassFileCard::deleteRequested, this, [this, card] { _delete(card->file); });
    return card;
}

void ShowClassFilesPage::setItems(QList<ClassFileList> items)
{
    _items = std::move(items);
    // A card whose entry did not change stays as it is; the others are made anew.
    QList<ClassFileCard *> previous = _cards;
    _cards.clear();
    for (const ClassFileList &file : std::as_const(_items)) {
        const Json entry = ClassFileFormPage::tileEntry(file, classItem->classId);
        ClassFileCard *kept = nullptr;
        // Takes the first unclaimed old card with an equal entry, so two files with identical
        // entries each reuse their own card and no card is kept twice. With old entries A, B, C
        // and new A, C, D, the cards for A and C are kept, one is made for D and B's is removed.
        for (qsizetype i = 0; i < previous.size(); ++i) {
            if (previous[i]->entry == entry) {
                kept = previous.takeAt(i);
                break;
            }
        }
        _cards.append(kept ? kept : _card(file));
    }
    // Each dropped card leaves the layout and is hidden at once, and deleteLater defers its
    // destruction to the event loop instead of doing it during this call.
    for (ClassFileCard *gone : std::as_const(previous)) {
        _cardsColumn->removeWidget(gone);
        gone->hide();
        gone->deleteLater();
    }
    // placeCards runs before rebuild, so the enabled state that rebuild sets also covers cards
    // made just now.
    placeCards();
    rebuild();
}

void ShowClassFilesPage::placeCards()
{
    // Every card is taken out and put back in _items order, so a kept card moves to its new
    // position instead of staying where it was.
    for (ClassFileCard *card : std::as_const(_cards))
        _cardsColumn->removeWidget(card);
    for (qsizetype i = 0; i < _cards.size(); ++i) {
        _cardsColumn->addWidget(_cards[i]);
        // _openCard is an index into _cards and starts at 0, so the first card opens on the first
        // fill; -1 or an index past the end leaves all cards closed.
        _cards[i]->setOpen(i == _openCard);
        _cards[i]->show();
    }
    _emptyText->setVisible(_cards.isEmpty());
}

void ShowClassFilesPage::toggleCard(ClassFileCard *card)
{
    // A card that is no longer in _cards, such as one setItems has dropped, is ignored.
    const int index = int(_cards.indexOf(card));
    if (index < 0)
        return;
    // A second tap closes the card, and a tap on another card moves the opening there: with card 2
    // open, tapping 2 gives -1 and tapping 0 gives 0.
    _openCard = _openCard == index ? -1 : index;
    for (qsizetype i = 0; i < _cards.size(); ++i)
        _cards[i]->setOpen(i == _openCard);
}

void ShowClassFilesPage::rebuild()
{
    const bool loading = _loads.isLoading();
    // The loading view hides the list only when there is nothing to show; a reload over existing
    // files keeps the list visible, with its buttons disabled.
    _stack->setCurrentWidget(loading && _items.isEmpty() ? _loadingView : _listView);
    for (ClassFileCard *card : std::as_const(_cards))
        card->setActionsEnabled(!loading);
    // In place of a pull to refresh; one request of the page at a time.
    _frame.appBar()->setRefresh(loading ? std::function<void()>() : [this] { _loadItems(); });
}

void ShowClassFilesPage::_toggleLoading(bool value)
{
    // _loads is given the flag, and rebuild then reads isLoading from it.
    _loads.count(value);
    rebuild();
}

QCoro::Task<> ShowClassFilesPage::_loadItems()
{
    // The guard is checked after each await, since the page can close while a request is pending.
    const PageGuard guard(this);
    // A load already running makes this call do nothing, rather than send a second request.
    if (_loads.isLoading())
        co_return;
    RecordLoad load = ClassPageParts::lenientRecordsOf(Addresses::ClassFilesPath, classItem->classId,
                                                       RecordLoad::ListAt::Answer, LoadFailedText);
    // The load is given _loads, so the page's loading state follows this request.
    load.loads = &_loads;
    const std::function<void(bool)> onLoading = guard.callback(&ShowClassFilesPage::_toggleLoading);
    std::optional<QList<ClassFileList>> loaded = co_await loadRecords<ClassFileList>(load, this, onLoading);
    // A failed load leaves both the shown list and the class record as they were.
    if (!guard || !loaded)
        co_return;
    // Written back first, so the record shared with the opener holds the same list the page shows.
    classItem->classFiles = *loaded;
    setItems(std::move(*loaded));
}

QCoro::Task<> ShowClassFilesPage::_delete(ClassFileList file)
{
    const PageGuard guard(this);
    if (_loads.isLoading())
        co_return;
    ConfirmDialogLook look = ConfirmDialogLook::deleting(
        DeleteTitle, QStringLiteral("تمرین «") + BidiText::serverText(file.title) + QStringLiteral("» حذف شود؟"));
    look.closeOnTapOutside = true;
    const bool confirmed = co_await askConfirmation(look);
    // Checked again after the dialog, because a load could have started while it was open.
    if (!guard || !confirmed || _loads.isLoading())
        co_return;
    RecordWrite remove = RecordWrite::of(Addresses::BaseUrl + Addresses::ClassFilesPath + QStringLiteral("delete"),
                                         RecordWrite::Verb::Delete, DeletedText, DeleteFailedText);
    remove.body = DeleteIdsBody::of(DeleteIdsBody::ClassFileIds, file.classFileId);
    const std::function<void(bool)> onLoading = guard.callback(&ShowClassFilesPage::_toggleLoading);
    const WriteOutcome deleted = co_await writeRecord(remove, this, onLoading);
    if (!guard || !deleted)
        co_return;
    // On success the file is removed from the local list instead of being reloaded. Matching is by
    // classFileId, so every entry with that id goes.
    QList<ClassFileList> kept;
    for (const ClassFileList &item : std::as_const(_items))
        if (item.classFileId != file.classFileId)
            kept.append(item);
    // An open index now past the end is cleared: with three files and index 2 open, deleting any
    // one leaves two, and 2 becomes -1.
    if (_openCard >= kept.size())
        _openCard = -1;
    classItem->classFiles = kept;
    setItems(std::move(kept));
}

QCoro::Task<> ShowClassFilesPage::_edit(ClassFileList file)
{
    const PageGuard guard(this);
    if (_loads.isLoading())
        co_return;
    const QFuture<QVariant> closed = Links::push(Links::classFileFormPage(classItem->classId, file), this);
    const QVariant result = co_await closed;
    // Only a result that isExactlyTrue accepts leads to a reload; closing the form any other way
    // leaves the list as it is.
    if (!guard || !isExactlyTrue(result))
        co_return;
    co_await _loadItems();
}

ClassFileCard::ClassFileCard(ClassFileList file, Json entry, QWidget *parent)
    : QFrame(parent), file(std::move(file)), entry(std::move(entry))
{
    setObjectName(QStringLiteral("classFileCard"));
    // The card lays itself out right to left, whatever the application's direction.
    setLayoutDirection(Qt::RightToLeft);
    const FontStyles fonts;
    const ButtonStyles buttons;
    auto *column = BoxLayouts::column(this, 0, {12, 0, 12, 0});

    _head = new QWidget(this);
    _head->setObjectName(QStringLiteral("cardHead"));
    _head->setFixedHeight(55);
    _head->setCursor(Qt::PointingHandCursor);
    // The head is a fixed 55-pixel row with no button; this card's eventFilter turns its clicks
    // into headTapped.
    _head->installEventFilter(this);
    auto *headRow = BoxLayouts::row(_head, 8);
    auto *bar = new QFrame(_head);
    bar->setFixedSize(4, 28);
    bar->setStyleSheet(StyleSheet::rounded(Magenta, 2));
    headRow->addWidget(bar);
    headRow->addWidget(
        RecordCard::iconTile(Icons::pixmap(QStringLiteral("document"), 16, Magenta, 2.0), 28, MagentaTint, 8, _head));
    auto *title = new ClampedLabel(ShowClassFilesPage::headText(this->file), fonts.bodyBold14(Ink), 1,
                                   Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter, _head);
    title->setObjectName(QStringLiteral("cardTitle"));
    // Lets presses on the title fall through to the head, so the filter sees a tap anywhere on the
    // row.
    title->setAttribute(Qt::WA_TransparentForMouseEvents);
    headRow->addWidget(title, 1);
    _arrow = new QLabel(_head);
    _arrow->setObjectName(QStringLiteral("cardArrow"));
    headRow->addWidget(_arrow);
    column->addWidget(_head);

    _body = new QWidget(this);
    _body->setObjectName(QStringLiteral("cardBody"));
    auto *inside = BoxLayouts::column(_body, 10, {0, 0, 0, 12});
    auto *divider = new QFrame(_body);
    divider->setFrameShape(QFrame::HLine);
    divider->setStyleSheet(StyleSheet().color(Palette::Divider));
    inside->addWidget(divider);
    // The description label is made only when there is text, so an empty description adds no gap.
    if (!this->file.description.isEmpty()) {
        auto *description = wrappedLabel(this->file.description, fonts.bodyRegular14(Muted), _body, "cardDescription");
        inside->addWidget(description);
    }
    auto *tile = new LearningFileTile(this->entry, _body);
    tile->setObjectName(QStringLiteral("cardTile"));
    inside->addWidget(tile);
    auto *actions = BoxLayouts::row(12);
    auto *edit = buttons.editByIconButton10Bold([this] { Q_EMIT editRequested(); });
    edit->setObjectName(QStringLiteral("editButton"));
    // Each button's accessible name ends with the file's title, which tells apart the buttons of
    // different cards.
    edit->setAccessibleName(ButtonStyles::EditText + QLatin1Char(' ') + this->file.title);
    auto *remove = buttons.deleteByIconButton10Bold([this] { Q_EMIT deleteRequested(); });
    remove->setObjectName(QStringLiteral("deleteButton"));
    remove->setAccessibleName(ButtonStyles::DeleteText + QLatin1Char(' ') + this->file.title);
    actions->addWidget(edit, 1);
    actions->addWidget(remove, 1);
    // Kept so that setActionsEnabled can reach both buttons.
    _actions = {edit, remove};
    inside->addLayout(actions);
    column->addWidget(_body);
    // Every card starts closed; placeCards then opens the one at _openCard.
    setOpen(false);
}

void ClassFileCard::setOpen(bool open)
{
    _open = open;
    _body->setVisible(open);
    // One chevron image serves both states: it is turned 90 degrees when open and -90 when closed.
    _arrow->setPixmap(Icons::pixmap(QStringLiteral("chevron-left"), 18, Muted, devicePixelRatioF())
                          .transformed(QTransform().rotate(open ? 90 : -90)));
    const QString selector = QStringLiteral("QFrame#classFileCard");
    // The selector names this card's object name, so its border and background do not reach the
    // frames inside it, such as the divider and the head's bar.
    setStyleSheet(open ? StyleSheet::card(selector, 10, Palette::Lavender, 1.5)
                       : StyleSheet(selector).background(Palette::White).noBorder().radius(10));
}

void ClassFileCard::setActionsEnabled(bool enabled)
{
    for (QWidget *action : std::as_const(_actions))
        action->setEnabled(enabled);
}

bool ClassFileCard::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == _head && event->type() == QEvent::MouseButtonRelease) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        // Fires only for a left-button release still inside the head, so a press dragged off the
        // head does nothing.
        if (mouse->button() == Qt::LeftButton && _head->rect().contains(mouse->position().toPoint()))
            Q_EMIT headTapped();
        // Every release on the head is consumed, whatever the button or position.
        return true;
    }
    return QFrame::eventFilter(watched, event);
}
