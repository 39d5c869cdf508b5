#include "Activity/AttendanceReportPage.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QProxyStyle>
#include <QPushButton>
#include <QScrollArea>
#include <QSet>
#include <QStyle>
#include <QStackedWidget>
#include <QThreadPool>
#include <QTimer>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

#include <algorithm>
#include <cmath>
#include <limits>

#include "Activity/Links.h"
#include "Component/AppBarWidget.h"
#include "Component/BoxLayouts.h"
#include "Component/ButtonStyles.h"
#include "Component/ChipRow.h"
#include "Component/ExpandableSection.h"
#include "Component/ListBody.h"
#include "Component/PageFrame.h"
#include "Component/PlainLabel.h"
#include "Component/WheelGuard.h"
#include "DateConvert/DateHelper.h"
#include "Message/CircularProgress.h"
#include "Platform/PageGuard.h"
#include "Platform/Palette.h"
#include "Platform/ShapedText.h"
#include "Platform/StyleSheet.h"
#include "Platform/Workers.h"
#include "Server/LearningApi.h"
#include "Server/LearningRead.h"

namespace {

// A drop-down's list that opens below it, as on Windows, rather than over it at the chosen
// entry: Qt measures the width of every entry to place that kind, which thousands of classes
// make slower than a frame.
class DropDownBelow : public QProxyStyle
{
public:
    // Over a style of the application's own kind.
    DropDownBelow() : QProxyStyle(QApplication::style()->name()) {}
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returned) const override
    {
        if (hint == QStyle::SH_ComboBox_Popup)
            return 0;
        return QProxyStyle::styleHint(hint, option, widget, returned);
    }
};

using Palette::Muted;
using Palette::TextDark;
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

// A card's text, whose measures are shared by every label of the same text, font and width:
// the cards repeat their names, classes, days and states, and measuring a wrapped text shapes
// it anew each time. Its look is that of `wrappedLabel`, which fixes everything else a
// measure depends on.
class LineLabel : public QLabel
{
public:
    LineLabel(const QString &text, const TextStyle &style, QWidget *parent, const char *name) : QLabel(text, parent)
    {
        setTextFormat(Qt::PlainText);
        style.applyTo(this);
        setObjectName(QString::fromLatin1(name));
        setWordWrap(true);
        // At the right of its row whatever its first letter ("IELTS کلاس…" on a Persian row).
        setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
    }

    int heightForWidth(int width) const override
    {
        return measured(width, [&] { return QSize(0, QLabel::heightForWidth(width)); }).height();
    }
    QSize sizeHint() const override
    {
        return measured(-1, [this] { return QLabel::sizeHint(); });
    }
    QSize minimumSizeHint() const override
    {
        return measured(-2, [this] { return QLabel::minimumSizeHint(); });
    }

protected:
    // As QLabel paints a plain text with no frame, margin or indent, from a layout kept for the
    // text: the cards repaint the same names and days with every change and scroll step.
    void paintEvent(QPaintEvent *event) override
    {
        const QString &shown = text();
        if (!isEnabled() || frameWidth() != 0 || margin() != 0 || indent() > 0 || shown.isEmpty()) {
            QLabel::paintEvent(event);
            return;
        }
        QPainter painter(this);
        // A line of the page reads in the page's direction whatever its first letter, as QLabel
        // lays a plain text out in the painter's (the application's) direction.
        const Qt::LayoutDirection direction = layoutDirection();
        const int flags = int(QStyle::visualAlignment(direction, alignment())) | (wordWrap() ? Qt::TextWordWrap : 0) |
                          (direction == Qt::LeftToRight ? Qt::TextForceLeftToRight : Qt::TextForceRightToLeft);
        painter.setPen(QPen(palette().brush(foregroundRole()), painter.pen().widthF()));
        ShapedText::draw(painter, contentsRect(), flags, shown);
    }
    void changeEvent(QEvent *event) override
    {
        if (event->type() == QEvent::FontChange)
            _fontKey.clear();
        QLabel::changeEvent(event);
    }

private:
    template <typename Measure> QSize measured(int width, Measure measure) const
    {
        static QHash<QString, QSize> known;
        // A font's key is spelled out from all its properties: once per label, not per question.
        if (_fontKey.isEmpty())
            _fontKey = font().key();
        const QString key = text() + QChar(0) + _fontKey + QChar(0) + QString::number(width) + QChar(0) +
                            QString::number(qRound(devicePixelRatioF() * 1000));
        auto found = known.constFind(key);
        if (found == known.cend()) {
            if (known.size() > 8192)
                known.clear();
            found = known.insert(key, measure());
        }
        return *found;
    }

