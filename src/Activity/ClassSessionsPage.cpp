#include "Activity/ClassSessionsPage.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

#include <QCoro/QCoroFuture>

#include <cmath>

#include "Component/BusyButton.h"
#include "Component/FontStyles.h"
#include "Component/OutlinedTextField.h"
#include "DateConvert/DateHelper.h"
#include "Platform/PageGuard.h"
#include "Server/LearningApi.h"
#include "Server/LearningRead.h"

namespace {

const QColor Muted(0x6B, 0x72, 0x80);
const QColor TextDark(0x1F, 0x29, 0x37);
const QColor Red(0xDC, 0x26, 0x26);

QLabel *plainLabel(const QString &text, const TextStyle &style, QWidget *parent, const char *name = nullptr)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    style.applyTo(label);
    if (name)
        label->setObjectName(QString::fromLatin1(name));
    return label;
}

// The white rounded box every learning dialog stands in, laid out right to left.
void styleDialogBox(QFrame *box, const char *name)
{
    box->setObjectName(QString::fromLatin1(name));
    box->setLayoutDirection(Qt::RightToLeft);
    box->setStyleSheet(QStringLiteral("QFrame#%1 { background: white; border-radius: 16px; }").arg(box->objectName()));
}

// The score text as the rule reads it.
QString normalizedScore(const QString &text)
{
    QString normalized = DateHelper::englishDigits(text.trimmed());
    normalized.replace(QChar(0x066B), QLatin1Char('.'));
    return normalized;
}

// The text of `key` for a field: the number's own text form, "" for null or absent.
QString fieldText(const Json &map, const char *key)
{
    return LearningRead::textOr(map, key);
}

} // namespace

QString learningBasePath(qint64 classId)
{
    return QStringLiteral("/api/learning/classes/") + QString::number(classId);
}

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

Json scoreJson(const QString &text)
{
    const QString normalized = normalizedScore(text);
    if (normalized.isEmpty())
        return nullptr;
    if (!normalized.contains(QLatin1Char('.')))
        return normalized.toLongLong();
    return normalized.toDouble();
}

// ---- The final homework grade -----------------------------------------------------------------

FinalGradeDialog::FinalGradeDialog(QString basePath, Json summary, QWidget *parent)
    : QFrame(parent), _basePath(std::move(basePath)), _summary(std::move(summary))
{
    styleDialogBox(this, "finalGradeDialog");
    const FontStyles fonts;
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 22, 24, 18);
    column->setSpacing(12);
    column->addWidget(plainLabel(TitleText, fonts.titleBold18(TextDark), this, "dialogTitle"));

    auto *content = new QWidget(this);
    content->setFixedWidth(ContentWidth);
    auto *fields = new QVBoxLayout(content);
    fields->setContentsMargins(0, 0, 0, 0);
    fields->setSpacing(8);
    const QString name =
        LearningRead::textOr(_summary, "name") + QLatin1Char(' ') + LearningRead::textOr(_summary, "lastName");
    fields->addWidget(plainLabel(name, fonts.bodyBold14(TextDark), content, "studentName"));

    OutlinedTextField::Inputs scoreInputs;
    scoreInputs.label = FieldLabel;
    scoreInputs.centred = true;
    scoreInputs.keyboardType = KeyboardKind::number;
    _score = new OutlinedTextField(scoreInputs, content);
    _score->setObjectName(QStringLiteral("finalScoreField"));
    _score->setText(fieldText(_summary, "finalScore"));
    fields->addWidget(_score);
    _errorLabel = plainLabel(QString(), fonts.bodySmallRegular12(Red), content, "finalScoreError");
    fields->addWidget(_errorLabel);

    const std::optional<QString> average = LearningRead::text(_summary, "suggestedAverage");
    const QString guide = average ? QStringLiteral("راهنمای استاد: میانگین تکالیف ") +
                                        DateHelper::persianDigits(*average) + QStringLiteral(" از ۲۰ است.")
                                  : NoAverageText;
    fields->addWidget(plainLabel(guide, fonts.bodySmallRegular12(Muted), content, "averageGuide"));
    fields->addWidget(plainLabel(NoteText, fonts.bodySmallRegular12(TextDark), content, "finalScoreNote"));
    column->addWidget(content);

    auto *actions = new QHBoxLayout;
    actions->setSpacing(8);
    actions->addStretch(1);
    _cancel = new BusyButton(CancelText, BusyButton::Kind::text, this);
    _cancel->setObjectName(QStringLiteral("cancelButton"));
    connect(_cancel, &QPushButton::clicked, this, [this] {
        if (Navigator *navigator = navigatorKey())
            navigator->close(this);
    });
    actions->addWidget(_cancel);
    if (!LearningRead::field(_summary, "finalScore").is_null()) {
        auto *clear = new BusyButton(ClearText, BusyButton::Kind::text, this);
        clear->setObjectName(QStringLiteral("clearButton"));
        clear->setStyleSheet(QStringLiteral("QPushButton { background: transparent; color: #DC2626; border: none;"
                                            " padding: 0 12px; } QPushButton:disabled { color: #9E9E9E; }"));
        connect(clear, &QPushButton::clicked, this, [this] { save(true); });
        actions->addWidget(clear);
        _clear = clear;
    }
    _save = new BusyButton(SaveText, BusyButton::Kind::filled, this);
    _save->setObjectName(QStringLiteral("saveButton"));
    _save->setMinimumHeight(42);
    connect(_save, &QPushButton::clicked, this, [this] { save(); });
    actions->addWidget(_save);
    column->addLayout(actions);
    rebuild();
}

