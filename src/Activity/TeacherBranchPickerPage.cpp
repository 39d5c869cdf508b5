#include "Activity/TeacherBranchPickerPage.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QFuture>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <QCoro/QCoroFuture>

#include "Activity/AddEmployeePage.h"
#include "Component/AppBarWidget.h"
#include "Component/ButtonStyles.h"
#include "Component/FontStyles.h"
#include "Component/Palette.h"
#include "Component/RecordLoad.h"
#include "Message/LoadingWidget.h"
#include "Platform/Navigator.h"
#include "Platform/PageGuard.h"
#include "Server/Addresses.h"

namespace {
// Right-aligned on screen, whatever the direction of the text itself.
constexpr Qt::Alignment RightAligned = Qt::AlignAbsolute | Qt::AlignRight | Qt::AlignVCenter;
using Palette::Violet;
using Palette::Muted;
using Palette::Ink;

// A rounded card that is one press target: a press anywhere on it toggles its check box.
class BranchRow : public QAbstractButton
{
public:
    explicit BranchRow(QWidget *parent = nullptr) : QAbstractButton(parent)
    {
        setCursor(Qt::PointingHandCursor);
        // The check box inside takes the focus and the space bar.
        setFocusPolicy(Qt::NoFocus);
    }
    QSize sizeHint() const override { return layout() ? layout()->sizeHint() : QSize(200, 64); }
    QSize minimumSizeHint() const override { return layout() ? layout()->minimumSize() : QSize(0, 64); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath box;
        box.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
        painter.fillPath(box, isDown() ? QColor(0xF3, 0xF4, 0xF6) : Qt::white);
        painter.setPen(QPen(QColor(0xE5, 0xE7, 0xEB), 1));
        painter.drawPath(box);
    }
};

// Server text as plain text (a check box's own text would read "&" as a mnemonic); presses
// pass through to the row.
QLabel *passiveLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}
} // namespace

