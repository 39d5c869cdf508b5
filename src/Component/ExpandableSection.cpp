/*
 * Builds a flat tool-button header holding an optional icon, the title and a chevron, above a
 * caller-supplied content widget that it reparents to itself. A click on the header toggles the
 * section. setExpanded is the only path that changes `_expanded`: on a real change it shows or
 * hides the content, turns the chevron and emits expandedChanged. The header's accessible name is
 * the title, followed by the owner when one is given.
 */
#include "Component/ExpandableSection.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include "Component/BoxLayouts.h"
#include "Component/ButtonStyles.h"
#include "Platform/Palette.h"
#include "Platform/StyleSheet.h"

namespace {
using Palette::Muted;
} // namespace

ExpandableSection::ExpandableSection(Inputs inputs, QWidget *content, QWidget *parent)
    : QWidget(parent), _expanded(inputs.expanded), _header(new QToolButton(this)), _content(content),
      _owner(inputs.owner)
{
    setObjectName(QStringLiteral("expandableSection"));
    auto *column = BoxLayouts::column(this, 4);

    _header->setObjectName(QStringLiteral("sectionHeader"));
    _header->setAutoRaise(true);
    _header->setCursor(Qt::PointingHandCursor);
    _header->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    _header->setStyleSheet(StyleSheet::flat(QStringLiteral("QToolButton")));
    auto *line = BoxLayouts::row(_header, 8, {4, 6, 4, 6});
    if (!inputs.icon.isEmpty()) {
        auto *icon = new QLabel(_header);
        icon->setPixmap(Icons::pixmap(inputs.icon, 20, Palette::Violet, devicePixelRatioF()));
        // The child labels ignore the mouse, so every click on the header reaches the button.
        icon->setAttribute(Qt::WA_TransparentForMouseEvents);
        line->addWidget(icon);
    }
    _title = new QLabel(inputs.title, _header);
    _title->setObjectName(QStringLiteral("sectionTitle"));
    _title->setTextFormat(Qt::PlainText);
    _title->setAttribute(Qt::WA_TransparentForMouseEvents);
    inputs.titleStyle.value_or(FontStyles().bodySemiBold14()).applyTo(_title);
    line->addWidget(_title, 1);
    refreshName();
    _chevron = new QLabel(_header);
    _chevron->setAttribute(Qt::WA_TransparentForMouseEvents);
    line->addWidget(_chevron);
    // The button's minimum height follows its child row, so the icon and the title are not
    // clipped.
    _header->setMinimumHeight(line->sizeHint().height());
    connect(_header, &QToolButton::clicked, this, [this] { toggle(); });
    column->addWidget(_header);

    if (_content) {
        _content->setParent(this);
        column->addWidget(_content);
        // The content's first visibility matches the initial expanded state.
        _content->setVisible(_expanded);
    }
    refreshChevron();
}

void ExpandableSection::setTitle(const QString &title)
{
    _title->setText(title);
    refreshName();
    // A new title can change the row's height, so the minimum is recomputed.
    _header->setMinimumHeight(_header->layout()->sizeHint().height());
}

QString ExpandableSection::title() const
{
    return _title->text();
}

void ExpandableSection::refreshName()
{
    // The owner follows the title after a separator, so alike sections in one list read
    // differently.
    _header->setAccessibleName(_owner.isEmpty() ? _title->text() : _title->text() + QStringLiteral("، ") + _owner);
}

void ExpandableSection::setExpanded(bool expanded)
{
    if (expanded == _expanded)
        return;
    _expanded = expanded;
    if (_content)
        _content->setVisible(expanded);
    refreshChevron();
    Q_EMIT expandedChanged(expanded);
}

void ExpandableSection::refreshChevron()
{
    // Down while closed, up while open, whichever way the line runs.
    QPixmap chevron = Icons::pixmap(QStringLiteral("chevron-left"), 18, Muted, devicePixelRatioF());
    chevron = chevron.transformed(QTransform().rotate(_expanded ? 90 : -90));
    // The screen's ratio is set on the rotated pixmap, so it draws at 18 logical pixels.
    chevron.setDevicePixelRatio(devicePixelRatioF());
    _chevron->setPixmap(chevron);
}