QPushButton *FinalGradeDialog::saveButton() const
{
    return _save;
}

void FinalGradeDialog::rebuild()
{
    _score->setEnabled(!_saving);
    _errorLabel->setText(_error.value_or(QString()));
    _errorLabel->setVisible(_error.has_value());
    _cancel->setEnabled(!_saving);
    if (_clear)
        _clear->setEnabled(!_saving);
    _save->setEnabled(!_saving);
    _save->setBusy(_saving);
}

QCoro::Task<bool> FinalGradeDialog::open(QString basePath, Json summary)
{
    Navigator *navigator = navigatorKey();
    if (!navigator)
        co_return false;
    auto *dialog = new FinalGradeDialog(std::move(basePath), std::move(summary));
    OverlayOptions options;
    options.closeOnTapOutside = false;
    options.defaultButton = dialog->saveButton(); // Enter in the field saves
    const QFuture<QVariant> closed = navigator->showDialog(dialog, options);
    dialog->_score->lineEdit()->setFocus(Qt::OtherFocusReason);
    const QVariant result = co_await closed;
    co_return result.typeId() == QMetaType::Bool &&result.toBool();
}

QCoro::Task<> FinalGradeDialog::save(bool clear)
{
    const PageGuard guard(this);
    if (_saving)
        co_return;
    const QString typed = _score->text();
    if (!clear) {
        if (const std::optional<QString> refused = validateScore(typed)) {
            _error = *refused;
            rebuild();
            co_return;
        }
        if (typed.trimmed().isEmpty()) {
            _error = EmptyText;
            rebuild();
            co_return;
        }
    }
    _saving = true;
    _error.reset();
    rebuild();

    Json body = Json::object();
    body["studentId"] = LearningRead::field(_summary, "studentId");
    body["score"] = clear ? Json(nullptr) : scoreJson(typed);
    const LearningData data = body;
    const QString path = _basePath + QStringLiteral("/homework-final");
    std::optional<QString> failure;
    try {
        const Json answer = co_await LearningApi::request(this, QStringLiteral("PUT"), path, data);
        Q_UNUSED(answer);
    } catch (const std::exception &e) {
        failure = LearningRead::errorText(e, SaveFailedText);
    }
    if (!guard)
        co_return;
    _saving = false;
    if (!failure) {
        if (Navigator *navigator = navigatorKey())
            navigator->close(this, true);
        co_return;
    }
    _error = failure;
    rebuild();
}

QCoro::Task<bool> showFinalHomeworkGradeEditor(QWidget *rawContext, int classId, int studentId)
{
    const QPointer<QWidget> context(rawContext);
    const QString base = learningBasePath(classId);
    Json summary;
    try {
        const Json overview =
            co_await LearningApi::request(context.data(), QStringLiteral("GET"), base + QStringLiteral("/sessions"));
        if (!PageGuard::isShown(context.data()))
            co_return false;
        if (!LearningRead::isTrue(overview, "canEdit"))
            throw LearningFormatError(FinalGradeDialog::NotTeacherText);
        for (const Json &row : LearningRead::rows(overview, "studentSummaries")) {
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
    if (summary.is_null())
        throw LearningFormatError(FinalGradeDialog::NoStudentText);
    const bool saved = co_await FinalGradeDialog::open(base, summary);
    co_return saved;
}
