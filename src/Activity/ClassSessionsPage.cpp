/*
 * Shows one class's sessions in three sections chosen by chips: tasks and files, attendance, and
 * final grades. ClassSessionsState holds the data and the loading flags. Its signals drive rebuild
 * for page-wide state, refreshStrip and rebuildFinals for the overview, and rebuildDetail for the
 * chosen session. The page body is a stack of loading, error and content. The content scrolls as
 * one, and after each layout fitSection decides whether the section keeps its own scroll bar or
 * grows so the page scrolls. Edits open dialogs, and the page reloads only when a dialog reports a
 * save and the page still exists.
 */
#include "Activity/ClassSessionsPage.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include <QCoro/QCoroFuture>

#include "Activity/SessionTaskDialog.h"
#include "Activity/TaskGradesDialog.h"
#include "Component/AppBarWidget.h"
#include "Component/BoxLayouts.h"
#include "Component/ButtonStyles.h"
#include "Component/ChipRow.h"
#include "Component/ConfirmDialog.h"
#include "Component/DateStrip.h"
#include "Component/FontStyles.h"
#include "Component/LearningFileTile.h"
#include "Component/PageFrame.h"
#include "Component/PageParts.h"
#include "Component/PlainLabel.h"
#include "DateConvert/ClassSchedule.h"
#include "DateConvert/DateHelper.h"
#include "ListItem/PersonName.h"
#include "Message/CircularProgress.h"
#include "Message/SnackBar.h"
#include "Platform/BidiText.h"
#include "Platform/PageGuard.h"
#include "Platform/Palette.h"
#include "Platform/StyleSheet.h"
#include "Server/LearningApi.h"
#include "Server/LearningRead.h"

namespace {

using Palette::Muted;
using Palette::TextDark;
using Palette::Violet;
constexpr QColor SessionsBackground = Palette::SessionsBackdrop;

QScrollArea *sessionsList(QWidget *parent, const char *name)
{
    return PageParts::scrollList(parent, name, SessionsBackground);
}

// A person, or a person struck through for an absence.
QPixmap personPixmap(bool absent, qreal ratio)
{
    // When the person is absent, a diagonal line is drawn from 15% to 85% of the 24-unit icon. The
    // line is scaled by the device pixel ratio so it lands on the pixmap's real pixels.
    QPixmap person = Icons::pixmap(QStringLiteral("person-outline"), 24, Violet, ratio);
    if (!absent)
        return person;
    QPainter painter(&person);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Violet, 2.2 * ratio, Qt::SolidLine, Qt::RoundCap));
    const qreal size = 24 * ratio;
    painter.drawLine(QPointF(size * 0.15, size * 0.15), QPointF(size * 0.85, size * 0.85));
    return person;
}

} // namespace

// The order gives the section numbers. rebuild treats 1 as attendance and 2 as finals, and any
// other value as tasks.
const QStringList ClassSessionsPage::SectionTexts = {QStringLiteral("تکالیف و فایل\u200Cها"),
                                                     QStringLiteral("حضور و غیاب"), QStringLiteral("نمرهٔ پایانی")};

QString ClassSessionsPage::dayName(const QString &date)
{
    // Returns empty when the date does not parse or parses to an invalid date; dateLabel then
    // begins with just the separator.
    const std::optional<QDateTime> parsed = DateHelper::parseDate(date);
    if (!parsed || !parsed->date().isValid())
        return {};
    return ClassSchedule::weekday(parsed->date());
}

QString ClassSessionsPage::dateLabel(const QString &date)
{
    return dayName(date) + QStringLiteral("، ") + DateHelper::toPersianDate(date);
}

