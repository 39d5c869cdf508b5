/*
 * Shows a searchable list of students. The search box filters the given students by full name or
 * user name and hands the result to a list model. A delegate then paints each row from a look that
 * the caller's callback computes per student. The look is asked for on every paint and on every
 * data read, so refreshRows repaints changed checks or end texts without resetting the list.
 * Clicks and Space presses reach onPressed only for enabled rows, and an empty result swaps the
 * list for a "none found" panel.
 */
#include "Component/StudentPickList.h"

#include <QAbstractListModel>
#include <QAction>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include "Component/BoxLayouts.h"
#include "Component/ButtonStyles.h"
#include "Component/FocusMark.h"
#include "Component/FontStyles.h"
#include "Component/SearchBox.h"
#include "ListItem/PersonName.h"
#include "Platform/Digits.h"
#include "Platform/Palette.h"
#include "Platform/StyleSheet.h"
#include "Platform/Accessibility.h"

namespace {
using Palette::Charcoal;
using Palette::Divider;
using Palette::HintGrey;
using Palette::Violet;
// Row geometry in logical pixels: the row height, the gap between parts and from the row edges,
// and the sides of the avatar circle and of the checkbox.
constexpr int RowHeight = 60;
constexpr int PickPadding = 12;
constexpr int Avatar = 36;
constexpr int CheckBox = 20;
const QString RowsName = QStringLiteral("فهرست دانش‌آموزان");

// Custom roles start above Qt::UserRole, so they never clash with a built-in role.
enum Role { UserNameRole = Qt::UserRole + 1, LookRole };
} // namespace

// The shown students as rows; the looks are asked for when a row is drawn.
class StudentRowsModel : public QAbstractListModel
{
public:
    // The look callback may be empty; every row then gets a default StudentRowLook.
    explicit StudentRowsModel(std::function<StudentRowLook(const StudentList &)> look, QObject *parent)
        : QAbstractListModel(parent), _look(std::move(look))
    {
    }

    void setStudents(QList<StudentList> students)
    {
        // A full reset, since a new search may change any row; views drop their current index and
        // read every row again.
        beginResetModel();
        _students = std::move(students);
        endResetModel();
    }
    void refresh()
    {
        // Reports every row as changed, so views repaint with fresh looks while the rows and the
        // scroll stay put; with no rows there is no range to report.
        if (!_students.isEmpty())
            Q_EMIT dataChanged(index(0), index(int(_students.size()) - 1));
    }
    const StudentList &student(int row) const { return _students.at(row); }
    StudentRowLook look(int row) const { return _look ? _look(_students.at(row)) : StudentRowLook{}; }

    // A flat list: only the invisible root has rows.
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(_students.size()); }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || index.row() >= _students.size())
            return {};
        const StudentList &student = _students.at(index.row());
        switch (role) {
        case Qt::DisplayRole:
            return PersonName::plain(student.name, student.lastName, student.studentId);
        case UserNameRole:
            return student.userName;
        // For name N, last name L and end text E this passes "N L، E" to Accessibility::spoken;
        // with no end text it passes "N L" alone.
        case Qt::AccessibleTextRole: {
            // What the row's end shows (a member of the class) is read with the name.
            const QString end = look(index.row()).endText;
            const QString name = student.name + QLatin1Char(' ') + student.lastName;
            return Accessibility::spoken(end.isEmpty() ? name : name + QStringLiteral("، ") + end);
        }
        case Qt::AccessibleDescriptionRole:
            return student.userName;
        case Qt::CheckStateRole: {
            const StudentRowLook rowLook = look(index.row());
            // A look without a checked value gives no check state, so no checkbox is announced;
            // otherwise true maps to Checked and false to Unchecked.
            if (!rowLook.checked)
                return {};
            return *rowLook.checked ? Qt::Checked : Qt::Unchecked;
        }
        default:
            return {};
        }
    }
    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        if (!index.isValid())
            return Qt::NoItemFlags;
        // A disabled row has no ItemIsEnabled flag; the press handler in the constructor checks
        // the same flag, so clicks and Space both ignore it.
        return look(index.row()).enabled ? Qt::ItemIsEnabled : Qt::NoItemFlags;
    }

