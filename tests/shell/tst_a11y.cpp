#include <QtTest>

#include <QAbstractButton>
#include <QApplication>
#include <QAccessible>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QPointer>
#include <QScrollArea>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStackedWidget>
#include <QToolButton>

#include <QCoro/QCoroTask>

// The platform's accessibility, which only a screen reader's bridge turns on: the offscreen
// platform has none, so a test turns it on itself, as Qt's own accessibility tests do.
#if __has_include(<qpa/qplatformaccessibility.h>)
#include <private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>
#define HAS_PLATFORM_ACCESSIBILITY 1
#endif

#include <functional>
#include <memory>
#include <mutex>

#include "Activity/AddBranchEmployeePage.h"
#include "Activity/AddEmployeePage.h"
#include "Activity/AddInstituteBranchPage.h"
#include "Activity/AddLevelPage.h"
#include "Activity/AddStudentPage.h"
#include "Activity/ChangePasswordPage.h"
#include "Activity/ClassSessionsPage.h"
#include "Activity/EditClassPage.h"
#include "Activity/SessionTaskDialog.h"
#include "Activity/ShowAllClassesPage.h"
#include "Activity/ShowAllLevelsPage.h"
#include "Activity/ShowMenuListPage.h"
#include "Activity/TaskGradesDialog.h"
#include "Chat/ChatConversationPage.h"
#include "Chat/MessageList.h"
#include "Component/ClampedLabel.h"
#include "Component/BusyButton.h"
#include "Component/ClassTimeDialog.h"
#include "Component/ChipRow.h"
#include "Component/ClassLearning.h"
#include "Component/ClassSection.h"
#include "Component/ConfirmDialog.h"
#include "Component/DateStrip.h"
#include "Component/FloatingActionButton.h"
#include "Component/HorizontalCardRow.h"
#include "Component/IconLines.h"
#include "Component/InputStyles.h"
#include "Component/JalaliDateDialog.h"
#include "Component/LabeledDropdown.h"
#include "Component/OutlinedField.h"
#include "Component/ListBody.h"
#include "Component/StudentSelectorDialog.h"
#include "DemoHandlers.h"
#include "ListItem/StudentList.h"
#include "Platform/Accessibility.h"
#include "Platform/BidiText.h"
#include "Platform/BusyControl.h"
#include "Platform/Digits.h"
#include "Platform/Navigator.h"
#include "Message/ShowToastError.h"
#include "RoadIdle.h"
#include "ScreenTour.h"
#include "ServerApp.h"
#include "UiHelpers.h"

