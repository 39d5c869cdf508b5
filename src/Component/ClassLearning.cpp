/*
 * Edits a student's final homework grade. Score text is normalized (ASCII digits, '.' as the
 * decimal sign), checked against the 0–20 rule with at most two decimals, and turned into a JSON
 * integer, double or null. FinalGradeDialog builds a FormDialog body with the student's name, the
 * score field, the average guide and an optional clear action. Saving and clearing both PUT the
 * score. showFinalHomeworkGradeEditor first GETs the sessions overview, requires the canEdit flag
 * and the student's summary row, then opens the dialog and returns whether it was saved.
 */
#include "Component/ClassLearning.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

#include <QCoro/QCoroFuture>

#include <cmath>

#include "Component/BoxLayouts.h"
#include "Component/BusyButton.h"
#include "Component/FontStyles.h"
#include "Component/FormDialog.h"
#include "Component/OutlinedTextField.h"
#include "Component/PlainLabel.h"
#include "DateConvert/DateHelper.h"
#include "ListItem/PersonName.h"
#include "Platform/PageGuard.h"
#include "Platform/Palette.h"
#include "Platform/StyleSheet.h"
#include "Server/LearningApi.h"
#include "Server/LearningRead.h"

namespace {

// The score text as the rule reads it.
QString normalizedScore(const QString &text)
{
    // The patterns below match only ASCII digits, so the trimmed text goes through
    // DateHelper::englishDigits first.
    QString normalized = DateHelper::englishDigits(text.trimmed());
    // U+066B is the Arabic decimal separator.
    normalized.replace(QChar(0x066B), QLatin1Char('.'));
    // "۱/۵" is how 1.5 is written by hand: a slash between two digits is the decimal sign.
    static const QRegularExpression slash(QStringLiteral("(?<=[0-9])/(?=[0-9])"));
    normalized.replace(slash, QStringLiteral("."));
    return normalized;
}

} // namespace

// Empty or blank text passes here; FinalGradeDialog::check refuses it separately. Example: "20"
// passes, "20.5" is over 20, "7.125" has three decimals and "-0" fails the pattern.
std::optional<QString> validateScore(const QString &text)
{
    const QString normalized = normalizedScore(text);
    if (normalized.isEmpty())
        return std::nullopt;
    bool readable = false;
    const double value = normalized.toDouble(&readable);
    if (!readable || !std::isfinite(value) || value < 0 || value > 20)
        return ScoreRuleText;
    static const QRegularExpression form(QStringLiteral("^[0-9]+(\\.[0-9]{1,2})?$"));
    if (!form.match(normalized).hasMatch())
        return ScoreRuleText;
    return std::nullopt;
}

// Expects text that already passed validateScore. Example: "15" becomes the integer 15, "12/5"
// becomes "12.5" and a double, and blank text becomes null.
Json scoreJson(const QString &text)
{
    const QString normalized = normalizedScore(text);
    if (normalized.isEmpty())
        return nullptr;
    if (!normalized.contains(QLatin1Char('.')))
        return normalized.toLongLong();
    return normalized.toDouble();
}

