#include "Activity/ClassSessionsPage.h"

#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeDatabase>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QScroller>
#include <QScrollEvent>
#include <QScrollPrepareEvent>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVariantAnimation>
#include <QVBoxLayout>

#include <QCoro/QCoroFuture>

#include <cmath>

#include "Component/AppBarWidget.h"
#include "Component/BidiText.h"
#include "Component/BusyButton.h"
#include "Component/ButtonStyles.h"
#include "Component/ChipRow.h"
#include "Component/CircularProgress.h"
#include "Component/ConfirmDialog.h"
#include "Component/ExpandableSection.h"
#include "Component/FontStyles.h"
#include "Component/InputStyles.h"
#include "Component/LearningFileTile.h"
#include "Component/OutlinedField.h"
#include "Component/OutlinedTextField.h"
#include "Component/Palette.h"
#include "Component/PlainLabel.h"
#include "Component/SearchBox.h"
#include "Component/SegmentedChoice.h"
#include "DateConvert/ClassSchedule.h"
#include "DateConvert/DateHelper.h"
#include "Message/SnackBar.h"
#include "Platform/FilePicker.h"
#include "Platform/PageGuard.h"
#include "Server/LearningApi.h"
#include "Server/LearningRead.h"

namespace {

using Palette::Muted;
using Palette::TextDark;
using Palette::Red;
using Palette::Violet;
const QColor PageBackground(0xF5, 0xF3, 0xFB);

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
    column->addWidget(wrappedLabel(TitleText, fonts.titleBold18(TextDark), this, "dialogTitle"));

    auto *content = new QWidget(this);
    content->setFixedWidth(ContentWidth);
    auto *fields = new QVBoxLayout(content);
    fields->setContentsMargins(0, 0, 0, 0);
    fields->setSpacing(8);
    const QString name =
        LearningRead::textOr(_summary, "name") + QLatin1Char(' ') + LearningRead::textOr(_summary, "lastName");
    fields->addWidget(wrappedLabel(name, fonts.bodyBold14(TextDark), content, "studentName"));

    OutlinedTextField::Inputs scoreInputs;
    scoreInputs.label = FieldLabel;
    scoreInputs.centred = true;
    scoreInputs.keyboardType = KeyboardKind::number;
    _score = new OutlinedTextField(scoreInputs, content);
    _score->setObjectName(QStringLiteral("finalScoreField"));
    _score->setText(fieldText(_summary, "finalScore"));
    fields->addWidget(_score);
    _errorLabel = wrappedLabel(QString(), fonts.bodySmallRegular12(Red), content, "finalScoreError");
    fields->addWidget(_errorLabel);

    const std::optional<QString> average = LearningRead::text(_summary, "suggestedAverage");
    const QString guide = average ? QStringLiteral("راهنمای استاد: میانگین تکالیف ") +
                                        DateHelper::persianDigits(*average) + QStringLiteral(" از ۲۰ است.")
                                  : NoAverageText;
    fields->addWidget(wrappedLabel(guide, fonts.bodySmallRegular12(Muted), content, "averageGuide"));
    fields->addWidget(wrappedLabel(NoteText, fonts.bodySmallRegular12(TextDark), content, "finalScoreNote"));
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

// ---- The sessions page ------------------------------------------------------------------------

namespace {

// A list of an answer already checked when it arrived: a redraw never throws on it.
QList<Json> checkedRows(const Json &map, const char *key)
{
    try {
        return LearningRead::rows(map, key);
    } catch (const FormatFailure &) {
        return {};
    }
}

// A card that runs its callback when tapped anywhere outside its own buttons.
class TapCard : public QFrame
{
public:
    explicit TapCard(QWidget *parent) : QFrame(parent) {}
    std::function<void()> onTap;

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (onTap && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            onTap();
        QFrame::mouseReleaseEvent(event);
    }
};

QFrame *whiteCard(QWidget *parent, const char *name, TapCard **tap = nullptr)
{
    QFrame *card = nullptr;
    if (tap) {
        *tap = new TapCard(parent);
        card = *tap;
    } else {
        card = new QFrame(parent);
    }
    card->setObjectName(QString::fromLatin1(name));
    card->setStyleSheet(
        QStringLiteral("QFrame#%1 { background: white; border-radius: 14px; border: 1px solid #ECE9F5; }")
            .arg(card->objectName()));
    return card;
}

// A vertically scrolling list whose column is rebuilt as a whole; the old one goes later (a
// button of it may be what led here).
QVBoxLayout *freshColumn(QScrollArea *area)
{
    if (QWidget *old = area->takeWidget()) {
        old->hide();
        old->deleteLater();
    }
    auto *column = new QWidget;
    column->setObjectName(QStringLiteral("sectionColumn"));
    column->setAutoFillBackground(false);
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(16, 12, 16, 24);
    layout->setSpacing(10);
    area->setWidget(column);
    return layout;
}

QScrollArea *scrollList(QWidget *parent, const char *name)
{
    auto *area = new QScrollArea(parent);
    area->setObjectName(QString::fromLatin1(name));
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QPalette background = area->palette();
    background.setColor(QPalette::Window, PageBackground);
    area->setPalette(background);
    area->viewport()->setPalette(background);
    area->viewport()->setAutoFillBackground(true);
    return area;
}

QWidget *centred(QWidget *child, QWidget *parent)
{
    auto *holder = new QWidget(parent);
    auto *row = new QHBoxLayout(holder);
    row->addWidget(child, 0, Qt::AlignCenter);
    return holder;
}

QPushButton *textButton(const QString &text, QWidget *parent, const char *name)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QPushButton { background: transparent; color: #5132B8; border: none;"
                                         " padding: 6px 12px; } QPushButton:disabled { color: #6B7280; }"));
    FontStyles::style(FontStyles::SemiBold, 14, Violet).applyTo(button);
    return button;
}

QPushButton *filledButton(const QString &text, const QString &icon, QWidget *parent, const char *name,
                          bool tonal = false)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setCursor(Qt::PointingHandCursor);
    button->setMinimumHeight(42);
    button->setIcon(Icons::icon(icon, 18, tonal ? Violet : Qt::white));
    button->setStyleSheet(tonal ? QStringLiteral("QPushButton { background: #EFEAFB; color: #5132B8; border: none;"
                                                 " border-radius: 10px; padding: 0 16px; }")
                                : QStringLiteral("QPushButton { background: #5132B8; color: white; border: none;"
                                                 " border-radius: 10px; padding: 0 16px; }"));
    FontStyles::style(FontStyles::SemiBold, 14, tonal ? Violet : Qt::white).applyTo(button);
    return button;
}