ClassSessionsPage::ClassSessionsPage(int classId, QString className, bool staffView,
                                     std::optional<QString> initialSessionDate, int initialSection,
                                     AttendanceOpener onOpenAttendance, QWidget *parent)
    : QWidget(parent), classId(classId), className(std::move(className)), staffView(staffView),
      initialSessionDate(std::move(initialSessionDate)), initialSection(initialSection),
      onOpenAttendance(std::move(onOpenAttendance)),
      _state(classId, staffView, this->initialSessionDate,
             [this](QString method, QString path) {
                 // The state makes no requests itself. Each one goes through this callback, which
                 // hands LearningApi this page together with the method and path the state
                 // supplies.
                 return LearningApi::request(this, std::move(method), std::move(path));
             }),
      _section(std::clamp(initialSection, 0, 2))
{
    // The state checks through this callback whether the page is still shown.
    _state.setShown([this] { return PageGuard::isShown(this); });
    // changed redraws page-wide state, overviewChanged redraws the date strip and the finals,
    // detailChanged redraws the chosen session, and failed shows its text in a snack bar.
    connect(&_state, &ClassSessionsState::changed, this, &ClassSessionsPage::rebuild);
    connect(&_state, &ClassSessionsState::overviewChanged, this, [this] {
        refreshStrip();
        rebuildFinals();
    });
    connect(&_state, &ClassSessionsState::detailChanged, this, &ClassSessionsPage::rebuildDetail);
    connect(&_state, &ClassSessionsState::failed, this, [this](const QString &text) { SnackBar::show(this, text); });
    // After a load, the strip scrolls to the chosen date.
    connect(&_state, &ClassSessionsState::loaded, this, &ClassSessionsPage::scrollToSelected);
    const PageFrame page(this, {.objectName = QStringLiteral("ClassSessionsPage"),
                                .background = SessionsBackground,
                                .bar = {.title = this->className, .showProfile = false}});
    _bar = page.appBar();
    const FontStyles fonts;

    // The stack's indexes follow the order of addWidget: 0 is the progress, 1 is the error text
    // with retry, and 2 is the scrolling content. rebuild selects pages by these numbers.
    _body = new QStackedWidget(this);
    page.addBody(_body);
    auto *progress = new CircularProgress(_body, 36, Violet);
    progress->setObjectName(QStringLiteral("pageProgress"));
    _body->addWidget(PageParts::centred(progress, _body));

    auto *failed = new QWidget(_body);
    auto *failedColumn = new QVBoxLayout(failed);
    failedColumn->addStretch(1);
    _errorText = wrappedLabel(QString(), fonts.bodyRegular14(TextDark), failed, "loadError");
    _errorText->setAlignment(Qt::AlignCenter);
    failedColumn->addWidget(_errorText);
    QPushButton *retry = PageParts::textButton(RetryText, failed, "retryButton");
    // Retry runs the same load as the bar's refresh.
    connect(retry, &QPushButton::clicked, this, [this] { load(); });
    failedColumn->addWidget(retry, 0, Qt::AlignHCenter);
    failedColumn->addStretch(1);
    _body->addWidget(failed);

    // The header (range, chips, dates) and the section under it scroll together: on a short
    // window the section can take the whole height once the header is scrolled away.
    _pageScroll = PageFrame::scrollArea(nullptr, QStringLiteral("sessionsScroll"));
    _pageScroll->setParent(_body);
    _pageScroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    _pageScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The viewport and the content are both transparent, so the sessions background shows through.
    _pageScroll->viewport()->setAutoFillBackground(false);
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("sessionsColumn"));
    // Caps the column width; the centre alignment above keeps a wide window's margins even.
    content->setMaximumWidth(1100);
    _pageScroll->setWidget(content);
    content->setAutoFillBackground(false);
    // The viewport's resizes and the content's layout requests both reach eventFilter, which
    // schedules a fit.
    _pageScroll->viewport()->installEventFilter(this);
    content->installEventFilter(this);
    auto *column = BoxLayouts::column(content, 8, {12, 10, 12, 0});
    _range = wrappedLabel(QString(), fonts.bodySmallRegular12(Muted), content, "classRange");
    _range->setAlignment(Qt::AlignCenter);
    column->addWidget(_range);
    _chips = new ChipRow(ChipRow::Flow::Wrap, content);
    _chips->setObjectName(QStringLiteral("sectionChips"));
    // The chips start on the clamped section, and pressing one goes through setSection.
    _chips->setChips(SectionTexts, _section);
    connect(_chips, &ChipRow::chipPressed, this, [this](int index) { setSection(index); });
    column->addWidget(_chips);

    _dateArea = new QWidget(content);
    auto *dates = BoxLayouts::column(_dateArea, 6);
    _nearest = PageParts::textButton(QString(), _dateArea, "nearestButton");
    _nearest->setIcon(Icons::icon(QStringLiteral("calendar"), 18, Violet));
    connect(_nearest, &QPushButton::clicked, this, [this] {
        // With no default session date the press does nothing; rebuild hides the button in that
        // case anyway.
        if (!_state.defaultSessionDate())
            return;
        select(*_state.defaultSessionDate());
        scrollToSelected();
    });
    dates->addWidget(_nearest, 0, Qt::AlignHCenter);
    _strip = new DateStrip(_dateArea);
    connect(_strip, &DateStrip::tapped, this, [this](const QString &date) { select(date); });
    dates->addWidget(_strip);
    _scheduleMessageLabel = wrappedLabel(QString(), fonts.bodySmallRegular12(TextDark), _dateArea, "scheduleMessage");
    _scheduleMessageLabel->setAlignment(Qt::AlignCenter);
    dates->addWidget(_scheduleMessageLabel);
    column->addWidget(_dateArea);

    // Section stack order: 0 is the detail progress, 1 is the missing-detail button, then come the
    // tasks, attendance and finals views. rebuild selects the first two by index and the rest by
    // widget.
    _sectionBody = new QStackedWidget(content);
    _sectionBody->setObjectName(QStringLiteral("sectionBody"));
    auto *detailProgress = new CircularProgress(_sectionBody, 32, Violet);
    detailProgress->setObjectName(QStringLiteral("detailProgress"));
    _sectionBody->addWidget(PageParts::centred(detailProgress, _sectionBody));
    _missingDetail = PageParts::textButton(QString(), _sectionBody, "missingDetail");
    // Pressing it selects the current date again, which retries when a detail failed. With no date
    // the button is disabled.
    connect(_missingDetail, &QPushButton::clicked, this, [this] {
        if (_state.sessionDate())
            select(*_state.sessionDate());
    });
    _sectionBody->addWidget(PageParts::centred(_missingDetail, _sectionBody));
    _tasksView = sessionsList(_sectionBody, "tasksView");
    _sectionBody->addWidget(_tasksView);
    _attendanceView = sessionsList(_sectionBody, "attendanceView");
    _sectionBody->addWidget(_attendanceView);
    // Finals have their own stack: 0 is the no-students text and 1 is the list.
    _finalsBody = new QStackedWidget(_sectionBody);
    auto *noStudents = wrappedLabel(NoStudentsText, fonts.bodyRegular14(Muted), _finalsBody, "noStudents");
    noStudents->setAlignment(Qt::AlignCenter);
    _finalsBody->addWidget(noStudents);
    _finalsView = sessionsList(_finalsBody, "finalsView");
    _finalsBody->addWidget(_finalsView);
    _sectionBody->addWidget(_finalsBody);
    column->addWidget(_sectionBody, 1);
    _body->addWidget(_pageScroll);

    // The lists get empty columns and the finals are drawn before the first rebuild. The page then
    // shows the state's starting view until load answers.
    PageParts::freshColumn(_tasksView);
    PageParts::freshColumn(_attendanceView);
    rebuildFinals();
    rebuild();
    load();
}

