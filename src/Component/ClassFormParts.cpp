/*
 * Builds the shared widgets of the class forms and their dialogs: violet outlined and filled
 * buttons, the FormDialog inputs, icon buttons, plain labels, count chips and cards. detach and
 * clearLayout remove controls at once but delete them only later, so a handler that is still
 * running on one of them can finish. FocusSpot works across a rebuild: make it before the old
 * controls are cleared and call restore() after the new ones are added. It records the focused
 * control's object name and its place among same-named controls, and hands focus back to the
 * control at that place.
 */
#include "Component/ClassFormParts.h"

#include <QFrame>
#include <QLabel>
#include <QWidget>
#include <QLayout>
#include <QToolButton>

#include "ListItem/EmployeeList.h"
#include "ListItem/PersonName.h"
#include "Platform/StyleSheet.h"

namespace ClassFormParts {

// The press handler is moved into a lambda whose context object is the button itself, so the
// connection ends with the button; an empty icon name leaves the button without an image.
StyledButton *outlined(const QString &text, const QString &icon, std::function<void()> onPressed)
{
    StyledButton::Look look;
    look.background = Qt::white;
    look.border = Violet;
    look.borderWidth = 1;
    look.radius = 8;
    look.text = FontStyles().bodyRegular14(Violet);
    if (!icon.isEmpty()) {
        look.image = Icons::pixmap(icon, 20, Violet, 2.0);
        look.imageSize = 20;
    }
    auto *button = new StyledButton(text, look);
    button->setMinimumHeight(44);
    QObject::connect(button, &QAbstractButton::clicked, button, [onPressed = std::move(onPressed)] { onPressed(); });
    return button;
}

// No click handler is connected here; the caller wires the press, as for a dialog's confirm.
StyledButton *filled(const QString &text)
{
    StyledButton::Look look;
    look.background = Violet;
    look.radius = 8;
    look.text = FontStyles().bodyRegular14(Qt::white);
    auto *button = new StyledButton(text, look);
    button->setMinimumHeight(44);
    return button;
}

// The cancel button gets a no-op press handler; the caller only names and styles it here.
FormDialog::Inputs dialogInputs(const QString &name, int width, const QString &cancelText, const QString &cancelName)
{
    FormDialog::Inputs inputs;
    inputs.name = name;
    inputs.titleStyle = FontStyles().titleBold18(Charcoal);
    inputs.margins = QMargins(24, 24, 24, 20);
    inputs.spacing = 16;
    inputs.radius = 24;
    inputs.width = width;
    inputs.halves = true;
    inputs.closeOnTapOutside = true;
    inputs.cancelButton = outlined(cancelText, QString(), [] {});
    inputs.cancelButton->setObjectName(cancelName);
    return inputs;
}

QToolButton *iconButton(const QString &icon, QColor color, const QString &tooltip)
{
    auto *button = new QToolButton;
    button->setIcon(Icons::icon(icon, 22, color));
    button->setIconSize(QSize(22, 22));
    button->setToolTip(tooltip);
    button->setAccessibleName(tooltip);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

QString teacherName(const EmployeeList &teacher)
{
    return PersonName::plain(teacher.name, teacher.lastName, teacher.employeeId);
}

// PlainText keeps server text from being read as rich text, and AlignAbsolute makes AlignRight
// mean the right edge even in a right-to-left layout.
QLabel *plainLabel(const QString &text, const TextStyle &style)
{
    auto *label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
    style.applyTo(label);
    return label;
}

// The whole style sheet is replaced on each call, so restyling the same chip switches it between
// violet and grey.
void styleChip(QLabel *chip, const QString &text, bool filled)
{
    chip->setText(text);
    chip->setStyleSheet(StyleSheet(QStringLiteral("QLabel"))
                            .color(Palette::White)
                            .background(filled ? Palette::Violet : Palette::Grey)
                            .radius(10)
                            .padding(2, 10));
}

QFrame *card(const QString &objectName)
{
    auto *frame = new QFrame;
    frame->setObjectName(objectName);
    // The selector is scoped to this object name, so the card style does not reach frames nested
    // inside it.
    frame->setStyleSheet(StyleSheet::card(QStringLiteral("QFrame#") + objectName, 12));
    return frame;
}

// Clearing the parent also takes the widget out of findChildren at once, which FocusSpot::restore
// relies on when it counts the remaining controls.
void detach(QWidget *widget)
{
    widget->hide();
    widget->setParent(nullptr);
    widget->deleteLater();
}

// Nothing is recorded unless the focused widget lies inside the area and has an object name;
// _index then stays -1 and restore() does nothing.
FocusSpot::FocusSpot(QWidget *area) : _area(area)
{
    QWidget *focused = area ? area->window()->focusWidget() : nullptr;
    if (!focused || !area->isAncestorOf(focused) || focused->objectName().isEmpty())
        return;
    _name = focused->objectName();
    _index = area->findChildren<QWidget *>(_name).indexOf(focused);
    area->setFocus(Qt::OtherFocusReason);
}

void FocusSpot::restore() const
{
    if (!_area || _index < 0)
        return;
    // After the new controls are shown, which their layout does on a queued call.
    QMetaObject::invokeMethod(
        _area.data(),
        [area = _area, name = _name, index = _index] {
            // Gives up if the area was destroyed or focus moved elsewhere in the meantime, so a
            // control the user chose meanwhile keeps its focus.
            if (!area || area->window()->focusWidget() != area)
                return;
            QList<QWidget *> named;
            for (QWidget *widget : area->findChildren<QWidget *>(name))
                if (widget->isVisible() && widget->isEnabled())
                    named << widget;
            // Example: three delete buttons share a name and the third (index 2) had focus; after
            // its row goes, two remain, so min(2, 1) focuses the new last one.
            if (!named.isEmpty())
                named.at(std::min(index, named.size() - 1))->setFocus(Qt::OtherFocusReason);
        },
        Qt::QueuedConnection);
}

// Taking item 0 until takeAt returns null empties the layout front to back; deleting the item also
// deletes a nested layout, since that item is the layout itself.
void clearLayout(QLayout *layout)
{
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *widget = item->widget())
            detach(widget);
        else if (QLayout *inner = item->layout())
            clearLayout(inner);
        delete item;
    }
}

} // namespace ClassFormParts
