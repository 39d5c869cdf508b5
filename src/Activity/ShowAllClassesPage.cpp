/*
 * Lists the classes of a branch, of a whole institute or of one teacher as searchable cards, and
 * wires their loading, deleting and editing to the shared record list. The constructor fills one
 * Inputs value and hands it to makeList. That value holds the looks, the filter request, the card
 * builder, the search text and the delete and edit callbacks. Each card is assembled by
 * _buildClassCard from the static text helpers and _buildInfoRow. The helpers need no page, so
 * they can also be called on their own. Whether the add controls get their name and text depends
 * on manages(), that is, on employeeId being 0.
 */
#include "Activity/ShowAllClassesPage.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "Activity/Links.h"
#include "Component/BoxLayouts.h"
#include "Component/ClampedLabel.h"
#include "Component/FontStyles.h"
#include "ListItem/PersonName.h"
#include "Platform/Digits.h"
#include "Platform/Palette.h"
#include "Server/Addresses.h"

namespace {
// Reads the image from the resource root, so "assets/images/class.png" is looked up as
// ":/assets/images/class.png". It is fitted into a size by size square without stretching. A
// missing resource gives an empty pixmap, and nothing is scaled.
QPixmap cardImage(const QString &path, int size)
{
    const QPixmap pixmap(QStringLiteral(":/") + path);
    return pixmap.isNull() ? QPixmap() : pixmap.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}
} // namespace

ShowAllClassesPage::ShowAllClassesPage(int branchId, int instituteId, int employeeId, QWidget *parent)
    : RecordListHolder(parent), branchId(branchId), instituteId(instituteId), employeeId(employeeId)
{
    setObjectName(QStringLiteral("ShowAllClassesPage"));
    RecordList<std::shared_ptr<ClassList>>::Inputs in;
    // The refresh stands for the pull gesture: with the list and with the empty state alike.
    in.look.refreshOverEmpty = true;
    in.look.grid = {.columns = 1, .cardHeight = 0, .spacing = 12};
    in.look.empty = RecordListPage::state(QStringLiteral("school"), QStringLiteral("هیچ کلاسی وجود ندارد"));
    // The line about "+" stands in the teachers' view too, where no add button exists.
    in.look.empty.subtitle = QStringLiteral("برای اضافه کردن کلاس جدید، روی + بزنید");
    in.look.noHit = RecordListPage::state(QStringLiteral("search-off"), QStringLiteral("کلاسی یافت نشد"),
                                          QStringLiteral("عبارت دیگری را جستجو کنید"));
    in.look.searchHint = QStringLiteral("جستجوی نام کلاس یا سطح");
    // The managers' add button stays available while the list loads.
    if (manages()) {
        in.look.empty.actionText = QStringLiteral("افزودن کلاس");
        in.look.addName = QStringLiteral("addClassButton");
        in.look.addText = QStringLiteral("افزودن کلاس");
    }
    // The add link is set in both views and captures the ids by value. Only the add button's name
    // and text, and the empty state's action, are set under manages().
    in.look.addLink = [branchId, instituteId] { return Links::addClassPage(branchId, instituteId); };
    in.look.deleteLook = RecordListPage::question(QStringLiteral("حذف کلاس"), QStringLiteral("delete"), false);
    in.look.deleteWrite =
        RecordListPage::deleteAt(Addresses::BaseUrl + Addresses::ClassesPath + QStringLiteral("delete"),
                                 QStringLiteral("کلاس با موفقیت حذف شد"), QStringLiteral("خطا در حذف کلاس"));
    in.look.deleteWrite.failurePrefix = QStringLiteral("Delete Class Error : ");
    in.load.url = Addresses::BaseUrl + Addresses::ClassesPath + QStringLiteral("filter");
    // filterQuery leaves out a branch or a teacher of 0, so one page serves the branch view, the
    // institute-wide view and the one-teacher view.
    in.load.query = filterQuery(branchId, instituteId, employeeId);
    in.load.consolePrefix = LoadErrorPrefix;
    in.card = [this](const std::shared_ptr<ClassList> &classItem) { return _buildClassCard(classItem); };
    // A search typed before a reload stays applied to the new list.
    in.searchTexts = [](const std::shared_ptr<ClassList> &classItem) {
        // Name and level are lowercased and joined into one text. For example, a class "Piano"
        // with level "Advanced" is searched as "piano advanced". A class without a level is
        // searched by its name followed by a single space.
        const QString level = classItem->level ? classItem->level->name : QString();
        return QStringList{classItem->name.toLower() + QLatin1Char(' ') + level.toLower()};
    };
    in.deleteMessage = [](const std::shared_ptr<ClassList> &classItem) {
        // The name goes through BidiText::serverText inside the «» quotes, the same way the card
        // title shows it.
        return RecordListPage::deleteQuestion(QStringLiteral("کلاس «") + BidiText::serverText(classItem->name) +
                                              QStringLiteral("»"));
    };
    in.deleteBody = [](const std::shared_ptr<ClassList> &classItem) {
        // The delete request names only this class's id.
        return DeleteIdsBody::of(DeleteIdsBody::ClassIds, classItem->classId);
    };
    in.editLink = [instituteId](const std::shared_ptr<ClassList> &classItem) {
        // The edit page gets the record itself, not its shared pointer, together with the page's
        // instituteId.
        return Links::editClassPage(*classItem, instituteId);
    };
    makeList(std::move(in));
}

