#include "Activity/StudentBranchPickerPage.h"

#include <QAbstractButton>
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

#include "Activity/AddStudentPage.h"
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
using Palette::Violet;
using Palette::Muted;

// A flat rounded card that is one button: everything on it opens the branch.
class BranchCard : public QAbstractButton
{
public:
    explicit BranchCard(QWidget *parent = nullptr) : QAbstractButton(parent)
    {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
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
        painter.setPen(QPen(hasFocus() ? Violet : QColor(0xE5, 0xE7, 0xEB), 1));
        painter.drawPath(box);
    }
};

QLabel *passiveLabel(QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}
} // namespace

StudentBranchPickerPage::StudentBranchPickerPage(int instituteId, QWidget *parent)
    : QWidget(parent), instituteId(instituteId)
{
    setObjectName(QStringLiteral("StudentBranchPickerPage"));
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
    _list = new QWidget;
    _listColumn = new QVBoxLayout(_list);
    _listColumn->setContentsMargins(16, 16, 16, 16);
    _listColumn->setSpacing(8);
    scroll->setWidget(_list);
    scroll->viewport()->setAutoFillBackground(false);
    _list->setAutoFillBackground(false);
    _stack->addWidget(scroll);

    rebuild();
    QTimer::singleShot(0, this, [this] { _load(); });
}

QWidget *StudentBranchPickerPage::_buildBranchCard(const InstituteBranchList &branch)
{
    auto *card = new BranchCard(_list);
    card->setObjectName(QStringLiteral("branchCard"));
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(14, 12, 14, 12);
    row->setSpacing(12);
    auto *icon = passiveLabel(card);
    icon->setPixmap(Icons::pixmap(QStringLiteral("office-building"), 28, Violet, 2.0));
    row->addWidget(icon, 0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    FontStyles fonts;
    auto *name = passiveLabel(card);
    name->setObjectName(QStringLiteral("branchName"));
    name->setText(branch.name);
    fonts.bodyBold14(QColor(0x11, 0x18, 0x27)).applyTo(name);
    texts->addWidget(name);
    auto *address = passiveLabel(card);
    address->setObjectName(QStringLiteral("branchAddress"));
    address->setText(branch.address.isEmpty() ? NoAddressText : branch.address);
    address->setWordWrap(true);
    fonts.bodySmallRegular12(Muted).applyTo(address);
    texts->addWidget(address);
    row->addLayout(texts, 1);
    auto *chevron = passiveLabel(card);
    chevron->setPixmap(Icons::pixmap(QStringLiteral("chevron-left"), 20, Muted, 2.0));
    row->addWidget(chevron, 0, Qt::AlignVCenter);
    const int branchId = branch.instituteBranchId;
    connect(card, &QAbstractButton::clicked, this, [this, branchId] { _choose(branchId); });
    return card;
}

void StudentBranchPickerPage::rebuild()
{
    if (_loading) {
        _stack->setCurrentWidget(_loadingWidget);
        return;
    }
    if (_branches.isEmpty()) {
        _stack->setCurrentWidget(_emptyText);
        return;
    }
    _stack->setCurrentIndex(2);
}

void StudentBranchPickerPage::_setLoading(bool value)
{
    _loading = value;
    rebuild();
}

QCoro::Task<> StudentBranchPickerPage::_load()
{
    const PageGuard guard(this);
    RecordLoad load;
    load.url = Addresses::BaseUrl + Addresses::InstituteBranchesPath + QStringLiteral("filter");
    // The road drops the null entry: the request carries InstituteId alone.
    load.query = JsonQuery{{"InstituteBranchIds", nullptr}, {"InstituteId", instituteId}};
    load.showLoading = true;
    const std::function<void(bool)> onLoading = guard.callback(&StudentBranchPickerPage::_setLoading);
    std::optional<QList<InstituteBranchList>> loaded =
        co_await loadRecords<InstituteBranchList>(load, this, onLoading);
    if (!guard)
        co_return;
    if (loaded) {
        _branches = std::move(*loaded);
        for (const InstituteBranchList &branch : std::as_const(_branches))
            _listColumn->addWidget(_buildBranchCard(branch));
        _listColumn->addStretch(1);
    }
    _setLoading(false);
}

QCoro::Task<> StudentBranchPickerPage::_choose(int branchId)
{
    const PageGuard guard(this);
    Navigator *navigator = navigatorKey();
    if (!navigator)
        co_return;
    const QFuture<QVariant> closed = navigator->push(new AddStudentPage(branchId));
    const QVariant result = co_await closed;
    if (!guard || result.typeId() != QMetaType::Bool || !result.toBool())
        co_return;
    // Only while the picker is what the user sees: a page opened over it meanwhile stays.
    Navigator *current = navigatorKey();
    if (current && current->topPage() == this)
        current->close(this, true);
}
