#include "Activity/ShowAllLevelsPage.h"

#include <QFuture>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVBoxLayout>

#include <QCoro/QCoroFuture>

#include "Activity/AddLevelPage.h"
#include "Component/AppBarWidget.h"
#include "Component/BidiText.h"
#include "Component/ClampedLabel.h"
#include "Component/ConfirmDialog.h"
#include "Component/EmptyState.h"
#include "Component/FloatingActionButton.h"
#include "Component/ListBody.h"
#include "Component/Palette.h"
#include "Component/RecordCard.h"
#include "Component/RecordLoad.h"
#include "Component/RecordWrite.h"
#include "Platform/Navigator.h"
#include "Platform/PageGuard.h"
#include "Server/Addresses.h"
#include "Server/GetData.h"

namespace {
using Palette::Violet;
using Palette::TileGrey;
using Palette::Muted;

// Three stacked sheets: the levels' sign. Drawn, as the icon set has none.
QPixmap layersIcon(int size, QColor color)
{
    const qreal ratio = 2.0;
    QPixmap pixmap(qRound(size * ratio), qRound(size * ratio));
    pixmap.fill(Qt::transparent);
    pixmap.setDevicePixelRatio(ratio);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal w = size;
    const qreal sheet = w * 0.28;
    for (int i = 2; i >= 0; --i) {
        const qreal top = w * 0.12 + i * w * 0.2;
        QPainterPath path;
        path.moveTo(w / 2, top);
        path.lineTo(w * 0.92, top + sheet / 2);
        path.lineTo(w / 2, top + sheet);
        path.lineTo(w * 0.08, top + sheet / 2);
        path.closeSubpath();
        painter.setPen(QPen(i == 0 ? Qt::transparent : Qt::white, w * 0.05));
        painter.setBrush(color);
        painter.drawPath(path);
    }
    return pixmap;
}

// A light back action: close the page.
} // namespace

ShowAllLevelsPage::ShowAllLevelsPage(int instituteId, QWidget *parent) : QWidget(parent), instituteId(instituteId)
{
    setObjectName(QStringLiteral("ShowAllLevelsPage"));
    setLayoutDirection(Qt::RightToLeft);
    setAutoFillBackground(true);
    QPalette background = palette();
    background.setColor(QPalette::Window, QColor(0xF9, 0xFA, 0xFB));
    setPalette(background);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    _appBar = new AppBarWidget(AppBarWidget::Inputs{}, this);
    column->addWidget(_appBar);
    column->addWidget(_buildHeader());
    _body = new ListBody(_buildEmptyState(), this);
    column->addWidget(_body, 1);

    auto *add = new FloatingActionButton(
        QStringLiteral("plus"), [this] { _goToAddLevel(); }, this);
    add->setObjectName(QStringLiteral("addLevelButton"));

    rebuild();
    // Once the page stands on the navigator.
    QTimer::singleShot(0, this, [this] { _loadLevels(); });
}

QWidget *ShowAllLevelsPage::_buildHeader()
{
    auto *header = new QWidget(this);
    header->setObjectName(QStringLiteral("levelsHeader"));
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(16, 16, 16, 12);
    row->setSpacing(12);

    auto *titles = new QVBoxLayout;
    titles->setSpacing(4);
    auto *title = new QLabel(HeaderTitle, header);
    title->setTextFormat(Qt::PlainText);
    _fontStyles.titleBold18(QColor(0x11, 0x18, 0x27)).applyTo(title);
    titles->addWidget(title);
    auto *subtitle = new QLabel(HeaderSubtitle, header);
    subtitle->setTextFormat(Qt::PlainText);
    _fontStyles.bodyRegular14(Muted).applyTo(subtitle);
    titles->addWidget(subtitle);
    row->addLayout(titles);
    row->addStretch(1);

    auto *chip = new QFrame(header);
    chip->setObjectName(QStringLiteral("levelsCountChip"));
    chip->setStyleSheet(QStringLiteral("QFrame#levelsCountChip { background: #F3F4F6; border-radius: 16px; }"));
    auto *chipRow = new QHBoxLayout(chip);
    chipRow->setContentsMargins(12, 6, 12, 6);
    chipRow->setSpacing(6);
    auto *icon = new QLabel(chip);
    icon->setPixmap(layersIcon(18, Violet));
    chipRow->addWidget(icon);
    _count = new QLabel(chip);
    _count->setObjectName(QStringLiteral("levelsCount"));
    _count->setTextFormat(Qt::PlainText);
    _fontStyles.bodyBold14(Violet).applyTo(_count);
    chipRow->addWidget(_count);
    auto *word = new QLabel(CountWord, chip);
    word->setTextFormat(Qt::PlainText);
    _fontStyles.bodyRegular14(Violet).applyTo(word);
    chipRow->addWidget(word);
    row->addWidget(chip, 0, Qt::AlignVCenter);
    return header;
}

EmptyState::Inputs ShowAllLevelsPage::_buildEmptyState()
{
    EmptyState::Inputs inputs;
    inputs.icon = layersIcon(44, QColor(0x9C, 0xA3, 0xAF));
    inputs.title = EmptyTitle;
    inputs.subtitle = EmptySubtitle;
    inputs.actionText = EmptyAction;
    inputs.onAction = [this] { _goToAddLevel(); };
    return inputs;
}

