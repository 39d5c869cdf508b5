/*
 * Builds the grading form for one task: a count line, a search box, a hint, and a scrolling list
 * with one card per student that has a usable id. Each card holds a score field and a collapsible
 * feedback editor, both filled in from the task's existing grades. FormDialog supplies the frame:
 * the constructor gives it check, send and lock as callbacks, then sets this widget as its body.
 * Typing a score updates the count, and the search hides cards whose name lacks the query. open
 * shows the form with the first score focused and returns what isExactlyTrue reports for the
 * closing value.
 */
#include "Activity/TaskGradesDialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QVBoxLayout>

#include <QCoro/QCoroFuture>

#include "Component/BoxLayouts.h"
#include "Component/ClassLearning.h"
#include "Component/ExpandableSection.h"
#include "Component/FontStyles.h"
#include "Component/FormDialog.h"
#include "Component/OutlinedField.h"
#include "Component/OutlinedTextField.h"
#include "Component/PageParts.h"
#include "Component/PlainLabel.h"
#include "Component/SearchBox.h"
#include "DateConvert/DateHelper.h"
#include "ListItem/PersonName.h"
#include "Platform/Palette.h"
#include "Platform/StyleSheet.h"
#include "Server/LearningApi.h"
#include "Server/LearningRead.h"
#include "Platform/Accessibility.h"

namespace {

// A scroll area that asks for its content's height, so the dialog is as tall as its rows
// until the window limits it.
class FittingScrollArea : public QScrollArea
{
public:
    using QScrollArea::QScrollArea;
    QSize sizeHint() const override
    {
        // Width and height come from the content's hint plus two pixels of height. With no widget,
        // the empty QSize gives a width of -1 and a height of 1.
        const QSize content = widget() ? widget()->sizeHint() : QSize();
        return {content.width(), content.height() + 2};
    }
};

// The task's grades as checked when the detail arrived: a redraw never throws on them.
QList<Json> taskGradeRows(const Json &task)
{
    // A malformed grades field yields no rows, so the cards start blank instead of the constructor
    // throwing.
    try {
        return LearningRead::rows(task, "grades");
    } catch (const FormatFailure &) {
        return {};
    }
}

} // namespace

TaskGradesDialog::TaskGradesDialog(QString basePath, Json task, QList<Json> students)
    : _basePath(std::move(basePath)), _task(std::move(task))
{
    using Palette::Muted;
    using Palette::TextDark;
    // A missing or empty title falls back to DefaultTitle.
    const QString title = LearningRead::textOr(_task, "title");
    FormDialog::Inputs inputs;
    inputs.name = QStringLiteral("taskGradesDialog");
    inputs.title = title.isEmpty() ? DefaultTitle : title;
    inputs.titleStyle = FontStyles::style(FontStyles::Bold, 19, TextDark);
    inputs.margins = {22, 20, 22, 16};
    inputs.spacing = 10;
    inputs.width = MaxWidth;
    inputs.heightShare = 85;
    inputs.errorName = QStringLiteral("gradesError");
    inputs.saveText = SaveText;
    inputs.saveIcon = QStringLiteral("check-circle");
    inputs.enterSaves = false; // Enter moves on to the next student's score
    // check names the first refused score, and send builds and sends the request; both run on this
    // widget's rows.
    inputs.check = [this] { return check(); };
    inputs.save = [this] { return send(); };
    inputs.failedText = SaveFailedText;
    // lock disables the search and every score and feedback input while saving is true.
    inputs.onSaving = [this](bool saving) { lock(saving); };
    _form = new FormDialog(std::move(inputs));

    const FontStyles fonts;
    auto *column = BoxLayouts::column(this, 10);
    _count = wrappedLabel(QString(), fonts.bodySmallRegular12(Muted), this, "gradeCount");
    column->addWidget(_count);
    SearchBox::Inputs searchInputs;
    searchInputs.hint = SearchHint;
    searchInputs.onChanged = [this](const QString &text) { setSearch(text); };
    _search = new SearchBox(searchInputs, this);
    column->addWidget(_search);
    column->addWidget(wrappedLabel(HintText, fonts.bodySmallRegular12(Muted), this, "gradeHint"));

    // FittingScrollArea lets the dialog grow with its cards instead of keeping a fixed list
    // height.
    _list = new FittingScrollArea(this);
    _list->setObjectName(QStringLiteral("gradeList"));
    _list->setWidgetResizable(true);
    _list->setFrameShape(QFrame::NoFrame);
    _list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QPalette white = _list->palette();
    white.setColor(QPalette::Window, Qt::white);
    _list->viewport()->setPalette(white);
    _list->viewport()->setAutoFillBackground(true);
    auto *rows = new QWidget;
    auto *rowsColumn = BoxLayouts::column(rows, 8, {0, 0, 4, 0});

    // The grades are read once before the loop, so each student's card can look up an earlier
    // score and feedback.
    const QList<Json> grades = taskGradeRows(_task);
    for (const Json &student : students) {
        const std::optional<qint64> id = LearningRead::wholeNumber(LearningRead::field(student, "studentId"));
        // A row without a usable id cannot be graded; a repeated one is the same student.
        if (!id || std::any_of(_rows.cbegin(), _rows.cend(), [&](const Row &row) { return row.studentId == *id; }))
            continue;
        // Takes the first grade whose studentId equals this student's; with no match, grade stays
        // default-constructed.
        Json grade;
        for (const Json &candidate : grades) {
            if (LearningRead::wholeNumber(LearningRead::field(candidate, "studentId")) == id) {
                grade = candidate;
                break;
            }
        }
        // name is the plain form used for search, accessibility and error messages; shownName is
        // what the card displays.
        Row row;
        row.studentId = *id;
        row.name =
            PersonName::plain(LearningRead::textOr(student, "name"), LearningRead::textOr(student, "lastName"), *id);
        row.shownName =
            PersonName::shown(LearningRead::textOr(student, "name"), LearningRead::textOr(student, "lastName"), *id);
        // The row is appended before buildCard, and buildCard takes it by reference, so the widget
        // pointers land in the element stored in _rows.
        _rows.append(row);
        rowsColumn->addWidget(buildCard(_rows.last(), grade));
    }
    // This label sits after the cards and is shown only when setSearch leaves no card visible.
    _noMatch = wrappedLabel(NoMatchText, fonts.bodyRegular14(Muted), rows, "noMatch");
    _noMatch->setAlignment(Qt::AlignCenter);
    rowsColumn->addWidget(_noMatch);
    rowsColumn->addStretch(1);
    _list->setWidget(rows);
    column->addWidget(_list, 1);

    // An empty query shows every card. With zero rows, any stays false, so the no-match text
    // shows.
    setSearch(QString());
    refreshCount();
    // Saving is offered only when at least one student has a card.
    _form->setCanSave(!_rows.isEmpty());
    _form->setBody(this);
}

