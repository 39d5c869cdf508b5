/*
 * Shows an institute's branches as a RecordList of cards. The constructor fills the list's inputs:
 * empty state, add link, delete question and address, load address and query, a card builder, the
 * delete message and body, and the edit link. It then passes them to makeList. Each card has a
 * heading with the branch's picture and name, two rows of counters taken from the sizes of the
 * branch's nested lists, and edit, staff and delete actions. Edit and delete go through `_list`.
 */
#include "Activity/ShowAllBranchesPage.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "Activity/Links.h"
#include "Component/BoxLayouts.h"
#include "Component/ClampedLabel.h"
#include "Component/FontStyles.h"
#include "Component/PlainLabel.h"
#include "ListItem/ClassList.h"
#include "ListItem/EmployeeList.h"
#include "ListItem/InstituteBranchCourseList.h"
#include "ListItem/StudentList.h"
#include "Platform/Digits.h"
#include "Platform/Palette.h"
#include "Server/Addresses.h"

namespace {
// Loads a picture from the app's resources and fits it in a size×size square, keeping its aspect
// so the longer side equals `size`.
QPixmap branchImage(const QString &name, int size)
{
    return QPixmap(QStringLiteral(":/assets/images/") + name)
        .scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}
} // namespace

ShowAllBranchesPage::ShowAllBranchesPage(int instituteId, QWidget *parent)
    : RecordListHolder(parent), instituteId(instituteId)
{
    setObjectName(QStringLiteral("ShowAllBranchesPage"));
    RecordList<InstituteBranchList>::Inputs in;
    // State shown when the institute has no branches, with its own add action.
    in.look.empty = RecordListPage::state(QStringLiteral("office-building"), EmptyTitle,
                                          QStringLiteral("برای شروع، اولین شعبه موسسه را اضافه کنید."),
                                          QStringLiteral("افزودن شعبه"));
    in.look.addName = QStringLiteral("addBranchButton");
    in.look.addText = QStringLiteral("افزودن شعبه");
    // The add link captures the institute id by value, so it does not depend on the page's member.
    in.look.addLink = [instituteId] { return Links::addInstituteBranchPage(instituteId); };
    in.look.deleteLook = RecordListPage::question(QStringLiteral("حذف شعبه"), {}, true);
    // Delete and load share one base address and differ only in their last segment, "Delete"
    // versus "filter".
    in.look.deleteWrite =
        RecordListPage::deleteAt(Addresses::BaseUrl + Addresses::InstituteBranchesPath + QStringLiteral("Delete"),
                                 QStringLiteral("شعبه حذف شد"), QStringLiteral("خطا در حذف شعبه"));
    in.load.url = Addresses::BaseUrl + Addresses::InstituteBranchesPath + QStringLiteral("filter");
    // The road leaves the null out: "InstituteId" is the only parameter sent.
    in.load.query["InstituteBranchIds"] = nullptr;
    in.load.query["InstituteId"] = instituteId;
    in.load.consolePrefix = QStringLiteral("errorr = ");
    in.card = [this](const InstituteBranchList &branch) { return _buildBranchCard(branch); };
    in.deleteMessage = [](const InstituteBranchList &branch) {
        // The question names the branch through BidiText::serverText, as the heading does.
        return RecordListPage::deleteQuestion(BidiText::serverText(branch.name));
    };
    in.deleteBody = [](const InstituteBranchList &branch) {
        // The delete body carries only this branch's id under the InstituteBranchIds key.
        return DeleteIdsBody::of(DeleteIdsBody::InstituteBranchIds, branch.instituteBranchId);
    };
    in.editLink = [](const InstituteBranchList &branch) { return Links::editInstituteBranchPage(branch); };
    makeList(std::move(in));
}

QWidget *ShowAllBranchesPage::_buildBranchCard(const InstituteBranchList &branch)
{
    const FontStyles fonts;
    const ButtonStyles buttons;
    auto *content = new QWidget;
    auto *rows = BoxLayouts::column(content, 10);

    auto *picture = new QLabel(content);
    picture->setPixmap(branchImage(QStringLiteral("branch.png"), 40));
    rows->addLayout(RecordCard::heading(picture, Qt::AlignTop,
                                        QStringLiteral("شعبه ") + BidiText::serverText(branch.name),
                                        fonts.titleBold18(Palette::Ink), 2, QStringLiteral("branchName"), content));

    // A counter: the nested list's length in Persian digits, its word and its picture.
    const auto counter = [&fonts, content](const char *name, const QString &picture, qsizetype count,
                                           const QString &word) {
        auto *box = new QWidget(content);
        auto *row = BoxLayouts::row(box, 6);
        auto *icon = new QLabel(box);
        icon->setPixmap(branchImage(picture, 22));
        row->addWidget(icon);
        auto *text = plainLabel(Digits::persian(count) + word, fonts.bodyRegular14(Palette::Slate), box, name);
        row->addWidget(text, 1);
        return box;
    };
    // Both counters get a stretch of 1, so each row splits evenly into two columns.
    const auto counterRow = [rows](QWidget *first, QWidget *second) {
        auto *row = BoxLayouts::row(12);
        row->addWidget(first, 1);
        row->addWidget(second, 1);
        rows->addLayout(row);
    };
    counterRow(
        counter("coursesCount", QStringLiteral("course.png"), branch.instituteBranchCourses.size(),
                QStringLiteral(" دوره")),
        counter("teachersCount", QStringLiteral("teacher.png"), branch.employees.size(), QStringLiteral(" استاد")));
    counterRow(
        counter("classesCount", QStringLiteral("class.png"), branch.classes.size(), QStringLiteral(" کلاس")),
        counter("studentsCount", QStringLiteral("student.png"), branch.students.size(), QStringLiteral(" هنرجو")));

    // Each action's lambda holds its own copy of the branch, taken when the card is built.
    auto *edit = buttons.editByIconButton12Bold(ButtonStyles::EditText, [this, branch] { _list->edit(branch); });
    edit->setObjectName(QStringLiteral("editButton"));
    edit->setAccessibleName(ButtonStyles::EditText + QLatin1Char(' ') + branch.name);
    // Nothing waits for the staff page: the list is not reloaded on return.
    auto *staff = buttons.editByIconButton12Bold(QStringLiteral("کارمندان"), [this, branch] {
        Links::open(Links::branchEmployeesPage(branch.instituteBranchId, branch.name), this);
    });
    staff->setObjectName(QStringLiteral("employeesButton"));
    staff->setAccessibleName(QStringLiteral("کارمندان ") + branch.name);
    auto *remove = buttons.deleteByIconButton12Bold([this, branch] { _list->remove(branch); });
    remove->setObjectName(QStringLiteral("deleteButton"));
    remove->setAccessibleName(ButtonStyles::DeleteText + QLatin1Char(' ') + branch.name);
    // Right to left: the first action stands at the right, so edit ends up at the left.
    auto *card = new RecordCard(content, {{remove, 1}, {staff, 2}, {edit, 1}});
    card->setObjectName(QStringLiteral("branchCard"));
    return card;
}
