/*
 * Shows every student's five scores for one class as collapsible sections and saves one score at a
 * time. The page copies the class's membership rows into _students, builds one section per
 * ScoreSections entry and fills each section's rows. rebuild() then picks the loading or list
 * view, shows only the open section and sets the app bar's refresh. An edit tap opens a
 * ScoreSheet, or a separate dialog for homework. The sheet's save goes through the page's
 * _updateScore, which writes to the server and on success patches both the page's rows and the
 * shared class record. While the load counter is above zero, opening edits and refreshing are off.
 */
#include "Activity/EditStudentScorePage.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include "Activity/ClassPageParts.h"
#include "Component/BoxLayouts.h"
#include "Component/ClassLearning.h"
#include "Component/AppBarWidget.h"
#include "Component/ClampedLabel.h"
#include "Component/PageFrame.h"
#include "Component/PageParts.h"
#include "Component/PlainLabel.h"
#include "Component/RecordCard.h"
#include "Component/RecordWrite.h"
#include "ListItem/PersonName.h"
#include "Message/LoadingWidget.h"
#include "Message/ShowToastError.h"
#include "Platform/Digits.h"
#include "Platform/Navigator.h"
#include "Platform/PageGuard.h"
#include "Platform/Palette.h"
#include "Platform/StyleSheet.h"
#include "Server/Addresses.h"
#include "Server/GetData.h"
#include "Server/LearningApi.h"

namespace {
// The name as a row shows it: a given name in its isolate.
QString shownName(const ClassStudentList &row)
{
    // Without a student record the row is named by its studentId alone.
    return row.student ? PersonName::shown(row.student->name, row.student->lastName, row.studentId)
                       : PersonName::unnamed(row.studentId);
}
} // namespace

namespace {
using Palette::Amber;
using Palette::Blue;
using Palette::ErrorRed;
using Palette::Ink;
using Palette::Muted;

// The score field's outline in the given colour.
QString fieldSheet(const QColor &outline)
{
    return StyleSheet(QStringLiteral("QLineEdit")).border(outline).radius(8);
}

// The one chevron icon turned a quarter turn either way: 90 degrees for an open section, -90 for a
// closed one.
QPixmap arrowPixmap(bool open, qreal ratio)
{
    return Icons::pixmap(QStringLiteral("chevron-left"), 18, Muted, ratio)
        .transformed(QTransform().rotate(open ? 90 : -90));
}

} // namespace

// _accepted starts at the field's current text and follows every textChanged, so validate always
// compares an edit against what the field last held.
ScoreValidator::ScoreValidator(QLineEdit *edit, std::function<void()> onRefused)
    : QValidator(edit), _accepted(edit->text()), _onRefused(std::move(onRefused))
{
    QObject::connect(edit, &QLineEdit::textChanged, this, [this](const QString &text) { _accepted = text; });
}

bool ScoreValidator::matches(const QString &text)
{
    // Compiled once and shared. Digits of both scripts may mix, and the separator may come first
    // or last: "12.5", "۱۲٫۵", ".5", "5." and "" match; "1.2.3" does not.
    static const QRegularExpression pattern(QStringLiteral("^[0-9۰-۹]*(?:[.٫][0-9۰-۹]*)?$"));
    return pattern.match(text).hasMatch();
}

