/*
 * Shows and edits the attendance roster of one class on one session date. The constructor builds
 * the widgets: a loading view or the content, a date row, either the empty text or a scroll of
 * student cards, and a save button unless the page is read-only. It then parses the starting date
 * and starts load. load fetches the roster for _sessionDate, checks it with rosterRows, fills the
 * status and late-text maps keyed by student id, records _loadedDate and rebuilds the cards;
 * redraw then makes every widget match those fields. Clicks go through choose, typing goes
 * straight into _lateTextByStudent, and save sends the whole roster built from _rows and both
 * maps, then reloads. Each coroutine checks its PageGuard after every await, and _loads numbers
 * the loads so only the newest one applies its answer.
 */
#include "Activity/AttendancePage.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <stdexcept>

#include "Component/BoxLayouts.h"
#include "Component/ButtonStyles.h"
#include "Component/FontStyles.h"
#include "Component/JalaliDateDialog.h"
#include "Component/OutlinedField.h"
#include "Component/OutlinedTextField.h"
#include "Component/PageFrame.h"
#include "Component/PageParts.h"
#include "Component/PlainLabel.h"
#include "Component/RecordCard.h"
#include "DateConvert/ClassSchedule.h"
#include "DateConvert/DateHelper.h"
#include "ListItem/ClassList.h"
#include "ListItem/PersonName.h"
#include "Message/CircularProgress.h"
#include "Message/LoadingWidget.h"
#include "Message/ShowToastError.h"
#include "Platform/Accessibility.h"
#include "Platform/BidiText.h"
#include "Platform/Clock.h"
#include "Platform/Digits.h"
#include "Platform/PageGuard.h"
#include "Platform/Palette.h"
#include "Platform/StyleSheet.h"
#include "Server/Addresses.h"
#include "Server/GetData.h"
#include "Server/LearningRead.h"
#include "Platform/BusyControl.h"