namespace {

QString describe(const QWidget *widget)
{
    const QString kind = QString::fromLatin1(widget->metaObject()->className());
    return widget->objectName().isEmpty() ? kind : widget->objectName() + QLatin1Char('(') + kind + QLatin1Char(')');
}

// What a screen reader says a control is.
QString accessibleName(QWidget *widget)
{
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(widget);
    return face ? face->text(QAccessible::Name).trimmed() : QString();
}

// What a user presses, ticks, types in or chooses from.
bool interactive(QWidget *widget)
{
    // A line that only shows (no press, no focus), and the icon Qt puts inside a line edit.
    if ((widget->testAttribute(Qt::WA_TransparentForMouseEvents) && widget->focusPolicy() == Qt::NoFocus) ||
        widget->inherits("QLineEditIconButton"))
        return false;
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(widget);
    if (!face)
        return false;
    switch (face->role()) {
    case QAccessible::PushButton:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::ComboBox:
    case QAccessible::EditableText:
    case QAccessible::SpinBox:
    case QAccessible::Slider:
    case QAccessible::ButtonMenu:
    case QAccessible::ButtonDropDown:
    case QAccessible::PageTab:
    case QAccessible::Link:
    case QAccessible::List:
        return true;
    default:
        return false;
    }
}

// The page on top, or the content of the overlay over it.
QWidget *shownRoot(QWidget *window)
{
    auto *navigator = window->findChild<Navigator *>();
    if (!navigator)
        return window;
    if (QWidget *overlay = navigator->topOverlay())
        return overlay;
    return navigator->topPage();
}

QList<QWidget *> shownWidgets(QWidget *root)
{
    QList<QWidget *> shown;
    for (QWidget *widget : root->findChildren<QWidget *>())
        if (widget->isVisible())
            shown << widget;
    return shown;
}

// Where `widget` stands on its page, scrolled or not: its place in the window with what every
// area around it has scrolled added back (a long list builds its cards as they come into view).
QRect placeOnPage(QWidget *widget)
{
    QRect place = windowRect(widget);
    for (QWidget *each = widget->parentWidget(); each; each = each->parentWidget())
        if (auto *scroll = qobject_cast<QAbstractScrollArea *>(each)) {
            // Right to left, what scrolls on moves to the right.
            const int across = scroll->horizontalScrollBar()->value();
            place.translate(scroll->isRightToLeft() ? -across : across, scroll->verticalScrollBar()->value());
        }
    return place;
}

// The scrolling areas around `widget`, the innermost first, each with its own place on the page.
QList<std::pair<const QWidget *, QRect>> areasAround(const QWidget *widget)
{
    QList<std::pair<const QWidget *, QRect>> areas;
    for (QWidget *each = widget->parentWidget(); each; each = each->parentWidget())
        if (qobject_cast<QAbstractScrollArea *>(each))
            areas.append({each, placeOnPage(each)});
    return areas;
}

struct Stop {
    QPointer<QWidget> widget;
    QString described;
    QRect place;
    QList<std::pair<const QWidget *, QRect>> areas;
};

// Where `stop` stands as read beside `other`: inside a scrolling area that `other` is not in,
// it is read where that area stands (a list's last card comes before the row under the list,
// however far down the list it is).
QRect placeBeside(const Stop &stop, const Stop &other)
{
    const auto shared = [&other](const QWidget *area) {
        return std::any_of(other.areas.cbegin(), other.areas.cend(),
                           [area](const auto &each) { return each.first == area; });
    };
    QRect place = stop.place;
    for (const auto &[area, areaPlace] : stop.areas) {
        if (shared(area))
            break;
        place = areaPlace;
    }
    return place;
}

// The stops Tab makes under `root`, in order, pressed from `root` on until it comes round.
QList<Stop> tabStops(QWidget *root)
{
    QList<Stop> stops;
    QList<QWidget *> seen;
    QWidget *window = root->window();
    root->setFocus(Qt::OtherFocusReason);
    for (int press = 0; press < 400; ++press) {
        QWidget *from = window->focusWidget() ? window->focusWidget() : root;
        QTest::keyClick(from, Qt::Key_Tab);
        QWidget *now = window->focusWidget();
        if (!now || now == from || seen.contains(now) || !(root == now || root->isAncestorOf(now)))
            break;
        seen << now;
        stops.append({now, describe(now), placeOnPage(now), areasAround(now)});
    }
    return stops;
}

bool reaches(const QList<Stop> &stops, QWidget *widget)
{
    return std::any_of(stops.cbegin(), stops.cend(), [widget](const Stop &stop) { return stop.widget == widget; });
}

// A visible interactive control without a name; a stop of Tab with none is a blank stop.
QStringList unnamed(QWidget *root, const QList<Stop> &stops)
{
    QStringList found;
    for (QWidget *widget : shownWidgets(root)) {
        if (interactive(widget) && accessibleName(widget).isEmpty())
            found << describe(widget);
    }
    for (const Stop &stop : stops)
        if (stop.widget && !interactive(stop.widget) && accessibleName(stop.widget).isEmpty())
            found << stop.described + QStringLiteral(" (blank stop)");
    // The same action on many cards (one object name) names the record it acts on.
    QHash<QString, int> buttons;
    for (QWidget *widget : shownWidgets(root))
        if (qobject_cast<QAbstractButton *>(widget) && interactive(widget) && !accessibleName(widget).isEmpty())
            ++buttons[widget->objectName() + QLatin1Char(' ') + accessibleName(widget)];
    for (auto it = buttons.cbegin(); it != buttons.cend(); ++it)
        if (it.value() > 1)
            found << QStringLiteral("\"") + it.key() + QStringLiteral("\" on %1 buttons").arg(it.value());
    return found;
}

// A field named otherwise than its label says.
QStringList misnamed(QWidget *root)
{
    QStringList found;
    for (QWidget *widget : shownWidgets(root)) {
        if (auto *outline = dynamic_cast<OutlinedField *>(widget); outline && !outline->label().isEmpty()) {
            QWidget *edit = outline->findChild<QLineEdit *>(QString(), Qt::FindDirectChildrenOnly);
            if (!edit)
                edit = outline->findChild<QPlainTextEdit *>(QString(), Qt::FindDirectChildrenOnly);
            // The label first; a field repeated on many cards goes on with the record it is for.
            if (edit && !accessibleName(edit).startsWith(outline->label().trimmed()))
                found << describe(edit) + QStringLiteral(": \"") + accessibleName(edit) + QStringLiteral("\" for \"") +
                             outline->label() + QLatin1Char('"');
        } else if (auto *dropdown = qobject_cast<LabeledDropdown *>(widget)) {
            if (!accessibleName(dropdown->comboBox()).startsWith(dropdown->label().trimmed()))
                found << describe(dropdown->comboBox()) + QStringLiteral(": \"") +
                             accessibleName(dropdown->comboBox()) + QStringLiteral("\" for \"") + dropdown->label() +
                             QLatin1Char('"');
        }
    }
    return found;
}

// Tab leaves out a visible control, or goes against the reading order: right to left along a
// row, rows from the top down. A step into another column (no shared width) may go up; a step
// into or out of a scrolling area is read from where the area stands.
QStringList misordered(QWidget *root, const QList<Stop> &stops)
{
    QStringList found;
    for (QWidget *widget : shownWidgets(root)) {
        // A scrolling list of cards is read by its cards, which Tab stops at instead of the list.
        const bool readByItems = qobject_cast<QAbstractScrollArea *>(widget) &&
                                 QAccessible::queryAccessibleInterface(widget)->role() == QAccessible::List;
        // One of an exclusive choice is reached by the arrows from the one of its group Tab stops at.
        const auto *choice = qobject_cast<QAbstractButton *>(widget);
        const bool byArrows =
            choice && choice->autoExclusive() && widget->parentWidget() &&
            std::any_of(stops.cbegin(), stops.cend(), [widget](const Stop &stop) {
                const auto *other = qobject_cast<const QAbstractButton *>(stop.widget.data());
                return other && other->autoExclusive() && other->parentWidget() == widget->parentWidget();
            });
        if (interactive(widget) && widget->isEnabled() && !readByItems && !byArrows && !reaches(stops, widget) &&
            !(widget->focusProxy() && reaches(stops, widget->focusProxy())))
            found << describe(widget) + QStringLiteral(" out of the Tab order");
    }
    for (qsizetype i = 1; i < stops.size(); ++i) {
        // A button that floats over the page's corner is read after the page.
        if (qobject_cast<FloatingActionButton *>(stops[i].widget) ||
            qobject_cast<FloatingActionButton *>(stops[i - 1].widget))
            continue;
        const QRect from = placeBeside(stops[i - 1], stops[i]);
        const QRect to = placeBeside(stops[i], stops[i - 1]);
        const int sharedHeight = std::min(from.bottom(), to.bottom()) - std::max(from.top(), to.top());
        const int sharedWidth = std::min(from.right(), to.right()) - std::max(from.left(), to.left());
        const bool sameRow = sharedHeight * 2 >= std::min(from.height(), to.height());
        const QString step = stops[i - 1].described + QStringLiteral(" → ") + stops[i].described;
        if (sameRow && to.left() >= from.right() - 1)
            found << step + QStringLiteral(" goes right");
        else if (!sameRow && to.bottom() <= from.top() && sharedWidth > 0)
            found << step + QStringLiteral(" goes up");
    }
    return found;
}

// A container read as a window ("frame" on Linux, where a reader drops the focus of whatever
// is inside one as not active) or as a layered pane (said before every control in a stack), and a
// dialog read as anything but a dialog with its title.
QStringList misroled(QWidget *root)
{
    QStringList found;
    for (QWidget *widget : shownWidgets(root)) {
        QAccessibleInterface *face = QAccessible::queryAccessibleInterface(widget);
        if (!face || widget->isWindow())
            continue;
        const QAccessible::Role role = face->role();
        if (role == QAccessible::Client || role == QAccessible::Border || role == QAccessible::Window)
            found << describe(widget) + QStringLiteral(" read as a window");
    }
    // Anywhere in the window: the stacks around the page are said as much as those on it.
    for (QWidget *widget : shownWidgets(root->window())) {
        QAccessibleInterface *face = QAccessible::queryAccessibleInterface(widget);
        if (face && face->role() == QAccessible::LayeredPane)
            found << describe(widget) + QStringLiteral(" read as a layered pane");
    }
    if (auto *navigator = root->window()->findChild<Navigator *>(); navigator && navigator->topOverlay() == root) {
        QAccessibleInterface *face = QAccessible::queryAccessibleInterface(root);
        if (face->role() != QAccessible::Dialog || face->text(QAccessible::Name).trimmed().isEmpty())
            found << describe(root) + QStringLiteral(" not read as a dialog with its title");
    }
    return found;
}

// A control named by its value alone (a date, a time, a drop-down's entry), and a name with the
// marks that only order a text on screen, which a reader spells out or stumbles on.
QStringList valueNamed(QWidget *root)
{
    static const QRegularExpression valueOnly(QStringLiteral("^[0-9۰-۹/:.,٫\\s\\-]+$"));
    static const QRegularExpression isolates(QStringLiteral("[\\x{2066}-\\x{2069}]"));
    static const QRegularExpression asciiDigits(QStringLiteral("[0-9]"));
    static const QRegularExpression persianDigits(QStringLiteral("[۰-۹]"));
    QStringList found;
    for (QWidget *widget : shownWidgets(root)) {
        QAccessibleInterface *face = QAccessible::queryAccessibleInterface(widget);
        if (!face)
            continue;
        const QString name = face->text(QAccessible::Name).trimmed();
        if (name.contains(isolates))
            found << describe(widget) + QStringLiteral(": isolates in \"") + name + QLatin1Char('"');
        if (interactive(widget) && name.contains(asciiDigits) && name.contains(persianDigits))
            found << describe(widget) + QStringLiteral(": two digit forms in \"") + name + QLatin1Char('"');
        if (!interactive(widget) || name.isEmpty())
            continue;
        const auto *box = qobject_cast<QComboBox *>(widget);
        if (valueOnly.match(name).hasMatch() || (box && name == box->currentText().trimmed()))
            found << describe(widget) + QStringLiteral(": named by its value \"") + name + QLatin1Char('"');
    }
    return found;
}

// Every control of the reader's tree that is not the open overlay's: what the overlay covers.
QStringList coveredShowing(QWidget *window)
{
    auto *navigator = window->findChild<Navigator *>();
    QWidget *overlay = navigator ? navigator->topOverlay() : nullptr;
    QStringList found;
    if (!overlay)
        return found;
    const std::function<void(QAccessibleInterface *, int)> walk = [&](QAccessibleInterface *face, int depth) {
        auto *widget = face ? qobject_cast<QWidget *>(face->object()) : nullptr;
        if (!widget || depth > 80 || widget == overlay || overlay->isAncestorOf(widget))
            return;
        if (widget->isVisible() && interactive(widget) && !face->state().invisible)
            found << describe(widget) + QStringLiteral(" showing under ") + describe(overlay);
        for (int i = 0; i < face->childCount(); ++i)
            walk(face->child(i), depth + 1);
    };
    walk(QAccessible::queryAccessibleInterface(window), 0);
    return found;
}

// A text the client draws itself that the reader is not given.
QStringList unread(QWidget *root)
{
    QStringList found;
    for (QWidget *widget : shownWidgets(root)) {
        QString drawn;
        if (auto *clamped = qobject_cast<ClampedLabel *>(widget))
            drawn = clamped->text();
        else if (auto *message = qobject_cast<MessageText *>(widget))
            drawn = message->text();
        else if (auto *lines = qobject_cast<IconLines *>(widget); lines && !lines->lines().isEmpty())
            drawn = lines->lines().first().title;
        else
            continue;
        QAccessibleInterface *face = QAccessible::queryAccessibleInterface(widget);
        if (!drawn.trimmed().isEmpty() &&
            (face->role() != QAccessible::StaticText || face->text(QAccessible::Name).trimmed().isEmpty()))
            found << describe(widget) + QStringLiteral(" draws \"") + drawn + QStringLiteral("\" unread");
    }
    return found;
}

struct Findings {
    QStringList unnamed;
    QStringList misnamed;
    QStringList misordered;
    QStringList misroled;
    QStringList valueNamed;
    QStringList covered;
    QStringList unread;

