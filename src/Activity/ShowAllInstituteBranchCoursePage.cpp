/*
 * Lists the courses of the institute's branches as searchable cards, narrowed to one branch or one
 * teacher when those ids are above 0. The page starts without management controls: the add button
 * is hidden and the empty state offers no action. After the first event-loop turn, _readManageFlag
 * reads the stored role, sets _manage and shows the list again. emptyState and every card read
 * _manage, so anything built before that read shows the view without controls. Deleting, editing
 * and the title search are handled by the shared record list that makeList builds.
 */
#include "Activity/ShowAllInstituteBranchCoursePage.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "Activity/Links.h"
#include "Component/BoxLayouts.h"
#include "Component/ClampedLabel.h"
#include "Component/FontStyles.h"
#include "Component/PlainLabel.h"
#include "Platform/Log.h"
#include "Platform/Palette.h"
#include "Platform/StoreFailure.h"
#include "Server/Addresses.h"
#include "Server/AppPreferences.h"

ShowAllInstituteBranchCoursePage::ShowAllInstituteBranchCoursePage(int branchId, int instituteId, int employeeId,
                                                                   QWidget *parent)
    : RecordListHolder(parent), branchId(branchId), instituteId(instituteId), employeeId(employeeId)
{
    setObjectName(QStringLiteral("ShowAllInstituteBranchCoursePage"));
    RecordList<InstituteBranchCourseList>::Inputs in;
    // This is built while _manage is still false, so it carries the teachers' subtitle and no
    // action until _readManageFlag replaces it.
    in.look.empty = emptyState();
    in.look.noHit = RecordListPage::state(QStringLiteral("search"), QStringLiteral("دوره\u200Cای پیدا نشد"),
                                          QStringLiteral("عبارت دیگری برای جستجو امتحان کنید"));
    in.look.searchHint = QStringLiteral("جستجوی اسم دوره");
    in.look.addName = QStringLiteral("addCourseButton");
    in.look.addText = QStringLiteral("افزودن دوره");
    in.look.addLink = [branchId, instituteId] { return Links::addInstituteBranchCoursePage(branchId, instituteId); };
    in.look.deleteLook =
        RecordListPage::question(QStringLiteral("حذف دوره"), QStringLiteral(":/assets/images/delete.png"), false);
    in.look.deleteWrite =
        RecordListPage::deleteAt(Addresses::BaseUrl + Addresses::InstituteBranchCoursesPath + QStringLiteral("delete"),
                                 QStringLiteral("دوره با موفقیت حذف شد"), QStringLiteral("خطا در حذف دوره"));
    in.load.url = Addresses::BaseUrl + Addresses::InstituteBranchCoursesPath + QStringLiteral("filter");
    // The institute id is not part of this query; only the branch and the teacher narrow it.
    in.load.query = filterQuery(branchId, employeeId);
    in.card = [this](const InstituteBranchCourseList &course) { return _buildCourseCard(course); };
    in.searchTexts = [](const InstituteBranchCourseList &course) { return QStringList{course.title.toLower()}; };
    // The search is not applied again: every loaded course shows until the text next changes.
    in.reloadKeepsSearch = false;
    in.deleteMessage = [](const InstituteBranchCourseList &course) {
        return RecordListPage::deleteQuestion(QStringLiteral("«") + BidiText::serverText(course.title) +
                                              QStringLiteral("»"));
    };
    in.deleteBody = [](const InstituteBranchCourseList &course) {
        return DeleteIdsBody::of(DeleteIdsBody::InstituteBranchCourseIds, course.instituteBranchCourseId);
    };
    in.editLink = [](const InstituteBranchCourseList &course) { return Links::editInstituteBranchCoursePage(course); };
    makeList(std::move(in));
    // The add button stays hidden until the role is known; _readManageFlag shows it only when
    // _manage comes out true.
    _list->setAddShown(false);
    // Once the page stands on the navigator; the role is read beside the load, not before it.
    QTimer::singleShot(0, this, [this] { _readManageFlag(); });
}

JsonQuery ShowAllInstituteBranchCoursePage::filterQuery(int branchId, int employeeId)
{
    JsonQuery query = JsonQuery::object();
    // Unlike the classes' query, a negative id is left out as well. Example: filterQuery(3, 0)
    // gives {"instituteBranchIds":[3]}, and filterQuery(0, 0) gives an empty object.
    if (branchId > 0)
        query["instituteBranchIds"] = Json::array({branchId});
    if (employeeId > 0)
        query["employeeIds"] = Json::array({employeeId});
    return query;
}

