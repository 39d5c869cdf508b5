/*
 * Builds the search box as a styled frame with an icon, a line edit and a clear button, and sends
 * the user's edits and the clear press to the caller's callbacks. textEdited fires only for
 * typing, so setText reaches no callback. textChanged fires for every change, typed or set, and
 * keeps the clear button's visibility in step with the text.
 */
#include "Component/SearchBox.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include "Component/BoxLayouts.h"
#include "Component/ButtonStyles.h"
#include "Component/FontStyles.h"
#include "Platform/Palette.h"
#include "Platform/StyleSheet.h"
#include "Platform/TypedText.h"

namespace {
using Palette::Muted;
}

SearchBox::SearchBox(Inputs inputs, QWidget *parent) : QWidget(parent), _inputs(std::move(inputs))
{
    setObjectName(QStringLiteral("searchBox"));
    setLayoutDirection(Qt::RightToLeft);
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(16, 12, 16, 4);

    auto *field = new QFrame(this);
    field->setObjectName(QStringLiteral("searchFrame"));
    field->setStyleSheet(StyleSheet::card(QStringLiteral("QFrame#searchFrame"), 12));
    outer->addWidget(field);
    auto *row = BoxLayouts::row(field, 8, {12, 4, 8, 4});

    auto *icon = new QLabel(field);
    icon->setObjectName(QStringLiteral("searchIcon"));
    icon->setPixmap(Icons::pixmap(QStringLiteral("search"), 20, Muted, 2.0));
    row->addWidget(icon);

    _edit = new QLineEdit(field);
    _edit->setObjectName(QStringLiteral("searchField"));
    TypedText::dropControls(_edit);
    _edit->setPlaceholderText(_inputs.hint);
    _edit->setAccessibleName(_inputs.hint);
    // AlignAbsolute makes AlignRight mean the right edge itself rather than the trailing side, so
    // the text stays right-aligned in any layout direction.
    _edit->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
    _edit->setFrame(false);
    _edit->setStyleSheet(StyleSheet::flat(QStringLiteral("QLineEdit")));
    _edit->setMinimumHeight(40);
    const FontStyles fonts;
    fonts.bodyRegular14(Palette::Ink).applyTo(_edit);
    row->addWidget(_edit, 1);

    auto *clear = new QToolButton(field);
    clear->setObjectName(QStringLiteral("searchClear"));
    clear->setAccessibleName(QStringLiteral("پاک کردن جستجو"));
    clear->setIcon(Icons::icon(QStringLiteral("close"), 18, Muted));
    clear->setIconSize(QSize(18, 18));
    clear->setAutoRaise(true);
    clear->setCursor(Qt::PointingHandCursor);
    // Tab focus only: a mouse press on the button leaves the focus in the field.
    clear->setFocusPolicy(Qt::TabFocus);
    _clear = clear;
    row->addWidget(clear);

    // textChanged also covers setText and clear(), so the button hides after any emptying and not
    // only after typing.
    connect(_edit, &QLineEdit::textChanged, this, [this] { showClear(); });
    connect(_edit, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (_inputs.onChanged)
            _inputs.onChanged(text);
    });
    connect(clear, &QToolButton::clicked, this, [this] { this->clear(); });
    // Called once so that the button starts hidden while the field is empty.
    showClear();
}

QString SearchBox::text() const
{
    return _edit->text();
}

void SearchBox::setText(const QString &text)
{
    _edit->setText(text);
}

void SearchBox::clear()
{
    // Emptying the field fires textChanged but not textEdited, so onChanged is not called from
    // here; the branch below reports the emptying exactly once.
    _edit->clear();
    _edit->setFocus();
    if (_inputs.onCleared)
        _inputs.onCleared();
    else if (_inputs.onChanged)
        _inputs.onChanged(QString());
}

void SearchBox::showClear()
{
    // Blanks alone still count: the button shows for any text, trimmed or not.
    _clear->setVisible(!_edit->text().isEmpty());
}