// Works on `input` in place, so QLineEdit keeps the converted text. For example, "١" (U+0661)
// becomes "۱" (U+06F1), and typing "۱/" gives "۱٫", which matches.
QValidator::State ScoreValidator::validate(QString &input, int &) const
{
    // Arabic-Indic digits, which several Persian keyboards type, become the Persian digits of
    // the same value: a typed mark is never saved as another number.
    for (QChar &c : input)
        if (c.unicode() >= 0x0660 && c.unicode() <= 0x0669)
            c = QChar(char16_t(0x06F0 + (c.unicode() - 0x0660)));
    // A slash after a digit is the decimal sign, in the digits' own script; dropped, it would
    // have made "۱/۵" fifteen.
    for (qsizetype i = 1; i < input.size(); ++i) {
        // The scan starts at the second character, so a slash typed first is left as it is and is
        // refused by the pattern.
        if (input[i] != QLatin1Char('/'))
            continue;
        const QChar before = input[i - 1];
        if (before >= QLatin1Char('0') && before <= QLatin1Char('9'))
            input[i] = QLatin1Char('.');
        else if (before.unicode() >= 0x06F0 && before.unicode() <= 0x06F9)
            input[i] = QChar(0x066B);
    }
    // What the field already holds is no edit (the line edit asks again on Enter and on leaving).
    if (matches(input) || input == _accepted)
        return Acceptable;
    // Characters taken away from what the field held, in their order.
    if (input.size() < _accepted.size()) {
        // Walks the old text and advances `at` each time the next input character turns up. When
        // all of the input is used, the input is the old text with characters removed. For
        // example, old "A+" and input "A" give at 1 == size, so it is accepted even though "A" is
        // not a number.
        qsizetype at = 0;
        for (const QChar c : std::as_const(_accepted))
            if (at < input.size() && input[at] == c)
                ++at;
        if (at == input.size())
            return Acceptable;
    }
    // Invalid makes QLineEdit drop the edit, so the field keeps _accepted, and the sheet is told
    // through the callback.
    if (_onRefused)
        _onRefused();
    return Invalid;
}

// The order matters. The sections must exist before rebuildRows fills them, and rebuild then shows
// only _openSection, which starts at 0, the first entry of ScoreSections.
EditStudentScorePage::EditStudentScorePage(std::shared_ptr<ClassList> classItem, QWidget *parent)
    : QWidget(parent), classItem(std::move(classItem)), _students(this->classItem->classStudents)
{
    // The profile button is shown enabled; its tap does nothing.
    const PageFrame page(this, {.objectName = QStringLiteral("EditStudentScorePage"),
                                .bar = {.onProfile = [] {}, .title = AppTitle},
                                .back = PageFrame::Back::Close});
    _appBar = page.appBar();

    // The stack holds only two views: the loading widget and the scrolling list.
    _stack = new QStackedWidget(this);
    _loadingView = new LoadingWidget;
    _stack->addWidget(_loadingView);
    QScrollArea *scroll = PageParts::scrollArea(nullptr, "scoresScroll");
    auto *content = new QWidget;
    auto *list = BoxLayouts::column(content, 12, {16, 16, 16, 12});
    list->addWidget(_buildHeader());
    // _buildSection appends to _sections, _sectionRows and _arrows, so index i in each of them is
    // ScoreSections[i].
    for (int i = 0; i < int(ScoreSections.size()); ++i)
        list->addWidget(_buildSection(i));
    list->addStretch(1);
    scroll->setWidget(content);
    _listView = scroll;
    _stack->addWidget(_listView);
    page.addBody(_stack);

    rebuildRows();
    rebuild();
}

QWidget *EditStudentScorePage::_buildHeader()
{
    return ClassPageParts::listHeading(QStringLiteral("scoresHeader"), QStringLiteral("badge"), Amber, HeaderText);
}

