#include "Component/BranchPicker.h"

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

#include "Component/BoxLayouts.h"
#include "Component/ButtonStyles.h"
#include "Component/FontStyles.h"
#include "Message/LoadingWidget.h"
#include "Platform/Navigator.h"
#include "Platform/PageGuard.h"
#include "Platform/Palette.h"
#include "Server/Addresses.h"

namespace {
using Palette::Ink;
using Palette::Muted;
using Palette::Violet;

// Right-aligned on screen, whatever the direction of the text itself.
constexpr Qt::Alignment PickerRightAligned = Qt::AlignAbsolute | Qt::AlignRight | Qt::AlignVCenter;

// A flat rounded card that is one press target. A card that opens its branch takes the focus
// and shows it; a ticked one leaves the focus and the space bar to its check box.
class PickerCard : public QAbstractButton
{
public:
    PickerCard(bool focusable, QWidget *parent) : QAbstractButton(parent), _focusable(focusable)
    {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(focusable ? Qt::StrongFocus : Qt::NoFocus);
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
        painter.fillPath(box, isDown() ? Palette::TileGrey : Qt::white);
        painter.setPen(QPen(_focusable && hasFocus() ? Violet : Palette::Divider, 1));
        painter.drawPath(box);
    }

private:
    const bool _focusable;
};

// Server text as plain text (a check box's own text would read "&" as a mnemonic); presses
// pass through to the card.
QLabel *pickerLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

QLabel *pickerIcon(const QString &name, int size, const QColor &color, QWidget *parent)
{
    QLabel *icon = pickerLabel(QString(), parent);
    icon->setPixmap(Icons::pixmap(name, size, color, 2.0));
    return icon;
}
} // namespace

BranchPicker::BranchPicker(QWidget *page, Inputs inputs) : QWidget(page), _page(page), _inputs(std::move(inputs))
{
    setObjectName(QStringLiteral("branchPicker"));
    _frame = PageFrame(page, {.bar = {.title = _inputs.title, .showProfile = false}, .back = PageFrame::Back::Close});
    _frame.addBody(this);
    auto *column = BoxLayouts::column(this, 0);

    _stack = new QStackedWidget(this);
    column->addWidget(_stack);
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
    _listColumn = BoxLayouts::column(list, 8, {16, 16, 16, 16});
    if (_inputs.many) {
        auto *heading = new QLabel(_inputs.heading, list);
        heading->setObjectName(QStringLiteral("pickerHeading"));
        heading->setTextFormat(Qt::PlainText);
        heading->setAlignment(PickerRightAligned);
        heading->setWordWrap(true);
        FontStyles::style(FontStyles::Bold, 16, Ink).applyTo(heading);
        _listColumn->addWidget(heading);
        _listColumn->addSpacing(8);
        // The cards go in here, above the button, once the branches are there.
        _listColumn->addSpacing(16);
        _continueButton = ButtonStyles().addRightIcon(_inputs.continueText, QStringLiteral("person-add"),
                                                      [this] { continueWithSelection(); });
        _continueButton->setObjectName(QStringLiteral("continueButton"));
        _continueButton->setFixedHeight(52);
        _listColumn->addWidget(_continueButton);
    }
    _listColumn->addStretch(1);
    scroll->setWidget(list);
    scroll->viewport()->setAutoFillBackground(false);
    _listPage = scroll;
    _stack->addWidget(scroll);

    _show();
    // Once the page stands on the navigator; loaded once, never again.
    QTimer::singleShot(0, this, [this] { _load(); });
}

