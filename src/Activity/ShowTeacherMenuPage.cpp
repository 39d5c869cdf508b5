/*
 * Builds the teacher's home hub with two sections, the teacher's classes and the teacher's
 * courses. Each section has a header that links to the full list and a sideways row of cards. The
 * body is a stack of a loading widget and a scroll area. _loadData starts both record loads
 * together, and each load that succeeds replaces its row through setClasses or setCourses, which
 * rebuild the row from the stored list. Each card shows a few info lines and a view button bound
 * to a page link, and a back request signs out instead of leaving.
 */
#include "Activity/ShowTeacherMenuPage.h"

#include <QAbstractButton>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPainter>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "Activity/Links.h"
#include "Component/BoxLayouts.h"
#include "Component/ClampedLabel.h"
#include "Activity/DesktopHomeFrame.h"
#include "Component/HorizontalCardRow.h"
#include "Activity/HubFrame.h"
#include "Component/PageFrame.h"
#include "Component/RecordCard.h"
#include "Component/RecordLoad.h"
#include "DateConvert/ClassSchedule.h"
#include "ListItem/PersonName.h"
#include "Message/LoadingWidget.h"
#include "Platform/BidiText.h"
#include "Platform/Digits.h"
#include "Platform/PageGuard.h"
#include "Platform/Palette.h"
#include "Platform/StyleSheet.h"
#include "Platform/TextScale.h"
#include "Server/Addresses.h"
#include "Server/GetData.h"
#include "Platform/Accessibility.h"