namespace {

using Palette::Muted;
using Palette::Teal;
using Palette::TextDark;
// The colour of the warning icon on cards of students with more than three absences.
constexpr QColor AttendanceDeepOrange = Palette::DeepOrange;

// A roster answer that cannot be used; its text is what the user reads.
class RosterFailure : public std::runtime_error
{
public:
    // The text goes into what() as UTF-8; load's catch hands the exception to the error toast,
    // which shows it to the user.
    explicit RosterFailure(const QString &text) : std::runtime_error(text.toStdString()) {}
};

// Any value that is not a JSON string, such as a number or null, gives an empty text instead of
// throwing.
QString textAt(const Json &row, const char *key)
{
    const Json &value = LearningRead::field(row, key);
    return value.is_string() ? JsonText::fromStd(value.get<std::string>()) : QString();
}

// Zero stands for a missing or non-integer id. rosterRows refuses such rows, so for rows kept in
// _rows this is always the real id.
qint64 studentIdOf(const AttendanceRosterRow &row)
{
    return LearningRead::integer(LearningRead::field(row, "studentId")).value_or(0);
}

// A missing or non-integer count reads as zero, so such a card shows no warning.
qint64 absentCountOf(const AttendanceRosterRow &row)
{
    return LearningRead::integer(LearningRead::field(row, "absentCount")).value_or(0);
}

// The rows of a roster answer in the server's order. Each row must name its student by a
// JSON integer and carry its status as text: without them a save would file marks under the
// wrong student.
QList<AttendanceRosterRow> rosterRows(const Json &answer)
{
    // A non-object carries neither items nor a server message, so it gets the fixed text.
    if (!answer.is_object())
        throw RosterFailure(AttendancePage::NotAnObjectText);
    const Json &items = LearningRead::field(answer, "items");
    // When the items list is missing, the server's own message is shown if the envelope has one,
    // and LoadFailedText otherwise.
    if (!items.is_array())
        throw RosterFailure(ResultEnvelope::fromJson(answer).messageOr(AttendancePage::LoadFailedText));
    QList<AttendanceRosterRow> rows;
    rows.reserve(qsizetype(items.size()));
    for (const Json &item : items) {
        // One bad row fails the whole roster. This keeps the saved body covering exactly the
        // students shown.
        if (!item.is_object() || !LearningRead::integer(LearningRead::field(item, "studentId")) ||
            !LearningRead::field(item, "status").is_string())
            throw RosterFailure(AttendancePage::LoadFailedText);
        // The row is kept whole, so save can send its studentId and note back exactly as they
        // arrived.
        rows.append(item);
    }
    return rows;
}

// The decimal text of a received number of minutes; empty for anything else.
QString minutesText(const Json &value)
{
    // Null, text or a missing value gives an empty field for the user to fill.
    if (!value.is_number())
        return {};
    // The number is written as the server spelled it: 15 gives "15" and 15.5 gives "15.5".
    // lateMinutes later refuses "15.5" because it is not a whole number.
    return QString::fromUtf8(JsonText::dump(value));
}

// Example: Late with lateText "10" gives "10" followed by LateSuffix; Late with an empty text
// gives UnknownMinutes followed by the suffix.
QString readOnlyLabel(const QString &status, const QString &lateText)
{
    if (status == AttendanceStatus::Unmarked)
        return AttendancePage::UnmarkedLabel;
    if (status == AttendanceStatus::Absent)
        return AttendancePage::AbsentLabel;
    if (status == AttendanceStatus::Late)
        return (lateText.isEmpty() ? AttendancePage::UnknownMinutes : lateText) + AttendancePage::LateSuffix;
    // Present, and anything the client does not know, reads as present.
    return AttendancePage::PresentLabel;
}

// There are four pixmaps for each of the scale factors 1 and 2: teal when unchecked, white on the
// teal checked background, and two greys for the disabled states used while saving.
QIcon choiceIcon(const QString &name)
{
    QIcon icon;
    for (const qreal ratio : {1.0, 2.0}) {
        icon.addPixmap(Icons::pixmap(name, 18, Teal, ratio), QIcon::Normal, QIcon::Off);
        icon.addPixmap(Icons::pixmap(name, 18, Qt::white, ratio), QIcon::Normal, QIcon::On);
        icon.addPixmap(Icons::pixmap(name, 18, Palette::BadgeGrey, ratio), QIcon::Disabled, QIcon::Off);
        icon.addPixmap(Icons::pixmap(name, 18, Palette::Divider, ratio), QIcon::Disabled, QIcon::On);
    }
    return icon;
}

// Built once: every row's three choices share it.
const QString &choiceSheet()
{
    // Only the Present and Late buttons get rounded corners, one side each, so the three buttons
    // read as a single segmented bar.
    static const QString sheet = StyleSheet(QStringLiteral("QToolButton"))
                                     .background(Palette::White)
                                     .color(Palette::Teal)
                                     .border(Palette::Teal)
                                     .padding(6, 14)
                                     .rule(QStringLiteral("QToolButton:checked"))
                                     .background(Palette::Teal)
                                     .color(Palette::White)
                                     .rule(QStringLiteral("QToolButton:disabled"))
                                     .color(Palette::BadgeGrey)
                                     .borderColor(Palette::Outline)
                                     .rule(QStringLiteral("QToolButton:checked:disabled"))
                                     .background(Palette::BadgeGrey)
                                     .color(Palette::TileGrey)
                                     .rule(QStringLiteral("QToolButton#choicePresent"))
                                     .rightRadius(8)
                                     .rule(QStringLiteral("QToolButton#choiceLate"))
                                     .leftRadius(8);
    return sheet;
}

// One segment of a card: the object name the style sheet selects on, the status sent to the
// server, the visible label and the icon name.
struct Choice {
    const char *name;
    QString status;
    QString label;
    QString icon;
};

// The order is relied on: updateCard matches card.choices to this list by index, so buildCard and
// updateCard must both use choices() unchanged.
QList<Choice> choices()
{
    return {{"choicePresent", AttendanceStatus::Present, AttendancePage::PresentLabel, QStringLiteral("check-circle")},
            {"choiceAbsent", AttendanceStatus::Absent, AttendancePage::AbsentLabel, QStringLiteral("close")},
            {"choiceLate", AttendanceStatus::Late, AttendancePage::LateLabel, QStringLiteral("clock")}};
}

} // namespace