    mutable QString _fontKey;
};

// A line of a card or a section: an icon, a title with an optional second line, an end text.
QWidget *line(const QString &icon, QColor iconColor, const QString &title, const QString &subtitle, const QString &end,
              const FontStyles &fonts, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *layout = BoxLayouts::row(row, 12, {0, 4, 0, 4});
    layout->addWidget(iconLabel(icon, iconColor, row), 0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(new LineLabel(title, fonts.bodyBold14(TextDark), row, "lineTitle"));
    if (!subtitle.isNull())
        texts->addWidget(new LineLabel(subtitle, fonts.bodySmallRegular12(Muted), row, "lineSubtitle"));
    layout->addLayout(texts, 1);
    if (!end.isNull())
        layout->addWidget(new LineLabel(end, fonts.bodyRegular14(TextDark), row, "lineEnd"), 0, Qt::AlignVCenter);
    return row;
}

// What a record's card shows.
struct CardFace {
    QString icon;
    QColor iconColor;
    QString title;
    QString subtitle;
    QString end;
};

CardFace cardFace(const AttendanceRecord &record)
{
    CardFace face{QStringLiteral("check-circle"), AttendanceReportGreen, record.studentName, QString(),
                  QStringLiteral("حاضر")};
    const QString &status = record.status;
    if (status == QStringLiteral("Absent")) {
        face.icon = QStringLiteral("cancel");
        face.iconColor = Red;
        face.end = QStringLiteral("غایب");
    } else if (status == QStringLiteral("Late")) {
        face.icon = QStringLiteral("clock");
        face.iconColor = Orange;
        face.end = (record.lateMinutes ? DateHelper::persianDigits(*record.lateMinutes) : QStringLiteral("نامشخص")) +
                   QStringLiteral(" دقیقه");
    }
    face.subtitle = record.className + QStringLiteral(" • ") + DateHelper::toPersianDateFromIso(record.sessionDate);
    return face;
}

// A record's card: a press (or Enter and Space once focused) opens it. A change of filter shows
// other records on the cards already made rather than making new ones.
class RecordTapCard : public QFrame
{
public:
    RecordTapCard(const CardFace &face, const FontStyles &fonts, QWidget *parent = nullptr) : QFrame(parent)
    {
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(12, 8, 12, 8);
        layout->addWidget(line(face.icon, face.iconColor, face.title, face.subtitle, face.end, fonts, this));
        _icon = findChild<QLabel *>(QStringLiteral("icon"));
        _title = findChild<QLabel *>(QStringLiteral("lineTitle"));
        _subtitle = findChild<QLabel *>(QStringLiteral("lineSubtitle"));
        _end = findChild<QLabel *>(QStringLiteral("lineEnd"));
        _iconColor = face.iconColor;
        describe();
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
        const QColor edge = hasFocus() ? Violet : Palette::Divider;
        const qreal ratio = devicePixelRatioF();
        const QRect all = rect();
        const int corner = Radius + 1;
        // At a fractional scale the pieces would not meet on whole pixels.
        if (ratio != std::floor(ratio) || all.width() < 2 * corner || all.height() < 2 * corner) {
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(QPen(edge, 1));
            painter.setBrush(Qt::white);
            painter.drawRoundedRect(QRectF(all).adjusted(0.5, 0.5, -0.5, -0.5), Radius, Radius);
            return;
        }
        // The rounded outline drawn once per colour and scale; each card places its four
        // corners and fills the rest with straight edges, far cheaper than an anti-aliased path.
        const QPixmap &pieces = corners(edge, ratio);
        const int far = 2 * corner; // the pieces' side
        const int w = all.width();
        const int h = all.height();
        const auto piece = [&](int x, int y, int fromX, int fromY) {
            painter.drawPixmap(QRectF(x, y, corner, corner), pieces,
                               QRectF(fromX * ratio, fromY * ratio, corner * ratio, corner * ratio));
        };
        piece(0, 0, 0, 0);
        piece(w - corner, 0, far - corner, 0);
        piece(0, h - corner, 0, far - corner);
        piece(w - corner, h - corner, far - corner, far - corner);
        painter.fillRect(QRect(corner, 1, w - 2 * corner, h - 2), Qt::white);
        painter.fillRect(QRect(1, corner, corner - 1, h - 2 * corner), Qt::white);
        painter.fillRect(QRect(w - corner, corner, corner - 1, h - 2 * corner), Qt::white);
        painter.fillRect(QRect(corner, 0, w - 2 * corner, 1), edge);
        painter.fillRect(QRect(corner, h - 1, w - 2 * corner, 1), edge);
        painter.fillRect(QRect(0, corner, 1, h - 2 * corner), edge);
        painter.fillRect(QRect(w - 1, corner, 1, h - 2 * corner), edge);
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

public:
    void setOnTap(std::function<void()> onTap) { _onTap = std::move(onTap); }

    // Shows another record; only what differs is set again.
    void refill(const CardFace &face)
    {
        if (_icon->property("icon").toString() != face.icon || _iconColor != face.iconColor) {
            _icon->setProperty("icon", face.icon);
            _icon->setPixmap(Icons::pixmap(face.icon, 24, face.iconColor, devicePixelRatioF()));
            _iconColor = face.iconColor;
        }
        const auto set = [](QLabel *label, const QString &text) {
            if (label->text() != text)
                label->setText(text);
        };
        set(_title, face.title);
        set(_subtitle, face.subtitle);
        set(_end, face.end);
        describe();
    }

private:
    static constexpr int Radius = 12;

    void describe()
    {
        setAccessibleName(_title->text());
        setAccessibleDescription(_subtitle->text() + QLatin1Char(' ') + _end->text());
    }

    static const QPixmap &corners(QColor edge, qreal ratio)
    {
        static QHash<QPair<QRgb, int>, QPixmap> made;
        const QPair<QRgb, int> key(edge.rgba(), int(ratio));
        auto known = made.find(key);
        if (known == made.end()) {
            const int side = 2 * (Radius + 1);
            QPixmap pixmap(QSize(side, side) * ratio);
            pixmap.setDevicePixelRatio(ratio);
            pixmap.fill(Qt::transparent);
            QPainter painter(&pixmap);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(QPen(edge, 1));
            painter.setBrush(Qt::white);
            painter.drawRoundedRect(QRectF(0, 0, side, side).adjusted(0.5, 0.5, -0.5, -0.5), Radius, Radius);
            painter.end();
            known = made.insert(key, pixmap);
        }
        return *known;
    }

    void tap()
    {
        // The opener may replace the list this card stands in.
        const std::function<void()> onTap = _onTap;
        onTap();
    }
    std::function<void()> _onTap;
    QLabel *_icon;
    QLabel *_title;
    QLabel *_subtitle;
    QLabel *_end;
    QColor _iconColor;
};

IconLines::Styles lineStyles(const FontStyles &fonts)
{
    return {fonts.bodyBold14(TextDark), fonts.bodySmallRegular12(Muted), fonts.bodyRegular14(TextDark)};
}

} // namespace

AttendanceReportPage::AttendanceReportPage(QWidget *parent) : QWidget(parent)
{
    const PageFrame frame(
        this, {.objectName = QStringLiteral("AttendanceReportPage"), .bar = {.title = Title, .showProfile = false}});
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
    _records->setHead(buildHead());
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
                QtConcurrent::run(Workers::pool(), [body = std::move(body)] { return AttendanceReport::read(body); });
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
    Workers::pool()->start(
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
    showReport();
    redrawFilters(true);
    rebuild();
}

void AttendanceReportPage::showReport()
{
    // Each load shows its report as a page newly opened would: the alerts open, the summary closed.
    _alertsCard->setVisible(!_alerts.isEmpty());
    _alertsSection->setTitle(DateHelper::persianDigits(qint64(_alerts.size())) +
                             QStringLiteral(" هنرجو با بیش از سه جلسه غیبت"));
    _alertsSection->setExpanded(true);
    _alertLinesView->setLines(_alertLines);
    _summary->setExpanded(false);
}

QWidget *AttendanceReportPage::buildHead()
{
    auto *top = new QWidget;
    top->setObjectName(QStringLiteral("reportTop"));
    auto *column = BoxLayouts::column(top, 12, {16, 12, 16, 0});

    // Shown by a load that brings alerts.
    column->addWidget(buildAlerts());
    _alertsCard->hide();

    auto *label = wrappedLabel(ClassLabel, _fontStyles.bodySmallRegular12(Muted), top, "classLabel");
    column->addWidget(label);
    _classes = new QComboBox(top);
    _classes->setObjectName(QStringLiteral("classFilter"));
    // As wide as the column, not as its longest name: nothing measures every class.
    _classes->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // Thousands of classes: the list is laid out from one entry's size, not by measuring each
    // as it opens.
    if (auto *entries = qobject_cast<QListView *>(_classes->view()))
        entries->setUniformItemSizes(true);
    auto *below = new DropDownBelow;
    below->setParent(_classes);
    _classes->setStyle(below);
    guardWheel(_classes);
    label->setBuddy(_classes);
    _classes->setAccessibleName(ClassLabel);
    // The page fills it with its signals blocked: every change left is a choice.
    connect(_classes, &QComboBox::currentIndexChanged, this, [this](int index) { chooseClass(index); });
    column->addWidget(_classes);

    _chips = new ChipRow(ChipRow::Flow::Strip, top);
    _chips->setObjectName(QStringLiteral("dateChips"));
    _chips->setChipName(DateName);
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

    _alertLinesView = new IconLines(lineStyles(_fontStyles));
    _alertLinesView->setObjectName(QStringLiteral("alertLines"));
    _alertLinesView->setContentsMargins(8, 0, 8, 8);
    ExpandableSection::Inputs section;
    section.icon = QStringLiteral("warning");
    section.expanded = true;
    section.titleStyle = _fontStyles.bodyBold14(AttendanceReport::AlertColor);
    _alertsSection = new ExpandableSection(section, _alertLinesView, card);
    _alertsSection->setObjectName(QStringLiteral("alertsSection"));
    layout->addWidget(_alertsSection);
    _alertsCard = card;
    return card;
}

void AttendanceReportPage::redrawFilters(bool refillClasses)
{
    _lists = _index.lists(_selectedClassId, _selectedDate);

    // The choices follow the records alone; only a load refills them.
    if (refillClasses)
        fillClasses();

    QStringList chipTexts{AllDatesText};
    int lit = _selectedDate ? -1 : 0;
    for (int index = 0; index < _lists.dateChips.size(); ++index) {
        chipTexts.append(chipText(_lists.dateChips.at(index)));
        if (_selectedDate == _lists.dateChips.at(index))
            lit = index + 1;
    }
    _chips->setChips(chipTexts, lit);

    _empty->setVisible(_items.isEmpty());
    _summary->setVisible(_selectedClassId.has_value());
    _summaryLinesView->setLines(_selectedClassId ? _summaryLines.value(*_selectedClassId) : QList<IconLines::Line>());

    _records->setCards(
        int(_lists.shownRecords.size()),
        [this](int index) { return buildRecordCard(_items.at(_lists.shownRecords.at(index))); },
        [this](QWidget *card, int index) { return refillRecordCard(card, _items.at(_lists.shownRecords.at(index))); });
}

QString AttendanceReportPage::chipText(const QString &day)
{
    auto known = _chipTexts.constFind(day);
    if (known == _chipTexts.cend()) {
        if (_chipTexts.size() > 4096)
            _chipTexts.clear();
        known = _chipTexts.insert(day, DateHelper::toPersianDate(day));
    }
    return *known;
}

void AttendanceReportPage::fillClasses()
{
    const QSignalBlocker quiet(_classes);
    if (_classIds.empty() || _lists.classChoices != _classChoices) {
        // All texts in one insertion, the ids beside them: thousands of classes are one step.
        QStringList names{AllClassesText};
        names.reserve(_lists.classChoices.size() + 1);
        _classIds.assign(1, 0);
        _classIds.reserve(size_t(_lists.classChoices.size()) + 1);
        for (const auto &[classId, name] : std::as_const(_lists.classChoices)) {
            names.append(name);
            _classIds.push_back(classId);
        }
        _classChoices = _lists.classChoices;
        _classes->clear();
        _classes->addItems(names);
    }
    int current = 0;
    if (_selectedClassId) {
        const auto chosen = std::find(_classIds.begin() + 1, _classIds.end(), *_selectedClassId);
        if (chosen != _classIds.end())
            current = int(chosen - _classIds.begin());
    }
    _classes->setCurrentIndex(current);
}

QWidget *AttendanceReportPage::buildRecordCard(const AttendanceRecord &record)
{
    auto *card = new RecordTapCard(cardFace(record), _fontStyles);
    card->setOnTap([this, record] { openRecord(record); });
    return card;
}

bool AttendanceReportPage::refillRecordCard(QWidget *card, const AttendanceRecord &record)
{
    auto *tapCard = dynamic_cast<RecordTapCard *>(card);
    if (!tapCard)
        return false;
    tapCard->refill(cardFace(record));
    tapCard->setOnTap([this, record] { openRecord(record); });
    return true;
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
    const std::optional<QString> initialDate = record.day.isEmpty() ? std::nullopt : std::optional<QString>(record.day);
    Links::open(
        Links::classSessionsPage(int(*classId), record.className, true, initialDate, 0, Links::AttendanceOpener{}),
        this);
}
