/*
 * Lists every teacher of the institute as cards showing the name, a class count and a course
 * count. New teachers are added for a given branch, or through a branch picker when there is none.
 * The constructor fills the people-grid look, the request and the card builder, lets EmployeeRows
 * add the row actions, and then calls makeList. _buildEmployeeCard builds each card from a
 * gradient-badge heading and two _buildInfoRow lines, and GreyChip paints the grey box behind each
 * count.
 */
#include "Activity/ShowAllTeachersPage.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "Activity/Links.h"
#include "Component/BoxLayouts.h"
#include "Component/ClampedLabel.h"
#include "Activity/EmployeeRows.h"
#include "Component/FontStyles.h"
#include "ListItem/ClassList.h"
#include "ListItem/InstituteBranchCourseList.h"
#include "Platform/Digits.h"
#include "Platform/Palette.h"
#include "Server/Addresses.h"

namespace {
// Start and end colours of the three badge gradients. The teacher gradient ends in
// Palette::Violet, which is passed where the badge is made.
constexpr QColor TeacherFrom = Palette::Purple;
constexpr QColor ClassFrom = Palette::SkyBlue;
constexpr QColor ClassTo = Palette::Blue;
constexpr QColor CourseFrom = Palette::LightEmerald;
constexpr QColor CourseTo = Palette::Emerald;

QPixmap teacherBadge(const QString &image, int size, const QColor &from, const QColor &to)
{
    // The last two values scale with the badge: 44 gives 11 and 8.8, and 28 gives 7 and 5.6.
    return RecordCard::gradientBadge(image, size, from, to, size / 4.0, size / 5.0);
}

// The light grey rounded label of an info row, painted rather than style-sheeted.
class GreyChip : public QWidget
{
public:
    explicit GreyChip(QWidget *parent) : QWidget(parent) {}

protected:
    // Only a rounded rectangle of radius 8 over the whole widget is painted. The child label draws
    // its text on top of it.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath box;
        box.addRoundedRect(QRectF(rect()), 8, 8);
        painter.fillPath(box, Palette::TileGrey);
    }
};
} // namespace

ShowAllTeachersPage::ShowAllTeachersPage(int instituteId, int branchId, QWidget *parent)
    : RecordListHolder(parent), instituteId(instituteId), branchId(branchId)
{
    setObjectName(QStringLiteral("ShowAllTeachersPage"));
    RecordList<EmployeeList>::Inputs in;
    in.look = RecordListPage::peopleGrid({.emptyTitle = QStringLiteral("هنوز کارمندی ثبت نشده"),
                                          .emptySubtitle = QStringLiteral("برای شروع، اولین کارمند را اضافه کنید"),
                                          .emptyAction = QStringLiteral("افزودن کارمند"),
                                          .noHitTitle = QStringLiteral("کارمندی پیدا نشد")});
    in.look.addName = QStringLiteral("addTeacherButton");
    in.look.addText = QStringLiteral("افزودن استاد");
    // Without a branch the institute administrator first picks the teacher's branches.
    in.look.addLink = [instituteId, branchId] {
        // A branchId below 1 opens the picker. Otherwise the add page gets the institute, a
        // one-item branch list and 0.
        return branchId < 1 ? Links::teacherBranchPickerPage(instituteId)
                            : Links::addEmployeePage(instituteId, {branchId}, 0);
    };
    in.look.deleteLook = RecordListPage::question(QStringLiteral("حذف کارمند"), QStringLiteral("delete"), true);
    in.look.deleteWrite =
        RecordListPage::deleteAt(Addresses::BaseUrl + Addresses::EmployeesPath + QStringLiteral("Delete"),
                                 QStringLiteral("کارمند با موفقیت حذف شد"), QStringLiteral("خطا در حذف کارمند"));
    in.load.url = Addresses::BaseUrl + Addresses::EmployeesPath + QStringLiteral("Filter");
    // Never the branch: every teacher of the institute, whoever opened the list.
    in.load.query = JsonQuery{{"instituteId", instituteId}, {"typeEmployee", 0}, {"courseAndClass", true}};
    in.load.consolePrefix = QStringLiteral("Load Employee Error: ");
    in.card = [this](const EmployeeList &employee) { return _buildEmployeeCard(employee); };
    // A text typed before a reload filters the new list too.
    in.searchTexts = personSearchTexts<EmployeeList>;
    // The row actions come from EmployeeRows::setRowActions. They are filled in before makeList,
    // so they are part of the same Inputs.
    EmployeeRows::setRowActions(in);
    makeList(std::move(in));
}

QWidget *ShowAllTeachersPage::_buildInfoRow(const char *objectName, qsizetype count, Gradient gradient,
                                            const QString &image, const QString &word, QWidget *parent)
{
    auto *line = new QWidget(parent);
    auto *row = BoxLayouts::row(line, 8);
    // A 28-pixel badge in the row's own gradient, kept vertically centred.
    row->addWidget(RecordCard::badgeLabel(teacherBadge(image, 28, gradient.from, gradient.to), 28, line), 0,
                   Qt::AlignVCenter);
    auto *chip = new GreyChip(line);
    auto *inside = new QHBoxLayout(chip);
    // Inner margins of 10 and 4 keep the text off the chip's rounded edges.
    inside->setContentsMargins(10, 4, 10, 4);
    // The count is written in Persian digits, then a space and the word. For example, 3 classes
    // read as the digit 3 followed by " کلاس".
    auto *text = new ClampedLabel(Digits::persian(count) + QLatin1Char(' ') + word,
                                  FontStyles().bodySmallRegular12(Palette::Slate), 1,
                                  Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter, chip);
    text->setObjectName(QString::fromLatin1(objectName));
    inside->addWidget(text);
    row->addWidget(chip, 1);
    return line;
}

QWidget *ShowAllTeachersPage::_buildEmployeeCard(const EmployeeList &employee)
{
    auto *content = new QWidget;
    auto *rows = BoxLayouts::column(content, 10);
    QLabel *badge = RecordCard::badgeLabel(
        teacherBadge(QStringLiteral("teacher.png"), 44, TeacherFrom, Palette::Violet), 44, content);
    rows->addLayout(RecordCard::heading(badge, Qt::AlignVCenter, personName(employee),
                                        FontStyles().labelRegular16(Palette::Violet), 1, QStringLiteral("teacherName"),
                                        content));
    // The counts are the sizes of the classes and instituteBranchCourses lists loaded with each
    // teacher.
    rows->addWidget(_buildInfoRow("classesCount", employee.classes.size(), {ClassFrom, ClassTo},
                                  QStringLiteral("class.png"), QStringLiteral("کلاس"), content));
    rows->addWidget(_buildInfoRow("coursesCount", employee.instituteBranchCourses.size(), {CourseFrom, CourseTo},
                                  QStringLiteral("course.png"), QStringLiteral("دوره"), content));
    // The stretch keeps the heading and the rows at the top when the card is taller than its
    // content.
    rows->addStretch(1);

    const auto [edit, remove] = _list->cardButtons(employee, false, personPlainName(employee));
    // Right to left: delete at the right, edit beside it.
    auto *card = new RecordCard(content, {{remove, 0}, {edit, 0}});
    card->setObjectName(QStringLiteral("teacherCard"));
    return card;
}
