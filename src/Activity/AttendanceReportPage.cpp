#include "Activity/AttendanceReportPage.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QSet>
#include <QStackedWidget>
#include <QThreadPool>
#include <QTimer>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

#include <algorithm>
#include <limits>

#include "Activity/Links.h"
#include "Component/AppBarWidget.h"
#include "Component/ButtonStyles.h"
#include "Component/ChipRow.h"
#include "Component/ExpandableSection.h"
#include "Component/ListBody.h"
#include "Component/PageFrame.h"
#include "Component/PlainLabel.h"
#include "Component/WheelGuard.h"
#include "DateConvert/DateHelper.h"
#include "Message/CircularProgress.h"
#include "Platform/Navigator.h"
#include "Platform/PageGuard.h"
#include "Platform/Palette.h"
#include "Platform/StyleSheet.h"
#include "Server/LearningApi.h"
#include "Server/LearningRead.h"


namespace {

using Palette::TextDark;
using Palette::Muted;
constexpr QColor Orange = Palette::Amber;
using Palette::Red;
constexpr QColor AttendanceReportGreen = Palette::Green;
using Palette::Violet;

QLabel *iconLabel(const QString &icon, QColor color, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QStringLiteral("icon"));
    label->setProperty("icon", icon);
    label->setPixmap(Icons::pixmap(icon, 24, color, parent->devicePixelRatioF()));
    label->setFixedSize(28, 28);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

// A line of a card or a section: an icon, a title with an optional second line, an end text.
QWidget *line(const QString &icon, QColor iconColor, const QString &title, const QString &subtitle,
              const QString &end, const FontStyles &fonts, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->setSpacing(12);
    layout->addWidget(iconLabel(icon, iconColor, row), 0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(wrappedLabel(title, fonts.bodyBold14(TextDark), row, "lineTitle"));
    if (!subtitle.isNull())
        texts->addWidget(wrappedLabel(subtitle, fonts.bodySmallRegular12(Muted), row, "lineSubtitle"));
    layout->addLayout(texts, 1);
    if (!end.isNull())
        layout->addWidget(wrappedLabel(end, fonts.bodyRegular14(TextDark), row, "lineEnd"), 0, Qt::AlignVCenter);
    return row;
}

// A record's card: a press (or Enter and Space once focused) opens it.
class RecordTapCard : public QFrame
{
public:
    RecordTapCard(std::function<void()> onTap, QWidget *parent = nullptr) : QFrame(parent), _onTap(std::move(onTap))
    {
        setObjectName(QStringLiteral("recordCard"));
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
        // Painted, not styled: a style sheet on every card costs more than a filter change may.
        // The border's pixel stays out of the content.
        setContentsMargins(1, 1, 1, 1);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(hasFocus() ? Violet : Palette::Divider, 1));
        painter.setBrush(Qt::white);
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    }
    void focusInEvent(QFocusEvent *event) override
    {
        QFrame::focusInEvent(event);
        update();
    }
    void focusOutEvent(QFocusEvent *event) override
    {
        QFrame::focusOutEvent(event);
        update();
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            tap();
    }
    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space)
            tap();
        else
            QFrame::keyPressEvent(event);
    }

private:
    void tap()
    {
        // The opener may replace the list this card stands in.
        const std::function<void()> onTap = _onTap;
        onTap();
    }
    std::function<void()> _onTap;
};

IconLines::Styles lineStyles(const FontStyles &fonts)
{
    return {fonts.bodyBold14(TextDark), fonts.bodySmallRegular12(Muted), fonts.bodyRegular14(TextDark)};
}

} // namespace

AttendanceReportPage::AttendanceReportPage(QWidget *parent) : QWidget(parent)
{
    PageFrame::Inputs look;
    look.objectName = QStringLiteral("AttendanceReportPage");
    look.bar.title = Title;
    look.bar.showProfile = false;
    look.bar.onBack = closePage;
    const PageFrame frame(this, std::move(look));
    _appBar = frame.appBar();

    _stack = new QStackedWidget(this);
    frame.addBody(_stack);

    _progress = new QWidget(_stack);
    auto *progressLayout = new QVBoxLayout(_progress);
    auto *circle = new CircularProgress(_progress);
    circle->setObjectName(QStringLiteral("reportProgress"));
    progressLayout->addWidget(circle, 0, Qt::AlignCenter);
    _stack->addWidget(_progress);

    auto *errorView = new QWidget(_stack);
    auto *errorLayout = new QVBoxLayout(errorView);
    _retry = new QPushButton(errorView);
    _retry->setObjectName(QStringLiteral("retryButton"));
    _retry->setFlat(true);
    _retry->setCursor(Qt::PointingHandCursor);
    _fontStyles.bodyBold14(Violet).applyTo(_retry);
    connect(_retry, &QPushButton::clicked, this, [this] { load(); });
    errorLayout->addWidget(_retry, 0, Qt::AlignCenter);
    _stack->addWidget(errorView);

    // The records are made as they come into view; the filters and sections stand above them.
    _records = new ListBody(EmptyState::Inputs{}, _stack);
    _records->setObjectName(QStringLiteral("reportRecords"));
    ListBody::Grid grid;
    grid.margins = QMargins(16, 8, 16, 16);
    _records->setGrid(grid);
    _stack->addWidget(_records);

    rebuild();
    // Once the page stands on the navigator.
    QTimer::singleShot(0, this, [this] { load(); });
}