void ShowAllInstituteBranchCoursePage::_readManageFlag()
{
    // An absent role counts as a teacher's: the controls stay away unless the store says otherwise.
    bool isTeacher = true;
    try {
        // A stored false turns the controls on. A missing key falls back to true.
        isTeacher = AppPreferences::instance().getBool(PrefKeys::IsTeacher).value_or(true);
    } catch (const StoreFailure &e) {
        qCDebug(lcAccount).noquote() << "The role could not be read:" << e.what();
    }
    // _manage is set first, because the add flag, emptyState and the cards redrawn by showAgain
    // all read it.
    _manage = !isTeacher;
    _list->setAddShown(_manage);
    _list->setEmptyState(emptyState());
    // Called last, so everything shown again is built with the new flag and the new empty state.
    _list->showAgain();
}

EmptyState::Inputs ShowAllInstituteBranchCoursePage::emptyState() const
{
    EmptyState::Inputs inputs;
    inputs.icon = RecordListPage::stateIcon(QStringLiteral("school"));
    inputs.title = QStringLiteral("هنوز دوره\u200Cای ثبت نشده");
    inputs.subtitle =
        _manage ? QStringLiteral("برای شروع، اولین دوره را اضافه کنید")
                : QStringLiteral("هنوز دوره‌ای به شما اختصاص داده نشده است");
    // Only managers get an action text on the empty state.
    if (_manage)
        inputs.actionText = QStringLiteral("افزودن دوره");
    return inputs;
}

QWidget *ShowAllInstituteBranchCoursePage::_buildCourseCard(const InstituteBranchCourseList &course)
{
    const FontStyles fonts;
    auto *content = new QWidget;
    auto *column = BoxLayouts::column(content, 8);

    // The image is loaded and scaled here directly, to 28 pixels inside a 44-pixel grey tile. A
    // missing resource leaves the tile empty.
    QPixmap image(QStringLiteral(":/assets/images/course.png"));
    QLabel *tile = RecordCard::iconTile(
        image.isNull() ? QPixmap() : image.scaled(28, 28, Qt::KeepAspectRatio, Qt::SmoothTransformation), 44,
        Palette::TileGrey, 12, content);
    column->addLayout(
        RecordCard::heading(tile, Qt::AlignTop, QStringLiteral("دوره ") + BidiText::serverText(course.title),
                            fonts.titleBold18(Palette::Ink), 1, QStringLiteral("courseTitle"), content, 12));

    // An empty description adds no row, so such a card is one line shorter.
    if (!course.description.isEmpty()) {
        auto *description = new ClampedLabel(course.description, fonts.bodyRegular14(Palette::Muted), 1,
                                             Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter, content);
        description->setObjectName(QStringLiteral("courseDescription"));
        column->addWidget(description);
    }

    auto *labels = BoxLayouts::row(16);
    // A missing branch or teacher shows NoneText after the word, for example "استاد —".
    const QString branch = course.instituteBranch ? course.instituteBranch->name : NoneText;
    const QString teacher = course.employee ? course.employee->name : NoneText;
    auto *branchLabel =
        plainLabel(QStringLiteral("شعبه ") + branch, fonts.bodyRegular14(Palette::Ink), content, "courseBranch");
    labels->addWidget(branchLabel);
    auto *teacherLabel =
        plainLabel(QStringLiteral("استاد ") + teacher, fonts.bodyRegular14(Palette::Ink), content, "courseTeacher");
    labels->addWidget(teacherLabel);
    labels->addStretch(1);
    column->addLayout(labels);

    // The detail link carries only the course id and title, not the whole record.
    QAbstractButton *view = RecordListPage::viewButton(
        QStringLiteral("مشاهده جزئیات و فایل‌ها"), QString(),
        Links::showOneInstituteBranchCoursePage(course.instituteBranchCourseId, course.title), content);
    column->addWidget(view, 0, Qt::AlignLeft);
    // _manage is read at build time, which is why _readManageFlag has to show the cards again once
    // the role changes.
    return _list->openingCard(course, content, view, _manage, QStringLiteral("courseCard"), course.title);
}