    QStringList all() const
    {
        QStringList each;
        const std::pair<const char *, const QStringList *> kinds[] = {
            {"unnamed: ", &unnamed}, {"misnamed: ", &misnamed}, {"order: ", &misordered}, {"role: ", &misroled},
            {"name: ", &valueNamed}, {"covered: ", &covered},   {"unread: ", &unread}};
        for (const auto &[kind, list] : kinds)
            for (const QString &one : *list)
                each << QString::fromLatin1(kind) + one;
        return each;
    }
};

Findings inspect(QWidget *window)
{
    QWidget *root = shownRoot(window);
    const QPointer<QWidget> before = window->focusWidget();
    const QList<Stop> stops = tabStops(root);
    Findings found{unnamed(root, stops),   misnamed(root), misordered(root, stops), misroled(root), valueNamed(root),
                   coveredShowing(window), unread(root)};
    if (before)
        before->setFocus(Qt::OtherFocusReason);
    return found;
}

StudentList student(int id, const char *name, const char *lastName)
{
    StudentList one;
    one.studentId = id;
    one.name = QString::fromUtf8(name);
    one.lastName = QString::fromUtf8(lastName);
    one.userName = QStringLiteral("user%1").arg(id);
    return one;
}

// A dialog kind, opened over a plain page.
using Opener = std::function<void(std::shared_ptr<void> &keep)>;

template <class T> void hold(std::shared_ptr<void> &keep, T task)
{
    keep = std::make_shared<T>(std::move(task));
}

// What the reader was told came, as it came: each alert's role and name.
QList<std::pair<QAccessible::Role, QString>> &alertsTold()
{
    static QList<std::pair<QAccessible::Role, QString>> told;
    return told;
}

void hearAlerts(QAccessibleEvent *event)
{
    if (event->type() != QAccessible::Alert)
        return;
    if (QAccessibleInterface *face = event->accessibleInterface())
        alertsTold().append({face->role(), face->text(QAccessible::Name)});
}

// Listens as a screen reader does for as long as it lives: Qt sends its events only while the
// platform's accessibility is on, and then to the handler installed here.
struct AlertEar {
    QAccessible::UpdateHandler before;
    bool wasActive = QAccessible::isActive();
    AlertEar()
    {
        alertsTold().clear();
        before = QAccessible::installUpdateHandler(hearAlerts);
        setActive(true);
    }
    ~AlertEar()
    {
        setActive(wasActive);
        QAccessible::installUpdateHandler(before);
    }
    static void setActive(bool active)
    {
#ifdef HAS_PLATFORM_ACCESSIBILITY
        if (QPlatformIntegration *platform = QGuiApplicationPrivate::platformIntegration())
            if (QPlatformAccessibility *accessibility = platform->accessibility())
                accessibility->setActive(active);
#else
        QAccessible::setActive(active);
#endif
    }
    static bool told(const QString &part)
    {
        return std::any_of(alertsTold().cbegin(), alertsTold().cend(), [&part](const auto &alert) {
            return alert.first == Accessibility::AnnouncementRole && alert.second.contains(part);
        });
    }
};

// What a reader was sent from one field: the texts its events carried and what its interfaces
// said then.
QPointer<QLineEdit> &heardField()
{
    static QPointer<QLineEdit> field;
    return field;
}

QStringList &heardTexts()
{
    static QStringList heard;
    return heard;
}

void hearField(QAccessibleEvent *event)
{
    if (!heardField() || event->object() != heardField().data())
        return;
    QStringList &heard = heardTexts();
    if (event->type() == QAccessible::TextInserted)
        heard << static_cast<QAccessibleTextInsertEvent *>(event)->textInserted();
    else if (event->type() == QAccessible::TextRemoved)
        heard << static_cast<QAccessibleTextRemoveEvent *>(event)->textRemoved();
    else if (event->type() == QAccessible::TextUpdated)
        heard << static_cast<QAccessibleTextUpdateEvent *>(event)->textRemoved()
              << static_cast<QAccessibleTextUpdateEvent *>(event)->textInserted();
    else if (event->type() == QAccessible::ValueChanged)
        heard << static_cast<QAccessibleValueChangeEvent *>(event)->value().toString();
    if (QAccessibleInterface *face = event->accessibleInterface()) {
        heard << face->text(QAccessible::Name) << face->text(QAccessible::Value);
        if (QAccessibleTextInterface *text = face->textInterface()) {
            int start = 0;
            int end = 0;
            heard << text->text(0, text->characterCount())
                  << text->textAtOffset(0, QAccessible::LineBoundary, &start, &end);
        }
    }
}

Json levelRecord(int id, const char *name)
{
    return Json{{"levelId", id},
                {"instituteId", 12},
                {"name", name},
                {"createDate", "2024-03-01T10:00:00"},
                {"updateDate", "2024-03-02T10:00:00"}};
}

// A level list of three over the server, deleting and renaming as asked.
struct LevelsServer {
    std::shared_ptr<std::mutex> mutex = std::make_shared<std::mutex>();
    std::shared_ptr<Json> levels = std::make_shared<Json>(
        Json::array({levelRecord(1, "مقدماتی"), levelRecord(2, "متوسط"), levelRecord(3, "پیشرفته")}));

    void install(FakeServer &server) const
    {
        server.on("GET", "/api/Levels/filter", [*this](const FakeRequest &) {
            std::lock_guard lock(*mutex);
            return FakeResponse::json(*levels);
        });
        server.on("DELETE", "/api/Levels/delete", [*this](const FakeRequest &request) {
            std::lock_guard lock(*mutex);
            Json kept = Json::array();
            for (const Json &level : *levels)
                if (level["levelId"] != request.json()["levelIds"][0])
                    kept.push_back(level);
            *levels = kept;
            return FakeResponse::json({{"isSuccess", true}});
        });
        server.on("PUT", "/api/Levels/update", FakeResponse::json({{"isSuccess", true}}));
    }
};

QWidget *focused(ServerApp &env)
{
    return env.app->window()->focusWidget();
}

// What hides part of `widget`: the widget around it that cuts it (the window at the last), or
// nothing when all of it is in sight.
QString cutBy(QWidget *widget)
{
    if (!widget->isVisible())
        return QStringLiteral("hidden");
    const QRect whole = windowRect(widget);
    for (QWidget *each = widget->parentWidget(); each; each = each->parentWidget())
        if (!windowRect(each).contains(whole))
            return QStringLiteral("%1 cut by %2 at %3,%4 %5x%6")
                .arg(describe(widget), describe(each))
                .arg(windowRect(each).x())
                .arg(windowRect(each).y())
                .arg(windowRect(each).width())
                .arg(windowRect(each).height());
    return {};
}

bool wholeInView(QWidget *widget)
{
    return cutBy(widget).isEmpty();
}

// The name on the card whose button has the focus.
QString focusedCard(ServerApp &env)
{
    for (QWidget *each = focused(env); each; each = each->parentWidget())
        if (auto *name = each->findChild<ClampedLabel *>(QStringLiteral("levelName")))
            return BidiText::withoutIsolates(name->text());
    return {};
}

// A dialog that saves, over the page of the control that opens it, on the demo server's
// handlers and seed: `open` signs in and shows the page, `opener` finds the control on it, `fill`
// and `save` fill the dialog and name its save button.
struct SavingDialog {
    std::function<QWidget *(ServerApp &, DemoStore &)> open;
    std::function<QAbstractButton *(QWidget *page)> opener;
    std::function<void(QWidget *dialog)> fill;
    const char *save;
};

Json demoSeed()
{
    QFile file(QStringLiteral(DEMO_SEED_FILE));
    return file.open(QIODevice::ReadOnly) ? JsonText::parse(file.readAll()) : Json::object();
}

void signIn(ServerApp &env, DemoStore &store, const char *userName)
{
    for (const Json &entry : store.accounts())
        if (entry.value("userName", std::string()) == userName)
            env.app->credentials().values = {{"access_token", QString::fromStdString(store.issueToken(entry["user"]))}};
    env.app->preferences().values = {{"isLogin", "true"}, {"instituteId", "1"}};
}

// The first shown button of `name` on the shown section of a class's sessions.
QAbstractButton *shownButton(QWidget *page, const char *name)
{
    for (QAbstractButton *button : page->findChildren<QAbstractButton *>(QString::fromLatin1(name)))
        if (button->isVisible())
            return button;
    return nullptr;
}

ClassSessionsPage *openSessions(ServerApp &env, DemoStore &store, int section)
{
    signIn(env, store, "teacher");
    auto *page = new ClassSessionsPage(1, QStringLiteral("کلاس مکالمه ۱"), true, std::nullopt, 0, {});
    env.app->navigator()->push(page);
    if (!QTest::qWaitFor([page] { return !page->isLoading(); }))
        return nullptr;
    if (section > 0)
        QTest::mouseClick(page->findChild<ChipRow *>(QStringLiteral("sectionChips"))->chip(section), Qt::LeftButton);
    return page;
}

} // namespace