bool ClassSessionsPage::eventFilter(QObject *watched, QEvent *event)
{
    // Only two events can change the room the section has: the viewport's resize and the content's
    // layout request. The event is always passed on.
    if ((watched == _pageScroll->viewport() && event->type() == QEvent::Resize) ||
        (watched == _pageScroll->widget() && event->type() == QEvent::LayoutRequest))
        scheduleFit();
    return QWidget::eventFilter(watched, event);
}

void ClassSessionsPage::scheduleFit()
{
    // After the layout has placed the header and the section anew.
    if (!_fitPending) {
        // The flag folds any number of events into one queued fitSection. fitSection clears the
        // flag first, so a layout change it causes can schedule the next fit.
        _fitPending = true;
        QMetaObject::invokeMethod(this, &ClassSessionsPage::fitSection, Qt::QueuedConnection);
    }
}

int ClassSessionsPage::sectionContentHeight() const
{
    // For finals, the height comes from the finals stack's own current page.
    QWidget *shown = _sectionBody->currentWidget();
    if (shown == _finalsBody)
        shown = _finalsBody->currentWidget();
    auto *view = qobject_cast<QScrollArea *>(shown);
    // A widget that is not a scroll area (the progress, the missing-detail button, the no-students
    // text) gives its size hint, and no widget at all gives 0.
    if (!view)
        return shown ? shown->sizeHint().height() : 0;
    QWidget *column = view->widget();
    if (!column)
        return 0;
    const int width = _sectionBody->width();
    // A list gives its column's height at the section's current width, or the column's size hint
    // when the height does not depend on width.
    return column->hasHeightForWidth() ? column->heightForWidth(width) : column->sizeHint().height();
}

