/*
 * Helpers shared by a class's pages: record loads filtered to that one class, and the heading row
 * placed over a page's list.
 */
#include "Activity/ClassPageParts.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QWidget>

#include "Component/BoxLayouts.h"
#include "Component/ButtonStyles.h"
#include "Component/FontStyles.h"
#include "Component/PlainLabel.h"
#include "Component/RecordCard.h"
#include "Platform/Palette.h"
#include "Platform/StyleSheet.h"
#include "Server/Addresses.h"

namespace ClassPageParts {

RecordLoad recordsOf(const QString &path, int classId)
{
    RecordLoad load;
    // The URL is BaseUrl, then `path`, then "filter", so `path` must end where "filter" can
    // follow. The query is a classIds array holding this class alone.
    load.url = Addresses::BaseUrl + path + QStringLiteral("filter");
    load.query = JsonQuery{{"classIds", Json::array({classId})}};
    return load;
}

RecordLoad lenientRecordsOf(const QString &path, int classId, RecordLoad::ListAt listAt, const QString &notAListText)
{
    // Uses the same URL and query as recordsOf; only the way the answer is read changes.
    RecordLoad load = recordsOf(path, classId);
    load.listAt = listAt;
    load.notAList = RecordLoad::NotAList::ToastsMessage;
    load.notAListText = notAListText;
    load.skipsNonObjects = true;
    return load;
}

QWidget *listHeading(const QString &name, const QString &icon, QColor tint, const QString &title)
{
    auto *header = new QWidget;
    header->setObjectName(name);
    auto *row = BoxLayouts::row(header, 8);
    // The icon is drawn white inside a tile filled with `tint`, followed by the title.
    row->addWidget(RecordCard::iconTile(Icons::pixmap(icon, 16, Qt::white, 2.0), 28, tint, 14, header));
    row->addWidget(plainLabel(title, FontStyles().bodyBold14(Palette::Ink), header));
    auto *line = new QFrame(header);
    line->setFrameShape(QFrame::HLine);
    line->setStyleSheet(StyleSheet().color(Palette::Divider));
    // Stretch 1 lets the divider take all the space left in the row after the tile and the title.
    row->addWidget(line, 1);
    return header;
}

} // namespace ClassPageParts