QWidget *EditStudentScorePage::_buildSection(int section)
{
    auto *box = new QFrame;
    box->setObjectName(QStringLiteral("scoreSection"));
    auto *column = BoxLayouts::column(box, 0, {12, 0, 12, 0});
    auto *head = new PageParts::TapFrame(box);
    head->setCursor(Qt::PointingHandCursor);
    // The section index is captured by value, so each head toggles its own section.
    head->onTap = [this, section] { toggleSection(section); };
    head->setObjectName(QStringLiteral("sectionHead"));
    head->setFixedHeight(56);
    // A section opens from the keyboard too, and is read by its title.
    head->setFocusPolicy(Qt::StrongFocus);
    head->setAccessibleName(ScoreSections[std::size_t(section)].title);
    auto *headRow = BoxLayouts::row(head, 8);
    auto *mark = new QFrame(head);
    mark->setFixedSize(8, 8);
    mark->setStyleSheet(StyleSheet::rounded(Blue, 4));
    headRow->addWidget(mark);
    auto *title =
        plainLabel(ScoreSections[std::size_t(section)].title, _fontStyles.bodyBold14(Ink), head, "sectionTitle");
    headRow->addWidget(title, 1);
    auto *arrow = new QLabel(head);
    arrow->setObjectName(QStringLiteral("sectionArrow"));
    headRow->addWidget(arrow);
    column->addWidget(head);
    auto *rows = new QWidget(box);
    rows->setObjectName(QStringLiteral("sectionRows"));
    // _buildStudentList later takes this layout back with a static_cast to QVBoxLayout, so it must
    // stay the column made here.
    BoxLayouts::column(rows, 0, {0, 0, 0, 8});
    column->addWidget(rows);
    _sections.append(box);
    _sectionRows.append(rows);
    _arrows.append(arrow);
    return box;
}

