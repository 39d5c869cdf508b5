#pragma once

#include <QFrame>
#include <QList>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <memory>

#include "Component/ButtonStyles.h"
#include "Component/FontStyles.h"
#include "Component/PageFrame.h"
#include "Component/RecordLoad.h"
#include "ListItem/ClassList.h"
#include "Server/Json.h"

class ClassFileCard;
class QLabel;
class QStackedWidget;
class QVBoxLayout;

// The exercise files of one class as cards, one of them open with its description, download
// row and edit and delete buttons. Starts with the files the class record carries and writes
// every list it obtains back into that record, which it shares with its opener.
class ShowClassFilesPage : public QWidget
{
    Q_OBJECT

public:
    explicit ShowClassFilesPage(std::shared_ptr<ClassList> classItem, QWidget *parent = nullptr);

    const std::shared_ptr<ClassList> classItem;

    const QList<ClassFileList> &items() const { return _items; }
    int openCard() const { return _openCard; }
    bool isLoading() const { return _loads.isLoading(); }
    // The cards in list order.
    QList<ClassFileCard *> cards() const { return _cards; }

    QCoro::Task<> _loadItems();
    void _toggleLoading(bool value);
    QCoro::Task<> _delete(ClassFileList file);
    QCoro::Task<> _edit(ClassFileList file);

    // The head row's text: the title, " - " and the type's word.
    static QString headText(const ClassFileList &file);

    static inline const QString HeaderText = QStringLiteral("تمرین\u200Cها");
    static inline const QString EmptyText = QStringLiteral("تمرینی برای این کلاس ثبت نشده است");
    static inline const QString LoadFailedText = QStringLiteral("خطا در دریافت تمرین\u200Cها");
    static inline const QString DeleteTitle = QStringLiteral("حذف تمرین");
    static inline const QString DeletedText = QStringLiteral("تمرین حذف شد");
    static inline const QString DeleteFailedText = QStringLiteral("حذف تمرین انجام نشد");

private:
    QWidget *_header();
    ClassFileCard *_card(const ClassFileList &file);
    void setItems(QList<ClassFileList> items);
    void placeCards();
    void toggleCard(ClassFileCard *card);
    void rebuild();

    QList<ClassFileList> _items;
    int _openCard = 0;
    PageLoads _loads;
    FontStyles _fontStyles;
    ButtonStyles _buttonStyles;

    PageFrame _frame;
    QStackedWidget *_stack;
    QWidget *_loadingView;
    QWidget *_listView;
    QVBoxLayout *_cardsColumn;
    QLabel *_emptyText;
    QList<ClassFileCard *> _cards;
};

// One file's card: the head row that opens and closes it, and, while open, the description,
// the download tile and the edit and delete buttons.
class ClassFileCard : public QFrame
{
    Q_OBJECT

public:
    ClassFileCard(ClassFileList file, Json entry, QWidget *parent = nullptr);

    const ClassFileList file;
    // What the tile shows; a card whose entry is unchanged survives a reload, downloads and all.
    const Json entry;

    bool isOpen() const { return _open; }
    void setOpen(bool open);
    QWidget *headRow() const { return _head; }
    QWidget *body() const { return _body; }
    void setActionsEnabled(bool enabled);

Q_SIGNALS:
    void headTapped();
    void editRequested();
    void deleteRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool _open = false;
    QWidget *_head;
    QLabel *_arrow;
    QWidget *_body;
    QList<QWidget *> _actions;
};