// A null class item is replaced by a default one, so classItem->name and classId can be read
// without checks.
AttendancePage::AttendancePage(std::shared_ptr<ClassList> classItem, std::optional<QString> sessionDate, bool readOnly,
                               QWidget *parent)
    : QWidget(parent), classItem(classItem ? std::move(classItem) : std::make_shared<ClassList>()),
      sessionDate(std::move(sessionDate)), readOnly(readOnly)
{
    // No onBack: the back request comes to handleBackRequest, which refuses it while saving.
    const PageFrame page(this, {.objectName = QStringLiteral("AttendancePage"),
                                .bar = {.title = TitlePrefix + this->classItem->name, .showProfile = false}});

    // Index 0 is the loading view and index 1 is the content; redraw switches between them with
    // isLoading.
    _body = new QStackedWidget(this);
    _body->addWidget(new LoadingWidget(_body));
    auto *content = new QWidget(_body);
    content->setObjectName(QStringLiteral("attendanceContent"));
    auto *column = BoxLayouts::column(content, 12, {16, 12, 16, 16});
    _body->addWidget(content);
    page.addBody(_body);

    const FontStyles fonts;
    auto *dateRow = BoxLayouts::row(12);
    _dateLabel = plainLabel(QString(), fonts.titleBold18(TextDark), content, "sessionDateLabel");
    dateRow->addWidget(_dateLabel);
    dateRow->addStretch(1);
    const StyledButton::Look dateLook =
        StyledButton::outlined(Teal, fonts.bodyRegular14(Teal), QStringLiteral("calendar"), 18);
    auto *dateButton = new StyledButton(ChooseDateText, dateLook, content);
    dateButton->setObjectName(QStringLiteral("chooseDateButton"));
    dateButton->setCursor(Qt::PointingHandCursor);
    connect(dateButton, &QAbstractButton::clicked, this, [this] { chooseDate(); });
    _dateButton = dateButton;
    dateRow->addWidget(dateButton);
    column->addLayout(dateRow);

    // Index 0 is the empty text and index 1 is the scroll. redraw shows the empty text whenever
    // _rows is empty, which includes before the first load.
    _roster = new QStackedWidget(content);
    auto *empty = plainLabel(EmptyText, fonts.bodyRegular14(Muted), _roster, "emptyRosterText");
    empty->setAlignment(Qt::AlignCenter);
    empty->setWordWrap(true);
    _roster->addWidget(empty);
    QScrollArea *scroll = PageParts::scrollArea(_roster, "rosterScroll");
    // A roster that only shows takes the focus itself, so the keys scroll it.
    scroll->setAccessibleName(RosterName);
    _cardHolder = new QWidget(scroll);
    _cardColumn = BoxLayouts::column(_cardHolder, 6);
    // This trailing stretch keeps the cards packed at the top; rebuildRoster inserts each card
    // just before it, at count() - 1.
    _cardColumn->addStretch(1);
    scroll->setWidget(_cardHolder);
    _roster->addWidget(scroll);
    column->addWidget(_roster, 1);

    // A read-only page has no save button, so _saveButton and its parts stay null; redraw checks
    // _saveButton before using them.
    if (!readOnly) {
        StyledButton::Look saveLook;
        saveLook.background = Teal;
        saveLook.radius = 10;
        saveLook.text = fonts.bodyBold14(Qt::white);
        auto *save = new StyledButton(QString(), saveLook, content);
        save->setObjectName(QStringLiteral("saveAttendanceButton"));
        save->setFixedHeight(50);
        save->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        save->setCursor(Qt::PointingHandCursor);
        save->setAccessibleName(SaveText);
        // The face is drawn by children, so the icon can give way to a turning circle.
        auto *face = BoxLayouts::row(save, 8, {12, 0, 12, 0});
        face->addStretch(1);
        _saveIcon = new QLabel(save);
        _saveIcon->setPixmap(Icons::pixmap(QStringLiteral("save"), 20, Qt::white, 2.0));
        _saveIcon->setFixedSize(20, 20);
        _saveIcon->setScaledContents(true);
        face->addWidget(_saveIcon);
        auto *progress = new CircularProgress(save, 18, Qt::white, Qt::transparent, 2.5);
        progress->setObjectName(QStringLiteral("saveAttendanceProgress"));
        _saveProgress = progress;
        face->addWidget(progress);
        _saveLabel = plainLabel(SaveText, fonts.bodyBold14(Qt::white), save, "saveAttendanceText");
        face->addWidget(_saveLabel);
        face->addStretch(1);
        // The children let mouse events pass through, so a click anywhere on the face reaches the
        // button.
        for (QWidget *part : {static_cast<QWidget *>(_saveIcon), _saveProgress, static_cast<QWidget *>(_saveLabel)})
            part->setAttribute(Qt::WA_TransparentForMouseEvents);
        connect(save, &QAbstractButton::clicked, this, [this] { this->save(); });
        _saveButton = save;
        column->addWidget(save);
    }

    // The day to open on; a missing or unreadable text opens today.
    const std::optional<QDateTime> parsed =
        this->sessionDate ? DateHelper::parseDate(*this->sessionDate) : std::optional<QDateTime>();
    // Only the day is kept; the time of the parsed value is dropped.
    _sessionDate = parsed ? parsed->date() : Clock::now().date();
    redraw();
    // The load is started but not awaited. Its PageGuard covers the case where the page is closed
    // before the answer arrives.
    load();
}