Q_DECLARE_METATYPE(Opener)
Q_DECLARE_METATYPE(SavingDialog)
Q_DECLARE_METATYPE(std::function<QWidget *()>)

// Every screen from the keyboard alone and for a screen reader: names, labels, Tab order,
// Enter in forms and Escape in dialogs.
class AccessibilityTest : public QObject
{
    Q_OBJECT

    QMap<QString, Findings> _screens;
    QStringList _tourProblems;

private Q_SLOTS:
    void initTestCase()
    {
        QGuiApplication::setLayoutDirection(Qt::RightToLeft);
        _tourProblems = ScreenTour::walk(
            [this](const QString &name, const QString &, QWidget *window) { _screens.insert(name, inspect(window)); });
    }

    void theChecksSeeTheFaults()
    {
        QWidget root;
        root.setLayoutDirection(Qt::RightToLeft);
        root.resize(400, 300);
        auto *icon = new QToolButton(&root);
        icon->setObjectName(QStringLiteral("icon"));
        icon->setToolTip(QStringLiteral("بازخوانی")); // a tooltip is no name
        icon->setGeometry(300, 10, 40, 40);
        auto *named = new QToolButton(&root);
        named->setAccessibleName(QStringLiteral("ارسال"));
        named->setObjectName(QStringLiteral("named"));
        named->setGeometry(340, 10, 40, 40); // right of the one before it: against the reading order
        auto *edit = new QLineEdit;
        auto *outline = new OutlinedField(edit, &root);
        outline->setLabel(QStringLiteral("شهر"));
        edit->setAccessibleName(QStringLiteral("نام خانوادگی"));
        outline->setGeometry(10, 100, 300, 60);
        auto *out = new QPushButton(QStringLiteral("حذف"), &root);
        out->setObjectName(QStringLiteral("out"));
        out->setFocusPolicy(Qt::NoFocus);
        out->setGeometry(10, 200, 80, 30);
        root.show();
        const QList<Stop> stops = tabStops(&root);
        QCOMPARE(unnamed(&root, stops), QStringList{"icon(QToolButton)"});
        QCOMPARE(misnamed(&root), QStringList{"QLineEdit: \"نام خانوادگی\" for \"شهر\""});
        QCOMPARE(misordered(&root, stops), (QStringList{"out(QPushButton) out of the Tab order",
                                                        "icon(QToolButton) → named(QToolButton) goes right"}));
    }

    // A step out of a scrolled area is read from where the area stands, not from how far down
    // its content the last stop was.
    void aStepOutOfAScrolledAreaIsReadFromTheArea_data()
    {
        QTest::addColumn<int>("nextTop");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("on to the row under it") << 250 << QStringList();
        QTest::newRow("back to a row over it") << 10 << QStringList{"inner(QToolButton) → next(QToolButton) goes up"};
    }
    void aStepOutOfAScrolledAreaIsReadFromTheArea()
    {
        QFETCH(int, nextTop);
        QFETCH(QStringList, found);
        QWidget root;
        root.setLayoutDirection(Qt::RightToLeft);
        root.resize(400, 300);
        auto *area = new QScrollArea(&root);
        area->setFocusPolicy(Qt::NoFocus);
        area->setGeometry(0, 60, 400, 180);
        auto *content = new QWidget;
        content->resize(380, 1200);
        auto *inner = new QToolButton(content);
        inner->setObjectName(QStringLiteral("inner"));
        inner->setAccessibleName(QStringLiteral("پیوست"));
        inner->setGeometry(150, 1100, 40, 40);
        area->setWidget(content);
        auto *next = new QToolButton(&root);
        next->setObjectName(QStringLiteral("next"));
        next->setAccessibleName(QStringLiteral("ارسال"));
        next->setGeometry(150, nextTop, 40, 40);
        root.show();
        QCOMPARE(misordered(&root, tabStops(&root)), found);
    }

    // The arrows move along the dates in reading order, Home and End to the ends; Enter and
    // Space choose, as a tap does; a strip given new items starts again from the chosen one.
    void dateStripKeys()
    {
        QWidget holder;
        holder.setLayoutDirection(Qt::RightToLeft);
        auto *strip = new DateStrip(&holder);
        strip->setGeometry(0, 0, 600, DateStrip::StripHeight);
        QList<DateStrip::Item> items;
        for (const char *key : {"a", "b", "c", "d", "e", "f", "g"})
            items.append({QString::fromLatin1(key), {QString::fromLatin1(key)}});
        strip->setItems(items, QStringLiteral("b"));
        holder.show();
        QStringList chosen;
        connect(strip, &DateStrip::tapped, this, [&chosen](const QString &key) { chosen << key; });
        strip->setFocus();
        QCOMPARE(strip->currentIndex(), 1);
        QTest::keyClick(strip, Qt::Key_Left); // onward, right to left
        QCOMPARE(strip->currentIndex(), 2);
        QTest::keyClick(strip, Qt::Key_Return);
        QTest::keyClick(strip, Qt::Key_Right);
        QTest::keyClick(strip, Qt::Key_Space);
        QCOMPARE(chosen, (QStringList{"c", "b"}));
        QCOMPARE(strip->accessibleDescription(), QStringLiteral("b"));
        QTest::keyClick(strip, Qt::Key_End);
        QCOMPARE(strip->currentIndex(), 6);
        QTRY_COMPARE(strip->offset(), strip->maximumOffset()); // the marked date is in view
        QTest::keyClick(strip, Qt::Key_Left);
        QCOMPARE(strip->currentIndex(), 6);
        QTest::keyClick(strip, Qt::Key_Home);
        QCOMPARE(strip->currentIndex(), 0);
        strip->setItems(items, QStringLiteral("e"));
        QCOMPARE(strip->currentIndex(), 4);
    }