void AttendanceReportPage::rebuild()
{
    // The desktop's form of pulling the report down (there is no pull gesture); the error
    // view has its own retry.
    _appBar->setRefresh(!_loading && !_error ? std::function<void()>([this] { load(); }) : nullptr);

    if (_loading) {
        _stack->setCurrentWidget(_progress);
    } else if (_error) {
        _retry->setText(*_error + RetrySuffix);
        _stack->setCurrentIndex(1);
    } else {
        _stack->setCurrentWidget(_records);
    }
}

QCoro::Task<> AttendanceReportPage::load()
{
    const PageGuard guard(this);
    const quint64 mine = ++_loadNumber;
    _loading = true;
    _error.reset();
    rebuild();

    const QString method = QStringLiteral("GET");
    const QString path = Path;
    std::optional<QString> failure;
    std::optional<AttendanceReport> report;
    try {
        QByteArray body = co_await LearningApi::requestBody(this, method, path);
        if (guard && mine == _loadNumber) {
            // Read away from the window; a read that fails throws out of the wait.
            QFuture<AttendanceReport> reading =
                QtConcurrent::run([body = std::move(body)] { return AttendanceReport::read(body); });
            report = co_await reading;
        }
    } catch (const std::exception &e) {
        failure = LearningRead::errorText(e, LoadFailedText);
    } catch (...) {
        failure = LoadFailedText;
    }
    // Only the newest load's answer is shown.
    if (!guard || mine != _loadNumber)
        co_return;
    _loading = false;
    if (failure || !report) {
        // The last report stays behind the error.
        _error = failure.value_or(LoadFailedText);
        rebuild();
        co_return;
    }
    // The last report's records are let go away from the window too (the lists share their
    // data: the last owner frees it).
    QThreadPool::globalInstance()->start(
        [old = std::make_tuple(std::move(_items), std::move(_summaries), std::move(_alerts), std::move(_index))] {});
    _items = std::move(report->items);
    _summaries = std::move(report->summaries);
    _alerts = std::move(report->alerts);
    _index = std::move(report->index);
    _alertLines = std::move(report->alertLines);
    _summaryLines = std::move(report->summaryLines);
    // A chosen class the answer no longer lists cannot be shown in the drop-down: all again.
    if (_selectedClassId && !_index.hasClass(*_selectedClassId)) {
        _selectedClassId.reset();
        _selectedDate.reset();
    }
    // The cards built so far point into the last report's records.
    _records->setCards(0, {});
    _records->setHead(buildHead());
    redrawFilters(true);
    rebuild();
}

QWidget *AttendanceReportPage::buildHead()
{
    auto *top = new QWidget;
    top->setObjectName(QStringLiteral("reportTop"));
    auto *column = new QVBoxLayout(top);
    column->setContentsMargins(16, 12, 16, 0);
    column->setSpacing(12);

    if (!_alerts.isEmpty())
        column->addWidget(buildAlerts());

    auto *label = wrappedLabel(ClassLabel, _fontStyles.bodySmallRegular12(Muted), top, "classLabel");
    column->addWidget(label);
    _classes = new QComboBox(top);
    _classes->setObjectName(QStringLiteral("classFilter"));
    // As wide as the column, not as its longest name: nothing measures every class.
    _classes->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    guardWheel(_classes);
    label->setBuddy(_classes);
    // The page fills it with its signals blocked: every change left is a choice.
    connect(_classes, &QComboBox::currentIndexChanged, this, [this](int index) { chooseClass(index); });
    column->addWidget(_classes);

    _chips = new ChipRow(ChipRow::Flow::Strip, top);
    _chips->setObjectName(QStringLiteral("dateChips"));
    _chips->setFixedHeight(58);
    connect(_chips, &ChipRow::chipPressed, this, [this](int index) { chooseChip(index); });
    column->addWidget(_chips);

    _empty = wrappedLabel(EmptyText, _fontStyles.bodyRegular14(Muted), top, "emptyText");
    _empty->setAlignment(Qt::AlignCenter);
    column->addWidget(_empty);

    _summaryLinesView = new IconLines(lineStyles(_fontStyles));
    _summaryLinesView->setObjectName(QStringLiteral("summaryLines"));
    _summaryLinesView->setContentsMargins(8, 0, 8, 8);
    ExpandableSection::Inputs section;
    section.title = SummaryTitle;
    section.expanded = false;
    _summary = new ExpandableSection(section, _summaryLinesView, top);
    _summary->setObjectName(QStringLiteral("summarySection"));
    column->addWidget(_summary);
    return top;
}

