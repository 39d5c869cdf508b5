#include "ListHelpers.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>

#include "Component/EmptyState.h"
#include "Component/SearchBox.h"
#include "UiHelpers.h"

ListBody::Shown bodyShown(QWidget *page)
{
    return page->findChild<ListBody *>()->shown();
}

SearchBox *searchBox(QWidget *page)
{
    return page->findChild<SearchBox *>(QStringLiteral("searchBox"));
}

void search(QWidget *page, const QString &text)
{
    QLineEdit *edit = searchBox(page)->lineEdit();
    edit->setFocus();
    edit->setText(text);
    Q_EMIT edit->textEdited(text);
    // What the page left for the next turn of the event loop (keys typed together are searched
    // once) happens before the test's next key, as the event loop would have it.
    QCoreApplication::sendPostedEvents();
}

QString emptyTitle(QWidget *page)
{
    for (auto *empty : page->findChildren<EmptyState *>())
        if (empty->isVisible())
            return empty->findChild<QLabel *>(QStringLiteral("emptyTitle"))->text();
    return {};
}

QAbstractButton *visibleEmptyAction(QWidget *page)
{
    for (auto *empty : page->findChildren<EmptyState *>())
        if (empty->isVisible())
            return findButton(empty, "emptyAction");
    return nullptr;
}