JsonQuery ShowAllClassesPage::filterQuery(int branchId, int instituteId, int employeeId)
{
    // Example: filterQuery(5, 2, 0) gives {"instituteBranchIds":[5],"instituteId":2}, and
    // filterQuery(0, 2, 7) gives {"instituteId":2,"employeeIds":[7]}. The institute key is always
    // written, even when its value is 0.
    JsonQuery query = JsonQuery::object();
    if (branchId != 0)
        query["instituteBranchIds"] = Json::array({branchId});
    query["instituteId"] = instituteId;
    if (employeeId != 0)
        query["employeeIds"] = Json::array({employeeId});
    return query;
}

QString ShowAllClassesPage::getClassTimesText(const QList<ClassTimeList> &times)
{
    // An empty list returns one fixed line instead of an empty string, so a card's time row is
    // never blank.
    if (times.isEmpty())
        return QStringLiteral("زمان کلاس مشخص نشده");
    QStringList lines;
    for (const ClassTimeList &time : times)
        lines << time.day + QStringLiteral(" ها  ") + time.fromTime + QStringLiteral(" تا ") + time.toTime;
    return lines.join(QLatin1Char('\n'));
}

QString ShowAllClassesPage::teacherText(const ClassList &classItem)
{
    // The whole name in one isolate: "Sara Smith" keeps its order after the Persian word.
    if (!classItem.employee || PersonName::isBlank(classItem.employee->name, classItem.employee->lastName))
        return QStringLiteral("استاد مشخص نشده");
    return QStringLiteral("استاد ") + PersonName::shown(classItem.employee->name, classItem.employee->lastName, 0);
}

QString ShowAllClassesPage::titleText(const ClassList &classItem)
{
    // A level whose name is only spaces counts as no level, so the title never ends in a dangling
    // " - ".
    if (classItem.level && !classItem.level->name.trimmed().isEmpty())
        return BidiText::serverText(classItem.name) + QStringLiteral(" - ") +
               BidiText::serverText(classItem.level->name);
    return BidiText::serverText(classItem.name);
}

QWidget *ShowAllClassesPage::_buildInfoRow(const QString &imagePath, const QString &text, const char *objectName,
                                           int maxLines)
{
    auto *row = new QWidget;
    auto *line = BoxLayouts::row(row, 10);
    // The icon is scaled to 18 pixels inside a 30-pixel violet tile. It stays at the top of the
    // row when the text wraps onto several lines.
    line->addWidget(RecordCard::iconTile(cardImage(imagePath, 18), 30, Palette::TileViolet, 8, row), 0, Qt::AlignTop);
    // The label takes the row's remaining width and cuts its text at maxLines lines. The caller's
    // objectName makes each row findable by name.
    auto *label = new ClampedLabel(text, FontStyles().bodyRegular14(Palette::Ink), maxLines,
                                   Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter, row);
    label->setObjectName(QString::fromLatin1(objectName));
    line->addWidget(label, 1);
    return row;
}

QWidget *ShowAllClassesPage::_buildClassCard(const std::shared_ptr<ClassList> &classItem)
{
    const ClassList &shown = *classItem;
    auto *content = new QWidget;
    auto *column = BoxLayouts::column(content, 8);

    auto *icon = new QLabel(content);
    icon->setPixmap(cardImage(QStringLiteral("assets/images/class.png"), 28));
    column->addLayout(RecordCard::heading(icon, Qt::AlignVCenter, titleText(shown),
                                          FontStyles::style(FontStyles::SemiBold, 16, Palette::Violet), 1,
                                          QStringLiteral("classTitle"), content));

    // A class without a branch still gets this row, with an empty name after the word.
    const QString branch = shown.instituteBranch ? shown.instituteBranch->name : QString();
    column->addWidget(_buildInfoRow(QStringLiteral("assets/images/branch.png"),
                                    QStringLiteral("شعبه ") + BidiText::serverText(branch), "classBranch", 2));
    column->addWidget(
        _buildInfoRow(QStringLiteral("assets/images/teacher.png"), teacherText(shown), "classTeacher", 2));
    // The count is the size of the class's loaded student list, written in Persian digits.
    column->addWidget(_buildInfoRow(QStringLiteral("assets/images/student.png"),
                                    Digits::persian(shown.classStudents.size()) + QStringLiteral(" دانشجو"),
                                    "classStudentCount", 2));
    // The label breaks its lines at a line separator, not at a line feed.
    const QString times = getClassTimesText(shown.classTimes).replace(QLatin1Char('\n'), QChar::LineSeparator);
    // The label allows up to four lines, one per weekly time; any further times are cut off by the
    // label.
    column->addWidget(_buildInfoRow(QStringLiteral("assets/images/time.png"), times, "classTimes", 4));

    // Disabled while the class's hub is not built; then a tap on the card does nothing either. The
    // hub gets the list's own record: what it reloads into it, the list shows.
    QAbstractButton *view = RecordListPage::viewButton(QStringLiteral("مشاهده"), QStringLiteral("eye"),
                                                       Links::showOneClassPage(classItem), content);
    column->addWidget(view, 0, Qt::AlignLeft);
    // The list finishes the card from the shared record, the built content and the view button.
    // manages() is passed along, and the class name is given as the record's name.
    return _list->openingCard(classItem, content, view, manages(), QStringLiteral("classCard"), shown.name);
}