    // Enter presses a focused button of a page; Escape on a page does what its back button
    // does, and nothing where there is none.
    void enterAndEscapeOnPages()
    {
        QGuiApplication::setLayoutDirection(Qt::RightToLeft);
        ServerApp env;
        env.openWindow(QSize(1000, 800));
        auto *home = new QWidget;
        auto *button = new QPushButton(QStringLiteral("ادامه"), home);
        int pressed = 0;
        connect(button, &QPushButton::clicked, this, [&pressed] { ++pressed; });
        env.app->setPage(home);
        QTRY_VERIFY(button->isVisible());
        button->setFocus(Qt::TabFocusReason);
        QTest::keyClick(button, Qt::Key_Return);
        QTest::keyClick(button, Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(pressed, 2);
        Navigator *navigator = env.app->navigator();
        QTest::keyClick(button, Qt::Key_Escape);
        QCOMPARE(navigator->topPage(), home); // the first page has nowhere to go back to
        auto *form = new AddLevelPage(12);
        navigator->push(form);
        QTRY_VERIFY(form->isVisible());
        auto *field = form->findChild<InputStyles *>(QStringLiteral("levelNameField"));
        QVERIFY(field);
        field->editor()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(field->editor(), Qt::Key_Escape);
        QTRY_COMPARE(navigator->topPage(), home);
        QVERIFY(waitForRoadsIdle());
    }

    // A section shown anew puts the focus back on the control in the place of the focused one.
    void rebuiltSectionKeepsTheFocus()
    {
        QWidget window;
        auto *column = new QVBoxLayout(&window);
        auto *section = new ClassSection(QStringLiteral("students"));
        column->addWidget(section);
        auto *after = new QPushButton(QStringLiteral("ذخیره"));
        column->addWidget(after);
        ClassSection::Look look;
        look.title = QStringLiteral("دانش\u200Cآموزان");
        look.buttonText = QStringLiteral("انتخاب");
        look.buttonName = QStringLiteral("chooseButton");
        for (const char *name : {"سارا", "رضا", "مینا"})
            look.rows << ClassSection::Row{
                QStringLiteral("row"),
                QStringLiteral("person-outline"),
                QString::fromUtf8(name),
                QStringLiteral("rowName"),
                std::nullopt,
                QString(),
                {ClassSection::Action{QStringLiteral("close"), Qt::red, QStringLiteral("حذف"),
                                      QStringLiteral("removeButton"), true, [] {}}}};
        section->setLook(look);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_COMPARE(section->findChildren<QAbstractButton *>(QStringLiteral("removeButton")).size(), 3);
        QAbstractButton *second = section->findChildren<QAbstractButton *>(QStringLiteral("removeButton")).at(1);
        QCOMPARE(second->accessibleName(), QStringLiteral("حذف رضا"));
        second->setFocus(Qt::TabFocusReason);
        look.rows.removeAt(1);
        section->setLook(look);
        QTRY_VERIFY(window.focusWidget() && window.focusWidget()->objectName() == QLatin1String("removeButton"));
        QCOMPARE(window.focusWidget()->accessibleName(), QStringLiteral("حذف مینا"));
        look.rows.removeAt(1);
        section->setLook(look);
        QTRY_COMPARE(window.focusWidget()->accessibleName(), QStringLiteral("حذف سارا"));
    }

    // Each reader check finds what it is for on a small fixture.
    void theReaderChecksSeeTheFaults()
    {
        QWidget root;
        root.setLayoutDirection(Qt::RightToLeft);
        root.resize(400, 300);
        auto *frame = new QFrame(&root);
        frame->setObjectName(QStringLiteral("frame"));
        Accessibility::setRole(frame, QAccessible::Border);
        frame->setGeometry(0, 0, 400, 60);
        auto *pane = new QStackedWidget(&root);
        pane->setObjectName(QStringLiteral("pane"));
        Accessibility::setRole(pane, QAccessible::LayeredPane);
        pane->setGeometry(0, 240, 200, 50);
        auto *stack = new QStackedWidget(&root); // a plain stack reads as a group
        stack->setObjectName(QStringLiteral("stack"));
        stack->addWidget(new QWidget);
        stack->setGeometry(200, 240, 200, 50);
        auto *date = new QPushButton(QStringLiteral("۱۴۰۳/۰۷/۰۱"), &root);
        date->setObjectName(QStringLiteral("date"));
        date->setGeometry(300, 100, 90, 30);
        auto *day = new QComboBox(&root);
        day->setObjectName(QStringLiteral("day"));
        day->addItem(QStringLiteral("شنبه"));
        day->setGeometry(200, 100, 90, 30);
        auto *isolated = new QPushButton(QStringLiteral("حذف"), &root);
        isolated->setObjectName(QStringLiteral("isolated"));
        isolated->setAccessibleName(QStringLiteral("حذف \u2068IELTS\u2069"));
        isolated->setGeometry(100, 100, 90, 30);
        auto *clamped = new ClampedLabel(QStringLiteral("سطح"), TextStyle{}, 1, Qt::AlignLeft, &root);
        clamped->setAccessibleName(QString());
        clamped->setGeometry(10, 200, 90, 30);
        root.show();
        QCOMPARE(misroled(&root),
                 (QStringList{"frame(QFrame) read as a window", "pane(QStackedWidget) read as a layered pane"}));
        QCOMPARE(valueNamed(&root), (QStringList{"date(QPushButton): named by its value \"۱۴۰۳/۰۷/۰۱\"",
                                                 "day(QComboBox): named by its value \"شنبه\"",
                                                 "isolated(QPushButton): isolates in \"حذف \u2068IELTS\u2069\""}));
        QCOMPARE(unread(&root), QStringList{"ClampedLabel draws \"سطح\" unread"});
    }

    // A page that comes tells its title; a field's error and a toast are alerts that a reader
    // speaks, the error with its field.
    void pagesToastsAndErrorsAreTold()
    {
        ServerApp env;
        env.server->on("POST", "/api/Levels/add", FakeResponse::json({{"isSuccess", true}}));
        env.openWindow(QSize(1000, 800));
        env.app->setPage(new QWidget);
        AlertEar ear;
        if (!QAccessible::isActive())
            QSKIP("this platform sends no accessibility events");
        auto *form = new AddLevelPage(12);
        env.app->navigator()->push(form);
        QTRY_VERIFY(AlertEar::told(QStringLiteral("افزودن سطح کلاس")));
        findButton(form, "saveButton")->click();
        QTRY_VERIFY(AlertEar::told(QStringLiteral("لطفاً نام مقطع را وارد کنید")));
        const auto error = std::find_if(alertsTold().cbegin(), alertsTold().cend(), [](const auto &alert) {
            return alert.second.startsWith(QStringLiteral("نام مقطع: "));
        });
        QVERIFY2(error != alertsTold().cend(), "the field's error was not told with its field");
        typeText(findField(form, "levelNameField"), QStringLiteral("مقدماتی"));
        findButton(form, "saveButton")->click();
        QTRY_VERIFY(AlertEar::told(QStringLiteral("مقطع با موفقیت اضافه شد")));
        QVERIFY(waitForRoadsIdle());
    }

    // A sent message is told to the reader, the focus staying where it was.
    void aSentMessageIsTold()
    {
        ServerApp env;
        const QString messages = QStringLiteral("/api/chat/classes/5/messages");
        env.server->on("GET", messages, FakeResponse::json({{"items", Json::array()}}));
        env.server->on("POST", messages, FakeResponse::json(Json::object()));
        env.server->on("POST", "/api/chat/classes/5/read", FakeResponse::empty(204));
        env.server->on("GET", "/api/chat/classes/5/members", FakeResponse::json({{"items", Json::array()}}));
        env.openWindow(QSize(1000, 800));
        env.app->credentials().values[QStringLiteral("access_token")] = QStringLiteral("t");
        env.app->setPage(new QWidget);
        AlertEar ear;
        if (!QAccessible::isActive())
            QSKIP("this platform sends no accessibility events");
        ChatConversationPage::Inputs inputs;
        inputs.classId = 5;
        inputs.title = QStringLiteral("کلاس مکالمه");
        auto *page = new ChatConversationPage(inputs);
        env.app->navigator()->push(page);
        QTRY_VERIFY(!page->state().loadInFlight());
        auto *box = page->findChild<QPlainTextEdit *>(QStringLiteral("composeBox"));
        box->setFocus();
        box->setPlainText(QStringLiteral("سلام"));
        QVERIFY(!AlertEar::told(ChatConversationPage::SentText));
        auto *send = page->findChild<QAbstractButton *>(QStringLiteral("sendButton"));
        send->setFocus();
        QTest::keyClick(send, Qt::Key_Space);
        QTRY_VERIFY(AlertEar::told(ChatConversationPage::SentText));
        QTRY_VERIFY(!page->state().sending());
        QCOMPARE(QApplication::focusWidget(), send);
        QVERIFY(waitForRoadsIdle());
    }

    // A toast that comes just before a burst of events (a list built anew after a save) reaches
    // the reader behind the burst, where a reader that fell behind does not drop it.
    void anAnnouncementComesAfterABurst()
    {
        ServerApp env;
        env.openWindow(QSize(1000, 800));
        auto *page = new QWidget;
        env.app->setPage(page);
        QTRY_VERIFY(page->isVisible());
        static QList<std::pair<QPointer<QObject>, QAccessible::Event>> heard;
        heard.clear();
        const bool wasActive = QAccessible::isActive();
        AlertEar::setActive(true);
        if (!QAccessible::isActive())
            QSKIP("this platform sends no accessibility events");
        const QAccessible::UpdateHandler next = Accessibility::guardSecrets([](QAccessibleEvent *event) {
            heard.append({event->object(), event->type()});
        });
        const auto cleanup = qScopeGuard([&] {
            Accessibility::guardSecrets(next);
            AlertEar::setActive(wasActive);
        });
        ShowToastError::showSuccess(QStringLiteral("حضور و غیاب ثبت شد"), page);
        auto *rows = new QWidget(page);
        auto *column = new QVBoxLayout(rows);
        for (int row = 0; row < 60; ++row)
            column->addWidget(new QLabel(QStringLiteral("هنرجو ") + QString::number(row)));
        rows->show();
        const auto toast = [] {
            for (qsizetype i = 0; i < heard.size(); ++i)
                if (heard[i].second == QAccessible::ObjectShow && heard[i].first &&
                    heard[i].first->objectName() == QLatin1String("successToast"))
                    return i;
            return qsizetype(-1);
        };
        QTRY_VERIFY(toast() >= 0);
        qsizetype lastOfBurst = -1;
        for (qsizetype i = 0; i < heard.size(); ++i)
            if (heard[i].first &&
                (heard[i].first == rows || rows->isAncestorOf(qobject_cast<QWidget *>(heard[i].first))))
                lastOfBurst = i;
        QVERIFY(lastOfBurst >= 0);
        QVERIFY2(toast() > lastOfBurst,
                 qPrintable(QStringLiteral("told at %1, the burst ended at %2").arg(toast()).arg(lastOfBurst)));
        QCOMPARE(heard.at(toast() + 1).second, QAccessible::Alert);
    }

    // A page that comes has the focus on its first control in reading order (the one made last
    // here), or is read by its title when it has none.
    void aNewPageFocusesItsFirstControl_data()
    {
        QTest::addColumn<bool>("withControls");
        QTest::newRow("controls") << true;
        QTest::newRow("no control") << false;
    }
    void aNewPageFocusesItsFirstControl()
    {
        QFETCH(bool, withControls);
        ServerApp env;
        env.openWindow(QSize(1000, 800));
        env.app->setPage(new QWidget);
        auto *page = new QWidget;
        auto *column = new QVBoxLayout(page);
        auto *title = new QLabel(QStringLiteral("فهرست مقاطع"), page);
        Accessibility::markTitle(title);
        column->addWidget(title);
        QPushButton *first = nullptr;
        if (withControls) {
            auto *row = new QHBoxLayout;
            auto *left = new QPushButton(QStringLiteral("حذف"), page);
            first = new QPushButton(QStringLiteral("ویرایش"), page);
            row->addWidget(first);
            row->addWidget(left);
            column->addLayout(row);
            column->addWidget(new QLineEdit(page));
        }
        column->addStretch(1);
        env.app->navigator()->push(page);
        if (withControls) {
            QTRY_COMPARE(focused(env), first);
        } else {
            QTRY_COMPARE(focused(env), page);
            QCOMPARE(page->accessibleName(), QStringLiteral("فهرست مقاطع"));
        }
    }

    // What is typed into a password field reaches the reader as masks only, in its events and
    // in what its interfaces say.
    void aPasswordIsNeverSpoken()
    {
        ServerApp env;
        env.openWindow(QSize(700, 900));
        QTRY_COMPARE(topPageName(env.app->navigator()), QStringLiteral("LoginPage"));
        auto *field = env.app->navigator()->topPage()->findChild<InputStyles *>(QStringLiteral("passwordField"));
        QVERIFY(field);
        heardTexts().clear();
        heardField() = field->lineEdit();
        const bool wasActive = QAccessible::isActive();
        AlertEar::setActive(true);
        if (!QAccessible::isActive())
            QSKIP("this platform sends no accessibility events");
        // Heard past the client's own handler, where the platform's bridge would hear it.
        const QAccessible::UpdateHandler next = Accessibility::guardSecrets(hearField);
        const QString secret = QStringLiteral("demo1234");
        field->lineEdit()->setFocus();
        QTest::keyClicks(field->lineEdit(), secret);
        QTest::keyClick(field->lineEdit(), Qt::Key_Backspace);
        Accessibility::guardSecrets(next);
        AlertEar::setActive(wasActive);
        heardField() = nullptr;
        QCOMPARE(field->lineEdit()->text(), secret.chopped(1));
        const QString all = heardTexts().join(QString());
        QVERIFY2(all.size() >= secret.size(), qPrintable(QStringLiteral("heard too little: ") + all));
        for (const QChar c : secret)
            QVERIFY2(!all.contains(c), qPrintable(QStringLiteral("heard ") + c + QStringLiteral(" in ") + all));
    }

    // Typing into a field tells the reader of the text, not of a description that did not
    // change; an error that comes changes it, and typing again clears it once.
    void typingTellsNoUnchangedDescription()
    {
        ServerApp env;
        env.openWindow(QSize(700, 900));
        QTRY_COMPARE(topPageName(env.app->navigator()), QStringLiteral("LoginPage"));
        auto *field = env.app->navigator()->topPage()->findChild<InputStyles *>(QStringLiteral("userNameField"));
        QVERIFY(field);
        static QPointer<QObject> watched;
        static int changes = 0;
        watched = field->lineEdit();
        changes = 0;
        const bool wasActive = QAccessible::isActive();
        AlertEar::setActive(true);
        if (!QAccessible::isActive())
            QSKIP("this platform sends no accessibility events");
        const QAccessible::UpdateHandler next = Accessibility::guardSecrets([](QAccessibleEvent *event) {
            changes += event->object() == watched.data() && event->type() == QAccessible::DescriptionChanged;
        });
        const auto cleanup = qScopeGuard([&] {
            Accessibility::guardSecrets(next);
            AlertEar::setActive(wasActive);
        });
        field->lineEdit()->setFocus();
        QTest::keyClicks(field->lineEdit(), QStringLiteral("sara"));
        QCOMPARE(changes, 0);
        field->setError();
        QVERIFY(!field->shownError().isEmpty());
        QCOMPARE(changes, 1);
        QTest::keyClicks(field->lineEdit(), QStringLiteral("ab"));
        QCOMPARE(changes, 2);
        QCOMPARE(field->lineEdit()->accessibleDescription(), QString());
    }

    // A control that goes busy keeps the focus, takes no Enter meanwhile, and has the focus
    // when it is ready again.
    void focusStaysOnABusyControl_data()
    {
        QTest::addColumn<bool>("ownButton");
        QTest::newRow("busy button") << true;
        QTest::newRow("a page's send button") << false;
    }
    void focusStaysOnABusyControl()
    {
        QFETCH(bool, ownButton);
        ServerApp env;
        env.openWindow(QSize(1000, 800));
        auto *page = new QWidget;
        auto *column = new QVBoxLayout(page);
        auto *before = new QPushButton(QStringLiteral("بازگشت"));
        column->addWidget(before);
        BusyButton *busyButton =
            ownButton ? new BusyButton(QStringLiteral("ارسال"), BusyButton::Kind::filled) : nullptr;
        QPushButton *button = ownButton ? busyButton : new QPushButton(QStringLiteral("ارسال"));
        column->addWidget(button);
        column->addWidget(new QPushButton(QStringLiteral("بعدی")));
        int pressed = 0;
        connect(button, &QPushButton::clicked, this, [&pressed] { ++pressed; });
        env.app->setPage(page);
        QTRY_VERIFY(button->isVisible());
        button->setFocus(Qt::TabFocusReason);
        const auto setBusy = [&](bool busy) {
            if (busyButton)
                busyButton->setBusy(busy);
            else
                BusyControl::setBusy(button, busy);
        };
        setBusy(true);
        runQueued();
        QCOMPARE(focused(env), button);
        QTest::keyClick(button, Qt::Key_Return);
        QTest::keyClick(button, Qt::Key_Space);
        QCOMPARE(pressed, 0);
        setBusy(false);
        runQueued();
        QCOMPARE(focused(env), button);
        QTest::keyClick(button, Qt::Key_Return);
        QCOMPARE(pressed, 1);
    }

    // After a save the focus is on the record's button again, after a delete on the record now
    // in its place, after a page pops on the control that opened it; a delete question opens
    // on the button that changes nothing.
    void focusReturnsToItsPlace()
    {
        ServerApp env;
        const LevelsServer levels;
        levels.install(*env.server);
        env.openWindow(QSize(800, 900));
        auto *list = new ShowAllLevelsPage(12);
        env.app->setPage(list);
        QTRY_COMPARE(list->findChildren<QAbstractButton *>(QStringLiteral("deleteButton")).size(), 3);
        Navigator *navigator = env.app->navigator();

        QAbstractButton *edit = list->findChildren<QAbstractButton *>(QStringLiteral("editButton")).at(1);
        edit->setFocus(Qt::TabFocusReason);
        QTest::keyClick(edit, Qt::Key_Return);
        QTRY_COMPARE(navigator->topPage()->objectName(), QStringLiteral("EditLevelPage"));
        QWidget *form = navigator->topPage();
        typeText(findField(form, "levelNameField"), QStringLiteral("میانی"));
        findButton(form, "saveButton")->click();
        QTRY_COMPARE(navigator->topPage(), list);
        QVERIFY(waitForRoadsIdle());
        QTRY_COMPARE(focusedCard(env), QStringLiteral("متوسط"));
        QCOMPARE(focused(env)->objectName(), QStringLiteral("editButton"));

        QAbstractButton *remove = list->findChildren<QAbstractButton *>(QStringLiteral("deleteButton")).at(1);
        remove->setFocus(Qt::TabFocusReason);
        QTest::keyClick(remove, Qt::Key_Return);
        QTRY_COMPARE(navigator->overlayCount(), 1);
        QTRY_COMPARE(focused(env)->objectName(), QStringLiteral("confirmCancel"));
        QTest::keyClick(focused(env), Qt::Key_Return); // Enter at once deletes nothing
        QTRY_COMPARE(navigator->overlayCount(), 0);
        QCOMPARE(focused(env), remove);
        QTest::keyClick(remove, Qt::Key_Return);
        QTRY_VERIFY(overlayButton(*env.app, "confirmAccept"));
        overlayButton(*env.app, "confirmAccept")->click();
        QTRY_COMPARE(list->findChildren<QAbstractButton *>(QStringLiteral("deleteButton")).size(), 2);
        QVERIFY(waitForRoadsIdle());
        QTRY_COMPARE(focusedCard(env), QStringLiteral("پیشرفته"));
        QCOMPARE(focused(env)->objectName(), QStringLiteral("deleteButton"));

        QAbstractButton *add = findButton(list, "addLevelButton");
        add->setFocus(Qt::TabFocusReason);
        QTest::keyClick(add, Qt::Key_Return);
        QTRY_COMPARE(navigator->topPage()->objectName(), QStringLiteral("AddLevelPage"));
        QTest::keyClick(focused(env), Qt::Key_Escape);
        QTRY_COMPARE(navigator->topPage(), list);
        QTRY_COMPARE(focused(env), add);
        QVERIFY(waitForRoadsIdle());
    }

    // After a dialog saves and its page shows the record anew, the focus is on the control
    // that opened it, in the same place.
    void focusReturnsAfterADialogSaves_data()
    {
        QTest::addColumn<SavingDialog>("dialog");
        QTest::newRow("class time") << SavingDialog{
            [](ServerApp &env, DemoStore &store) -> QWidget * {
                signIn(env, store, "admin");
                auto *hub = new ShowMenuListPage(1);
                env.app->setPage(hub);
                findButton(hub->findChild<QWidget *>(QStringLiteral("classesCard")), "viewButton")->click();
                Navigator *navigator = env.app->navigator();
                auto *list = qobject_cast<ShowAllClassesPage *>(navigator->topPage());
                if (!QTest::qWaitFor([&] {
                        list = qobject_cast<ShowAllClassesPage *>(navigator->topPage());
                        return list && !list->isLoading() && list->findChild<ListBody *>()->card(0);
                    }))
                    return nullptr;
                findButton(list->findChild<ListBody *>()->card(0), "editButton")->click();
                EditClassPage *editor = nullptr;
                const bool loaded = QTest::qWaitFor([&] {
                    editor = qobject_cast<EditClassPage *>(navigator->topPage());
                    return editor && !editor->isLoading() && editor->classTimes().size() >= 2;
                });
                return loaded ? editor : nullptr;
            },
            [](QWidget *page) {
                return page->findChildren<QAbstractButton *>(QStringLiteral("editClassTimeButton")).value(1);
            },
            [](QWidget *) {}, "timeDialogConfirm"};
        QTest::newRow("task") << SavingDialog{
            [](ServerApp &env, DemoStore &store) -> QWidget * { return openSessions(env, store, 0); },
            [](QWidget *page) { return shownButton(page, "addTaskButton"); },
            [](QWidget *dialog) { typeInto(dialog, "titleField", QStringLiteral("تمرین تازه")); }, "saveButton"};
        QTest::newRow("task grades") << SavingDialog{
            [](ServerApp &env, DemoStore &store) -> QWidget * { return openSessions(env, store, 0); },
            [](QWidget *page) { return shownButton(page, "gradeButton"); },
            [](QWidget *dialog) {
                typeInto(dialog->findChildren<QWidget *>(QStringLiteral("gradeCard")).first(), "scoreField",
                         QStringLiteral("۱۹"));
            },
            "saveButton"};
        QTest::newRow("final grade") << SavingDialog{
            [](ServerApp &env, DemoStore &store) -> QWidget * { return openSessions(env, store, 2); },
            [](QWidget *page) { return shownButton(page, "finalEditButton"); },
            [](QWidget *dialog) { typeInto(dialog, "finalScoreField", QStringLiteral("۱۸")); }, "saveButton"};
    }
    void focusReturnsAfterADialogSaves()
    {
        QFETCH(SavingDialog, dialog);
        DemoStore store(demoSeed()); // first: the last to go, after the server
        ServerApp env;
        registerAuthHandlers(*env.server, store);
        registerResourceHandlers(*env.server, store);
        registerHubHandlers(*env.server, store);
        registerClassHandlers(*env.server, store);
        registerStudentHandlers(*env.server, store);
        registerLearningHandlers(*env.server, store);
        env.openWindow(QSize(1100, 860));
        env.app->window()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(env.app->window()));
        env.app->setPage(new QWidget);
        QWidget *page = dialog.open(env, store);
        QVERIFY(page);
        QAbstractButton *opener = nullptr;
        QTRY_VERIFY((opener = dialog.opener(page)));
        const QString name = opener->objectName();
        const qsizetype place = page->findChildren<QAbstractButton *>(name).indexOf(opener);
        opener->setFocus(Qt::TabFocusReason);
        QTest::keyClick(opener, Qt::Key_Return);
        Navigator *navigator = env.app->navigator();
        QTRY_COMPARE(navigator->overlayCount(), 1);
        QWidget *shown = navigator->topOverlay();
        dialog.fill(shown);
        findButton(shown, dialog.save)->click();
        QTRY_COMPARE(navigator->overlayCount(), 0);
        QVERIFY(waitForRoadsIdle());
        QTRY_VERIFY2(focused(env) && focused(env)->objectName() == name,
                     qPrintable(focused(env) ? describe(focused(env)) : QStringLiteral("no focus")));
        QCOMPARE(page->findChildren<QAbstractButton *>(name).indexOf(focused(env)), place);
        QVERIFY(waitForRoadsIdle());
    }