void ClassSessionsPage::fitSection()
{
    _fitPending = false;
    const int room = _pageScroll->viewport()->height();
    const int header = _sectionBody->geometry().top();
    // The room left under the header. For example, a viewport 600 high with the section starting
    // at 220 leaves 380.
    const int below = room - header;
    // Room enough under the header: the header stays and the section's list scrolls in the rest
    // (the column is as tall as the view). Too little: the page scrolls as one, the header away
    // above a section as tall as what it shows; its list scrolling inside the scrolling page
    // would stand a second scroll bar beside the first.
    const bool roomy = below >= SectionRoom;
    for (QScrollArea *view : {_tasksView, _attendanceView, _finalsView})
        view->setVerticalScrollBarPolicy(roomy ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    // When room is short, the minimum is the larger of the room left and the content height, so
    // the section reaches at least the bottom and grows past it for its content. For example, 150
    // left with 400 of content gives 400, and the page scrolls. When there is room, no minimum is
    // set.
    const int height = roomy ? 0 : std::max({0, below, sectionContentHeight()});
    // Only a changed value is set, so a fit that changes nothing does not start another layout and
    // fit.
    if (_sectionBody->minimumHeight() != height)
        _sectionBody->setMinimumHeight(height);
    // A roomy section never asks for more than the rest of the view: a list taller than that
    // would make the page itself scroll by the difference, a second scroll bar beside the list's.
    const int most = roomy ? std::max(0, below) : QWIDGETSIZE_MAX;
    if (_sectionBody->maximumHeight() != most)
        _sectionBody->setMaximumHeight(most);
}

void ClassSessionsPage::setSection(int section)
{
    // Clamped like the constructor's initial section, then the whole page is rebuilt to match.
    _section = std::clamp(section, 0, 2);
    rebuild();
}

void ClassSessionsPage::rebuild()
{
    // No refresh action while loading, so the bar cannot start a second load.
    if (_state.isLoading())
        _bar->setRefresh({});
    else
        _bar->setRefresh([this] { load(); });
    // 0 while loading, 1 on a load error, and otherwise 2, by the order the stack was filled.
    _body->setCurrentIndex(_state.isLoading() ? 0 : (_state.loadError() ? 1 : 2));
    _errorText->setText(_state.loadError().value_or(QString()));

    const std::optional<QString> &start = _state.classStartDate();
    const std::optional<QString> &end = _state.classEndDate();
    // The range line shows only when both the start and the end date are known.
    const bool range = start && end;
    _range->setVisible(range);
    if (range)
        _range->setText(QStringLiteral("از ") + dateLabel(*start) + QStringLiteral(" تا ") + dateLabel(*end));
    _chips->setSelected(_section);
    // Finals do not depend on a session, so the date area is hidden in section 2.
    _dateArea->setVisible(_section != 2);
    const std::optional<QString> &nearest = _state.defaultSessionDate();
    _nearest->setVisible(nearest.has_value());
    if (nearest)
        _nearest->setText(ClassSchedule::NearestPrefix + dateLabel(*nearest));
    _strip->setVisible(!_state.sessions().isEmpty());
    _strip->setSelected(_state.sessionDate());
    const std::optional<QString> &schedule = _state.scheduleMessage();
    // An empty message counts as no message.
    const bool message = schedule && !schedule->isEmpty();
    _scheduleMessageLabel->setVisible(message);
    _scheduleMessageLabel->setText(schedule.value_or(QString()));

    // With a date chosen, the button says the detail failed and can retry. With no date, it says
    // there is no schedule and stays disabled.
    _missingDetail->setText(_state.sessionDate() ? DetailFailedText : NoScheduleText);
    _missingDetail->setEnabled(_state.sessionDate().has_value());
    // Finals show whatever the detail's state. The other sections show progress while the detail
    // loads, the missing-detail button when there is no detail, and otherwise their list.
    if (_section == 2)
        _sectionBody->setCurrentWidget(_finalsBody);
    else if (_state.isDetailLoading())
        _sectionBody->setCurrentIndex(0);
    else if (!_state.detail())
        _sectionBody->setCurrentIndex(1);
    else
        _sectionBody->setCurrentWidget(_section == 1 ? _attendanceView : _tasksView);
    scheduleFit();
}

void ClassSessionsPage::scrollToSelected()
{
    // Deferred to the next turn of the event loop so the strip has laid out its items. Skipped
    // when the page is no longer shown, the strip is hidden, or no date is chosen.
    QTimer::singleShot(0, this, [this] {
        if (!PageGuard::isShown(this) || !_strip->isVisible() || !_state.sessionDate())
            return;
        _strip->animateToKey(*_state.sessionDate());
    });
}

void ClassSessionsPage::refreshStrip()
{
    QList<DateStrip::Item> items;
    const QList<Json> &sessions = _state.sessions();
    items.reserve(sessions.size());
    // One strip item per session, keyed by its sessionDate. Each shows the day name, the converted
    // date and the homework count, and a null count shows as 0.
    for (const Json &row : sessions) {
        const QString date = LearningRead::textOr(row, "sessionDate");
        const Json &homework = LearningRead::field(row, "homeworkCount");
        items.append({date,
                      {dayName(date), DateHelper::toPersianDate(date),
                       LearningRead::number(homework.is_null() ? Json(0) : homework) + QStringLiteral(" تکلیف")}});
    }
    // The chosen date is passed along so the strip keeps it selected among the new items.
    _strip->setItems(std::move(items), _state.sessionDate());
}

QWidget *ClassSessionsPage::sessionHeading(QWidget *parent) const
{
    const FontStyles fonts;
    // A new heading each call, because rebuildDetail puts one into each of its two columns.
    auto *heading = new QWidget(parent);
    auto *column = BoxLayouts::column(heading, 2, {0, 0, 0, 4});
    column->addWidget(wrappedLabel(_state.sessionDate() ? dateLabel(*_state.sessionDate()) : QString(),
                                   FontStyles::style(FontStyles::Bold, 18, TextDark), heading, "sessionHeading"));
    QStringList times;
    // Each time row reads as from-time to to-time, converted, and all rows are joined on one line.
    // The line is left out when there are no times.
    for (const Json &time : _state.detailRows("times"))
        times << DateHelper::toPersianTime(LearningRead::textOr(time, "fromTime")) + QStringLiteral(" تا ") +
                     DateHelper::toPersianTime(LearningRead::textOr(time, "toTime"));
    if (!times.isEmpty())
        column->addWidget(
            wrappedLabel(times.join(QStringLiteral(" • ")), fonts.bodySmallRegular12(Muted), heading, "sessionTimes"));
    return heading;
}

void ClassSessionsPage::rebuildDetail()
{
    // freshColumn gives each list a new empty column. When there is no detail, both lists keep
    // just a stretch.
    scheduleFit();
    QVBoxLayout *tasks = PageParts::freshColumn(_tasksView);
    QVBoxLayout *attendance = PageParts::freshColumn(_attendanceView);
    if (!_state.detail()) {
        tasks->addStretch(1);
        attendance->addStretch(1);
        return;
    }
    const FontStyles fonts;

    QWidget *tasksColumn = _tasksView->widget();
    tasks->addWidget(sessionHeading(tasksColumn));
    // Only editors get the add button. editTask with nullopt opens the dialog for a new task.
    if (_state.canEdit()) {
        QPushButton *add = PageParts::filledButton(AddTaskText, QStringLiteral("plus"), tasksColumn, "addTaskButton");
        connect(add, &QPushButton::clicked, this, [this] { editTask(std::nullopt); });
        tasks->addWidget(add);
    }
    const QList<Json> taskRows = _state.detailRows("tasks");
    if (taskRows.isEmpty()) {
        auto *none = wrappedLabel(NoTasksText, fonts.bodyRegular14(Muted), tasksColumn, "noTasks");
        none->setAlignment(Qt::AlignCenter);
        tasks->addWidget(none);
    }
    for (const Json &task : taskRows)
        tasks->addWidget(taskCard(task, tasksColumn));
    tasks->addStretch(1);

    QWidget *attendanceColumn = _attendanceView->widget();
    attendance->addWidget(sessionHeading(attendanceColumn));
    // The attendance button appears only when an opener was passed to the constructor. Editors and
    // viewers see different labels for the same action.
    if (onOpenAttendance) {
        QPushButton *open = PageParts::filledButton(_state.canEdit() ? EditAttendanceText : ViewAttendanceText,
                                                    QStringLiteral("checklist"), attendanceColumn, "attendanceButton");
        connect(open, &QPushButton::clicked, this, [this] { openAttendance(); });
        attendance->addWidget(open);
    }
    const QList<Json> marks = _state.detailRows("attendance");
    if (marks.isEmpty())
        attendance->addWidget(
            wrappedLabel(NoAttendanceText, fonts.bodyRegular14(Muted), attendanceColumn, "noAttendance"));
    for (const Json &mark : marks) {
        QFrame *card = PageParts::whiteCard(attendanceColumn, "attendanceCard");
        auto *line = BoxLayouts::row(card, 12, {14, 10, 14, 10});
        // "Absent" draws the crossed-out person and "Late" shows lateMinutes; any other status
        // reads as present.
        const QString status = LearningRead::textOr(mark, "status");
        line->addWidget(
            PageParts::iconLabel(personPixmap(status == QLatin1String("Absent"), devicePixelRatioF()), card));
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(serverLabel(_state.studentName(mark), fonts.bodyBold14(TextDark), card, "attendanceName"));
        QString subtitle = QStringLiteral("حاضر");
        if (status == QLatin1String("Late"))
            subtitle = LearningRead::number(LearningRead::field(mark, "lateMinutes")) + QStringLiteral(" دقیقه تأخیر");
        else if (status == QLatin1String("Absent"))
            subtitle = QStringLiteral("غایب");
        texts->addWidget(wrappedLabel(subtitle, fonts.bodySmallRegular12(Muted), card, "attendanceStatus"));
        line->addLayout(texts, 1);
        attendance->addWidget(card);
    }
    attendance->addStretch(1);
}

QWidget *ClassSessionsPage::taskCard(const Json &task, QWidget *parent)
{
    const FontStyles fonts;
    QFrame *card = PageParts::whiteCard(parent, "taskCard");
    auto *column = BoxLayouts::column(card, 8, {14, 12, 14, 12});
    // isHomework picks the card's icon and decides whether grades are shown.
    const bool homework = LearningRead::isTrue(task, "isHomework");

    auto *top = new QHBoxLayout;
    top->setSpacing(10);
    top->addWidget(
        PageParts::iconLabel(Icons::pixmap(homework ? QStringLiteral("document") : QStringLiteral("open-book"), 24,
                                           Violet, devicePixelRatioF()),
                             card));
    top->addWidget(wrappedLabel(LearningRead::textOr(task, "title"), FontStyles::style(FontStyles::Bold, 16, TextDark),
                                card, "taskTitle"),
                   1);
    // Editors get a menu whose actions carry "edit" or "delete" in their data. The handler treats
    // anything that is not "edit" as delete.
    if (_state.canEdit()) {
        auto *more = new QToolButton(card);
        more->setObjectName(QStringLiteral("taskMenuButton"));
        more->setAccessibleName(TaskMenuName.arg(LearningRead::textOr(task, "title")));
        more->setAutoRaise(true);
        more->setCursor(Qt::PointingHandCursor);
        more->setIcon(Icons::icon(QStringLiteral("more-vert"), 20, TextDark));
        auto *menu = new QMenu(more);
        menu->setObjectName(QStringLiteral("taskMenu"));
        menu->setLayoutDirection(Qt::RightToLeft);
        QAction *edit = menu->addAction(QStringLiteral("ویرایش"));
        edit->setData(QStringLiteral("edit"));
        QAction *remove = menu->addAction(QStringLiteral("حذف"));
        remove->setData(QStringLiteral("delete"));
        connect(menu, &QMenu::triggered, this, [this, task](QAction *action) {
            if (action->data().toString() == QLatin1String("edit"))
                editTask(task);
            else
                deleteTask(task);
        });
        // popup(), not the button's own menu: that one runs a nested event loop.
        connect(more, &QToolButton::clicked, menu,
                [more, menu] { menu->popup(more->mapToGlobal(more->rect().bottomLeft())); });
        top->addWidget(more, 0, Qt::AlignTop);
    }
    column->addLayout(top);

    if (const QString description = LearningRead::textOr(task, "description"); !description.isEmpty())
        column->addWidget(wrappedLabel(description, fonts.bodyRegular14(TextDark), card, "taskDescription"));
    // A file tile appears only when the task's file field is not null, and it is built from the
    // task itself.
    if (!LearningRead::field(task, "file").is_null()) {
        auto *tile = new LearningFileTile(task, card);
        column->addWidget(tile);
    }
    if (homework) {
        // Editors see one grading button that shows the number of grade rows. Everyone else sees
        // each grade row as the student's name and score.
        const QList<Json> grades = ClassSessionsState::checkedRows(task, "grades");
        if (_state.canEdit()) {
            QPushButton *gradeButton =
                PageParts::filledButton(QStringLiteral("نمره\u200Cدهی این تکلیف (") +
                                            LearningRead::number(Json(qint64(grades.size()))) + QStringLiteral(" نفر)"),
                                        QStringLiteral("pencil"), card, "gradeButton", true);
            connect(gradeButton, &QPushButton::clicked, this, [this, task] { grade(task); });
            // AlignAbsolute keeps the button on the physical right even inside a right-to-left
            // layout.
            column->addWidget(gradeButton, 0, Qt::AlignRight | Qt::AlignAbsolute);
        } else {
            for (const Json &grade : grades) {
                auto *row = new QHBoxLayout;
                row->addWidget(serverLabel(_state.studentName(grade), fonts.bodyRegular14(TextDark), card, "gradeName"),
                               1);
                row->addWidget(
                    wrappedLabel(LearningRead::number(LearningRead::field(grade, "score")) + QStringLiteral(" / ۲۰"),
                                 fonts.bodyBold14(Violet), card, "gradeScore"));
                column->addLayout(row);
            }
        }
    }
    return card;
}

void ClassSessionsPage::rebuildFinals()
{
    scheduleFit();
    // Picks the no-students text or the list by whether any summaries exist. A non-empty list gets
    // a heading, a note and one card per summary.
    _finalsBody->setCurrentIndex(_state.studentSummaries().isEmpty() ? 0 : 1);
    QVBoxLayout *column = PageParts::freshColumn(_finalsView);
    if (_state.studentSummaries().isEmpty())
        return;
    QWidget *holder = _finalsView->widget();
    column->addWidget(
        wrappedLabel(FinalsHeading, FontStyles::style(FontStyles::Bold, 18, TextDark), holder, "finalsHeading"));
    column->addWidget(wrappedLabel(FinalsNote, FontStyles().bodySmallRegular12(Muted), holder, "finalsNote"));
    for (const Json &summary : _state.studentSummaries())
        column->addWidget(finalCard(summary, holder));
    column->addStretch(1);
}

QWidget *ClassSessionsPage::finalCard(const Json &summary, QWidget *parent)
{
    const FontStyles fonts;
    PageParts::TapFrame *card = PageParts::whiteTapCard(parent, "finalCard");
    auto *line = BoxLayouts::row(card, 12, {14, 10, 10, 10});
    auto *avatar = new QLabel(card);
    avatar->setFixedSize(40, 40);
    avatar->setAlignment(Qt::AlignCenter);
    avatar->setPixmap(Icons::pixmap(QStringLiteral("person-outline"), 22, Violet, devicePixelRatioF()));
    avatar->setStyleSheet(StyleSheet::rounded(QStringLiteral("QLabel"), Palette::TileViolet, 20).noBorder());
    line->addWidget(avatar);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    // The shown name uses the first and last name with the studentId; when the id is not a whole
    // number, 0 is used instead.
    const QString student =
        PersonName::shown(LearningRead::textOr(summary, "name"), LearningRead::textOr(summary, "lastName"),
                          LearningRead::wholeNumber(LearningRead::field(summary, "studentId")).value_or(0));
    texts->addWidget(serverLabel(student, fonts.bodyBold14(TextDark), card, "finalName"));
    const Json &score = LearningRead::field(summary, "finalScore");
    texts->addWidget(
        wrappedLabel(score.is_null() ? NoFinalText : LearningRead::number(score) + QStringLiteral(" از ۲۰"),
                     fonts.bodyBold14(Violet), card, "finalScore"));
    line->addLayout(texts, 1);
    // Editors can open the final-grade dialog with the pencil or by tapping anywhere on the card.
    if (_state.canEdit()) {
        auto *edit = new QToolButton(card);
        edit->setObjectName(QStringLiteral("finalEditButton"));
        edit->setAutoRaise(true);
        edit->setCursor(Qt::PointingHandCursor);
        edit->setToolTip(FinalTooltip);
        // One such button on every student's card: each is read with its student.
        edit->setAccessibleName(FinalTooltip + QLatin1Char(' ') + BidiText::withoutIsolates(student));
        edit->setIcon(Icons::icon(QStringLiteral("pencil"), 20, Violet));
        connect(edit, &QToolButton::clicked, this, [this, summary] { editFinal(summary); });
        line->addWidget(edit);
        card->setCursor(Qt::PointingHandCursor);
        card->onTap = [this, summary] { editFinal(summary); };
    }
    return card;
}

QCoro::Task<> ClassSessionsPage::_reloadIfSaved(QCoro::Task<bool> dialog)
{
    // The guard is taken before waiting, since the page can close while the dialog is open. The
    // reload runs only when the dialog saved and the page still exists.
    const PageGuard guard(this);
    const bool saved = co_await std::move(dialog);
    if (!guard || !saved)
        co_return;
    co_await load();
}

QCoro::Task<> ClassSessionsPage::editTask(std::optional<Json> task)
{
    // With no chosen session there is nothing to attach a task to, so the press does nothing.
    if (!_state.sessionDate())
        co_return;
    // task is nullopt for a new task and the existing JSON for an edit.
    QCoro::Task<bool> dialog = SessionTaskDialog::open(_state.base(), *_state.sessionDate(), task);
    co_await _reloadIfSaved(std::move(dialog));
}

QCoro::Task<> ClassSessionsPage::grade(Json task)
{
    // The grades dialog gets the session's student rows to list.
    const QList<Json> students = _state.detailRows("students");
    QCoro::Task<bool> dialog = TaskGradesDialog::open(_state.base(), task, students);
    co_await _reloadIfSaved(std::move(dialog));
}

QCoro::Task<> ClassSessionsPage::editFinal(Json summary)
{
    QCoro::Task<bool> dialog = FinalGradeDialog::open(_state.base(), summary);
    co_await _reloadIfSaved(std::move(dialog));
}

QCoro::Task<> ClassSessionsPage::deleteTask(Json task)
{
    const PageGuard guard(this);
    ConfirmDialogLook look =
        ConfirmDialogLook::deleting(QStringLiteral("حذف ") + LearningRead::textOr(task, "title"),
                                    QStringLiteral("فایل و نمرات همین تکلیف حذف می\u200Cشوند. ادامه می\u200Cدهید؟"));
    look.icon = QStringLiteral("delete");
    look.closeOnTapOutside = true;
    // Confirmation comes first. After it, the guard decides whether the page still exists to
    // delete through its state.
    const bool confirmed = co_await askConfirmation(look);
    if (!confirmed || !guard)
        co_return;
    co_await _state.deleteTask(std::move(task));
}

QCoro::Task<> ClassSessionsPage::openAttendance()
{
    const PageGuard guard(this);
    if (!onOpenAttendance || !_state.sessionDate())
        co_return;
    // The opener returns a future that finishes when attendance closes. Its result is ignored, and
    // the page reloads after any close if it still exists.
    const QFuture<QVariant> closed = onOpenAttendance(this, *_state.sessionDate());
    const QVariant result = co_await closed;
    Q_UNUSED(result);
    if (!guard)
        co_return;
    co_await load();
}