FinalGradeDialog::FinalGradeDialog(QString basePath, Json summary)
    : _basePath(std::move(basePath)), _summary(std::move(summary))
{
    using Palette::Muted;
    using Palette::TextDark;
    FormDialog::Inputs inputs;
    inputs.name = QStringLiteral("finalGradeDialog");
    inputs.title = TitleText;
    inputs.bodyWidth = ContentWidth;
    inputs.errorName = QStringLiteral("finalScoreError");
    inputs.saveText = SaveText;
    // The dialog's check and save run on this object; a normal save sends the field's score (clear
    // = false).
    inputs.check = [this] { return check(); };
    inputs.save = [this] { return send(false); };
    inputs.failedText = SaveFailedText;
    inputs.onSaving = [this](bool saving) { _score->setEnabled(!saving); };
    _form = new FormDialog(std::move(inputs));

    const FontStyles fonts;
    auto *fields = BoxLayouts::column(this, 8);
    // A missing or non-numeric studentId shows with 0 as the id.
    const QString name =
        PersonName::shown(LearningRead::textOr(_summary, "name"), LearningRead::textOr(_summary, "lastName"),
                          LearningRead::wholeNumber(LearningRead::field(_summary, "studentId")).value_or(0));
    fields->addWidget(serverLabel(name, fonts.bodyBold14(TextDark), this, "studentName"));

    OutlinedTextField::Inputs scoreInputs;
    scoreInputs.label = FieldLabel;
    scoreInputs.centred = true;
    scoreInputs.keyboardType = KeyboardKind::number;
    _score = new OutlinedTextField(scoreInputs, this);
    _score->setObjectName(QStringLiteral("finalScoreField"));
    // The stored score is shown in Persian digits; normalizedScore turns them back into ASCII
    // digits when the field is read.
    _score->setText(DateHelper::persianDigits(LearningRead::textOr(_summary, "finalScore")));
    fields->addWidget(_score);
    fields->addWidget(_form->errorLine());

    const std::optional<QString> average = LearningRead::text(_summary, "suggestedAverage");
    const QString guide = average ? QStringLiteral("راهنمای استاد: میانگین تکالیف ") +
                                        DateHelper::persianDigits(*average) + QStringLiteral(" از ۲۰ است.")
                                  : NoAverageText;
    fields->addWidget(wrappedLabel(guide, fonts.bodySmallRegular12(Muted), this, "averageGuide"));
    fields->addWidget(wrappedLabel(NoteText, fonts.bodySmallRegular12(TextDark), this, "finalScoreNote"));

    // The clear action is offered only when a final score is already stored.
    if (!LearningRead::field(_summary, "finalScore").is_null()) {
        // Clearing sends a null score, whatever the field holds.
        auto *clear = new BusyButton(ClearText, BusyButton::Kind::text, _form);
        clear->setObjectName(QStringLiteral("clearButton"));
        clear->setStyleSheet(StyleSheet(QStringLiteral("QPushButton"))
                                 .background(Qt::transparent)
                                 .color(Palette::Red)
                                 .noBorder()
                                 .padding(0, 12)
                                 .rule(QStringLiteral("QPushButton:disabled"))
                                 .color(Palette::Grey));
        connect(clear, &QPushButton::clicked, _form, [this] {
            const FormDialog::Send clearing = [this] { return send(true); };
            _form->run(clearing);
        });
        _form->addAction(clear);
    }
    _form->setBody(this);
}

std::optional<QString> FinalGradeDialog::check() const
{
    const QString typed = _score->text();
    if (std::optional<QString> refused = validateScore(typed))
        return refused;
    if (typed.trimmed().isEmpty())
        return EmptyText;
    return std::nullopt;
}

// The studentId is copied unchanged from the summary row. Only the request's completion matters,
// since its answer is not read; an exception from the request propagates out of this task.
QCoro::Task<> FinalGradeDialog::send(bool clear)
{
    Json body = Json::object();
    body["studentId"] = LearningRead::field(_summary, "studentId");
    body["score"] = clear ? Json(nullptr) : scoreJson(_score->text());
    const LearningData data = body;
    const QString path = LearningPath::homeworkFinal(_basePath);
    const Json answer = co_await LearningApi::request(this, QStringLiteral("PUT"), path, data);
    Q_UNUSED(answer);
}

QCoro::Task<bool> FinalGradeDialog::open(QString basePath, Json summary)
{
    auto *dialog = new FinalGradeDialog(std::move(basePath), std::move(summary));
    const QFuture<QVariant> closed = dialog->form()->show(dialog->_score->lineEdit());
    const QVariant result = co_await closed;
    // Only a close result that isExactlyTrue counts as saved.
    co_return isExactlyTrue(result);
}

QCoro::Task<bool> showFinalHomeworkGradeEditor(QWidget *rawContext, int classId, int studentId)
{
    // A QPointer makes a context destroyed during the request read as null, which
    // PageGuard::isShown then sees.
    const QPointer<QWidget> context(rawContext);
    const QString base = learningBasePath(classId);
    Json summary;
    try {
        const QString path = LearningPath::sessions(base);
        const Json overview = co_await LearningApi::request(context.data(), QStringLiteral("GET"), path);
        if (!PageGuard::isShown(context.data()))
            co_return false;
        if (!LearningRead::isTrue(overview, "canEdit"))
            throw LearningFormatError(FinalGradeDialog::NotTeacherText);
        for (const Json &row : LearningRead::rows(overview, "studentSummaries")) {
            // The optional id equals studentId only when it is present and matches; the first
            // matching row is used.
            if (LearningRead::wholeNumber(LearningRead::field(row, "studentId")) == qint64(studentId)) {
                summary = row;
                break;
            }
        }
    } catch (const LearningFormatError &) {
        throw;
    } catch (const std::exception &e) {
        // An answer that is not an object, or lists of another shape: the caller shows one
        // kind of failure, always in words meant for the user.
        const bool unreadable = dynamic_cast<const FormatFailure *>(&e) != nullptr;
        throw LearningFormatError(unreadable ? QString::fromUtf8(FormatFailure::Text) : LearningApi::FailedText);
    }
    // This throw lies outside the try, so its text reaches the caller unchanged when no row
    // matched the student.
    if (summary.is_null())
        throw LearningFormatError(FinalGradeDialog::NoStudentText);
    const bool saved = co_await FinalGradeDialog::open(base, summary);
    co_return saved;
}
