/*
 * Lists a branch's students, or those of every branch when branchId is 0, in the shared people
 * grid with add, edit and delete. The constructor takes the grid's look from peopleGrid, adds the
 * request and the callbacks, and passes them to makeList. _buildStudentCard makes each card from a
 * gradient badge, the name and the list's buttons.
 */
#include "Activity/ShowAllStudentsPage.h"

#include <QHBoxLayout>
#include <QLabel>

#include "Activity/Links.h"
#include "Component/BoxLayouts.h"
#include "Platform/BidiText.h"
#include "Component/ClampedLabel.h"
#include "Component/FontStyles.h"
#include "DateConvert/DateHelper.h"
#include "Platform/Palette.h"
#include "Server/Addresses.h"

ShowAllStudentsPage::ShowAllStudentsPage(int branchId, int instituteId, QWidget *parent)
    : RecordListHolder(parent), branchId(branchId), instituteId(instituteId)
{
    setObjectName(QStringLiteral("ShowAllStudentsPage"));
    RecordList<StudentList>::Inputs in;
    in.look = RecordListPage::peopleGrid({.emptyTitle = QStringLiteral("هنوز هنرجویی ثبت نشده"),
                                          .emptySubtitle = QStringLiteral("برای شروع، اولین هنرجو را اضافه کنید"),
                                          .emptyAction = QStringLiteral("افزودن هنرجو"),
                                          .noHitTitle = QStringLiteral("هنرجویی پیدا نشد")});
    in.look.addName = QStringLiteral("addStudentButton");
    in.look.addText = QStringLiteral("افزودن دانش\u200Cآموز");
    // With a branch above 0 the add page opens for that branch directly. Otherwise the user first
    // picks one of the institute's branches.
    in.look.addLink = [branchId, instituteId] {
        return branchId > 0 ? Links::addStudentPage(branchId) : Links::studentBranchPickerPage(instituteId);
    };
    in.look.deleteLook = RecordListPage::question(QStringLiteral("حذف دانش\u200Cآموز"), {}, true);
    in.look.deleteWrite =
        RecordListPage::deleteAt(Addresses::BaseUrl + Addresses::StudentsPath + QStringLiteral("Delete"),
                                 QStringLiteral("هنرجو با موفقیت حذف شد"), QStringLiteral("خطا در حذف هنرجو"));
    in.load.url = Addresses::BaseUrl + Addresses::StudentsPath + QStringLiteral("Filter");
    // The branch id is sent as it is, 0 included.
    in.load.query = JsonQuery{{"instituteBranchId", branchId}};
    // No console line: the toast is the whole report of a failed load here.
    in.load.consolePrefix = std::nullopt;
    in.card = [this](const StudentList &student) { return _buildStudentCard(student); };
    // Students are searched by the same person texts that the teachers' page uses.
    in.searchTexts = personSearchTexts<StudentList>;
    // The box keeps its text, but a reload shows every student until the text changes again.
    in.reloadKeepsSearch = false;
    // The question shows the formatted name, while the card buttons get the plain name.
    in.deleteMessage = [](const StudentList &student) { return RecordListPage::deleteQuestion(personName(student)); };
    in.deleteBody = [](const StudentList &student) {
        return DeleteIdsBody::of(DeleteIdsBody::StudentIds, student.studentId);
    };
    in.editLink = [](const StudentList &student) { return Links::editStudentPage(student); };
    makeList(std::move(in));
}

QWidget *ShowAllStudentsPage::_buildStudentCard(const StudentList &student)
{
    auto *content = new QWidget;
    auto *row = BoxLayouts::row(content, 10);
    // The badge is a 44-pixel purple-to-violet gradient behind the student image.
    const QPixmap badge =
        RecordCard::gradientBadge(QStringLiteral("student.png"), 44, Palette::Purple, Palette::Violet, 12, 7);
    row->addWidget(RecordCard::badgeLabel(badge, 44, content), 0, Qt::AlignVCenter);
    // The name takes the remaining width on one right-aligned line.
    auto *name = new ClampedLabel(personName(student), FontStyles().labelRegular16(Palette::Violet), 1,
                                  Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter, content);
    name->setObjectName(QStringLiteral("studentName"));
    row->addWidget(name, 1);

    // The plain name names the record for the edit and delete buttons.
    const auto [edit, remove] = _list->cardButtons(student, false, personPlainName(student));
    auto *card = new RecordCard(content, {{edit, 0}, {remove, 0}});
    card->setObjectName(QStringLiteral("studentCard"));
    return card;
}