QWidget *TaskGradesDialog::buildCard(Row &row, const Json &grade)
{
    using Palette::Muted;
    using Palette::TextDark;
    using Palette::Violet;
    const FontStyles fonts;
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("gradeCard"));
    card->setStyleSheet(StyleSheet::rounded(QStringLiteral("QFrame#gradeCard"), Palette::CardWash, 12));
    auto *column = BoxLayouts::column(card, 4, {12, 8, 12, 8});
    auto *line = new QHBoxLayout;
    line->setSpacing(10);
    line->addWidget(serverLabel(row.shownName, fonts.bodyBold14(TextDark), card, "gradeStudent"), 1);
    OutlinedTextField::Inputs scoreInputs;
    scoreInputs.label = ScoreLabel;
    scoreInputs.centred = true;
    scoreInputs.keyboardType = KeyboardKind::number;
    auto *score = new OutlinedTextField(scoreInputs, card);
    score->setObjectName(QStringLiteral("scoreField"));
    score->setFixedWidth(112);
    auto *suffix = plainLabel(QStringLiteral("/ ۲۰"), fonts.bodySmallRegular12(Muted), nullptr);
    score->outline()->addTrailing(suffix);
    // Shown in the digits of the "/ ۲۰" beside it; the score reads Persian digits back.
    score->setText(DateHelper::persianDigits(LearningRead::textOr(grade, "score")));
    // scoreField is kept for enabling and disabling; score is the inner line edit, used for its
    // text and focus.
    row.scoreField = score;
    row.score = score->lineEdit();
    // Every card has a score field: each is read with its student.
    Accessibility::setRole(card, QAccessible::Grouping, row.name);
    row.score->setAccessibleName(Accessibility::spoken(ScoreLabel + QStringLiteral("، ") + row.name));
    // Every edit recounts the scored students.
    connect(row.score, &QLineEdit::textChanged, this, [this] { refreshCount(); });
    const qint64 id = row.studentId;
    // Enter moves on to the next student's score, as a form's "next" does.
    connect(row.score, &QLineEdit::returnPressed, this, [this, id] {
        // Suppose rows are A, B, C and the search hides B. Enter in A sets after, skips B because
        // it is invisible, and focuses C. Enter in the last visible row does nothing.
        bool after = false;
        for (const Row &other : std::as_const(_rows)) {
            if (after && other.card->isVisibleTo(this)) {
                other.score->setFocus(Qt::TabFocusReason);
                return;
            }
            // after is set only after the check, so the row itself is never chosen.
            after = after || other.studentId == id;
        }
    });
    line->addWidget(score);
    column->addLayout(line);

    const QString feedbackText = LearningRead::textOr(grade, "feedback");
    // Feedback is capped at FeedbackLimit (1000) characters.
    row.feedback = PageParts::limitedTextEdit(FeedbackLimit, 3, FeedbackHint, nullptr, "feedbackField");
    row.feedback->setPlainText(feedbackText);
    ExpandableSection::Inputs sectionInputs;
    // The section title shows whether feedback is already there, and it is kept in step as the
    // text changes.
    sectionInputs.title = feedbackText.isEmpty() ? FeedbackOptional : FeedbackGiven;
    sectionInputs.titleStyle = fonts.bodySmallRegular12(Violet);
    sectionInputs.owner = row.name;
    auto *section = new ExpandableSection(sectionInputs, row.feedback, card);
    section->setObjectName(QStringLiteral("feedbackSection"));
    QPlainTextEdit *feedback = row.feedback;
    // The section is the connection's context, so the connection ends when the section is
    // destroyed.
    connect(feedback, &QPlainTextEdit::textChanged, section, [section, feedback] {
        section->setTitle(feedback->toPlainText().isEmpty() ? FeedbackOptional : FeedbackGiven);
    });
    row.feedbackSection = section;
    column->addWidget(section);
    // card is set last; setSearch and the Enter handler read it.
    row.card = card;
    return card;
}