QWidget *ShowAllLevelsPage::_buildLevelCard(const LevelList &level)
{
    auto *content = new QWidget;
    auto *row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    row->addWidget(RecordCard::iconTile(layersIcon(24, Violet), 48, TileGrey, 12, content), 0, Qt::AlignTop);
    auto *name =
        new ClampedLabel(level.name, _fontStyles.titleBold18(QColor(0x11, 0x18, 0x27)), 2, Qt::AlignCenter, content);
    name->setObjectName(QStringLiteral("levelName"));
    row->addWidget(name, 1);

    auto *edit = _buttonStyles.editByIconButton12Bold(ButtonStyles::EditText, [this, level] { _goToEditLevel(level); });
    edit->setObjectName(QStringLiteral("editButton"));
    auto *remove = _buttonStyles.deleteByIconButton12Bold([this, level] { _showDeleteDialog(level); });
    remove->setObjectName(QStringLiteral("deleteButton"));
    auto *card = new RecordCard(content, {{edit, 0}, {remove, 0}});
    card->setObjectName(QStringLiteral("levelCard"));
    return card;
}

void ShowAllLevelsPage::rebuild()
{
    _count->setText(QString::number(_levels.size()));
    _body->setLoading(_loads.isLoading());

    AppBarWidget::Inputs bar;
    bar.title = Title;
    bar.logoAsset = QStringLiteral("assets/images/logo.png");
    bar.showProfile = false;
    bar.onProfile = [] {};
    bar.onBack = closePage;
    // The list's refresh; neither the loading indicator nor the empty state offers one.
    if (_body->shown() == ListBody::Shown::Cards)
        bar.onRefresh = [this] { _loadLevels(); };
    _appBar->setInputs(std::move(bar));
}

void ShowAllLevelsPage::setLevels(QList<LevelList> levels)
{
    _levels = std::move(levels);
    // Cards are made as they come into view; a name of two lines makes a taller card.
    _body->setCards(int(_levels.size()), [this](int index) { return _buildLevelCard(_levels.at(index)); });
    rebuild();
}

void ShowAllLevelsPage::_toggleLoading(bool value)
{
    _loads.count(value);
    rebuild();
}

QCoro::Task<> ShowAllLevelsPage::_loadLevels()
{
    const PageGuard guard(this);
    RecordLoad load;
    load.url = Addresses::BaseUrl + Addresses::LevelsPath + QStringLiteral("filter");
    load.query = JsonQuery{{"instituteId", instituteId}};
    load.consolePrefix = LoadErrorPrefix;
    load.showLoading = true;
    load.loads = &_loads;
    const std::function<void(bool)> onLoading = guard.callback(&ShowAllLevelsPage::_toggleLoading);
    std::optional<QList<LevelList>> loaded = co_await loadRecords<LevelList>(load, this, onLoading);
    if (!guard || !loaded)
        co_return;
    setLevels(std::move(*loaded));
}

QCoro::Task<> ShowAllLevelsPage::_showDeleteDialog(LevelList level)
{
    const PageGuard guard(this);
    ConfirmDialogLook look;
    look.title = DeleteTitle;
    look.message = QStringLiteral("آیا از حذف «") + BidiText::serverText(level.name) +
                   QStringLiteral("» مطمئن هستید؟") + QLatin1Char('\n') +
                   QStringLiteral("این عملیات قابل بازگشت نیست.");
    look.cancelText = QStringLiteral("انصراف");
    look.confirmText = ButtonStyles::DeleteText;
    look.icon = QStringLiteral(":/assets/images/delete.png");
    look.outlinedCancel = false;
    look.closeOnTapOutside = true;
    look.destructive = true;
    const bool confirmed = co_await askConfirmation(look);
    if (!guard || !confirmed)
        co_return;
    _deleteLevel(level);
}

QCoro::Task<> ShowAllLevelsPage::_deleteLevel(LevelList level)
{
    const PageGuard guard(this);
    RecordWrite action;
    action.verb = RecordWrite::Verb::Delete;
    action.url = Addresses::BaseUrl + Addresses::LevelsPath + QStringLiteral("delete");
    action.body = DeleteIdsBody::of(DeleteIdsBody::LevelIds, level.levelId);
    action.successText = DeletedText;
    action.fallbackText = DeleteFailedText;
    action.showLoading = true;
    const std::function<void(bool)> onLoading = guard.callback(&ShowAllLevelsPage::_toggleLoading);
    const WriteOutcome deleted = co_await writeRecord(action, this, onLoading);
    if (!guard || !deleted)
        co_return;
    _loadLevels();
}

QCoro::Task<> ShowAllLevelsPage::_goToAddLevel()
{
    const PageGuard guard(this);
    Navigator *navigator = navigatorKey();
    if (!navigator)
        co_return;
    const QFuture<QVariant> closed = navigator->push(new AddLevelPage(instituteId));
    const QVariant result = co_await closed;
    if (!guard || !isExactlyTrue(result))
        co_return;
    _loadLevels();
}

QCoro::Task<> ShowAllLevelsPage::_goToEditLevel(LevelList level)
{
    const PageGuard guard(this);
    Navigator *navigator = navigatorKey();
    if (!navigator)
        co_return;
    const QFuture<QVariant> closed = navigator->push(new EditLevelPage(level));
    const QVariant result = co_await closed;
    if (!guard || !isExactlyTrue(result))
        co_return;
    _loadLevels();
}