    // Tab along a row of cards that scrolls sideways, right to left: each card it reaches is in
    // view, there and back.
    void aRowScrollsToTheFocusedCard()
    {
        ServerApp env;
        env.openWindow(QSize(700, 500));
        auto *page = new QWidget;
        auto *column = new QVBoxLayout(page);
        HorizontalCardRow::Inputs inputs;
        inputs.count = 9;
        inputs.height = 80;
        inputs.build = [](int index) {
            auto *card = new QPushButton(QStringLiteral("کلاس ") + Digits::persian(index + 1));
            card->setObjectName(QStringLiteral("card"));
            return card;
        };
        auto *row = new HorizontalCardRow(inputs);
        column->addWidget(row);
        column->addStretch(1);
        env.app->setPage(page);
        QTRY_VERIFY(row->isVisible() && row->cardAt(0));
        row->cardAt(0)->setFocus(Qt::TabFocusReason);
        QStringList out;
        QStringList reached;
        for (int press = 0; press < 16; ++press) {
            auto *card = qobject_cast<QPushButton *>(focused(env));
            QVERIFY(card && card->objectName() == QLatin1String("card"));
            reached << card->text();
            if (!wholeInView(card))
                out << card->text();
            QTest::keyClick(card, press < 8 ? Qt::Key_Tab : Qt::Key_Backtab);
        }
        QCOMPARE(out, QStringList());
        QCOMPARE(reached.at(8), QStringLiteral("کلاس ۹"));
        QCOMPARE(reached.last(), QStringLiteral("کلاس ۲"));
    }