QLabel *iconLabel(const QPixmap &pixmap, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setPixmap(pixmap);
    label->setFixedSize(28, 28);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

// A person, or a person struck through for an absence.
QPixmap personPixmap(bool absent, qreal ratio)
{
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

const QStringList ClassSessionsPage::SectionTexts = {QStringLiteral("تکالیف و فایل\u200Cها"), QStringLiteral("حضور و غیاب"),
                                                     QStringLiteral("نمرهٔ پایانی")};

QString ClassSessionsPage::dayName(const QString &date)
{
    const std::optional<QDateTime> parsed = DateHelper::parseDate(date);
    if (!parsed || !parsed->date().isValid())
        return {};
    return ClassSchedule::weekday(parsed->date());
}

QString ClassSessionsPage::dateLabel(const QString &date)
{
    return dayName(date) + QStringLiteral("، ") + DateHelper::toPersianDate(date);
}

QString ClassSessionsPage::pathSegment(const QString &text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

ClassSessionsPage::ClassSessionsPage(int classId, QString className, bool staffView,
                                     std::optional<QString> initialSessionDate, int initialSection,
                                     AttendanceOpener onOpenAttendance, QWidget *parent)
    : QWidget(parent), classId(classId), className(std::move(className)), staffView(staffView),
      initialSessionDate(std::move(initialSessionDate)), initialSection(initialSection),
      onOpenAttendance(std::move(onOpenAttendance)), _sessionDate(this->initialSessionDate),
      _section(std::clamp(initialSection, 0, 2))
{
    setObjectName(QStringLiteral("ClassSessionsPage"));
    setLayoutDirection(Qt::RightToLeft);
    setAutoFillBackground(true);
    QPalette background = palette();
    background.setColor(QPalette::Window, PageBackground);
    setPalette(background);
    const FontStyles fonts;

    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    _bar = new SessionPageAppBar(this->className, {}, this);
    page->addWidget(_bar);

    _body = new QStackedWidget(this);
    page->addWidget(_body, 1);
    auto *progress = new CircularProgress(_body, 36, Violet);
    progress->setObjectName(QStringLiteral("pageProgress"));
    _body->addWidget(centred(progress, _body));

    auto *failed = new QWidget(_body);
    auto *failedColumn = new QVBoxLayout(failed);
    failedColumn->addStretch(1);
    _errorText = wrappedLabel(QString(), fonts.bodyRegular14(TextDark), failed, "loadError");
    _errorText->setAlignment(Qt::AlignCenter);
    failedColumn->addWidget(_errorText);
    QPushButton *retry = textButton(RetryText, failed, "retryButton");
    connect(retry, &QPushButton::clicked, this, [this] { load(); });
    failedColumn->addWidget(retry, 0, Qt::AlignHCenter);
    failedColumn->addStretch(1);
    _body->addWidget(failed);

    auto *shown = new QWidget(_body);
    auto *centreRow = new QHBoxLayout(shown);
    centreRow->setContentsMargins(0, 0, 0, 0);
    auto *content = new QWidget(shown);
    content->setObjectName(QStringLiteral("sessionsColumn"));
    content->setMaximumWidth(1100);
    centreRow->addWidget(content, 1);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(12, 10, 12, 0);
    column->setSpacing(8);
    _range = wrappedLabel(QString(), fonts.bodySmallRegular12(Muted), content, "classRange");
    _range->setAlignment(Qt::AlignCenter);
    column->addWidget(_range);
    _chips = new ChipRow(ChipRow::Flow::Wrap, content);
    _chips->setObjectName(QStringLiteral("sectionChips"));
    _chips->setChips(SectionTexts, _section);
    connect(_chips, &ChipRow::chipPressed, this, [this](int index) { setSection(index); });
    column->addWidget(_chips);

    _dateArea = new QWidget(content);
    auto *dates = new QVBoxLayout(_dateArea);
    dates->setContentsMargins(0, 0, 0, 0);
    dates->setSpacing(6);
    _nearest = textButton(QString(), _dateArea, "nearestButton");
    _nearest->setIcon(Icons::icon(QStringLiteral("calendar"), 18, Violet));
    connect(_nearest, &QPushButton::clicked, this, [this] {
        if (!_defaultSessionDate)
            return;
        select(*_defaultSessionDate);
        scrollToSelected();
    });
    dates->addWidget(_nearest, 0, Qt::AlignHCenter);
    _strip = new SessionDateStrip(_dateArea);
    connect(_strip, &SessionDateStrip::dateTapped, this, [this](const QString &date) { select(date); });
    dates->addWidget(_strip);
    _scheduleMessageLabel = wrappedLabel(QString(), fonts.bodySmallRegular12(TextDark), _dateArea, "scheduleMessage");
    _scheduleMessageLabel->setAlignment(Qt::AlignCenter);
    dates->addWidget(_scheduleMessageLabel);
    column->addWidget(_dateArea);

    _sectionBody = new QStackedWidget(content);
    _sectionBody->setObjectName(QStringLiteral("sectionBody"));
    auto *detailProgress = new CircularProgress(_sectionBody, 32, Violet);
    detailProgress->setObjectName(QStringLiteral("detailProgress"));
    _sectionBody->addWidget(centred(detailProgress, _sectionBody));
    _missingDetail = textButton(QString(), _sectionBody, "missingDetail");
    connect(_missingDetail, &QPushButton::clicked, this, [this] {
        if (_sessionDate)
            select(*_sessionDate);
    });
    _sectionBody->addWidget(centred(_missingDetail, _sectionBody));
    _tasksView = scrollList(_sectionBody, "tasksView");
    _sectionBody->addWidget(_tasksView);
    _attendanceView = scrollList(_sectionBody, "attendanceView");
    _sectionBody->addWidget(_attendanceView);
    _finalsBody = new QStackedWidget(_sectionBody);
    auto *noStudents = wrappedLabel(NoStudentsText, fonts.bodyRegular14(Muted), _finalsBody, "noStudents");
    noStudents->setAlignment(Qt::AlignCenter);
    _finalsBody->addWidget(noStudents);
    _finalsView = scrollList(_finalsBody, "finalsView");
    _finalsBody->addWidget(_finalsView);
    _sectionBody->addWidget(_finalsBody);
    column->addWidget(_sectionBody, 1);
    _body->addWidget(shown);

    freshColumn(_tasksView);
    freshColumn(_attendanceView);
    rebuildFinals();
    rebuild();
    load();
}

void ClassSessionsPage::setSection(int section)
{
    _section = std::clamp(section, 0, 2);
    rebuild();
}

void ClassSessionsPage::rebuild()
{
    if (_loading)
        _bar->setOnRefresh({});
    else
        _bar->setOnRefresh([this] { load(); });
    _body->setCurrentIndex(_loading ? 0 : (_loadError ? 1 : 2));
    _errorText->setText(_loadError.value_or(QString()));

    const bool range = _classStartDate && _classEndDate;
    _range->setVisible(range);
    if (range)
        _range->setText(QStringLiteral("از ") + dateLabel(*_classStartDate) + QStringLiteral(" تا ") +
                        dateLabel(*_classEndDate));
    _chips->setSelected(_section);
    _dateArea->setVisible(_section != 2);
    _nearest->setVisible(_defaultSessionDate.has_value());
    if (_defaultSessionDate)
        _nearest->setText(ClassSchedule::NearestPrefix + dateLabel(*_defaultSessionDate));
    _strip->setVisible(!_sessions.isEmpty());
    _strip->setSelected(_sessionDate);
    const bool message = _scheduleMessage && !_scheduleMessage->isEmpty();
    _scheduleMessageLabel->setVisible(message);
    _scheduleMessageLabel->setText(_scheduleMessage.value_or(QString()));

    _missingDetail->setText(_sessionDate ? DetailFailedText : NoScheduleText);
    _missingDetail->setEnabled(_sessionDate.has_value());
    if (_section == 2)
        _sectionBody->setCurrentWidget(_finalsBody);
    else if (_detailLoading)
        _sectionBody->setCurrentIndex(0);
    else if (!_detail)
        _sectionBody->setCurrentIndex(1);
    else
        _sectionBody->setCurrentWidget(_section == 1 ? _attendanceView : _tasksView);
}

void ClassSessionsPage::showError(const std::exception &error)
{
    if (!PageGuard::isShown(this))
        return;
    SnackBar::show(this, LearningRead::errorText(error, ActionFailedText));
}

QCoro::Task<> ClassSessionsPage::load()
{
    const PageGuard guard(this);
    if (!guard)
        co_return;
    _loading = true;
    _loadError.reset();
    rebuild();
    std::optional<QString> failure;
    try {
        const QString path = base() + QStringLiteral("/sessions");
        const Json overview = co_await LearningApi::request(this, QStringLiteral("GET"), path);
        if (!guard)
            co_return;
        QList<Json> sessions = LearningRead::rows(overview, "items");
        QList<Json> summaries = LearningRead::rows(overview, "studentSummaries");
        _sessions = std::move(sessions);
        _studentSummaries = std::move(summaries);
        _canEdit = staffView && LearningRead::isTrue(overview, "canEdit");
        _defaultSessionDate = LearningRead::text(overview, "defaultSessionDate");
        _classStartDate = LearningRead::text(overview, "classStartDate");
        _classEndDate = LearningRead::text(overview, "classEndDate");
        _scheduleMessage = LearningRead::text(overview, "scheduleMessage");
        const bool listed = _sessionDate && std::any_of(_sessions.cbegin(), _sessions.cend(), [this](const Json &row) {
                                return LearningRead::text(row, "sessionDate") == _sessionDate;
                            });
        if (!listed) {
            if (_defaultSessionDate)
                _sessionDate = _defaultSessionDate;
            else if (!_sessions.isEmpty())
                _sessionDate = LearningRead::text(_sessions.first(), "sessionDate");
            else
                _sessionDate.reset();
        }
        if (!_sessionDate)
            _detail.reset();
        _strip->setRows(_sessions, _sessionDate);
        rebuildFinals();
        rebuildDetail();
        rebuild();
        if (_sessionDate) {
            const QString date = *_sessionDate;
            co_await select(date);
        }
    } catch (const std::exception &e) {
        failure = LearningRead::errorText(e, OverviewFailedText);
    }
    if (!guard)
        co_return;
    _loadError = failure;
    _loading = false;
    rebuild();
    scrollToSelected();
}

QCoro::Task<> ClassSessionsPage::select(QString date)
{
    const PageGuard guard(this);
    if (!guard)
        co_return;
    const quint64 ticket = ++_selectTicket;
    _sessionDate = date;
    _detailLoading = true;
    _detail.reset();
    rebuild();
    std::optional<Json> answer;
    std::optional<QString> failure;
    try {
        const QString path = base() + QStringLiteral("/sessions/") + pathSegment(date);
        Json received = co_await LearningApi::request(this, QStringLiteral("GET"), path);
        // Lists of another shape fail here, once, rather than in every redraw.
        for (const char *key : {"tasks", "times", "attendance", "students"})
            LearningRead::rows(received, key);
        answer = std::move(received);
    } catch (const std::exception &e) {
        failure = LearningRead::errorText(e, ActionFailedText);
    }
    if (!guard || ticket != _selectTicket)
        co_return;
    if (answer) {
        _detail = std::move(answer);
        rebuildDetail();
    } else {
        SnackBar::show(this, *failure);
    }
    _detailLoading = false;
    rebuild();
}

void ClassSessionsPage::scrollToSelected()
{
    QTimer::singleShot(0, this, [this] {
        if (!PageGuard::isShown(this) || !_strip->isVisible() || !_sessionDate)
            return;
        for (qsizetype i = 0; i < _sessions.size(); ++i) {
            if (LearningRead::text(_sessions[i], "sessionDate") == _sessionDate) {
                _strip->animateTo(int(i) * (SessionDateStrip::ItemWidth + SessionDateStrip::Gap));
                return;
            }
        }
    });
}

QString ClassSessionsPage::studentName(const Json &row) const
{
    const std::optional<qint64> id = LearningRead::wholeNumber(LearningRead::field(row, "studentId"));
    Json student;
    if (_detail && id) {
        for (const Json &candidate : checkedRows(*_detail, "students")) {
            if (LearningRead::wholeNumber(LearningRead::field(candidate, "studentId")) == id) {
                student = candidate;
                break;
            }
        }
    }
    return LearningRead::textOr(student, "name") + QLatin1Char(' ') + LearningRead::textOr(student, "lastName");
}

QWidget *ClassSessionsPage::sessionHeading(QWidget *parent) const
{
    const FontStyles fonts;
    auto *heading = new QWidget(parent);
    auto *column = new QVBoxLayout(heading);
    column->setContentsMargins(0, 0, 0, 4);
    column->setSpacing(2);
    column->addWidget(wrappedLabel(_sessionDate ? dateLabel(*_sessionDate) : QString(),
                                 FontStyles::style(FontStyles::Bold, 18, TextDark), heading, "sessionHeading"));
    QStringList times;
    for (const Json &time : checkedRows(*_detail, "times"))
        times << DateHelper::toPersianTime(LearningRead::textOr(time, "fromTime")) + QStringLiteral(" تا ") +
                     DateHelper::toPersianTime(LearningRead::textOr(time, "toTime"));
    if (!times.isEmpty())
        column->addWidget(
            wrappedLabel(times.join(QStringLiteral(" • ")), fonts.bodySmallRegular12(Muted), heading, "sessionTimes"));
    return heading;
}

void ClassSessionsPage::rebuildDetail()
{
    QVBoxLayout *tasks = freshColumn(_tasksView);
    QVBoxLayout *attendance = freshColumn(_attendanceView);
    if (!_detail) {
        tasks->addStretch(1);
        attendance->addStretch(1);
        return;
    }
    const FontStyles fonts;

    QWidget *tasksColumn = _tasksView->widget();
    tasks->addWidget(sessionHeading(tasksColumn));
    if (_canEdit) {
        QPushButton *add = filledButton(AddTaskText, QStringLiteral("plus"), tasksColumn, "addTaskButton");
        connect(add, &QPushButton::clicked, this, [this] { editTask(std::nullopt); });
        tasks->addWidget(add);
    }
    const QList<Json> taskRows = checkedRows(*_detail, "tasks");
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
    if (onOpenAttendance) {
        QPushButton *open = filledButton(_canEdit ? EditAttendanceText : ViewAttendanceText,
                                         QStringLiteral("checklist"), attendanceColumn, "attendanceButton");
        connect(open, &QPushButton::clicked, this, [this] { openAttendance(); });
        attendance->addWidget(open);
    }
    const QList<Json> marks = checkedRows(*_detail, "attendance");
    if (marks.isEmpty())
        attendance->addWidget(
            wrappedLabel(NoAttendanceText, fonts.bodyRegular14(Muted), attendanceColumn, "noAttendance"));
    for (const Json &mark : marks) {
        QFrame *card = whiteCard(attendanceColumn, "attendanceCard");
        auto *line = new QHBoxLayout(card);
        line->setContentsMargins(14, 10, 14, 10);
        line->setSpacing(12);
        const QString status = LearningRead::textOr(mark, "status");
        line->addWidget(iconLabel(personPixmap(status == QLatin1String("Absent"), devicePixelRatioF()), card));
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(wrappedLabel(studentName(mark), fonts.bodyBold14(TextDark), card, "attendanceName"));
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
    QFrame *card = whiteCard(parent, "taskCard");
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(14, 12, 14, 12);
    column->setSpacing(8);
    const bool homework = LearningRead::isTrue(task, "isHomework");

    auto *top = new QHBoxLayout;
    top->setSpacing(10);
    top->addWidget(iconLabel(Icons::pixmap(homework ? QStringLiteral("document") : QStringLiteral("open-book"), 24,
                                           Violet, devicePixelRatioF()),
                             card));
    top->addWidget(wrappedLabel(LearningRead::textOr(task, "title"), FontStyles::style(FontStyles::Bold, 16, TextDark),
                              card, "taskTitle"),
                   1);
    if (_canEdit) {
        auto *more = new QToolButton(card);
        more->setObjectName(QStringLiteral("taskMenuButton"));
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
    if (!LearningRead::field(task, "file").is_null()) {
        auto *tile = new LearningFileTile(task, card);
        column->addWidget(tile);
    }
    if (homework) {
        const QList<Json> grades = checkedRows(task, "grades");
        if (_canEdit) {
            QPushButton *gradeButton =
                filledButton(QStringLiteral("نمره\u200Cدهی این تکلیف (") + LearningRead::number(Json(qint64(grades.size()))) +
                                 QStringLiteral(" نفر)"),
                             QStringLiteral("pencil"), card, "gradeButton", true);
            connect(gradeButton, &QPushButton::clicked, this, [this, task] { grade(task); });
            column->addWidget(gradeButton, 0, Qt::AlignRight | Qt::AlignAbsolute);
        } else {
            for (const Json &grade : grades) {
                auto *row = new QHBoxLayout;
                row->addWidget(wrappedLabel(studentName(grade), fonts.bodyRegular14(TextDark), card, "gradeName"), 1);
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
    _finalsBody->setCurrentIndex(_studentSummaries.isEmpty() ? 0 : 1);
    QVBoxLayout *column = freshColumn(_finalsView);
    if (_studentSummaries.isEmpty())
        return;
    QWidget *holder = _finalsView->widget();
    column->addWidget(
        wrappedLabel(FinalsHeading, FontStyles::style(FontStyles::Bold, 18, TextDark), holder, "finalsHeading"));
    column->addWidget(wrappedLabel(FinalsNote, FontStyles().bodySmallRegular12(Muted), holder, "finalsNote"));
    for (const Json &summary : _studentSummaries)
        column->addWidget(finalCard(summary, holder));
    column->addStretch(1);
}

QWidget *ClassSessionsPage::finalCard(const Json &summary, QWidget *parent)
{
    const FontStyles fonts;
    TapCard *tap = nullptr;
    QFrame *card = whiteCard(parent, "finalCard", &tap);
    auto *line = new QHBoxLayout(card);
    line->setContentsMargins(14, 10, 10, 10);
    line->setSpacing(12);
    auto *avatar = new QLabel(card);
    avatar->setFixedSize(40, 40);
    avatar->setAlignment(Qt::AlignCenter);
    avatar->setPixmap(Icons::pixmap(QStringLiteral("person-outline"), 22, Violet, devicePixelRatioF()));
    avatar->setStyleSheet(QStringLiteral("QLabel { background: #EFEAFB; border-radius: 20px; border: none; }"));
    line->addWidget(avatar);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(
        wrappedLabel(LearningRead::textOr(summary, "name") + QLatin1Char(' ') + LearningRead::textOr(summary, "lastName"),
                   fonts.bodyBold14(TextDark), card, "finalName"));
    const Json &score = LearningRead::field(summary, "finalScore");
    texts->addWidget(wrappedLabel(score.is_null() ? NoFinalText : LearningRead::number(score) + QStringLiteral(" از ۲۰"),
                                fonts.bodyBold14(Violet), card, "finalScore"));
    line->addLayout(texts, 1);
    if (_canEdit) {
        auto *edit = new QToolButton(card);
        edit->setObjectName(QStringLiteral("finalEditButton"));
        edit->setAutoRaise(true);
        edit->setCursor(Qt::PointingHandCursor);
        edit->setToolTip(FinalTooltip);
        edit->setIcon(Icons::icon(QStringLiteral("pencil"), 20, Violet));
        connect(edit, &QToolButton::clicked, this, [this, summary] { editFinal(summary); });
        line->addWidget(edit);
        tap->setCursor(Qt::PointingHandCursor);
        tap->onTap = [this, summary] { editFinal(summary); };
    }
    return card;
}

QCoro::Task<> ClassSessionsPage::editTask(std::optional<Json> task)
{
    const PageGuard guard(this);
    if (!_sessionDate)
        co_return;
    const QString date = *_sessionDate;
    const bool saved = co_await SessionTaskDialog::open(base(), date, task);
    if (!guard || !saved)
        co_return;
    co_await load();
}

QCoro::Task<> ClassSessionsPage::grade(Json task)
{
    const PageGuard guard(this);
    const QList<Json> students = _detail ? checkedRows(*_detail, "students") : QList<Json>();
    const bool saved = co_await TaskGradesDialog::open(base(), task, students);
    if (!guard || !saved)
        co_return;
    co_await load();
}

QCoro::Task<> ClassSessionsPage::editFinal(Json summary)
{
    const PageGuard guard(this);
    const bool saved = co_await FinalGradeDialog::open(base(), summary);
    if (!guard || !saved)
        co_return;
    co_await load();
}

QCoro::Task<> ClassSessionsPage::deleteTask(Json task)
{
    const PageGuard guard(this);
    ConfirmDialogLook look;
    look.title = QStringLiteral("حذف ") + LearningRead::textOr(task, "title");
    look.message = QStringLiteral("فایل و نمرات همین تکلیف حذف می\u200Cشوند. ادامه می\u200Cدهید؟");
    look.cancelText = QStringLiteral("انصراف");
    look.confirmText = QStringLiteral("حذف");
    look.icon = QStringLiteral("delete");
    look.outlinedCancel = false;
    look.closeOnTapOutside = true;
    look.destructive = true;
    const bool confirmed = co_await askConfirmation(look);
    if (!confirmed || !guard)
        co_return;
    _detailLoading = true;
    rebuild();
    std::optional<QString> failure;
    // Only a whole number from the server goes into the path; anything else sends nothing.
    if (const std::optional<qint64> id = LearningRead::integer(LearningRead::field(task, "sessionTaskId"))) {
        try {
            const QString path = base() + QStringLiteral("/tasks/") + QString::number(*id);
            const Json answer = co_await LearningApi::request(this, QStringLiteral("DELETE"), path);
            Q_UNUSED(answer);
        } catch (const std::exception &e) {
            failure = LearningRead::errorText(e, ActionFailedText);
        }
    } else {
        failure = ActionFailedText;
    }
    if (!guard)
        co_return;
    if (failure)
        SnackBar::show(this, *failure);
    else
        co_await load();
    if (!guard)
        co_return;
    _detailLoading = false;
    rebuild();
}

QCoro::Task<> ClassSessionsPage::openAttendance()
{
    const PageGuard guard(this);
    if (!onOpenAttendance || !_sessionDate)
        co_return;
    const QFuture<QVariant> closed = onOpenAttendance(this, *_sessionDate);
    const QVariant result = co_await closed;
    Q_UNUSED(result);
    if (!guard)
        co_return;
    co_await load();
}

// ---- The date strip ---------------------------------------------------------------------------

SessionDateStrip::SessionDateStrip(QWidget *parent)
    : QAbstractScrollArea(parent), _animation(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("dateStrip"));
    setFrameShape(QFrame::NoFrame);
    setFixedHeight(StripHeight);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
    viewport()->setCursor(Qt::PointingHandCursor);
    _animation->setDuration(AnimationMs);
    _animation->setEasingCurve(QEasingCurve::OutCubic);
    connect(_animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { horizontalScrollBar()->setValue(value.toInt()); });
    // The mouse drags the strip as a finger would.
    QScroller::grabGesture(viewport(), QScroller::LeftMouseButtonGesture);
    QScrollerProperties properties = QScroller::scroller(viewport())->scrollerProperties();
    properties.setScrollMetric(QScrollerProperties::VerticalOvershootPolicy, QScrollerProperties::OvershootAlwaysOff);
    properties.setScrollMetric(QScrollerProperties::HorizontalOvershootPolicy, QScrollerProperties::OvershootAlwaysOff);
    QScroller::scroller(viewport())->setScrollerProperties(properties);
}

void SessionDateStrip::setRows(QList<Json> rows, std::optional<QString> selected)
{
    _rows = std::move(rows);
    _selected = std::move(selected);
    updateRange();
    viewport()->update();
}

void SessionDateStrip::setSelected(std::optional<QString> selected)
{
    if (selected == _selected)
        return;
    _selected = std::move(selected);
    viewport()->update();
}

bool SessionDateStrip::isSelected(int index) const
{
    return index >= 0 && index < count() && _selected && LearningRead::text(_rows[index], "sessionDate") == _selected;
}

QStringList SessionDateStrip::lines(int index) const
{
    if (index < 0 || index >= count())
        return {};
    const Json &row = _rows[index];
    const QString date = LearningRead::textOr(row, "sessionDate");
    const Json &homework = LearningRead::field(row, "homeworkCount");
    return {ClassSessionsPage::dayName(date), DateHelper::toPersianDate(date),
            LearningRead::number(homework.is_null() ? Json(0) : homework) + QStringLiteral(" تکلیف")};
}

int SessionDateStrip::offset() const
{
    return horizontalScrollBar()->value();
}
int SessionDateStrip::maximumOffset() const
{
    return horizontalScrollBar()->maximum();
}

QRect SessionDateStrip::itemRect(int index) const
{
    const int start = index * (ItemWidth + Gap) - offset();
    const int height = viewport()->height() - 8;
    const QRect logical(start, 4, ItemWidth, height);
    // Right to left, the first item stands at the right edge.
    return isRightToLeft() ? QRect(viewport()->width() - start - ItemWidth, 4, ItemWidth, height) : logical;
}

int SessionDateStrip::indexAt(const QPoint &position) const
{
    const int fromStart = (isRightToLeft() ? viewport()->width() - position.x() : position.x()) + offset();
    if (fromStart < 0)
        return -1;
    const int index = fromStart / (ItemWidth + Gap);
    const int within = fromStart % (ItemWidth + Gap);
    return index < count() && within < ItemWidth ? index : -1;
}

void SessionDateStrip::updateRange()
{
    const int content = count() > 0 ? count() * (ItemWidth + Gap) - Gap : 0;
    horizontalScrollBar()->setRange(0, std::max(0, content - viewport()->width()));
    horizontalScrollBar()->setPageStep(viewport()->width());
    horizontalScrollBar()->setSingleStep(ItemWidth / 2);
}

void SessionDateStrip::animateTo(int target)
{
    _animation->stop();
    _animation->setStartValue(offset());
    _animation->setEndValue(std::clamp(target, 0, maximumOffset()));
    _animation->start();
}

bool SessionDateStrip::event(QEvent *event)
{
    // QScroller moves content in left-to-right terms; a right-to-left strip runs the other way.
    const bool rtl = isRightToLeft();
    if (event->type() == QEvent::ScrollPrepare) {
        auto *prepare = static_cast<QScrollPrepareEvent *>(event);
        _animation->stop();
        prepare->setViewportSize(viewport()->size());
        prepare->setContentPosRange(QRectF(0, 0, maximumOffset(), 0));
        prepare->setContentPos(QPointF(rtl ? maximumOffset() - offset() : offset(), 0));
        prepare->accept();
        return true;
    }
    if (event->type() == QEvent::Scroll) {
        const auto *scroll = static_cast<QScrollEvent *>(event);
        const int x = qRound(scroll->contentPos().x());
        horizontalScrollBar()->setValue(rtl ? maximumOffset() - x : x);
        _pressed = -1; // a drag is no tap
        return true;
    }
    return QAbstractScrollArea::event(event);
}

void SessionDateStrip::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateRange();
}

void SessionDateStrip::scrollContentsBy(int, int)
{
    viewport()->update();
}

void SessionDateStrip::wheelEvent(QWheelEvent *event)
{
    // A plain wheel turn moves the strip sideways.
    const QPoint delta = event->angleDelta();
    const int step = std::abs(delta.x()) > std::abs(delta.y()) ? delta.x() : delta.y();
    horizontalScrollBar()->setValue(offset() - step / 2);
    event->accept();
}

void SessionDateStrip::mousePressEvent(QMouseEvent *event)
{
    _pressed = event->button() == Qt::LeftButton ? indexAt(event->position().toPoint()) : -1;
    event->accept();
}

void SessionDateStrip::mouseReleaseEvent(QMouseEvent *event)
{
    const int index = event->button() == Qt::LeftButton ? indexAt(event->position().toPoint()) : -1;
    if (index >= 0 && index == _pressed)
        Q_EMIT dateTapped(LearningRead::textOr(_rows[index], "sessionDate"));
    _pressed = -1;
    event->accept();
}

void SessionDateStrip::paintEvent(QPaintEvent *)
{
    QPainter painter(viewport());
    painter.setRenderHint(QPainter::Antialiasing);
    const int first = std::max(0, offset() / (ItemWidth + Gap));
    const int last = std::min(count() - 1, (offset() + viewport()->width()) / (ItemWidth + Gap));
    const TextStyle weekday = FontStyles::style(FontStyles::Bold, 14, Violet);
    const TextStyle date = FontStyles::style(FontStyles::Regular, 13, TextDark);
    const TextStyle homework = FontStyles::style(FontStyles::Regular, 11, Muted);
    for (int i = first; i <= last; ++i) {
        const QRect box = itemRect(i);
        const bool selected = isSelected(i);
        QPainterPath path;
        path.addRoundedRect(QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
        painter.fillPath(path, selected ? Violet : QColor(Qt::white));
        if (!selected) {
            painter.setPen(QPen(QColor(0xE5, 0xE1, 0xF2), 1));
            painter.drawPath(path);
        }
        const QStringList texts = lines(i);
        const TextStyle styles[3] = {weekday, date, homework};
        const int lineHeights[3] = {26, 22, 20};
        int y = box.top() + (box.height() - 68) / 2;
        for (int line = 0; line < 3; ++line) {
            painter.setFont(styles[line].font);
            painter.setPen(selected ? QColor(Qt::white) : (line == 0 ? Violet : styles[line].color));
            const QRect textBox(box.left() + 8, y, box.width() - 16, lineHeights[line]);
            const QString shown = painter.fontMetrics().elidedText(texts.value(line), Qt::ElideRight, textBox.width());
            painter.drawText(textBox, Qt::AlignCenter, shown);
            y += lineHeights[line];
        }
    }
}

// ---- The task editor --------------------------------------------------------------------------

namespace {

// A multi-line field that takes at most `limit` characters, typed or pasted.
QPlainTextEdit *limitedTextEdit(int limit, int lines, const QString &placeholder, QWidget *parent, const char *name)
{
    auto *edit = new QPlainTextEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setPlaceholderText(placeholder);
    edit->setTabChangesFocus(true);
    BidiText::startLinesAtRight(edit);
    FontStyles::style(FontStyles::Regular, 14, TextDark).applyTo(edit);
    edit->setStyleSheet(QStringLiteral("QPlainTextEdit { background: white; border: 1px solid #D1D5DB;"
                                       " border-radius: 8px; padding: 4px; }"
                                       " QPlainTextEdit:focus { border-color: #5132B8; }"
                                       " QPlainTextEdit:disabled { color: #9E9E9E; }"));
    edit->setFixedHeight(edit->fontMetrics().lineSpacing() * lines + 20);
    QObject::connect(edit, &QPlainTextEdit::textChanged, edit, [edit, limit] {
        const QString text = edit->toPlainText();
        if (text.size() <= limit)
            return;
        QTextCursor cursor = edit->textCursor();
        const int position = std::min(cursor.position(), limit);
        edit->setPlainText(text.left(limit));
        cursor = edit->textCursor();
        cursor.setPosition(position);
        edit->setTextCursor(cursor);
    });
    return edit;
}

} // namespace

QByteArray SessionTaskDialog::contentTypeOf(const QString &fileName)
{
    const QMimeType type = QMimeDatabase().mimeTypeForFile(fileName, QMimeDatabase::MatchExtension);
    if (!type.isValid() || type.isDefault())
        return QByteArrayLiteral("application/octet-stream");
    return type.name().toLatin1();
}

SessionTaskDialog::SessionTaskDialog(QString basePath, QString sessionDate, std::optional<Json> task, QWidget *parent)
    : QFrame(parent), _basePath(std::move(basePath)), _sessionDate(std::move(sessionDate)), _task(std::move(task))
{
    styleDialogBox(this, "sessionTaskDialog");
    const FontStyles fonts;
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 22, 24, 18);
    column->setSpacing(12);
    const QString title = _task ? QStringLiteral("ویرایش ") + LearningRead::textOr(*_task, "title")
                                : QStringLiteral("محتوای جلسهٔ ") + DateHelper::toPersianDate(_sessionDate);
    column->addWidget(wrappedLabel(title, fonts.titleBold18(TextDark), this, "dialogTitle"));

    auto *content = new QWidget(this);
    content->setFixedWidth(ContentWidth);
    auto *fields = new QVBoxLayout(content);
    fields->setContentsMargins(0, 0, 0, 0);
    fields->setSpacing(10);
    if (!_task) {
        _kind = new SegmentedChoice({HomeworkText, ContentText}, 0, content);
        _kind->setObjectName(QStringLiteral("taskKind"));
        connect(_kind, &SegmentedChoice::chosenChanged, this, [this](int index) { _homework = index == 0; });
        fields->addWidget(_kind);
    }
    InputStyles::Inputs titleInputs;
    titleInputs.label = TitleLabel;
    titleInputs.errorText = TitleMissingText;
    titleInputs.initialValue = _task ? LearningRead::textOr(*_task, "title") : QString();
    _title = new InputStyles(titleInputs, content);
    _title->setObjectName(QStringLiteral("titleField"));
    _title->lineEdit()->setMaxLength(TitleLimit);
    fields->addWidget(_title);
    _titleCounter = wrappedLabel(QString(), fonts.bodySmallRegular12(Muted), content, "titleCounter");
    _titleCounter->setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
    const auto count = [this] {
        _titleCounter->setText(QStringLiteral("%1/%2").arg(_title->lineEdit()->text().size()).arg(TitleLimit));
    };
    connect(_title->lineEdit(), &QLineEdit::textChanged, this, count);
    count();
    fields->addWidget(_titleCounter);
    fields->addWidget(wrappedLabel(DescriptionLabel, fonts.bodySmallRegular12(TextDark), content));
    _description = limitedTextEdit(DescriptionLimit, 4, QString(), content, "descriptionField");
    if (_task)
        _description->setPlainText(LearningRead::textOr(*_task, "description"));
    fields->addWidget(_description);
    if (!_task) {
        _file = new QPushButton(PickText, content);
        _file->setObjectName(QStringLiteral("pickFileButton"));
        _file->setCursor(Qt::PointingHandCursor);
        _file->setMinimumHeight(40);
        _file->setIcon(Icons::icon(QStringLiteral("attach-file"), 18, Violet));
        _file->setStyleSheet(
            QStringLiteral("QPushButton { background: white; color: #5132B8; border: 1px solid #5132B8;"
                           " border-radius: 8px; padding: 0 12px; }"
                           " QPushButton:disabled { color: #9E9E9E; border-color: #E0E0E0; }"));
        FontStyles::style(FontStyles::Regular, 14, Violet).applyTo(_file);
        connect(_file, &QPushButton::clicked, this, [this] { pick(); });
        fields->addWidget(_file);
    }
    _progressBar = new QProgressBar(content);
    _progressBar->setObjectName(QStringLiteral("uploadProgress"));
    _progressBar->setTextVisible(false);
    _progressBar->setFixedHeight(6);
    fields->addWidget(_progressBar);
    _sending = wrappedLabel(SendingText, fonts.bodySmallRegular12(Muted), content, "sendingText");
    fields->addWidget(_sending);
    _errorLabel = wrappedLabel(QString(), fonts.bodySmallRegular12(Red), content, "taskError");
    fields->addWidget(_errorLabel);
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
    _save = new BusyButton(SaveText, BusyButton::Kind::filled, this);
    _save->setObjectName(QStringLiteral("saveButton"));
    _save->setMinimumHeight(42);
    connect(_save, &QPushButton::clicked, this, [this] { save(); });
    actions->addWidget(_save);
    column->addLayout(actions);
    rebuild();
}

void SessionTaskDialog::rebuild()
{
    if (_kind) {
        _kind->setEnabled(!_saving);
        _kind->setChosen(_homework ? 0 : 1);
    }
    _title->setEnabled(!_saving);
    _description->setEnabled(!_saving);
    if (_file) {
        _file->setEnabled(!_saving);
        _file->setText(_picked ? _picked->name : PickText);
    }
    _progressBar->setVisible(_saving);
    _sending->setVisible(_saving);
    if (_progress) {
        _progressBar->setRange(0, 1000);
        _progressBar->setValue(qRound(*_progress * 1000));
    } else {
        _progressBar->setRange(0, 0); // runs without a known share
    }
    _errorLabel->setText(_error.value_or(QString()));
    _errorLabel->setVisible(_error.has_value());
    _cancel->setEnabled(!_saving);
    _save->setEnabled(!_saving);
    _save->setBusy(_saving);
}

void SessionTaskDialog::setProgress(qint64 sent, qint64 total)
{
    if (total < 1)
        _progress.reset();
    else
        _progress = std::clamp(qreal(sent) / qreal(total), 0.0, 1.0);
    rebuild();
}

QCoro::Task<bool> SessionTaskDialog::open(QString basePath, QString sessionDate, std::optional<Json> task)
{
    Navigator *navigator = navigatorKey();
    if (!navigator)
        co_return false;
    auto *dialog = new SessionTaskDialog(std::move(basePath), std::move(sessionDate), std::move(task));
    OverlayOptions options;
    options.closeOnTapOutside = false;
    options.defaultButton = dialog->_save;
    const QFuture<QVariant> closed = navigator->showDialog(dialog, options);
    dialog->_title->lineEdit()->setFocus(Qt::OtherFocusReason);
    const QVariant result = co_await closed;
    co_return result.typeId() == QMetaType::Bool &&result.toBool();
}

QCoro::Task<> SessionTaskDialog::pick()
{
    const PageGuard guard(this);
    if (_saving)
        co_return;
    const FilePicker::Request request;
    std::optional<PickedFile> file;
    bool failed = false;
    try {
        file = co_await FilePicker::instance().pickFile(this, request);
    } catch (const std::exception &) {
        failed = true;
    }
    if (!guard || (!failed && !file))
        co_return;
    if (!failed && (file->size <= 0 || file->size > MaxFileBytes)) {
        // Refused by its size before a byte of it is read.
        _error = FileSizeText;
        rebuild();
        co_return;
    }
    QByteArray bytes;
    if (!failed) {
        QFile source(file->path);
        if (source.open(QIODevice::ReadOnly))
            bytes = source.read(MaxFileBytes + 1);
        else
            failed = true;
    }
    if (failed) {
        _error = PickFailedText;
        rebuild();
        co_return;
    }
    // The file may have changed since the picker measured it.
    if (bytes.isEmpty() || bytes.size() > MaxFileBytes) {
        _error = FileSizeText;
        rebuild();
        co_return;
    }
    _picked = Picked{file->name, std::move(bytes)};
    _error.reset();
    rebuild();
}

QCoro::Task<> SessionTaskDialog::save()
{
    const PageGuard guard(this);
    if (_saving)
        co_return;
    const QString title = _title->text().trimmed();
    if (title.isEmpty()) {
        _title->setError();
        co_return;
    }
    const QString description = _description->toPlainText().trimmed();
    _saving = true;
    _error.reset();
    _progress.reset();
    rebuild();
    std::optional<QString> failure;
    try {
        if (!_task) {
            MultipartForm form;
            form.fields = {
                {QStringLiteral("title"), title},
                {QStringLiteral("description"), description},
                {QStringLiteral("isHomework"), _homework ? QStringLiteral("true") : QStringLiteral("false")}};
            if (_picked) {
                MultipartFileData part;
                part.fieldName = QStringLiteral("file");
                part.bytes = _picked->bytes;
                part.fileName = _picked->name;
                part.contentType = contentTypeOf(_picked->name);
                form.files.append(part);
            }
            const LearningData data = form;
            const UploadProgress progress = guard.callback(&SessionTaskDialog::setProgress);
            const QString path = _basePath + QStringLiteral("/sessions/") +
                                 ClassSessionsPage::pathSegment(_sessionDate) + QStringLiteral("/tasks");
            const Json answer = co_await LearningApi::request(this, QStringLiteral("POST"), path, data, progress);
            Q_UNUSED(answer);
        } else {
            const std::optional<qint64> id = LearningRead::integer(LearningRead::field(*_task, "sessionTaskId"));
            if (!id)
                throw FormatFailure("the task has no id");
            Json body = Json::object();
            body["title"] = JsonText::toStd(title);
            body["description"] = JsonText::toStd(description);
            const LearningData data = body;
            const QString path = _basePath + QStringLiteral("/tasks/") + QString::number(*id);
            const Json answer = co_await LearningApi::request(this, QStringLiteral("PUT"), path, data);
            Q_UNUSED(answer);
        }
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

// ---- Task grades ------------------------------------------------------------------------------

namespace {

// A scroll area that asks for its content's height, so the dialog is as tall as its rows
// until the window limits it.
class FittingScrollArea : public QScrollArea
{
public:
    using QScrollArea::QScrollArea;
    QSize sizeHint() const override
    {
        const QSize content = widget() ? widget()->sizeHint() : QSize();
        return {content.width(), content.height() + 2};
    }
};

} // namespace

TaskGradesDialog::TaskGradesDialog(QString basePath, Json task, QList<Json> students, QWidget *parent)
    : QFrame(parent), _basePath(std::move(basePath)), _task(std::move(task))
{
    styleDialogBox(this, "taskGradesDialog");
    setMaximumWidth(MaxWidth);
    const FontStyles fonts;
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(22, 20, 22, 16);
    column->setSpacing(10);
    const QString title = LearningRead::textOr(_task, "title");
    column->addWidget(wrappedLabel(title.isEmpty() ? DefaultTitle : title,
                                 FontStyles::style(FontStyles::Bold, 19, TextDark), this, "dialogTitle"));
    _count = wrappedLabel(QString(), fonts.bodySmallRegular12(Muted), this, "gradeCount");
    column->addWidget(_count);
    SearchBox::Inputs searchInputs;
    searchInputs.hint = SearchHint;
    searchInputs.onChanged = [this](const QString &text) { setSearch(text); };
    _search = new SearchBox(searchInputs, this);
    column->addWidget(_search);
    column->addWidget(wrappedLabel(HintText, fonts.bodySmallRegular12(Muted), this, "gradeHint"));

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
    auto *rowsColumn = new QVBoxLayout(rows);
    rowsColumn->setContentsMargins(0, 0, 4, 0);
    rowsColumn->setSpacing(8);

    const QList<Json> grades = checkedRows(_task, "grades");
    for (const Json &student : students) {
        const std::optional<qint64> id = LearningRead::wholeNumber(LearningRead::field(student, "studentId"));
        // A row without a usable id cannot be graded; a repeated one is the same student.
        if (!id || std::any_of(_rows.cbegin(), _rows.cend(), [&](const Row &row) { return row.studentId == *id; }))
            continue;
        Json grade;
        for (const Json &candidate : grades) {
            if (LearningRead::wholeNumber(LearningRead::field(candidate, "studentId")) == id) {
                grade = candidate;
                break;
            }
        }
        Row row;
        row.studentId = *id;
        row.name = LearningRead::textOr(student, "name") + QLatin1Char(' ') + LearningRead::textOr(student, "lastName");
        _rows.append(row);
        rowsColumn->addWidget(buildCard(_rows.last(), grade));
    }
    _noMatch = wrappedLabel(NoMatchText, fonts.bodyRegular14(Muted), rows, "noMatch");
    _noMatch->setAlignment(Qt::AlignCenter);
    rowsColumn->addWidget(_noMatch);
    rowsColumn->addStretch(1);
    _list->setWidget(rows);
    column->addWidget(_list, 1);

    _errorLabel = wrappedLabel(QString(), fonts.bodySmallRegular12(Red), this, "gradesError");
    column->addWidget(_errorLabel);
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
    _save = new BusyButton(SaveText, BusyButton::Kind::filled, this);
    _save->setObjectName(QStringLiteral("saveButton"));
    _save->setMinimumHeight(42);
    _save->setIcon(Icons::icon(QStringLiteral("check-circle"), 18, Qt::white));
    connect(_save, &QPushButton::clicked, this, [this] { save(); });
    actions->addWidget(_save);
    column->addLayout(actions);
    setSearch(QString());
    refreshCount();
    rebuild();
}

QWidget *TaskGradesDialog::buildCard(Row &row, const Json &grade)
{
    const FontStyles fonts;
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("gradeCard"));
    card->setStyleSheet(QStringLiteral("QFrame#gradeCard { background: #F8F7FC; border-radius: 12px; }"));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(12, 8, 12, 8);
    column->setSpacing(4);
    auto *line = new QHBoxLayout;
    line->setSpacing(10);
    line->addWidget(wrappedLabel(row.name, fonts.bodyBold14(TextDark), card, "gradeStudent"), 1);
    OutlinedTextField::Inputs scoreInputs;
    scoreInputs.label = ScoreLabel;
    scoreInputs.centred = true;
    scoreInputs.keyboardType = KeyboardKind::number;
    auto *score = new OutlinedTextField(scoreInputs, card);
    score->setObjectName(QStringLiteral("scoreField"));
    score->setFixedWidth(112);
    auto *suffix = new QLabel(QStringLiteral("/ ۲۰"));
    suffix->setTextFormat(Qt::PlainText);
    fonts.bodySmallRegular12(Muted).applyTo(suffix);
    score->outline()->addTrailing(suffix);
    score->setText(LearningRead::textOr(grade, "score"));
    row.scoreField = score;
    row.score = score->lineEdit();
    connect(row.score, &QLineEdit::textChanged, this, [this] { refreshCount(); });
    const qint64 id = row.studentId;
    // Enter moves on to the next student's score, as a form's "next" does.
    connect(row.score, &QLineEdit::returnPressed, this, [this, id] {
        bool after = false;
        for (const Row &other : std::as_const(_rows)) {
            if (after && other.card->isVisibleTo(this)) {
                other.score->setFocus(Qt::TabFocusReason);
                return;
            }
            after = after || other.studentId == id;
        }
    });
    line->addWidget(score);
    column->addLayout(line);

    const QString feedbackText = LearningRead::textOr(grade, "feedback");
    row.feedback = limitedTextEdit(FeedbackLimit, 3, FeedbackHint, nullptr, "feedbackField");
    row.feedback->setPlainText(feedbackText);
    ExpandableSection::Inputs sectionInputs;
    sectionInputs.title = feedbackText.isEmpty() ? FeedbackOptional : FeedbackGiven;
    sectionInputs.titleStyle = fonts.bodySmallRegular12(Violet);
    auto *section = new ExpandableSection(sectionInputs, row.feedback, card);
    section->setObjectName(QStringLiteral("feedbackSection"));
    QPlainTextEdit *feedback = row.feedback;
    connect(feedback, &QPlainTextEdit::textChanged, section, [section, feedback] {
        section->setTitle(feedback->toPlainText().isEmpty() ? FeedbackOptional : FeedbackGiven);
    });
    row.feedbackSection = section;
    column->addWidget(section);
    row.card = card;
    return card;
}

QSize TaskGradesDialog::sizeHint() const
{
    QSize hint = QFrame::sizeHint();
    hint.setWidth(MaxWidth);
    if (const QWidget *around = parentWidget())
        hint.setHeight(std::min(hint.height(), around->height() * 85 / 100));
    return hint;
}

void TaskGradesDialog::refreshCount()
{
    int scored = 0;
    for (const Row &row : std::as_const(_rows))
        scored += row.score->text().trimmed().isEmpty() ? 0 : 1;
    _count->setText(DateHelper::persianDigits(scored) + QStringLiteral(" از ") +
                    DateHelper::persianDigits(_rows.size()) + QStringLiteral(" هنرجو • نمره از ۲۰"));
}

void TaskGradesDialog::setSearch(const QString &query)
{
    _query = query;
    const QString wanted = query.trimmed();
    bool any = false;
    for (const Row &row : std::as_const(_rows)) {
        const bool match = wanted.isEmpty() || row.name.contains(wanted, Qt::CaseSensitive);
        row.card->setVisible(match);
        any = any || match;
    }
    _noMatch->setVisible(!any);
}

void TaskGradesDialog::rebuild()
{
    _search->setEnabled(!_saving);
    for (const Row &row : std::as_const(_rows)) {
        row.scoreField->setEnabled(!_saving);
        row.feedback->setEnabled(!_saving);
    }
    _errorLabel->setText(_error.value_or(QString()));
    _errorLabel->setVisible(_error.has_value());
    _cancel->setEnabled(!_saving);
    _save->setEnabled(!_saving && !_rows.isEmpty());
    _save->setBusy(_saving);
    _save->setIcon(_saving ? QIcon() : Icons::icon(QStringLiteral("check-circle"), 18, Qt::white));
}

QCoro::Task<bool> TaskGradesDialog::open(QString basePath, Json task, QList<Json> students)
{
    Navigator *navigator = navigatorKey();
    if (!navigator)
        co_return false;
    auto *dialog = new TaskGradesDialog(std::move(basePath), std::move(task), std::move(students));
    OverlayOptions options;
    options.closeOnTapOutside = false;
    const QFuture<QVariant> closed = navigator->showDialog(dialog, options);
    if (!dialog->_rows.isEmpty())
        dialog->_rows.first().score->setFocus(Qt::OtherFocusReason);
    const QVariant result = co_await closed;
    co_return result.typeId() == QMetaType::Bool &&result.toBool();
}

QCoro::Task<> TaskGradesDialog::save()
{
    const PageGuard guard(this);
    if (_saving || _rows.isEmpty())
        co_return;
    Json items = Json::array();
    for (const Row &row : std::as_const(_rows)) {
        const QString typed = row.score->text();
        if (const std::optional<QString> refused = validateScore(typed)) {
            _error = row.name + QStringLiteral(": ") + *refused;
            rebuild();
            co_return;
        }
        Json item = Json::object();
        item["studentId"] = row.studentId;
        item["score"] = scoreJson(typed);
        item["feedback"] = JsonText::toStd(row.feedback->toPlainText().trimmed());
        items.push_back(std::move(item));
    }
    _saving = true;
    _error.reset();
    rebuild();
    std::optional<QString> failure;
    try {
        const std::optional<qint64> id = LearningRead::integer(LearningRead::field(_task, "sessionTaskId"));
        if (!id)
            throw FormatFailure("the task has no id");
        Json body = Json::object();
        body["items"] = std::move(items);
        const LearningData data = body;
        const QString path = _basePath + QStringLiteral("/tasks/") + QString::number(*id) + QStringLiteral("/grades");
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
