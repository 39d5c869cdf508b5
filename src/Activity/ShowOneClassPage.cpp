/*
 * Shows one class's hub: its date range and nearest session at the top, then a sessions button, a
 * scores card and a files card, each bound to the page it opens. The class record is shared with
 * those pages. rebuild refreshes the two schedule labels from it and switches the stack between
 * the loading view and the content. The class's students are loaded after construction; the
 * loading count drives the view, and the result itself is discarded. Whether the viewer teaches
 * this class is read once from the preferences store, and it decides whether attendance opens
 * read-only.
 */
#include "Activity/ShowOneClassPage.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "Activity/ClassPageParts.h"
#include "Activity/Links.h"
#include "Component/AppBarWidget.h"
#include "Component/BoxLayouts.h"
#include "Component/PageFrame.h"
#include "Component/PlainLabel.h"
#include "DateConvert/ClassSchedule.h"
#include "Message/LoadingWidget.h"
#include "Platform/Navigator.h"
#include "Platform/PageGuard.h"
#include "Platform/Palette.h"
#include "Platform/StoreFailure.h"
#include "Platform/StyleSheet.h"
#include "Server/Addresses.h"
#include "Server/AppPreferences.h"

namespace {
using Palette::Ink;
constexpr QColor ShowOneClassMutedGrey = Palette::Steel;
using Palette::Violet;

// The text is wrapped and held at the right edge whatever the layout direction, because
// AlignAbsolute keeps right from flipping.
QLabel *rightWrappedLabel(const QString &text, const TextStyle &style, QWidget *parent)
{
    auto *label = wrappedLabel(text, style, parent);
    label->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
    return label;
}
} // namespace

ShowOneClassPage::ShowOneClassPage(std::shared_ptr<ClassList> classItem, QWidget *parent)
    : QWidget(parent), classItem(std::move(classItem))
{
    const ClassList &shown = *this->classItem;
    // The store answers at once; its answer holds for the hub's life.
    _isTeacherOfClass = readIsTeacherOfClass(shown);
    // The bar's action opens this class's chat, its close button closes the page, and its title is
    // built by title().
    const PageFrame frame(this, {.objectName = QStringLiteral("ShowOneClassPage"),
                                 .ownBar = new AppBarWidgetWithOutIcon(
                                     Links::opener(Links::classChatPage(shown.classId, shown.name), this),
                                     PageFrame::closer(this), title(shown))});

    _stack = new QStackedWidget(this);
    _loadingView = new LoadingWidget;
    _stack->addWidget(_loadingView);
    QScrollArea *scroll = PageFrame::scrollArea(nullptr, QStringLiteral("hubScroll"));
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _content = new QWidget;
    auto *blocks = BoxLayouts::column(_content, 16, {16, 16, 16, 16});
    blocks->addWidget(_buildSchedule());

    // The empty callbacks only fill the parameter; Links::bind attaches each button's action.
    auto *sessions = _buttonStyles.addRightIcon(SessionsText, QStringLiteral("checklist"), [] {});
    sessions->setObjectName(QStringLiteral("sessionsButton"));
    sessions->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The sessions page gets attendanceOpener, so each attendance page it opens decides read-only
    // access from this hub at that moment.
    Links::bind(sessions,
                Links::classSessionsPage(shown.classId, shown.name, true, std::nullopt, 0, attendanceOpener()));
    blocks->addWidget(sessions);

    auto *scores = _buttonStyles.backgroundWhiteButton(ScoresText, [] {});
    scores->setObjectName(QStringLiteral("scoresButton"));
    // The scores page receives the shared pointer to the record, not its fields.
    Links::bind(scores, Links::editStudentScorePage(this->classItem));
    auto *scoresCard = _buildCard(ScoresHeading, QStringLiteral(":/assets/images/points.png"), {scores});
    scoresCard->setObjectName(QStringLiteral("scoresCard"));
    blocks->addWidget(scoresCard);

    auto *addFile = _buttonStyles.addRightPlus(AddFileText, [] {});
    addFile->setObjectName(QStringLiteral("addFileButton"));
    // A saved file shows on the files page, which loads its own list: the hub only redraws.
    Links::bind(addFile, Links::classFileFormPage(shown.classId, std::nullopt), [this](const QVariant &result) {
        // Only a boolean true redraws the schedule labels and the view; a form closed without
        // saving changes nothing here.
        if (result.typeId() == QMetaType::Bool && result.toBool())
            rebuild();
    });
    auto *files = _buttonStyles.backgroundWhiteButton(FilesText, [] {});
    files->setObjectName(QStringLiteral("filesButton"));
    Links::bind(files, Links::showClassFilesPage(this->classItem));
    // Both buttons share one line in the card, add first, with the stretch after them.
    auto *filesCard = _buildCard(FilesHeading, QStringLiteral(":/assets/images/train.png"), {addFile, files});
    filesCard->setObjectName(QStringLiteral("filesCard"));
    blocks->addWidget(filesCard);
    blocks->addStretch(1);
    scroll->setWidget(_content);
    _stack->addWidget(scroll);
    frame.addBody(_stack);

    // Run once here, so the labels and the view are right before the first load begins.
    rebuild();
    // Once the page stands on the navigator.
    QTimer::singleShot(0, this, [this] { _loadClassStudents(); });
}