    // Enter in a student's score goes on to the next student's, scrolled into view however far
    // below the dialog's fold it stands.
    void enterInTaskGradesShowsTheNextField()
    {
        ServerApp env;
        env.openWindow(QSize(900, 520));
        env.app->window()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(env.app->window()));
        env.app->setPage(new QWidget);
        const Json task{{"sessionTaskId", 7}, {"title", "تمرین یک"}};
        QList<Json> students;
        for (int id = 1; id <= 8; ++id)
            students << Json{{"studentId", id}, {"name", "دانش‌آموز"}, {"lastName", std::to_string(id)}};
        auto open = TaskGradesDialog::open(QStringLiteral("api/Learning/"), task, students);
        Navigator *navigator = env.app->navigator();
        QTRY_COMPARE(navigator->overlayCount(), 1);
        QList<QLineEdit *> scores;
        for (QLineEdit *edit : navigator->topOverlay()->findChildren<QLineEdit *>())
            if (edit->accessibleName().startsWith(QStringLiteral("نمره")))
                scores << edit;
        QCOMPARE(scores.size(), 8);
        QVERIFY(!wholeInView(scores.last())); // the fixture needs a fold
        scores.first()->setFocus(Qt::TabFocusReason);
        for (qsizetype i = 1; i < scores.size(); ++i) {
            QTest::keyClick(focused(env), Qt::Key_Return);
            QTRY_COMPARE(focused(env), scores[i]);
            QCOMPARE(cutBy(scores[i]), QString());
        }
        QTest::keyClick(focused(env), Qt::Key_Escape);
        QTRY_COMPARE(navigator->overlayCount(), 0);
        QVERIFY(waitForRoadsIdle());
    }

    void everyScreen_data()
    {
        QTest::addColumn<QString>("screen");
        QCOMPARE(_tourProblems, QStringList());
        QVERIFY2(_screens.size() >= 30, qPrintable(_screens.keys().join(QLatin1Char(' '))));
        for (auto it = _screens.cbegin(); it != _screens.cend(); ++it)
            QTest::newRow(qPrintable(it.key())) << it.key();
    }

    // Every control named, every field by its label, Tab through them all in reading order.
    void everyScreen()
    {
        QFETCH(QString, screen);
        QVERIFY2(_screens[screen].all().isEmpty(), qPrintable(_screens[screen].all().join(QStringLiteral("\n  "))));
    }

    void everyDialog_data()
    {
        QTest::addColumn<Opener>("open");
        QTest::newRow("confirmation") << Opener([](std::shared_ptr<void> &keep) {
            ConfirmDialogLook look;
            look.title = QStringLiteral("حذف شعبه");
            look.message = QStringLiteral("شعبه حذف شود؟");
            look.cancelText = QStringLiteral("انصراف");
            look.confirmText = QStringLiteral("حذف");
            look.destructive = true;
            hold(keep, askConfirmation(look));
        });
        QTest::newRow("Jalali date") << Opener([](std::shared_ptr<void> &keep) {
            hold(keep, showJalaliDateDialog(navigatorKey()->topPage(), QStringLiteral("1403/02/15")));
        });
        QTest::newRow("student selector") << Opener([](std::shared_ptr<void> &keep) {
            StudentSelectorDialog::Inputs inputs;
            inputs.students = {student(1, "سارا", "کریمی"), student(2, "رضا", "محمدی")};
            hold(keep, StudentSelectorDialog::open(inputs));
        });
        QTest::newRow("class time") << Opener([](std::shared_ptr<void> &keep) {
            hold(keep, ClassTimeDialog::open(ClassTimeDialog::Mode::Add, QStringLiteral("شنبه"), {}, {}));
        });
        QTest::newRow("session task") << Opener([](std::shared_ptr<void> &keep) {
            hold(keep, SessionTaskDialog::open(QStringLiteral("api/Learning/"), QStringLiteral("2024-05-04"), {}));
        });
        QTest::newRow("task grades") << Opener([](std::shared_ptr<void> &keep) {
            const Json task{{"sessionTaskId", 7}, {"title", "تمرین یک"}};
            const QList<Json> students{Json{{"studentId", 1}, {"name", "سارا"}, {"lastName", "کریمی"}}};
            hold(keep, TaskGradesDialog::open(QStringLiteral("api/Learning/"), task, students));
        });
    }

    // Named and ordered as a page is, and Escape closes it.
    void everyDialog()
    {
        QFETCH(Opener, open);
        QGuiApplication::setLayoutDirection(Qt::RightToLeft);
        ServerApp env;
        env.openWindow(QSize(1000, 800));
        env.app->setPage(new QWidget);
        std::shared_ptr<void> keep;
        open(keep);
        Navigator *navigator = env.app->navigator();
        QTRY_COMPARE(navigator->overlayCount(), 1);
        QTRY_VERIFY(navigator->topOverlay()->isAncestorOf(env.app->window()->focusWidget()));
        const Findings found = inspect(env.app->window());
        QVERIFY2(found.all().isEmpty(), qPrintable(found.all().join(QStringLiteral("\n  "))));
        QTest::keyClick(env.app->window()->focusWidget(), Qt::Key_Escape);
        QTRY_COMPARE(navigator->overlayCount(), 0);
        QVERIFY(waitForRoadsIdle());
    }

    void enterSaves_data()
    {
        using Form = std::function<QWidget *()>;
        QTest::addColumn<Form>("form");
        QTest::newRow("level") << Form([] { return new AddLevelPage(12); });
        QTest::newRow("branch") << Form([] { return new AddInstituteBranchPage(12); });
        QTest::newRow("student") << Form([] { return new AddStudentPage(5); });
        QTest::newRow("employee") << Form([] { return new AddEmployeePage(12, {5}, 0); });
        QTest::newRow("branch staff") << Form([] { return new AddBranchEmployeePage(3, QStringLiteral("مرکزی")); });
        QTest::newRow("password") << Form([] { return new ChangePasswordPage; });
    }

    // Enter in the last field does what the save button does, once however often it comes.
    void enterSaves()
    {
        QFETCH(std::function<QWidget *()>, form);
        ServerApp env;
        const auto writes = [&env] {
            qsizetype count = 0;
            for (const FakeRequest &request : env.server->requests())
                count += request.method != QLatin1String("GET");
            return count;
        };
        env.openWindow(QSize(1000, 900));
        env.app->setPage(new QWidget);
        QWidget *page = form();
        env.app->navigator()->push(page);
        QLineEdit *last = nullptr;
        for (QLineEdit *edit : page->findChildren<QLineEdit *>()) {
            if (!edit->isVisible() || edit->objectName() == QLatin1String("qt_spinbox_lineedit"))
                continue;
            const QString name = edit->objectName() == QLatin1String("inputField") && edit->parentWidget()
                                     ? edit->parentWidget()->parentWidget()->objectName()
                                     : edit->objectName();
            QString text = QStringLiteral("الف");
            if (name.contains(QLatin1String("mobile"), Qt::CaseInsensitive) ||
                name.contains(QLatin1String("phone"), Qt::CaseInsensitive))
                text = QStringLiteral("09121234567");
            else if (name.contains(QLatin1String("meli"), Qt::CaseInsensitive) ||
                     name.contains(QLatin1String("posti"), Qt::CaseInsensitive) ||
                     name.contains(QLatin1String("postal"), Qt::CaseInsensitive))
                text = QStringLiteral("0011111111");
            else if (name.contains(QLatin1String("password"), Qt::CaseInsensitive) ||
                     name.contains(QLatin1String("new"), Qt::CaseInsensitive) ||
                     name.contains(QLatin1String("repeat"), Qt::CaseInsensitive) ||
                     name.contains(QLatin1String("current"), Qt::CaseInsensitive))
                text = QStringLiteral("secret12");
            else if (name.contains(QLatin1String("user"), Qt::CaseInsensitive))
                text = QStringLiteral("sara");
            edit->setFocus();
            edit->setText(text);
            Q_EMIT edit->textEdited(text);
            last = edit;
        }
        QVERIFY(last);
        last->setFocus();
        QTest::keyClick(last, Qt::Key_Return);
        QTest::keyClick(last, Qt::Key_Enter, Qt::KeypadModifier);
        QTRY_COMPARE(writes(), 1);
        QVERIFY(waitForRoadsIdle());
        QCOMPARE(writes(), 1);
    }
};

QTEST_MAIN(AccessibilityTest)
#include "tst_a11y.moc"
