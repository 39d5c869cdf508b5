#pragma once

#include <QAbstractButton>
#include <QString>
#include <QWidget>

#include "Component/ListBody.h"

class SearchBox;

// Reading and searching a list page as the user does, by the names the list pages share.

// What the page's list shows now (cards, the loading circle, an empty state...).
ListBody::Shown bodyShown(QWidget *page);
SearchBox *searchBox(QWidget *page);
// Types `text` into the page's search box: the text changes and the edit is reported.
void search(QWidget *page, const QString &text);
// The title of the empty state on screen ("" when none is shown), and its action button.
QString emptyTitle(QWidget *page);
QAbstractButton *visibleEmptyAction(QWidget *page);