AttendancePage::~AttendancePage()
{
    // Requests still running find the page gone when they resume.
    PageGuard::markGone(this);
}

QString AttendancePage::dateKey() const
{
    // The same text goes into the request query, into the late fields' object names and, through
    // _loadedDate, into the saved body.
    return ClassSchedule::iso(_sessionDate);
}

QString AttendancePage::address() const
{
    // The class id sits in the path; load adds the date as a query, while save posts to the bare
    // address.
    return Addresses::BaseUrl + Path + QString::number(classItem->classId) + QStringLiteral("/session");
}

QList<QWidget *> AttendancePage::cards() const
{
    QList<QWidget *> list;
    for (const Card &card : _cards)
        list << card.card;
    return list;
}

// Worked cases: "۲۰" becomes "20" and reads as 20, and " +5 " reads as 5. "0", "1441" and "5.5"
// give nothing.
std::optional<int> AttendancePage::lateMinutes(const QString &text)
{
    // Static, so the pattern is compiled once and shared by every call.
    static const QRegularExpression wholeNumber(QStringLiteral("^[+-]?[0-9]+$"));
    const QString digits = DateHelper::englishDigits(text).trimmed();
    if (!wholeNumber.match(digits).hasMatch())
        return std::nullopt;
    // A number too long for 64 bits is refused, never wrapped into range.
    bool ok = false;
    // toLongLong sets ok to false when the digits overflow, so a very long number is refused
    // rather than cut down.
    const qlonglong minutes = digits.toLongLong(&ok);
    if (!ok || minutes < 1 || minutes > MaxLateMinutes)
        return std::nullopt;
    return int(minutes);
}

bool AttendancePage::handleBackRequest()
{
    // Leaving mid-save would hide its failure and let the opener reload before it landed.
    if (_saving)
        return true;
    return false;
}

void AttendancePage::redraw()
{
    // redraw sets every widget from the fields alone, so calling it repeatedly gives the same
    // result.
    _body->setCurrentIndex(isLoading() ? 0 : 1);
    const QString shown = DateHelper::persianDateOf(_sessionDate);
    _dateLabel->setText(DatePrefix + (shown.isEmpty() ? dateKey() : shown));
    _dateButton->setEnabled(!_saving);
    _roster->setCurrentIndex(_rows.isEmpty() ? 0 : 1);
    for (const Card &card : _cards)
        updateCard(card);
    if (_saveButton) {
        BusyControl::setBusy(_saveButton, _saving);
        // While saving, BusyControl owns the button state. Otherwise the button is enabled only
        // when the rows belong to the shown date; it stays disabled before the first successful
        // load and while a load for a newly picked day is still running.
        if (!_saving)
            _saveButton->setEnabled(rowsMatchDate());
        _saveIcon->setVisible(!_saving);
        _saveProgress->setVisible(_saving);
        _saveLabel->setText(_saving ? SavingText : SaveText);
    }
}

void AttendancePage::rebuildRoster()
{
    // Hidden at once: the old cards may not be deleted before the new ones show.
    for (const Card &card : std::as_const(_cards)) {
        // hide takes effect at once, while deleteLater waits for the event loop. Without hiding,
        // the old and new cards would show together for a moment.
        card.card->hide();
        card.card->deleteLater();
    }
    _cards.clear();
    _cards.reserve(_rows.size());
    for (const AttendanceRosterRow &row : std::as_const(_rows)) {
        Card card;
        card.studentId = studentIdOf(row);
        card.card = buildCard(row, card);
        // The card is inserted before the trailing stretch, so roster order is kept.
        _cardColumn->insertWidget(_cardColumn->count() - 1, card.card);
        _cards.append(card);
    }
}