QWidget *AttendanceReportPage::buildAlerts()
{
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("alertsCard"));
    card->setStyleSheet(StyleSheet::rounded(QStringLiteral("QFrame#alertsCard"), Palette::OrangeTint, 12));
    auto *layout = new QVBoxLayout(card);
    layout->setContentsMargins(8, 4, 8, 4);

    auto *content = new IconLines(lineStyles(_fontStyles));
    content->setObjectName(QStringLiteral("alertLines"));
    content->setContentsMargins(8, 0, 8, 8);
    content->setLines(_alertLines);
    ExpandableSection::Inputs section;
    section.title = DateHelper::persianDigits(qint64(_alerts.size())) + QStringLiteral(" هنرجو با بیش از سه جلسه غیبت");
    section.icon = QStringLiteral("warning");
    section.expanded = true;
    section.titleStyle = _fontStyles.bodyBold14(AttendanceReport::AlertColor);
    auto *alerts = new ExpandableSection(section, content, card);
    alerts->setObjectName(QStringLiteral("alertsSection"));
    layout->addWidget(alerts);
    return card;
}

void AttendanceReportPage::redrawFilters(bool refillClasses)
{
    _lists = _index.lists(_selectedClassId, _selectedDate);

    // The choices follow the records alone; only a load refills them.
    if (refillClasses) {
        const QSignalBlocker quiet(_classes);
        // All texts in one insertion, the ids beside them: thousands of classes are one step.
        QStringList names{AllClassesText};
        names.reserve(_lists.classChoices.size() + 1);
        _classIds.assign(1, 0);
        _classIds.reserve(size_t(_lists.classChoices.size()) + 1);
        int current = 0;
        for (const auto &[classId, name] : std::as_const(_lists.classChoices)) {
            names.append(name);
            _classIds.push_back(classId);
            if (_selectedClassId == classId)
                current = int(names.size()) - 1;
        }
        _classes->clear();
        _classes->addItems(names);
        _classes->setCurrentIndex(current);
    }

    QStringList chipTexts{AllDatesText};
    int lit = _selectedDate ? -1 : 0;
    for (int index = 0; index < _lists.dateChips.size(); ++index) {
        chipTexts.append(DateHelper::toPersianDate(_lists.dateChips.at(index)));
        if (_selectedDate == _lists.dateChips.at(index))
            lit = index + 1;
    }
    _chips->setChips(chipTexts, lit);

    _empty->setVisible(_items.isEmpty());
    _summary->setVisible(_selectedClassId.has_value());
    _summaryLinesView->setLines(_selectedClassId ? _summaryLines.value(*_selectedClassId) : QList<IconLines::Line>());

    _records->setCards(int(_lists.shownRecords.size()),
                       [this](int index) { return buildRecordCard(_items.at(_lists.shownRecords.at(index))); });
}

QWidget *AttendanceReportPage::buildRecordCard(const AttendanceRecord &record)
{
    const QString &status = record.status;
    QString icon = QStringLiteral("check-circle");
    QColor color = AttendanceReportGreen;
    QString end = QStringLiteral("حاضر");
    if (status == QStringLiteral("Absent")) {
        icon = QStringLiteral("cancel");
        color = Red;
        end = QStringLiteral("غایب");
    } else if (status == QStringLiteral("Late")) {
        icon = QStringLiteral("clock");
        color = Orange;
        end = (record.lateMinutes ? DateHelper::persianDigits(*record.lateMinutes) : QStringLiteral("نامشخص")) + QStringLiteral(" دقیقه");
    }
    const QString when = DateHelper::toPersianDateFromIso(record.sessionDate);
    auto *card = new RecordTapCard([this, record] { openRecord(record); });
    card->setAccessibleName(record.studentName);
    card->setAccessibleDescription(record.className + QStringLiteral(" • ") + when + QLatin1Char(' ') + end);
    auto *layout = new QVBoxLayout(card);
    layout->setContentsMargins(12, 8, 12, 8);
    layout->addWidget(line(icon, color, record.studentName,
                           record.className + QStringLiteral(" • ") + when, end, _fontStyles, card));
    return card;
}

void AttendanceReportPage::chooseClass(int index)
{
    if (index < 0)
        return;
    std::optional<qint64> chosen;
    if (index > 0)
        chosen = size_t(index) < _classIds.size() ? _classIds[size_t(index)] : qint64(0);
    _selectedClassId = chosen;
    _selectedDate.reset();
    redrawFilters(false);
}

void AttendanceReportPage::chooseChip(int index)
{
    if (index <= 0)
        _selectedDate.reset();
    else if (index - 1 < _lists.dateChips.size())
        _selectedDate = _lists.dateChips.at(index - 1);
    redrawFilters(false);
}

void AttendanceReportPage::openRecord(const AttendanceRecord &record)
{
    // Without a class id as a whole number there are no sessions to open.
    const std::optional<qint64> classId = record.classId;
    if (!classId || *classId <= 0 || *classId > std::numeric_limits<int>::max())
        return;
    const std::optional<QString> initialDate =
        record.day.isEmpty() ? std::nullopt : std::optional<QString>(record.day);
    Links::open(Links::classSessionsPage(int(*classId), record.className, true, initialDate, 0,
                                         Links::AttendanceOpener{}),
                this);
}