void TaskGradesDialog::refreshCount()
{
    // Only scores with non-blank text count, so a field of spaces counts as unscored. Example:
    // three filled out of five gives "۳ از ۵ …" in Persian digits.
    int scored = 0;
    for (const Row &row : std::as_const(_rows))
        scored += row.score->text().trimmed().isEmpty() ? 0 : 1;
    _count->setText(DateHelper::persianDigits(scored) + QStringLiteral(" از ") +
                    DateHelper::persianDigits(_rows.size()) + QStringLiteral(" هنرجو • نمره از ۲۰"));
}

void TaskGradesDialog::setSearch(const QString &query)
{
    // The raw query is stored, but matching uses its trimmed form.
    _query = query;
    const QString wanted = query.trimmed();
    bool any = false;
    for (const Row &row : std::as_const(_rows)) {
        // A case-sensitive substring test on the plain name; a blank query matches every row.
        const bool match = wanted.isEmpty() || row.name.contains(wanted, Qt::CaseSensitive);
        row.card->setVisible(match);
        any = any || match;
    }
    _noMatch->setVisible(!any);
}

void TaskGradesDialog::lock(bool saving)
{
    _search->setEnabled(!saving);
    for (const Row &row : std::as_const(_rows)) {
        row.scoreField->setEnabled(!saving);
        row.feedback->setEnabled(!saving);
    }
}

QCoro::Task<bool> TaskGradesDialog::open(QString basePath, Json task, QList<Json> students)
{
    auto *dialog = new TaskGradesDialog(std::move(basePath), std::move(task), std::move(students));
    // The first student's score gets the focus, or nothing does when there are no rows.
    QWidget *first = dialog->_rows.isEmpty() ? nullptr : dialog->_rows.first().score;
    const QFuture<QVariant> closed = dialog->form()->show(first);
    const QVariant result = co_await closed;
    co_return isExactlyTrue(result);
}

std::optional<QString> TaskGradesDialog::check() const
{
    // Rows are checked in list order, and the first refused score stops the check. The message is
    // the student's name, a colon and the refusal.
    for (const Row &row : _rows) {
        if (const std::optional<QString> refused = validateScore(row.score->text()))
            return row.name + QStringLiteral(": ") + *refused;
    }
    return std::nullopt;
}

QCoro::Task<> TaskGradesDialog::send()
{
    Json items = Json::array();
    // Every row is sent, scored or not; the score text goes through scoreJson and the feedback is
    // trimmed.
    for (const Row &row : std::as_const(_rows)) {
        Json item = Json::object();
        item["studentId"] = row.studentId;
        item["score"] = scoreJson(row.score->text());
        item["feedback"] = JsonText::toStd(row.feedback->toPlainText().trimmed());
        items.push_back(std::move(item));
    }
    // A task without an id throws FormatFailure before any request is made.
    const std::optional<qint64> id = LearningRead::integer(LearningRead::field(_task, "sessionTaskId"));
    if (!id)
        throw FormatFailure("the task has no id");
    Json body = Json::object();
    body["items"] = std::move(items);
    const LearningData data = body;
    const QString path = LearningPath::taskGrades(_basePath, *id);
    // Only completion matters; the answer's content is not used.
    const Json answer = co_await LearningApi::request(this, QStringLiteral("PUT"), path, data);
    Q_UNUSED(answer);
}