// The caller sets card.studentId beforehand; this fills card.choices and card.late, which
// updateCard uses later.
QWidget *AttendancePage::buildCard(const AttendanceRosterRow &row, Card &card)
{
    const FontStyles fonts;
    auto *content = new QWidget;
    auto *column = BoxLayouts::column(content, 10);

    auto *head = BoxLayouts::row(8);
    auto *name = serverLabel(PersonName::shown(textAt(row, "name"), textAt(row, "lastName"), studentIdOf(row)),
                             fonts.bodyBold14(TextDark), content, "studentName");
    head->addWidget(name, 1);
    const qint64 absences = absentCountOf(row);
    // More than three absences shows the icon: a count of 4 shows it, a count of 3 does not.
    if (absences > 3) {
        auto *warning = new QLabel(content);
        warning->setObjectName(QStringLiteral("absenceWarning"));
        warning->setPixmap(Icons::pixmap(QStringLiteral("warning"), 20, AttendanceDeepOrange, 2.0));
        warning->setFixedSize(20, 20);
        warning->setScaledContents(true);
        warning->setToolTip(WarningTooltip);
        head->addWidget(warning);
    }
    auto *count =
        plainLabel(AbsencesPrefix + Digits::persian(absences), fonts.bodySmallRegular12(Muted), content, "absentCount");
    head->addWidget(count);
    column->addLayout(head);

    const qint64 id = card.studentId;
    if (readOnly) {
        // A read-only card shows fixed text built from the maps that load filled.
        auto *status = plainLabel(readOnlyLabel(_statusByStudent.value(id), _lateTextByStudent.value(id)),
                                  fonts.bodyRegular14(TextDark), content, "statusText");
        column->addWidget(status);
    } else {
        auto *choice = new QWidget(content);
        choice->setObjectName(QStringLiteral("statusChoice"));
        choice->setStyleSheet(choiceSheet());
        auto *segments = BoxLayouts::row(choice, 0);
        for (const Choice &option : choices()) {
            auto *button = new QToolButton(choice);
            button->setObjectName(QString::fromLatin1(option.name));
            button->setCheckable(true);
            button->setText(option.label);
            // Every row holds the same three: each names its student.
            button->setAccessibleName(option.label + QLatin1Char(' ') + BidiText::withoutIsolates(name->text()));
            button->setIcon(choiceIcon(option.icon));
            button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
            button->setCursor(Qt::PointingHandCursor);
            fonts.bodyRegular14(Teal).applyTo(button);
            // The choice is the user's click only; checking by code reports nothing.
            connect(button, &QToolButton::clicked, this, [this, id, status = option.status] { choose(id, status); });
            segments->addWidget(button);
            card.choices << button;
        }
        // One of the three stands for the student: read as one choice named by them.
        Accessibility::setExclusive(choice, BidiText::withoutIsolates(name->text()));
        auto *choiceRow = new QHBoxLayout;
        choiceRow->addWidget(choice);
        choiceRow->addStretch(1);
        column->addLayout(choiceRow);

        OutlinedTextField::Inputs minutes;
        minutes.label = MinutesLabel;
        minutes.keyboardType = KeyboardKind::number;
        auto *late = new OutlinedTextField(minutes, content);
        // A field of another date or student is another field, starting from its own text.
        late->setObjectName(QStringLiteral("late-") + dateKey() + QLatin1Char('-') + QString::number(id));
        late->setMaximumWidth(260);
        auto *unit = plainLabel(MinutesUnit, fonts.bodySmallRegular12(Muted), late, "lateUnit");
        late->outline()->addTrailing(unit);
        // One such field on every card: it names its student, as the choices do.
        late->lineEdit()->setAccessibleName(MinutesLabel + QLatin1Char(' ') + BidiText::withoutIsolates(name->text()));
        // The field is filled before textChanged is connected, so this first fill is not written
        // back into the map.
        late->setText(_lateTextByStudent.value(id));
        // Typing is kept without a redraw, so the caret and focus stay where they are.
        connect(late->lineEdit(), &QLineEdit::textChanged, this,
                [this, id](const QString &text) { _lateTextByStudent[id] = text; });
        column->addWidget(late);
        card.late = late;
    }

    auto *frame = new RecordCard(content, {});
    frame->setObjectName(QStringLiteral("attendanceCard"));
    // The property lets a card be matched to its student without reading its child widgets.
    frame->setProperty("studentId", id);
    return frame;
}