TeacherBranchPickerPage::TeacherBranchPickerPage(int instituteId, QWidget *parent)
    : QWidget(parent), instituteId(instituteId)
{
    setObjectName(QStringLiteral("TeacherBranchPickerPage"));
    setLayoutDirection(Qt::RightToLeft);
    setAutoFillBackground(true);
    QPalette background = palette();
    background.setColor(QPalette::Window, QColor(0xF9, 0xFA, 0xFB));
    setPalette(background);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    AppBarWidget::Inputs bar;
    bar.title = Title;
    bar.logoAsset = QStringLiteral("assets/images/logo.png");
    bar.showProfile = false;
    bar.onBack = [this] {
        if (Navigator *navigator = navigatorKey())
            navigator->close(this);
    };
    column->addWidget(new AppBarWidget(bar, this));

    _stack = new QStackedWidget(this);
    column->addWidget(_stack, 1);
    _loadingWidget = new LoadingWidget(_stack);
    _stack->addWidget(_loadingWidget);
    _emptyText = new QLabel(NoBranchesText, _stack);
    _emptyText->setObjectName(QStringLiteral("noBranchesText"));
    _emptyText->setTextFormat(Qt::PlainText);
    _emptyText->setAlignment(Qt::AlignCenter);
    FontStyles().bodyRegular14(Muted).applyTo(_emptyText);
    _stack->addWidget(_emptyText);

    auto *scroll = new QScrollArea(_stack);
    scroll->setObjectName(QStringLiteral("branchList"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *list = new QWidget;
    list->setAutoFillBackground(false);
    _listColumn = new QVBoxLayout(list);
    _listColumn->setContentsMargins(16, 16, 16, 16);
    _listColumn->setSpacing(8);
    auto *heading = new QLabel(Heading, list);
    heading->setObjectName(QStringLiteral("pickerHeading"));
    heading->setTextFormat(Qt::PlainText);
    heading->setAlignment(RightAligned);
    heading->setWordWrap(true);
    FontStyles::style(FontStyles::Bold, 16, Ink).applyTo(heading);
    _listColumn->addWidget(heading);
    _listColumn->addSpacing(8);
    // The rows go in above the button once the branches are there.
    _listColumn->addSpacing(16);
    _continueButton = ButtonStyles().addRightIcon(ContinueText, QStringLiteral("person-add"), [this] { _continue(); });
    _continueButton->setObjectName(QStringLiteral("continueButton"));
    _continueButton->setFixedHeight(52);
    _listColumn->addWidget(_continueButton);
    _listColumn->addStretch(1);
    scroll->setWidget(list);
    scroll->viewport()->setAutoFillBackground(false);
    _listPage = scroll;
    _stack->addWidget(scroll);

    rebuild();
    // Once the page stands on the navigator; loaded once, never again.
    QTimer::singleShot(0, this, [this] { _loadBranches(); });
}

QWidget *TeacherBranchPickerPage::_branchTile(const InstituteBranchList &branch)
{
    auto *row = new BranchRow;
    row->setObjectName(QStringLiteral("branchTile"));
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(14, 12, 14, 12);
    line->setSpacing(12);
    auto *box = new QCheckBox(row);
    box->setObjectName(QStringLiteral("branchCheck"));
    box->setChecked(_selectedBranchIds.contains(branch.instituteBranchId));
    line->addWidget(box, 0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    FontStyles fonts;
    auto *name = passiveLabel(branch.name, row);
    name->setObjectName(QStringLiteral("branchName"));
    name->setAlignment(RightAligned);
    fonts.bodyBold14(Ink).applyTo(name);
    texts->addWidget(name);
    auto *address = passiveLabel(branch.address.isEmpty() ? NoAddressText : branch.address, row);
    address->setObjectName(QStringLiteral("branchAddress"));
    address->setAlignment(RightAligned);
    address->setWordWrap(true);
    fonts.bodySmallRegular12(Muted).applyTo(address);
    texts->addWidget(address);
    line->addLayout(texts, 1);
    auto *icon = new QLabel(row);
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    icon->setPixmap(Icons::pixmap(QStringLiteral("office-building"), 24, Violet, 2.0));
    line->addWidget(icon, 0, Qt::AlignVCenter);

    const int branchId = branch.instituteBranchId;
    connect(row, &QAbstractButton::clicked, box, &QAbstractButton::click);
    connect(box, &QAbstractButton::toggled, this, [this, branchId](bool checked) { _toggleBranch(branchId, checked); });
    return row;
}

void TeacherBranchPickerPage::_toggleBranch(int branchId, bool checked)
{
    // Tick order: an untick takes the id out, a tick puts it at the end.
    _selectedBranchIds.removeAll(branchId);
    if (checked)
        _selectedBranchIds.append(branchId);
    rebuild();
}

void TeacherBranchPickerPage::rebuild()
{
    _continueButton->setEnabled(!_selectedBranchIds.isEmpty());
    if (_loading)
        _stack->setCurrentWidget(_loadingWidget);
    else if (_branches.isEmpty())
        _stack->setCurrentWidget(_emptyText);
    else
        _stack->setCurrentWidget(_listPage);
}

void TeacherBranchPickerPage::_setLoading(bool value)
{
    _loading = value;
    rebuild();
}

QCoro::Task<> TeacherBranchPickerPage::_loadBranches()
{
    const PageGuard guard(this);
    RecordLoad load;
    load.url = Addresses::BaseUrl + Addresses::InstituteBranchesPath + QStringLiteral("filter");
    // The road drops the null entry: the request carries InstituteId alone.
    load.query = JsonQuery{{"InstituteBranchIds", nullptr}, {"InstituteId", instituteId}};
    // An answer that is no list is no branches, without a word; a bad element is toasted.
    load.notAList = RecordLoad::NotAList::KeepsQuietly;
    load.showLoading = true;
    const std::function<void(bool)> onLoading = guard.callback(&TeacherBranchPickerPage::_setLoading);
    std::optional<QList<InstituteBranchList>> loaded = co_await loadRecords<InstituteBranchList>(load, this, onLoading);
    if (!guard)
        co_return;
    if (loaded) {
        _branches = std::move(*loaded);
        // Heading and its spacing stand first; each row goes in before the button's spacing.
        int at = 2;
        for (const InstituteBranchList &branch : std::as_const(_branches))
            _listColumn->insertWidget(at++, _branchTile(branch));
    }
    _setLoading(false);
}

QCoro::Task<> TeacherBranchPickerPage::_continue()
{
    const PageGuard guard(this);
    Navigator *navigator = navigatorKey();
    if (_selectedBranchIds.isEmpty() || !navigator)
        co_return;
    const QFuture<QVariant> closed = navigator->push(new AddEmployeePage(instituteId, _selectedBranchIds, 0));
    const QVariant result = co_await closed;
    if (!guard || result.typeId() != QMetaType::Bool || !result.toBool())
        co_return;
    // Only while the picker is what the user sees: a page opened over it meanwhile stays.
    Navigator *current = navigatorKey();
    if (current && current->topPage() == this)
        current->close(this, true);
}