private:
    std::function<StudentRowLook(const StudentList &)> _look;
    QList<StudentList> _students;
};

namespace {

// One row, right to left: the checkbox, the avatar, the name over the user name, the end.
class StudentRowDelegate : public QStyledItemDelegate
{
public:
    // Reads students and looks straight from the model rather than through roles.
    explicit StudentRowDelegate(StudentRowsModel *model, QObject *parent) : QStyledItemDelegate(parent), _model(model)
    {
    }

    // No width of its own: the list makes every row as wide as its view. A row as wide as the
    // view was when it was laid out stays that wide when the vertical bar comes, and scrolls
    // sideways.
    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override { return {0, RowHeight}; }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The callback runs once for each row painted, on every repaint.
        const StudentRowLook look = _model->look(index.row());
        const StudentList &student = _model->student(index.row());
        const QRect box = option.rect;
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        // Disabled rows are drawn at half opacity and get no hover tint.
        if (!look.enabled)
            painter->setOpacity(0.5);
        else if (option.state & QStyle::State_MouseOver)
            painter->fillRect(box, Palette::withAlpha(Violet, 12));

        // Laid out from the right edge leftwards.
        int right = box.right() - PickPadding;
        // Example for a row box from x 0 to 399: right starts at 387, the checkbox spans 367 to
        // 386, right drops to 355, the avatar spans 319 to 354, and the name's right edge ends at
        // 307.
        const int middle = box.center().y();
        if (look.checked) {
            const QRect check(right - CheckBox, middle - CheckBox / 2, CheckBox, CheckBox);
            painter->setPen(QPen(*look.checked ? Violet : HintGrey, 2));
            painter->setBrush(*look.checked ? Violet : Qt::transparent);
            // Inset by 1 so that the 2-pixel pen stays inside the 20-pixel box.
            painter->drawRoundedRect(check.adjusted(1, 1, -1, -1), 4, 4);
            if (*look.checked) {
                painter->setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
                // The tick's three points are offsets from the checkbox's top-left corner.
                const QPointF points[] = {{check.left() + 5.0, check.top() + 10.5},
                                          {check.left() + 8.5, check.top() + 14.0},
                                          {check.left() + 15.0, check.top() + 6.5}};
                painter->drawPolyline(points, 3);
            }
            right -= CheckBox + PickPadding;
        }
        const QRect avatar(right - Avatar, middle - Avatar / 2, Avatar, Avatar);
        painter->setPen(Qt::NoPen);
        painter->setBrush(Palette::withAlpha(Violet, 30));
        painter->drawEllipse(avatar);
        // An inset of 8 on each side of the 36-pixel circle leaves 20 pixels, which matches the
        // pixmap's size of Avatar - 16, drawn at the device's pixel ratio.
        painter->drawPixmap(avatar.adjusted(8, 8, -8, -8),
                            Icons::pixmap(QStringLiteral("person-outline"), Avatar - 16, Violet,
                                          painter->device()->devicePixelRatioF()));
        right -= Avatar + PickPadding;

        // End content is laid out from the left edge rightwards; in this right-to-left row the
        // left side is the row's end.
        int left = box.left() + PickPadding;
        if (!look.endIcon.isEmpty() || !look.endText.isEmpty()) {
            const TextStyle endStyle = FontStyles().bodySmallRegular12(look.endColor);
            if (!look.endIcon.isEmpty()) {
                const QRect icon(left, middle - 11, 22, 22);
                painter->drawPixmap(
                    icon, Icons::pixmap(look.endIcon, 22, look.endColor, painter->device()->devicePixelRatioF()));
                left += 22 + 6;
            }
            if (!look.endText.isEmpty()) {
                // The end text's box is its measured advance plus 2, and the next part starts 6
                // pixels after that box.
                const int width = QFontMetrics(endStyle.font).horizontalAdvance(look.endText) + 2;
                painter->setFont(endStyle.font);
                painter->setPen(endStyle.color);
                painter->drawText(QRect(left, box.top(), width, box.height()), Qt::AlignVCenter | Qt::AlignLeft,
                                  look.endText);
                left += width + 6;
            }
        }

