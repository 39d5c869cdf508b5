/*
 * Builds the accent-coloured top bar: a back button, the title label and a row that holds the
 * action buttons added later, all in one row over a flat violet fill. The back button and every
 * action come from whiteIconButton, so they share size and tint. The bar's height is pinned to
 * BarHeight both by setFixedHeight and by sizeHint.
 */
#include "Component/PlainAppBar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>

#include "Component/AppBarWidget.h"
#include "Component/BoxLayouts.h"
#include "Component/ButtonStyles.h"
#include "Component/FontStyles.h"
#include "Component/PageParts.h"
#include "Platform/Navigator.h"
#include "Platform/Palette.h"

namespace {

using Palette::Violet;

QToolButton *whiteIconButton(const QString &icon, const QString &tooltip, const QString &objectName)
{
    QToolButton *button = PageParts::roundIconButton(icon, Qt::white, 48, Palette::withAlpha(Palette::White, 30));
    button->setObjectName(objectName);
    button->setToolTip(tooltip);
    button->setAccessibleName(tooltip);
    return button;
}

} // namespace

PlainAppBar::PlainAppBar(QString title, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("plainAppBar"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(BarHeight);

    // Back is given an empty tooltip, so whiteIconButton leaves it without a spoken name; the next
    // line gives it the shared AppBarWidget::BackName.
    QToolButton *back = whiteIconButton(QStringLiteral("arrow-right"), QString(), QStringLiteral("backButton"));
    back->setAccessibleName(AppBarWidget::BackName);
    // The lambda captures nothing and looks up the navigator at click time; when navigatorKey()
    // gives null, the click does nothing.
    connect(back, &QToolButton::clicked, this, [] {
        if (Navigator *navigator = navigatorKey())
            navigator->maybePop();
    });

    _title = new QLabel(title);
    _title->setObjectName(QStringLiteral("plainAppBarTitle"));
    // Plain text, so a title that contains markup shows exactly as typed.
    _title->setTextFormat(Qt::PlainText);
    FontStyles::style(FontStyles::SemiBold, 18, Qt::white).applyTo(_title);

    _actions = new QWidget;
    BoxLayouts::row(_actions, 0);

    auto *row = BoxLayouts::row(this, 8, {4, 4, 4, 4});
    row->addWidget(back);
    // Only the title stretches, which pushes the actions to the far end of the row.
    row->addWidget(_title, 1);
    row->addWidget(_actions);
}

QToolButton *PlainAppBar::addAction(const QString &icon, const QString &tooltip, const QString &objectName)
{
    QToolButton *button = whiteIconButton(icon, tooltip, objectName);
    _actions->layout()->addWidget(button);
    return button;
}

QString PlainAppBar::title() const
{
    return _title->text();
}

QSize PlainAppBar::sizeHint() const
{
    // The width comes from the layout, and the height stays pinned, so no layout offers the bar
    // more room.
    return {QWidget::sizeHint().width(), BarHeight};
}

void PlainAppBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Violet);
}