namespace {
using Palette::BadgeGrey;
using Palette::Ink;
using Palette::Muted;
using Palette::TileViolet;
using Palette::Violet;

// The white card of a row: a thin border and a light shadow, painted rather than given a
// graphics effect each. A press anywhere on it clicks its view button, which does nothing
// while that is disabled.
class HubCard : public QWidget
{
public:
    // The cursor follows the button's state when it is attached; later enabling or disabling does
    // not change it.
    void setViewButton(QAbstractButton *view)
    {
        _view = view;
        setCursor(view->isEnabled() ? Qt::PointingHandCursor : Qt::ArrowCursor);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The box is inset on every side, with the most room below, for the shadow.
        const QRectF box = QRectF(rect()).adjusted(2.5, 1.5, -2.5, -4.5);
        painter.setPen(Qt::NoPen);
        // Three copies of the box, shifted down by 3, 2 and 1 pixels and each at alpha 7, overlap
        // into a shadow that is darkest nearest the card's lower edge.
        for (int step = 3; step >= 1; --step) {
            painter.setBrush(Palette::withAlpha(Palette::Black, 7));
            painter.drawRoundedRect(box.translated(0, step), 14, 14);
        }
        // The white box goes on last, over the shadow, with a one-pixel divider border and the
        // same 14 radius.
        painter.setPen(QPen(Palette::Divider, 1));
        painter.setBrush(Qt::white);
        painter.drawRoundedRect(box, 14, 14);
    }

    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // Only a left-button release inside the card counts, so a press dragged off the card does
        // nothing.
        if (_view && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            _view->click();
    }

private:
    // QPointer turns null if the button is deleted, so a release after that is ignored.
    QPointer<QAbstractButton> _view;
};

// A small square with the hub's violet gradient, holding one of the client's images.
QLabel *gradientTile(const QString &image, int size, QWidget *parent)
{
    auto *tile = new QLabel(parent);
    tile->setFixedSize(size, size);
    tile->setAlignment(Qt::AlignCenter);
    // The image fills three fifths of the tile. For example, a 36-pixel tile gets a 21-pixel image
    // and a 28-pixel tile gets 16, by integer division, and the corner radius is a quarter of the
    // size.
    const int inner = size * 3 / 5;
    tile->setPixmap(
        QPixmap(QStringLiteral(":/") + image).scaled(inner, inner, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    tile->setStyleSheet(StyleSheet(QStringLiteral("QLabel"))
                            .noBorder()
                            .radius(size / 4)
                            .diagonalGradient(Palette::GradientViolet, Palette::Violet));
    return tile;
}

// A grey rounded chip around one widget.
QFrame *chip(QWidget *content, QWidget *parent)
{
    auto *frame = new QFrame(parent);
    frame->setObjectName(QStringLiteral("greyChip"));
    frame->setStyleSheet(StyleSheet::rounded(QStringLiteral("QFrame#greyChip"), Palette::TileGrey, 8).noBorder());
    auto *row = new QHBoxLayout(frame);
    row->setContentsMargins(8, 2, 8, 2);
    // The content is reparented into the chip and stretches across its row.
    content->setParent(frame);
    row->addWidget(content, 1);
    return frame;
}

JsonQuery teacherQuery(int employeeId)
{
    JsonQuery query = JsonQuery::object();
    // The filter asks for one employee's records, with the id sent as a one-element list.
    query["employeeIds"] = Json::array({employeeId});
    return query;
}

// A sideways row of the menu's cards, `count` of them in a band `height` high.
HorizontalCardRow::Inputs teacherMenuRow(int count, int height)
{
    // Card width and gap are the page's constants; only count and height differ between the two
    // rows.
    HorizontalCardRow::Inputs inputs;
    inputs.count = count;
    inputs.cardWidth = ShowTeacherMenuPage::CardWidth;
    inputs.gap = ShowTeacherMenuPage::CardGap;
    inputs.height = height;
    return inputs;
}

} // namespace

ShowTeacherMenuPage::ShowTeacherMenuPage(int instituteId, int employeeId, QWidget *parent)
    : QWidget(parent), instituteId(instituteId), employeeId(employeeId)
{
    _frame = PageFrame(
        this, HubFrame::inputs(this, QStringLiteral("ShowTeacherMenuPage"), AppBarWidget::NotificationsTooltip));

    _body = new QStackedWidget;
    _body->setObjectName(QStringLiteral("teacherHubBody"));
    // The loading widget is index 0 and the scroll area index 1, the indexes rebuild switches
    // between.
    _body->addWidget(new LoadingWidget);

    QScrollArea *scroll = PageFrame::scrollArea(nullptr, QStringLiteral("teacherHubScroll"));
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *holder = new QWidget;
    _rows = BoxLayouts::column(holder, 0, {12, 12, 12, 12});
    // Each see-all link opens its list with a first argument of 0 and the page's institute and
    // employee ids.
    _rows->addWidget(_buildSectionHeader(QStringLiteral("classesHeader"), QStringLiteral("assets/images/class.png"),
                                         ClassesLabel, Links::showAllClassesPage(0, instituteId, employeeId)));
    _rows->addSpacing(12);
    // Both rows are built from still-empty lists, so each shows its placeholder until its load
    // fills it.
    _classRow = _buildHorizontalClassList();
    _rows->addWidget(_classRow);
    _rows->addSpacing(24);
    _rows->addWidget(_buildSectionHeader(QStringLiteral("coursesHeader"), QStringLiteral("assets/images/course.png"),
                                         CoursesLabel,
                                         Links::showAllInstituteBranchCoursePage(0, instituteId, employeeId)));
    _rows->addSpacing(12);
    _courseRow = _buildHorizontalCourseList();
    _rows->addWidget(_courseRow);
    _rows->addStretch(1);
    scroll->setWidget(holder);
    // The cards stand on the hub's own white: a scroll area fills its content with the window's grey.
    scroll->viewport()->setAutoFillBackground(false);
    holder->setAutoFillBackground(false);
    _body->addWidget(scroll);

    _frame.addBody(new DesktopHomeFrame(_body, instituteId, 0, employeeId, true, false, this));

    rebuild();
    // Once the page stands on the navigator.
    QTimer::singleShot(0, this, [this] { _loadData(); });
}

bool ShowTeacherMenuPage::handleBackRequest()
{
    // The hub signs out on back, and returning true marks the request as handled, so the page is
    // not simply closed.
    HubFrame::signOut(this);
    return true;
}

int ShowTeacherMenuPage::classRowHeight()
{
    // The text scale is held between 1 and 2, so at 1.5 the row is one and a half times
    // ClassCardHeight, rounded, and at 3 it stops at twice that.
    return qRound(ClassCardHeight * qBound(1.0, TextScale::factor(), 2.0));
}

QString ShowTeacherMenuPage::classTitle(const ClassList &classItem)
{
    // The class name comes first, then the level's name or NoLevelText, both from server text.
    return BidiText::serverText(classItem.name) + QStringLiteral(" - ") +
           (classItem.level ? BidiText::serverText(classItem.level->name) : NoLevelText);
}

QString ShowTeacherMenuPage::branchLine(const std::optional<InstituteBranchList> &branch)
{
    return branch ? QStringLiteral("شعبه ") + BidiText::serverText(branch->name) : NoBranchText;
}

QString ShowTeacherMenuPage::teacherLine(const std::optional<EmployeeList> &employee)
{
    // The whole name in one isolate: "Sara Smith" keeps its order after the Persian word.
    if (!employee || PersonName::isBlank(employee->name, employee->lastName))
        return NoTeacherText;
    return QStringLiteral("استاد ") + PersonName::shown(employee->name, employee->lastName, 0);
}

QString ShowTeacherMenuPage::studentsLine(const ClassList &classItem)
{
    // The number of the class's student records, in Persian digits, followed by StudentsWord.
    return Digits::persian(classItem.classStudents.size()) + StudentsWord;
}

QString ShowTeacherMenuPage::filesLine(const InstituteBranchCourseList &course)
{
    return Digits::persian(course.instituteBranchCourseFiles.size()) + FilesWord;
}

void ShowTeacherMenuPage::rebuild()
{
    _body->setCurrentIndex(_loading ? 0 : 1);
    // The rows' refresh, whenever they are shown (empty ones too); absent while loading, so
    // no two loads overlap.
    _frame.appBar()->setRefresh(_loading ? nullptr : std::function<void()>([this] { _loadData(); }));
}

void ShowTeacherMenuPage::_toggleLoading(bool value)
{
    _loading = value;
    rebuild();
}

void ShowTeacherMenuPage::replaceRow(QWidget *&row, QWidget *next)
{
    // replaceWidget returns the removed layout item, which is deleted here. The old row is hidden
    // at once and deleted only when control returns to the event loop, so it survives if this runs
    // from one of its own events.
    delete _rows->replaceWidget(row, next);
    row->hide();
    row->deleteLater();
    // Row is a reference to _classRow or _courseRow, so the next replacement finds the new row.
    row = next;
}

void ShowTeacherMenuPage::setClasses(QList<ClassList> classes)
{
    // The list is stored before the row is built, because the row's build callback reads _classes
    // by index.
    _classes = std::move(classes);
    replaceRow(_classRow, _buildHorizontalClassList());
}

void ShowTeacherMenuPage::setCourses(QList<InstituteBranchCourseList> courses)
{
    _courses = std::move(courses);
    replaceRow(_courseRow, _buildHorizontalCourseList());
}

QCoro::Task<> ShowTeacherMenuPage::_loadData()
{
    const PageGuard guard(this);
    // Loading shows and the bar's refresh goes away before either request is sent.
    _toggleLoading(true);
    try {
        // Both are on their way before either is awaited.
        QCoro::Task<> classes = _loadClasses();
        QCoro::Task<> courses = _loadCourses();
        co_await classes;
        co_await courses;
    } catch (...) {
        // Each load reports its own failure; nothing may leave a task nobody awaits.
    }
    if (!guard)
        co_return;
    // Loading ends once both loads have finished, whatever their outcomes; a failed one leaves its
    // earlier row in place.
    _toggleLoading(false);
}

template <typename T>
QCoro::Task<> ShowTeacherMenuPage::_loadTeacherRecords(QString path, void (ShowTeacherMenuPage::*show)(QList<T>))
{
    const PageGuard guard(this);
    RecordLoad load;
    // The address is the base, then the records' path, then "filter", for example ClassesPath
    // followed by "filter".
    load.url = Addresses::BaseUrl + path + QStringLiteral("filter");
    load.query = teacherQuery(employeeId);
    load.notAList = RecordLoad::NotAList::KeepsQuietly;
    // The page's own loading widget shows progress, so the load's indicator is off and its
    // callback does nothing.
    load.showLoading = false;
    const std::function<void(bool)> onLoading = [](bool) {};
    std::optional<QList<T>> loaded = co_await loadRecords<T>(load, this, onLoading);
    // A failed load returns no list, and its row keeps what it showed.
    if (!guard || !loaded)
        co_return;
    (this->*show)(std::move(*loaded));
}

QCoro::Task<> ShowTeacherMenuPage::_loadClasses()
{
    return _loadTeacherRecords<ClassList>(Addresses::ClassesPath, &ShowTeacherMenuPage::setClasses);
}

QCoro::Task<> ShowTeacherMenuPage::_loadCourses()
{
    return _loadTeacherRecords<InstituteBranchCourseList>(Addresses::InstituteBranchCoursesPath,
                                                          &ShowTeacherMenuPage::setCourses);
}

QWidget *ShowTeacherMenuPage::_buildSectionHeader(const QString &objectName, const QString &image, const QString &label,
                                                  std::function<QWidget *()> seeAll)
{
    auto *header = new QWidget;
    header->setObjectName(objectName);
    auto *row = BoxLayouts::row(header, 8);
    row->addWidget(gradientTile(image, 36, header), 0, Qt::AlignVCenter);
    // The section label may take up to two lines, aligned to the right.
    auto *text =
        new ClampedLabel(label, _fontStyles.bodyBold14(Ink), 2, Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
    text->setObjectName(QStringLiteral("sectionLabel"));
    row->addWidget(chip(text, header), 0, Qt::AlignVCenter);
    row->addStretch(1);

    StyledButton::Look look;
    look.background = TileViolet;
    look.radius = 14;
    look.text = FontStyles::style(FontStyles::Bold, 12, Violet);
    // Onwards points to the left in a right-to-left page.
    look.image = Icons::pixmap(QStringLiteral("arrow-left"), 14, Violet, 2.0);
    look.imageSize = 14;
    auto *link = new StyledButton(SeeAllText, look, header);
    link->setObjectName(QStringLiteral("seeAllButton"));
    // The spoken name adds the section's label, so the two see-all buttons can be told apart.
    link->setAccessibleName(SeeAllText + QLatin1Char(' ') + label);
    link->setCursor(Qt::PointingHandCursor);
    Links::bind(link, std::move(seeAll));
    row->addWidget(link, 0, Qt::AlignVCenter);
    return header;
}

QWidget *ShowTeacherMenuPage::_buildEmptyList(const QString &objectName, const QString &icon, const QString &text)
{
    auto *box = new QFrame;
    box->setObjectName(objectName);
    // The placeholder has a fixed 150-pixel height whatever its text.
    box->setFixedHeight(150);
    box->setStyleSheet(StyleSheet::card(QStringLiteral("QFrame#") + objectName, 12));
    auto *column = new QVBoxLayout(box);
    column->setSpacing(10);
    column->addStretch(1);
    auto *picture = new QLabel(box);
    // The icon is drawn for the widget's device pixel ratio.
    picture->setPixmap(Icons::pixmap(icon, 48, BadgeGrey, devicePixelRatioF()));
    picture->setStyleSheet(StyleSheet().noBorder());
    column->addWidget(picture, 0, Qt::AlignHCenter);
    auto *label = new QLabel(text, box);
    label->setObjectName(QStringLiteral("emptyText"));
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setStyleSheet(StyleSheet().noBorder());
    _fontStyles.bodyRegular14(Muted).applyTo(label);
    column->addWidget(label);
    column->addStretch(1);
    return box;
}

QWidget *ShowTeacherMenuPage::_buildHorizontalClassList()
{
    // An empty list shows a placeholder box instead of a card row.
    if (_classes.isEmpty())
        return _buildEmptyList(QStringLiteral("classesEmpty"), QStringLiteral("school"), NoClassesText);
    HorizontalCardRow::Inputs inputs = teacherMenuRow(int(_classes.size()), classRowHeight());
    // The row goes with the list it was built for, so the index always names one of its classes.
    inputs.build = [this](int index) { return _buildClassCard(_classes.at(index)); };
    auto *row = new HorizontalCardRow(std::move(inputs));
    row->setObjectName(QStringLiteral("classRow"));
    return row;
}

QWidget *ShowTeacherMenuPage::_buildHorizontalCourseList()
{
    if (_courses.isEmpty())
        return _buildEmptyList(QStringLiteral("coursesEmpty"), QStringLiteral("open-book"), NoCoursesText);
    // Courses use a fixed row and card height, unlike classes, whose row grows with the text
    // scale.
    HorizontalCardRow::Inputs inputs = teacherMenuRow(int(_courses.size()), CourseRowHeight);
    inputs.cardHeight = CourseCardHeight;
    inputs.build = [this](int index) { return _buildCourseCard(_courses.at(index)); };
    auto *row = new HorizontalCardRow(std::move(inputs));
    row->setObjectName(QStringLiteral("courseRow"));
    return row;
}

QWidget *ShowTeacherMenuPage::_buildInfoRow(const QString &objectName, const QString &image, const QString &text)
{
    auto *line = new QWidget;
    // Each info line is a fixed 32 pixels high, with its text clamped to one line.
    line->setFixedHeight(32);
    auto *row = BoxLayouts::row(line, 8);
    row->addWidget(gradientTile(image, 28, line), 0, Qt::AlignVCenter);
    auto *label = new ClampedLabel(text, _fontStyles.bodySmallRegular12(Ink), 1,
                                   Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
    label->setObjectName(objectName);
    row->addWidget(chip(label, line), 1);
    return line;
}

QWidget *ShowTeacherMenuPage::_buildCard(const QString &objectName, const QString &icon, const QString &title,
                                         const QList<QWidget *> &lines, Links::PageLink onView)
{
    auto *card = new HubCard;
    card->setObjectName(objectName);
    auto *column = BoxLayouts::column(card, 8, {14, 12, 14, 16});

    auto *top = new QHBoxLayout;
    top->setSpacing(8);
    top->addWidget(RecordCard::iconTile(Icons::pixmap(icon, 22, Violet, 2.0), 36, TileViolet, 10, card));
    auto *titleLabel =
        new ClampedLabel(title, _fontStyles.bodyBold14(Ink), 1, Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
    titleLabel->setObjectName(QStringLiteral("cardTitle"));
    top->addWidget(titleLabel, 1);
    column->addLayout(top);
    for (QWidget *line : lines)
        column->addWidget(line);
    column->addStretch(1);

    // The button's own handler is empty; Links::bind below supplies the navigation.
    auto *view = _buttonStyles.SeeItemTecher([] {});
    view->setObjectName(QStringLiteral("viewButton"));
    // The spoken name joins the button's text with the card's title.
    view->setAccessibleName(Accessibility::spoken(view->text() + QLatin1Char(' ') + title));
    Links::bind(view, std::move(onView));
    // Attached after binding, so HubCard reads the button's state once the link is in place.
    card->setViewButton(view);
    column->addWidget(view);
    return card;
}

QWidget *ShowTeacherMenuPage::_buildClassCard(const ClassList &classItem)
{
    // The nearest-session and period lines each allow two lines and align to the top.
    auto *nearest =
        new ClampedLabel(ClassSchedule::nearestLabel(classItem), FontStyles::style(FontStyles::SemiBold, 12, Violet), 2,
                         Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignTop);
    nearest->setObjectName(QStringLiteral("nearestLine"));
    auto *range = new ClampedLabel(ClassSchedule::range(classItem), _fontStyles.labelSmallRegular10(Muted), 2,
                                   Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignTop);
    range->setObjectName(QStringLiteral("rangeLine"));
    return _buildCard(QStringLiteral("classCard"), QStringLiteral("school"), classTitle(classItem),
                      {_buildInfoRow(QStringLiteral("branchLine"), QStringLiteral("assets/images/branch.png"),
                                     branchLine(classItem.instituteBranch)),
                       _buildInfoRow(QStringLiteral("teacherLine"), QStringLiteral("assets/images/teacher.png"),
                                     teacherLine(classItem.employee)),
                       _buildInfoRow(QStringLiteral("studentsLine"), QStringLiteral("assets/images/student.png"),
                                     studentsLine(classItem)),
                       nearest, range},
                      Links::showOneClassPage(std::make_shared<ClassList>(classItem)));
}

QWidget *ShowTeacherMenuPage::_buildCourseCard(const InstituteBranchCourseList &course)
{
    // The view link opens the course page by id and passes the course's title, which becomes that
    // page's app-bar title.
    return _buildCard(
        QStringLiteral("courseCard"), QStringLiteral("open-book"), course.title,
        {_buildInfoRow(QStringLiteral("branchLine"), QStringLiteral("assets/images/branch.png"),
                       branchLine(course.instituteBranch)),
         _buildInfoRow(QStringLiteral("teacherLine"), QStringLiteral("assets/images/teacher.png"),
                       teacherLine(course.employee)),
         _buildInfoRow(QStringLiteral("filesLine"), QStringLiteral("assets/images/student.png"), filesLine(course))},
        Links::showOneInstituteBranchCoursePage(course.instituteBranchCourseId, course.title));
}