        // The name and user name get whatever lies between the end content and the avatar, clamped
        // to 0 when the end content runs past it.
        const int textWidth = std::max(0, right - left);
        const TextStyle nameStyle = FontStyles().bodyBold14(Charcoal);
        const TextStyle userStyle = FontStyles().bodySmallRegular12(HintGrey);
        const QFontMetrics nameMetrics(nameStyle.font);
        const QFontMetrics userMetrics(userStyle.font);
        // Centres the two stacked lines on the row: with line heights 20 and 16, top is middle -
        // 18.
        const int top = middle - (nameMetrics.height() + userMetrics.height()) / 2;
        // AlignAbsolute keeps both lines at the right edge, whatever the layout direction.
        const Qt::Alignment align = Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter;
        painter->setFont(nameStyle.font);
        painter->setPen(nameStyle.color);
        painter->drawText(QRect(left, top, textWidth, nameMetrics.height()), align | Qt::TextSingleLine,
                          nameMetrics.elidedText(PersonName::shown(student.name, student.lastName, student.studentId),
                                                 Qt::ElideRight, textWidth));
        painter->setFont(userStyle.font);
        painter->setPen(userStyle.color);
        painter->drawText(QRect(left, top + nameMetrics.height(), textWidth, userMetrics.height()),
                          align | Qt::TextSingleLine,
                          userMetrics.elidedText(student.userName, Qt::ElideRight, textWidth));

        // Opacity is reset so that the divider and the focus mark are drawn at full strength on
        // disabled rows too.
        painter->setOpacity(1);
        painter->setPen(QPen(Divider, 1));
        painter->drawLine(box.bottomLeft(), box.bottomRight());
        // The row the keys act on, while the list has the focus.
        if (option.state & QStyle::State_HasFocus)
            FocusMark::paint(*painter, QRectF(box), 8);
        painter->restore();
    }

private:
    StudentRowsModel *_model;
};

// Space presses the current row, as a click does.
class RowsView : public QListView
{
public:
    // Called for Space on the current row; the constructor points clicks here as well.
    std::function<void(const QModelIndex &)> onPress;

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        // Without a valid current index or a handler, Space falls through to QListView's own
        // handling.
        if (event->key() == Qt::Key_Space && currentIndex().isValid() && onPress) {
            onPress(currentIndex());
            return;
        }
        QListView::keyPressEvent(event);
    }
};

} // namespace