// Empties the section's rows and builds them again from _students. Each old widget is hidden at
// once, and deleteLater leaves its deletion to the event loop.
void EditStudentScorePage::_buildStudentList(int section)
{
    QWidget *rows = _sectionRows[section];
    auto *column = static_cast<QVBoxLayout *>(rows->layout());
    while (QLayoutItem *item = column->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    // With no students the section gets one centred label instead of rows.
    if (_students.isEmpty()) {
        auto *none = plainLabel(NoStudentsText, _fontStyles.bodyRegular14(Muted), rows, "noStudents");
        none->setAlignment(Qt::AlignCenter);
        none->setMinimumHeight(52);
        column->addWidget(none);
        return;
    }
    const _ScoreSection &kind = ScoreSections[std::size_t(section)];
    // A divider goes before every row but the first, so three students get two dividers.
    for (int i = 0; i < int(_students.size()); ++i) {
        if (i > 0) {
            auto *divider = new QFrame(rows);
            divider->setFrameShape(QFrame::HLine);
            divider->setStyleSheet(StyleSheet().color(Palette::TileGrey));
            column->addWidget(divider);
        }
        const ClassStudentList &student = _students[i];
        auto *row = new QWidget(rows);
        row->setObjectName(QStringLiteral("studentRow"));
        row->setFixedHeight(52);
        auto *line = BoxLayouts::row(row, 8);
        auto *person = new QLabel(row);
        person->setPixmap(Icons::pixmap(QStringLiteral("person-outline"), 18, Muted, devicePixelRatioF()));
        line->addWidget(person);
        auto *name = new ClampedLabel(shownName(student), _fontStyles.bodyRegular14(Ink), 1,
                                      Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter, row);
        name->setObjectName(QStringLiteral("studentName"));
        line->addWidget(name, 1);
        auto *score = plainLabel(QStringLiteral("نمره: ") + Digits::persian(scoreText(student, kind)),
                                 _fontStyles.bodyBold14(Blue), row, "studentScore");
        line->addWidget(score);
        auto *edit = new QToolButton(row);
        edit->setObjectName(QStringLiteral("editScoreButton"));
        edit->setText(ButtonStyles::EditText);
        edit->setIcon(Icons::icon(QStringLiteral("pencil"), 16, Blue));
        edit->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        edit->setAutoRaise(true);
        edit->setCursor(Qt::PointingHandCursor);
        // One on every row: each is read with its student.
        edit->setAccessibleName(ButtonStyles::EditText + QLatin1Char(' ') + _studentName(student));
        // The click captures the row index, not the row. _showEditDialog reads _students at click
        // time and checks the index, and every change of _students rebuilds these rows.
        connect(edit, &QToolButton::clicked, this, [this, i, section] { _showEditDialog(i, section); });
        line->addWidget(edit);
        column->addWidget(row);
    }
}

QString EditStudentScorePage::_studentName(const ClassStudentList &row)
{
    // The accessible name uses this plain form; the visible label uses shownName.
    return row.student ? PersonName::plain(row.student->name, row.student->lastName, row.studentId)
                       : PersonName::unnamed(row.studentId);
}

QString EditStudentScorePage::scoreText(const ClassStudentList &row, const _ScoreSection &section)
{
    // The section's member pointer picks the score; for the quiz section it reads row.quiz. An
    // empty score shows as "-".
    const QString &value = row.*section.field;
    return value.isEmpty() ? QStringLiteral("-") : value;
}

void EditStudentScorePage::toggleSection(int section)
{
    // Tapping the open section closes every section (-1); tapping another opens it alone. With 0
    // open, tapping 0 gives -1 and tapping 2 gives 2.
    _openSection = _openSection == section ? -1 : section;
    rebuild();
}

void EditStudentScorePage::rebuildRows()
{
    for (int i = 0; i < int(_sectionRows.size()); ++i)
        _buildStudentList(i);
}

void EditStudentScorePage::rebuild()
{
    // The loading view appears only while nothing is listed yet; a reload with rows already shown
    // keeps the list in place.
    _stack->setCurrentWidget(isLoading() && _students.isEmpty() ? _loadingView : _listView);
    for (int i = 0; i < int(_sections.size()); ++i) {
        const bool open = i == _openSection;
        _sectionRows[i]->setVisible(open);
        _arrows[i]->setPixmap(arrowPixmap(open, devicePixelRatioF()));
        const QString selector = QStringLiteral("QFrame#scoreSection");
        _sections[i]->setStyleSheet(open ? StyleSheet::card(selector, 10, Blue, 1.5)
                                         : StyleSheet(selector).background(Palette::White).noBorder().radius(10));
    }

    // In place of a pull to refresh; one request of the page at a time.
    if (isLoading())
        _appBar->setRefresh({});
    else
        _appBar->setRefresh([this] { _refreshStudents(); });
}

void EditStudentScorePage::_toggleLoading(bool value)
{
    // A count rather than a flag, so overlapping requests keep the page loading until the last one
    // ends. Two starts give 2, and one end gives 1, still loading. An extra false stops at 0.
    _loading = value ? _loading + 1 : std::max(0, _loading - 1);
    rebuild();
}

QCoro::Task<> EditStudentScorePage::_showEditDialog(int row, int section)
{
    // The guard tells after each await whether the page still exists. An index left from an older
    // list, or a call during loading, opens nothing.
    const PageGuard guard(this);
    if (isLoading() || row < 0 || row >= _students.size() || section < 0 || section >= int(ScoreSections.size()))
        co_return;
    // A copy, so a later change to _students does not alter the row being edited.
    const ClassStudentList student = _students[row];
    if (ScoreSections[std::size_t(section)].kind == _ScoreType::homework) {
        // The final homework score has its own dialog; the whole edit counts as loading, so a
        // second tap meanwhile opens nothing.
        _toggleLoading(true);
        // Stays false when the dialog throws, so no refresh follows an error.
        bool saved = false;
        try {
            saved = co_await showFinalHomeworkGradeEditor(this, classItem->classId, student.studentId);
        } catch (const LearningFormatError &e) {
            if (guard)
                ShowToastError::showUnSuccess(e.message, this);
        } catch (const std::exception &e) {
            if (guard)
                ShowToastError::showError(e, this);
        }
        if (!guard)
            co_return;
        // Lowered before the refresh, since _refreshStudents returns at once while isLoading() is
        // true.
        _toggleLoading(false);
        if (saved)
            co_await _refreshStudents();
        co_return;
    }
    // Without a navigator the sheet is not made at all.
    Navigator *navigator = navigatorKey();
    if (!navigator)
        co_return;
    auto *sheet = new ScoreSheet(this, student, section);
    navigator->showBottomSheet(sheet);
    sheet->field()->setFocus(Qt::OtherFocusReason);
}

// Builds one membership item with the score under the section's key and PUTs it. writeRecord
// raises and lowers the page's load count through onLoading.
QCoro::Task<bool> EditStudentScorePage::_updateScore(ClassStudentList row, int section, QString text)
{
    const PageGuard guard(this);
    const _ScoreSection &kind = ScoreSections[std::size_t(section)];
    Json item = Json::object();
    item["classStudentId"] = row.classStudentId;
    item["classId"] = row.classId;
    item["studentId"] = row.studentId;
    // Free text, sent as typed: Persian digits and separators included, no range checked.
    item[kind.key] = JsonText::toStd(text);
    RecordWrite update = RecordWrite::of(Addresses::BaseUrl + Addresses::ClassStudentsPath + QStringLiteral("update"),
                                         RecordWrite::Verb::Put, SavedText, SaveFailedText);
    // The single item goes inside the items envelope the update address takes.
    update.body = ItemsEnvelope::of(std::move(item));
    const std::function<void(bool)> onLoading = guard.callback(&EditStudentScorePage::_toggleLoading);
    const WriteOutcome saved = co_await writeRecord(update, this, onLoading);
    // False both when the page is gone and when the write failed; the sheet then stays open with
    // what was typed.
    if (!guard || !saved)
        co_return false;
    // The saved score is patched in locally, with no reload from the server.
    _setLocalScore(row.classStudentId, section, text);
    co_return true;
}

void EditStudentScorePage::_setLocalScore(int classStudentId, int section, const QString &text)
{
    // Every row with the id is patched, in the page's own copy and in the shared class record,
    // since the two are separate lists.
    const auto field = ScoreSections[std::size_t(section)].field;
    for (ClassStudentList &row : _students)
        if (row.classStudentId == classStudentId)
            row.*field = text;
    // The opener's record sees the saved score too.
    for (ClassStudentList &row : classItem->classStudents)
        if (row.classStudentId == classStudentId)
            row.*field = text;
    rebuildRows();
    rebuild();
}

// A refresh during any request is ignored. On a failed load both lists keep their rows.
QCoro::Task<> EditStudentScorePage::_refreshStudents()
{
    const PageGuard guard(this);
    if (isLoading())
        co_return;
    RecordLoad load = ClassPageParts::lenientRecordsOf(Addresses::ClassStudentsPath, classItem->classId,
                                                       RecordLoad::ListAt::AnswerItemsOrValue, LoadFailedText);
    const std::function<void(bool)> onLoading = guard.callback(&EditStudentScorePage::_toggleLoading);
    std::optional<QList<ClassStudentList>> loaded = co_await loadRecords<ClassStudentList>(load, this, onLoading);
    if (!guard || !loaded)
        co_return;
    // The shared record is given its copy first, because the move on the next line leaves *loaded
    // empty.
    classItem->classStudents = *loaded;
    _students = std::move(*loaded);
    rebuildRows();
    rebuild();
}

// The field's text is set before the validator is made, so the validator's _accepted and _shown
// both start at the stored score, even one the pattern would refuse.
ScoreSheet::ScoreSheet(EditStudentScorePage *page, ClassStudentList row, int section, QWidget *parent)
    : QWidget(parent), _page(page), _row(std::move(row)), _section(section)
{
    setObjectName(QStringLiteral("scoreSheet"));
    setLayoutDirection(Qt::RightToLeft);
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(StyleSheet(QStringLiteral("QWidget#scoreSheet")).background(Palette::White).topRadius(20));
    const FontStyles fonts;
    const ButtonStyles buttons;
    const _ScoreSection &kind = ScoreSections[std::size_t(section)];
    auto *column = BoxLayouts::column(this, 12, {20, 10, 20, 20});
    auto *handle = new QFrame(this);
    handle->setFixedSize(40, 4);
    handle->setStyleSheet(StyleSheet::rounded(Palette::Outline, 2));
    column->addWidget(handle, 0, Qt::AlignHCenter);
    auto *title = plainLabel(QStringLiteral("ویرایش ") + kind.title, fonts.titleBold18(Ink), this, "sheetTitle");
    column->addWidget(title);
    auto *name = serverLabel(shownName(_row), fonts.bodyRegular14(Muted), this, "sheetStudent");
    column->addWidget(name);

    auto *caption = plainLabel(QStringLiteral("نمره"), fonts.bodySmallRegular12(Muted), this);
    column->addWidget(caption);
    _field = new QLineEdit(this);
    _field->setObjectName(QStringLiteral("scoreField"));
    _field->setAlignment(Qt::AlignCenter);
    _field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    _field->setText(_row.*kind.field);
    _shown = _field->text();
    // A refused key marks the sheet and shows the refusal under the field until a later edit takes
    // a character away.
    _field->setValidator(new ScoreValidator(_field, [this] {
        _refused = true;
        showError(RefusedText);
    }));
    connect(_field, &QLineEdit::textChanged, this, &ScoreSheet::onEdited);
    FontStyles::style(FontStyles::Regular, 16, Ink).applyTo(_field);
    _field->setMinimumHeight(44);
    _field->setStyleSheet(fieldSheet(Palette::DisabledLine));
    // Enter saves just as the save button does.
    connect(_field, &QLineEdit::returnPressed, this, [this] { save(); });
    // The caption above names the field, for a screen reader too.
    caption->setBuddy(_field);
    _field->setAccessibleName(caption->text());
    column->addWidget(_field);
    _error = plainLabel(QString(), fonts.labelSmallBold10(ErrorRed), this, "scoreError");
    _error->hide();
    column->addWidget(_error);

    auto *actions = BoxLayouts::row(12);
    // Cancel closes the sheet without a value even while a save runs; the page still applies that
    // save's answer.
    auto *cancel = buttons.backgroundWhiteButton(QStringLiteral("انصراف"), [this] {
        if (Navigator *navigator = navigatorKey())
            navigator->closeOverlay(this);
    });
    cancel->setObjectName(QStringLiteral("sheetCancel"));
    auto *saveButton = buttons.save(QStringLiteral("ذخیره"), [this] { save(); });
    saveButton->setObjectName(QStringLiteral("sheetSave"));
    actions->addWidget(cancel, 1);
    actions->addWidget(saveButton, 1);
    column->addLayout(actions);
}

// The red outline stays until onEdited clears a refusal or the sheet closes.
void ScoreSheet::showError(const QString &text)
{
    _error->setText(text);
    _error->show();
    _field->setStyleSheet(fieldSheet(ErrorRed));
}

// Old "۱۲" and new "۱" give at 1 < 2, so something was taken away. New "۱۲۳" gives at 2, so typing
// only added. Only a taking-away edit clears a refusal, and only the refusal message is cleared;
// the empty-score message stays.
void ScoreSheet::onEdited(const QString &text)
{
    // Whether every character shown before still stands, in its order: typing only added.
    qsizetype at = 0;
    for (const QChar c : text)
        if (at < _shown.size() && _shown[at] == c)
            ++at;
    const bool tookAway = at < _shown.size();
    _shown = text;
    if (!_refused || !tookAway)
        return;
    _refused = false;
    if (_error->text() == RefusedText) {
        _error->hide();
        _error->clear();
        _field->setStyleSheet(fieldSheet(Palette::DisabledLine));
    }
}

// Refuses to run while a save is pending or once the page is gone. It also stops while a refusal
// stands or when the trimmed text is empty, and it sends the trimmed text.
QCoro::Task<> ScoreSheet::save()
{
    const PageGuard guard(this);
    // One save at a time: two answers could cross and leave the row and the server apart.
    if (_saving || !_page)
        co_return;
    if (_refused) {
        showError(RefusedText);
        co_return;
    }
    const QString text = _field->text().trimmed();
    if (text.isEmpty()) {
        showError(EmptyText);
        co_return;
    }
    _saving = true;
    const bool saved = co_await _page->_updateScore(_row, _section, text);
    // If cancel closed and destroyed the sheet meanwhile, its members are not touched.
    if (!guard)
        co_return;
    _saving = false;
    if (saved) {
        if (Navigator *navigator = navigatorKey())
            navigator->closeOverlay(this, true);
    }
}