void AttendancePage::choose(qint64 studentId, const QString &status)
{
    // Clicks are ignored during a save and on read-only pages.
    if (_saving || readOnly)
        return;
    _statusByStudent[studentId] = status;
    // Only the cards of this student change: rebuilding the list would lose the scroll
    // position and the text being typed elsewhere.
    for (const Card &card : std::as_const(_cards)) {
        if (card.studentId == studentId)
            updateCard(card);
    }
}

// Read-only cards have no choice buttons and no late field. The early return keeps card.late,
// which is null there, from being used.
void AttendancePage::updateCard(const Card &card)
{
    if (readOnly)
        return;
    const QString status = _statusByStudent.value(card.studentId);
    const QList<Choice> options = choices();
    for (qsizetype i = 0; i < card.choices.size(); ++i) {
        // At most one button is checked. An Unmarked or unknown status checks none of them.
        card.choices[i]->setChecked(options[i].status == status);
        card.choices[i]->setEnabled(!_saving);
    }
    // The late field shows only for Late. Its text stays in the map while it is hidden, and save
    // reads it only for Late rows.
    card.late->setVisible(status == AttendanceStatus::Late);
    card.late->setEnabled(!_saving);
}

QCoro::Task<> AttendancePage::load()
{
    const PageGuard guard(this);
    // The day is taken before the await, so picking another day meanwhile cannot change which day
    // this answer is filed under.
    const QDate requested = _sessionDate;
    const quint64 number = _loads.begin();
    // The matching count(false) below ends this load; isLoading reads from _loads, and the redraw
    // then shows the loading view.
    _loads.count(true);
    redraw();

    std::optional<QList<AttendanceRosterRow>> loaded;
    try {
        // The query stands in the address; the server reads it from there.
        JsonHttpClient client(address() + QStringLiteral("?sessionDate=") + ClassSchedule::iso(requested), [](bool) {});
        const JsonQuery query = Json::object();
        const Json answer = co_await client.sendJsonRequestGet(query, this, false);
        loaded = rosterRows(answer);
    } catch (const std::exception &e) {
        // The page is gone, so the coroutine returns without touching any member.
        if (!guard)
            co_return;
        // Only the newest load shows its error; errors from loads that were overtaken stay silent.
        if (_loads.isNewest(number))
            ShowToastError::showError(e, this);
    }
    if (!guard)
        co_return;
    _loads.count(false);
    // An older load that finishes late only redraws, because its loading count has ended; its rows
    // are dropped.
    if (!_loads.isNewest(number)) {
        redraw();
        co_return;
    }
    if (loaded) {
        _rows = std::move(*loaded);
        _lateTextByStudent.clear();
        _statusByStudent.clear();
        for (const AttendanceRosterRow &row : std::as_const(_rows)) {
            const qint64 id = studentIdOf(row);
            _lateTextByStudent.insert(id, minutesText(LearningRead::field(row, "lateMinutes")));
            const QString status = textAt(row, "status");
            // A teacher sees Unmarked students preset to Present, so a save with no clicks files
            // everyone as present. A read-only page keeps Unmarked so its label says so.
            _statusByStudent.insert(id, !readOnly && status == AttendanceStatus::Unmarked ? AttendanceStatus::Present
                                                                                          : status);
        }
        // _loadedDate is set only on success, and rowsMatchDate depends on it.
        _loadedDate = requested;
        rebuildRoster();
    } else if (_loadedDate) {
        // The rows shown are still those of the day loaded before: the page goes back to it, so
        // a save never files them under the day that failed.
        _sessionDate = *_loadedDate;
    }
    redraw();
}