QString ShowOneClassPage::title(const ClassList &classItem)
{
    // A class without a level shows the generic word in its place, followed by " - " and the class
    // name.
    return (classItem.level ? classItem.level->name : QStringLiteral("کلاس")) + QStringLiteral(" - ") + classItem.name;
}

bool ShowOneClassPage::readIsTeacherOfClass(const ClassList &classItem)
{
    try {
        const AppPreferences &store = AppPreferences::instance();
        // A missing employee id reads as 0, which the check below treats as no match.
        const int employeeId = store.getInt(PrefKeys::EmployeeId).value_or(0);
        // Two absent ids are no match.
        return store.getBool(PrefKeys::IsTeacher).value_or(false) && employeeId != 0 &&
               employeeId == classItem.employeeId;
    } catch (const StoreFailure &) {
        // A failing store counts as not the teacher, so attendance then opens read-only.
        return false;
    }
}

Links::AttendanceOpener ShowOneClassPage::attendanceOpener()
{
    // The opener holds a QPointer to the hub and its own share of the record, so it can still be
    // called after the hub is gone.
    const QPointer<ShowOneClassPage> hub(this);
    const std::shared_ptr<ClassList> record = classItem;
    // A plain callable that answers the push future: the sessions page awaits it and reloads.
    return [hub, record](QWidget *context, const QString &sessionDate) -> QFuture<QVariant> {
        // Read-only unless the hub still exists, is shown and reports being the class's teacher;
        // once the hub is closed, every later attendance page is read-only.
        const bool readOnly = !(PageGuard::isShown(hub.data()) && hub->isTeacherOfClass());
        return Links::push(Links::attendancePage(record, sessionDate, readOnly), context);
    };
}

QWidget *ShowOneClassPage::_buildSchedule()
{
    auto *block = new QWidget;
    block->setObjectName(QStringLiteral("scheduleBlock"));
    auto *column = BoxLayouts::column(block, 6);
    // Both labels are kept, so rebuild can reset their text from the record.
    _range =
        rightWrappedLabel(ClassSchedule::range(*classItem), _fontStyles.bodyRegular14(ShowOneClassMutedGrey), block);
    _range->setObjectName(QStringLiteral("rangeText"));
    column->addWidget(_range);
    _nearest = rightWrappedLabel(ClassSchedule::nearestLabel(*classItem), _fontStyles.bodyBold14(Violet), block);
    _nearest->setObjectName(QStringLiteral("nearestText"));
    column->addWidget(_nearest);
    return block;
}

QWidget *ShowOneClassPage::_buildCard(const QString &heading, const QString &image, QList<QWidget *> buttons)
{
    auto *card = new QFrame;
    // One selector covers both cards through their object names, which the caller sets after this
    // returns; a card with neither name gets no card style.
    card->setStyleSheet(StyleSheet::card(QStringLiteral("QFrame#scoresCard, QFrame#filesCard"), 12));
    auto *row = BoxLayouts::row(card, 12, {16, 14, 16, 14});
    auto *column = BoxLayouts::column(10);
    auto *title = rightWrappedLabel(heading, _fontStyles.titleBold18(Ink), card);
    title->setObjectName(QStringLiteral("cardHeading"));
    column->addWidget(title);
    auto *line = BoxLayouts::row(8);
    for (QWidget *button : buttons)
        line->addWidget(button);
    line->addStretch(1);
    column->addLayout(line);
    row->addLayout(column, 1);
    auto *picture = new QLabel(card);
    picture->setFixedSize(70, 70);
    // The picture is stretched to fill 70 by 70, whatever its own size.
    picture->setScaledContents(true);
    picture->setPixmap(QPixmap(image));
    row->addWidget(picture, 0, Qt::AlignVCenter);
    return card;
}

void ShowOneClassPage::rebuild()
{
    // Index 1 is the scroll area added in the constructor after the loading view.
    _stack->setCurrentWidget(isLoading() ? _loadingView : _stack->widget(1));
    _range->setText(ClassSchedule::range(*classItem));
    _nearest->setText(ClassSchedule::nearestLabel(*classItem));
}

void ShowOneClassPage::_toggleLoading(bool value)
{
    // _loads is given the flag, and rebuild then reads isLoading from it.
    _loads.count(value);
    rebuild();
}

QCoro::Task<> ShowOneClassPage::_loadClassStudents()
{
    const PageGuard guard(this);
    // Set before the request, so it stays set even when the load fails or the page closes during
    // it.
    _loadStarted = true;
    RecordLoad load = ClassPageParts::recordsOf(Addresses::ClassStudentsPath, classItem->classId);
    load.loads = &_loads;
    const std::function<void(bool)> onLoading = guard.callback(&ShowOneClassPage::_toggleLoading);
    // Read and dropped: the hub shows only its record; a failure is told as a toast.
    const std::optional<QList<ClassStudentList>> loaded = co_await loadRecords<ClassStudentList>(load, this, onLoading);
    Q_UNUSED(loaded);
}