StudentPickList::StudentPickList(Inputs inputs, QWidget *parent) : QWidget(parent), _inputs(std::move(inputs))
{
    setObjectName(QStringLiteral("studentPickList"));
    setLayoutDirection(Qt::RightToLeft);
    auto *column = BoxLayouts::column(this, 8);

    // No onCleared is given, so the clear button calls onChanged with an empty string, which shows
    // every student again.
    _search = new SearchBox(
        {.hint = SearchHint, .onChanged = [this](const QString &text) { applySearch(text); }, .onCleared = {}}, this);
    _search->setObjectName(QStringLiteral("studentSearch"));
    column->addWidget(_search);

    // Widgets from addCountLineWidget are appended after the stretch, so they sit at the far end
    // of the count line.
    _countLine = new QHBoxLayout;
    _countLine->setSpacing(8);
    _count = new QLabel(this);
    _count->setObjectName(QStringLiteral("studentCount"));
    _count->setTextFormat(Qt::PlainText);
    FontStyles().bodySmallRegular12(HintGrey).applyTo(_count);
    _countLine->addWidget(_count);
    _countLine->addStretch(1);
    column->addLayout(_countLine);

    auto *rule = new QFrame(this);
    rule->setFixedHeight(1);
    rule->setStyleSheet(StyleSheet().background(Palette::Divider).noBorder());
    column->addWidget(rule);

    _model = new StudentRowsModel(_inputs.look, this);
    // Made without a parent; the stack takes ownership when it is added there.
    auto *view = new RowsView;
    view->onPress = [this](const QModelIndex &index) {
        // The same gate serves mouse clicks and Space, so both reach onPressed only for enabled
        // rows.
        if (index.isValid() && (_model->flags(index) & Qt::ItemIsEnabled) && _inputs.onPressed)
            _inputs.onPressed(_model->student(index.row()));
    };
    _rows = view;
    _rows->setObjectName(QStringLiteral("studentRows"));
    _rows->setAccessibleName(RowsName);
    _rows->setModel(_model);
    _rows->setItemDelegate(new StudentRowDelegate(_model, _rows));
    // Every row is RowHeight tall, so the view can skip measuring each row.
    _rows->setUniformItemSizes(true);
    _rows->setMouseTracking(true);
    _rows->setFrameShape(QFrame::NoFrame);
    // Checks come from the look callback, not from selection, so selection is turned off.
    _rows->setSelectionMode(QAbstractItemView::NoSelection);
    _rows->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _rows->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // The lambda captures the view, which lives inside this widget's stack and so as long as the
    // connection.
    connect(_rows, &QListView::clicked, this, [view](const QModelIndex &index) { view->onPress(index); });

    _empty = new QWidget;
    _empty->setObjectName(QStringLiteral("studentsEmpty"));
    auto *emptyColumn = new QVBoxLayout(_empty);
    emptyColumn->addStretch(1);
    auto *emptyIcon = new QLabel(_empty);
    // The icon is rendered at this widget's pixel ratio as it stands at construction.
    emptyIcon->setPixmap(Icons::pixmap(QStringLiteral("person-search"), 56, HintGrey, devicePixelRatioF()));
    emptyColumn->addWidget(emptyIcon, 0, Qt::AlignHCenter);
    auto *emptyText = new QLabel(NoneFoundText, _empty);
    emptyText->setObjectName(QStringLiteral("studentsEmptyText"));
    emptyText->setTextFormat(Qt::PlainText);
    FontStyles().bodyRegular14(HintGrey).applyTo(emptyText);
    emptyColumn->addWidget(emptyText, 0, Qt::AlignHCenter);
    emptyColumn->addStretch(1);

    _stack = new QStackedWidget(this);
    _stack->addWidget(_rows);
    _stack->addWidget(_empty);
    column->addWidget(_stack, 1);
    // Starts with an empty search: every student is shown, the count is set, and onShownChanged
    // runs once from within the constructor.
    applySearch(QString());
}

QList<StudentList> StudentPickList::searchStudents(const QList<StudentList> &students, const QString &text)
{
    // Example: "  Ra " becomes "ra" and matches any student whose "name lastName" or user name
    // contains "ra", ignoring case; text that is empty after trimming returns the list unchanged.
    const QString q = text.trimmed().toLower();
    if (q.isEmpty())
        return students;
    QList<StudentList> found;
    for (const StudentList &student : students) {
        // The single space joins the two names, so a query that runs across first and last name
        // with one space still matches.
        const QString fullName = (student.name + QLatin1Char(' ') + student.lastName).toLower();
        if (fullName.contains(q) || student.userName.toLower().contains(q))
            found.append(student);
    }
    return found;
}

void StudentPickList::applySearch(const QString &text)
{
    // The order matters: the model, the count and the visible page are all updated before
    // onShownChanged, so the callback sees the new state.
    _shown = searchStudents(_inputs.students, text);
    _model->setStudents(_shown);
    _count->setText(countText());
    // The cast gives both branches of the conditional the same type, QWidget *.
    _stack->setCurrentWidget(_shown.isEmpty() ? _empty : static_cast<QWidget *>(_rows));
    if (_inputs.onShownChanged)
        _inputs.onShownChanged();
}

void StudentPickList::refreshRows()
{
    // For changes to the looks alone: rows repaint without a reset, so the scroll and the current
    // row are kept.
    _model->refresh();
    _rows->viewport()->update();
}

void StudentPickList::addCountLineWidget(QWidget *widget)
{
    _countLine->addWidget(widget);
}

QString StudentPickList::countText() const
{
    // The count in Persian digits followed by CountSuffix, for the students now shown, not for all
    // students given.
    return Digits::persian(_shown.size()) + CountSuffix;
}

QLineEdit *StudentPickList::searchField() const
{
    return _search->lineEdit();
}

bool StudentPickList::showsEmpty() const
{
    // True after a search that matched no student, including when no students were given at all.
    return _stack->currentWidget() == _empty;
}