QCoro::Task<> AttendancePage::chooseDate()
{
    const PageGuard guard(this);
    // The date cannot change while a save or load is running, so the rows shown always belong to
    // one known day.
    if (_saving || isLoading())
        co_return;
    const QString persian = DateHelper::persianDateOf(_sessionDate);
    const QString current = persian.isEmpty() ? dateKey() : persian;
    // The dialog opens on the shown date, in Persian form when it can be converted and ISO form
    // otherwise.
    const std::optional<QString> picked = co_await showJalaliDateDialog(this, current);
    if (!guard || !picked)
        co_return;
    const std::optional<QDateTime> date = DateHelper::parseDate(*picked);
    // A pick that cannot be parsed leaves the date and the rows unchanged.
    if (!date)
        co_return;
    _sessionDate = date->date();
    redraw();
    // Awaited, so chooseDate ends only when the new roster has been loaded or the load has failed.
    co_await load();
}

QCoro::Task<> AttendancePage::save()
{
    const PageGuard guard(this);
    // rowsMatchDate guarantees that _loadedDate is set and equals the shown date, so the
    // dereference below is valid.
    if (_saving || readOnly || !rowsMatchDate())
        co_return;
    QHash<qint64, int> minutesByStudent;
    // A first pass checks every late student's minutes before anything is sent. One bad entry,
    // such as "abc" or "0", stops the whole save with a message naming that student.
    for (const AttendanceRosterRow &row : std::as_const(_rows)) {
        const qint64 id = studentIdOf(row);
        if (_statusByStudent.value(id) != AttendanceStatus::Late)
            continue;
        const std::optional<int> minutes = lateMinutes(_lateTextByStudent.value(id));
        if (!minutes) {
            ShowToastError::showUnSuccess(QStringLiteral("دقیقهٔ تأخیر ") + textAt(row, "name") + QLatin1Char(' ') +
                                              textAt(row, "lastName") + QStringLiteral(" را بین ۱ تا ۱۴۴۰ وارد کنید."),
                                          this);
            co_return;
        }
        minutesByStudent.insert(id, *minutes);
    }

    Json items = Json::array();
    for (const AttendanceRosterRow &row : std::as_const(_rows)) {
        const qint64 id = studentIdOf(row);
        // A student with no entry in the map is sent as Present.
        const QString status = _statusByStudent.value(id, AttendanceStatus::Present);
        Json item = Json::object();
        // The studentId and note are copied from the row exactly as received.
        item["studentId"] = LearningRead::field(row, "studentId");
        item["status"] = JsonText::toStd(status);
        item["note"] = LearningRead::field(row, "note");
        // Rows that are not Late send null minutes, whatever text their hidden field still holds.
        item["lateMinutes"] = status == AttendanceStatus::Late ? Json(minutesByStudent.value(id)) : Json();
        items.push_back(std::move(item));
    }
    Json body = Json::object();
    body["sessionDate"] = JsonText::toStd(ClassSchedule::iso(*_loadedDate));
    body["items"] = std::move(items);

    // _saving is set only after the checks pass. The redraw disables the choices, fields and date
    // button, and handleBackRequest refuses to leave the page.
    _saving = true;
    redraw();
    bool saved = false;
    std::optional<QString> refusal;
    try {
        JsonHttpClient client(address(), [](bool) {});
        const Json answer = co_await client.sendJsonRequestEdit(body, this, false);
        // An answer that says outright it did not happen is a refusal, whatever else it holds.
        const auto isSuccess = answer.find("isSuccess");
        // Only an isSuccess member equal to false counts as a refusal. An answer without that
        // member counts as saved.
        if (isSuccess != answer.end() && *isSuccess == Json(false))
            refusal = ResultEnvelope::fromJson(answer).messageOr(JsonHttpClient::FailedText);
        else
            saved = true;
    } catch (const std::exception &e) {
        ShowToastError::showErrorIfShown(e, guard);
    }
    if (!guard)
        co_return;
    if (refusal)
        ShowToastError::showUnSuccess(*refusal, this);
    if (saved) {
        ShowToastError::showSuccess(SavedText, this);
        // The saved day is reloaded while _saving is still true, so the marks cannot be changed
        // until the reloaded roster is in.
        co_await load();
        if (!guard)
            co_return;
    }
    // This is also reached after a refusal or an error, leaving the page editable with the unsaved
    // marks still in place.
    _saving = false;
    redraw();
}