QWidget *BranchPicker::_card(const InstituteBranchList &branch)
{
    const bool many = _inputs.many;
    auto *card = new PickerCard(!many, nullptr);
    card->setObjectName(many ? QStringLiteral("branchTile") : QStringLiteral("branchCard"));
    card->setAccessibleName(branch.name);
    card->setAccessibleDescription(branch.address);
    auto *row = BoxLayouts::row(card, 12, {14, 12, 14, 12});
    QCheckBox *box = nullptr;
    if (many) {
        box = new QCheckBox(card);
        box->setObjectName(QStringLiteral("branchCheck"));
        box->setChecked(_selected.contains(branch.instituteBranchId));
        box->setAccessibleName(branch.name);
        // The card and its box are one choice: the keys and a screen reader go to the box.
        card->setFocusProxy(box);
        row->addWidget(box, 0, Qt::AlignVCenter);
    } else {
        row->addWidget(pickerIcon(QStringLiteral("office-building"), 28, Violet, card), 0, Qt::AlignVCenter);
    }
    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    FontStyles fonts;
    QLabel *name = pickerLabel(branch.name, card);
    name->setObjectName(QStringLiteral("branchName"));
    fonts.bodyBold14(Ink).applyTo(name);
    texts->addWidget(name);
    QLabel *address = pickerLabel(branch.address.isEmpty() ? _inputs.noAddressText : branch.address, card);
    address->setObjectName(QStringLiteral("branchAddress"));
    address->setWordWrap(true);
    fonts.bodySmallRegular12(Muted).applyTo(address);
    texts->addWidget(address);
    row->addLayout(texts, 1);

    const int branchId = branch.instituteBranchId;
    if (many) {
        name->setAlignment(PickerRightAligned);
        address->setAlignment(PickerRightAligned);
        row->addWidget(pickerIcon(QStringLiteral("office-building"), 24, Violet, card), 0, Qt::AlignVCenter);
        connect(card, &QAbstractButton::clicked, box, &QAbstractButton::click);
        connect(box, &QAbstractButton::toggled, this, [this, branchId](bool checked) { _toggle(branchId, checked); });
    } else {
        row->addWidget(pickerIcon(QStringLiteral("chevron-left"), 20, Muted, card), 0, Qt::AlignVCenter);
        connect(card, &QAbstractButton::clicked, this, [this, branchId] { _open({branchId}); });
    }
    return card;
}

void BranchPicker::_toggle(int branchId, bool checked)
{
    // Tick order: an untick takes the id out, a tick puts it at the end.
    _selected.removeAll(branchId);
    if (checked)
        _selected.append(branchId);
    _show();
}

void BranchPicker::_show()
{
    if (_continueButton)
        _continueButton->setEnabled(!_selected.isEmpty());
    if (_loading)
        _stack->setCurrentWidget(_loadingWidget);
    else if (_branches.isEmpty())
        _stack->setCurrentWidget(_emptyText);
    else
        _stack->setCurrentWidget(_listPage);
}

void BranchPicker::_setLoading(bool value)
{
    _loading = value;
    _show();
}

QCoro::Task<> BranchPicker::_load()
{
    const PageGuard guard(this);
    RecordLoad load;
    load.url = Addresses::BaseUrl + Addresses::InstituteBranchesPath + QStringLiteral("filter");
    // The road drops the null entry: the request carries InstituteId alone.
    load.query = JsonQuery{{"InstituteBranchIds", nullptr}, {"InstituteId", _inputs.instituteId}};
    load.notAList = _inputs.notAList;
    load.showLoading = true;
    const std::function<void(bool)> onLoading = guard.callback(&BranchPicker::_setLoading);
    std::optional<QList<InstituteBranchList>> loaded = co_await loadRecords<InstituteBranchList>(load, this, onLoading);
    if (!guard)
        co_return;
    if (loaded) {
        _branches = std::move(*loaded);
        // Many: the heading and its spacing stand first, each card goes in before the button's
        // spacing; one: the cards stand before the stretch.
        int at = _inputs.many ? 2 : 0;
        for (const InstituteBranchList &branch : std::as_const(_branches))
            _listColumn->insertWidget(at++, _card(branch));
    }
    _setLoading(false);
}

QCoro::Task<> BranchPicker::continueWithSelection()
{
    if (!_selected.isEmpty())
        co_await _open(_selected);
}

QCoro::Task<> BranchPicker::_open(QList<int> branchIds)
{
    const PageGuard guard(this);
    const QFuture<QVariant> closed = Links::push(_inputs.next(branchIds), _page);
    const QVariant result = co_await closed;
    if (!guard || result.typeId() != QMetaType::Bool || !result.toBool())
        co_return;
    // Only while the picker is what the user sees: a page opened over it meanwhile stays.
    Navigator *current = navigatorKey();
    if (current && current->topPage() == _page)
        current->close(_page, true);
}

BranchPickerPage::BranchPickerPage(const QString &objectName, BranchPicker::Inputs inputs, QWidget *parent)
    : QWidget(parent), instituteId(inputs.instituteId)
{
    setObjectName(objectName);
    _picker = new BranchPicker(this, std::move(inputs));
}
