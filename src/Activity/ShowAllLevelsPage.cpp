/*
 * Lists one institute's levels as cards, each with a drawn layers icon, its name, and edit and
 * delete buttons. The constructor sets the title, header, empty state, filter request and the
 * delete and edit callbacks, then hands them to makeList. One function, layersIcon, draws the
 * header, empty-state and card icons at different sizes and colours.
 */
#include "Activity/ShowAllLevelsPage.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

#include "Activity/Links.h"
#include "Component/BoxLayouts.h"
#include "Component/ClampedLabel.h"
#include "Component/FontStyles.h"
#include "Component/RecordCard.h"
#include "Platform/Palette.h"
#include "Server/Addresses.h"

namespace {
// Three stacked sheets: the levels' sign. Drawn, as the icon set has none.
QPixmap layersIcon(int size, QColor color)
{
    QPixmap pixmap = RecordCard::clearCanvas(size);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal w = size;
    const qreal sheet = w * 0.28;
    // Sheets are painted bottom first, with i going from 2 down to 0, so each higher sheet covers
    // its overlap with the one below. Each sheet is 0.28 of the size tall and the step between
    // sheets is 0.2, leaving 0.08 of overlap. For size 24 the tops fall at 2.88, 7.68 and 12.48,
    // and each sheet is 6.72 tall.
    for (int i = 2; i >= 0; --i) {
        const qreal top = w * 0.12 + i * w * 0.2;
        QPainterPath path;
        path.moveTo(w / 2, top);
        path.lineTo(w * 0.92, top + sheet / 2);
        path.lineTo(w / 2, top + sheet);
        path.lineTo(w * 0.08, top + sheet / 2);
        path.closeSubpath();
        // The top sheet gets no outline. The two lower ones get a white outline 5% of the size
        // wide, which marks the edge where the sheet above overlaps them.
        painter.setPen(QPen(i == 0 ? Qt::transparent : Qt::white, w * 0.05));
        painter.setBrush(color);
        painter.drawPath(path);
    }
    return pixmap;
}
} // namespace

ShowAllLevelsPage::ShowAllLevelsPage(int instituteId, QWidget *parent)
    : RecordListHolder(parent), instituteId(instituteId)
{
    setObjectName(QStringLiteral("ShowAllLevelsPage"));
    RecordList<LevelList>::Inputs in;
    in.look.title = QStringLiteral("سطح کلاس");
    in.look.showProfile = false;
    in.look.header = RecordListPage::Header{QStringLiteral("levels"), QStringLiteral("مقاطع آموزشی"),
                                            QStringLiteral("مدیریت مقاطع موسسه"), QStringLiteral("مقطع"),
                                            layersIcon(18, Palette::Violet)};
    in.look.empty =
        RecordListPage::state(QString(), QStringLiteral("هیچ مقطعی وجود ندارد"),
                              QStringLiteral("برای شروع یک مقطع جدید اضافه کنید"), QStringLiteral("افزودن مقطع"));
    // The state is given no icon name above, so a larger grey drawing is set here instead.
    in.look.empty.icon = layersIcon(44, Palette::BadgeGrey);
    in.look.addName = QStringLiteral("addLevelButton");
    in.look.addText = QStringLiteral("افزودن سطح");
    in.look.addLink = [instituteId] { return Links::addLevelPage(instituteId); };
    in.look.deleteLook =
        RecordListPage::question(QStringLiteral("حذف مقطع"), QStringLiteral(":/assets/images/delete.png"), true);
    in.look.deleteWrite =
        RecordListPage::deleteAt(Addresses::BaseUrl + Addresses::LevelsPath + QStringLiteral("delete"),
                                 QStringLiteral("مقطع با موفقیت حذف شد"), QStringLiteral("خطا در حذف"));
    in.load.url = Addresses::BaseUrl + Addresses::LevelsPath + QStringLiteral("filter");
    // Only the institute narrows the load.
    in.load.query = JsonQuery{{"instituteId", instituteId}};
    in.load.consolePrefix = QStringLiteral("Load Level Error : ");
    // A name of two lines makes a taller card.
    in.card = [this](const LevelList &level) { return _buildLevelCard(level); };
    in.deleteMessage = [](const LevelList &level) {
        // The question adds a second line saying the deletion cannot be undone.
        return RecordListPage::deleteQuestion(QStringLiteral("«") + BidiText::serverText(level.name) +
                                              QStringLiteral("»")) +
               QLatin1Char('\n') + QStringLiteral("این عملیات قابل بازگشت نیست.");
    };
    in.deleteBody = [](const LevelList &level) { return DeleteIdsBody::of(DeleteIdsBody::LevelIds, level.levelId); };
    in.editLink = [](const LevelList &level) { return Links::editLevelPage(level); };
    makeList(std::move(in));
}

QWidget *ShowAllLevelsPage::_buildLevelCard(const LevelList &level)
{
    const FontStyles fonts;
    auto *content = new QWidget;
    auto *row = BoxLayouts::row(content, 12);
    row->addWidget(RecordCard::iconTile(layersIcon(24, Palette::Violet), 48, Palette::TileGrey, 12, content), 0,
                   Qt::AlignTop);
    // The name takes up to two centred lines. The tile stays at the top when the name wraps.
    auto *name = new ClampedLabel(level.name, fonts.titleBold18(Palette::Ink), 2, Qt::AlignCenter, content);
    name->setObjectName(QStringLiteral("levelName"));
    row->addWidget(name, 1);

    // The buttons get the level's name as it is stored.
    const auto [edit, remove] = _list->cardButtons(level, true, level.name);
    // Edit comes before delete here; the teachers' cards use the reverse order.
    auto *card = new RecordCard(content, {{edit, 0}, {remove, 0}});
    card->setObjectName(QStringLiteral("levelCard"));
    return card;
}
