#pragma once

#include <QColor>
#include <QPointer>
#include <QString>

#include <functional>

#include "Component/ButtonStyles.h"
#include "Component/FontStyles.h"
#include "Component/FormDialog.h"
#include "Platform/Palette.h"

class QFrame;
class QLabel;
class QLayout;
class QToolButton;
class QWidget;
class EmployeeList;

// The pieces the class forms (a new class, an existing one) and their dialogs are drawn from.
namespace ClassFormParts {

using Palette::Charcoal;
using Palette::ErrorRed;
using Palette::HintGrey;
using Palette::Violet;

// A white button outlined in violet, with an optional icon (dates, times, the sections' buttons).
StyledButton *outlined(const QString &text, const QString &icon, std::function<void()> onPressed);
// A violet button with white text (a dialog's confirm).
StyledButton *filled(const QString &text);
// The look of the class dialogs on FormDialog: the white box, its margins, an outlined cancel
// named `cancelName` and the action row in halves; a tap outside closes it.
FormDialog::Inputs dialogInputs(const QString &name, int width, const QString &cancelText, const QString &cancelName);
// A teacher as the forms name them: first name and last name.
QString teacherName(const EmployeeList &teacher);
// A flat icon button with a tooltip (a row's edit or delete).
QToolButton *iconButton(const QString &icon, QColor color, const QString &tooltip);
// A right-aligned label that shows its text as plain text.
QLabel *plainLabel(const QString &text, const TextStyle &style);
// A count chip: violet while `filled`, grey otherwise.
void styleChip(QLabel *chip, const QString &text, bool filled);
// A white card with a light outline.
QFrame *card(const QString &objectName);
// Takes a widget out of its form at once and deletes it later: the press that led here may
// come from a button inside it.
void detach(QWidget *widget);
// Empties a layout that way, nested layouts included.
void clearLayout(QLayout *layout);

// Keeps the keyboard's place over a rebuild of `area`: made before the old controls go, it
// holds the focus on the area meanwhile (no other control takes it and is announced), and
// restore() gives it to the control that stands where the focused one stood (the same name,
// the same place among those of that name, or the last of them when a row went).
class FocusSpot
{
public:
    explicit FocusSpot(QWidget *area);
    void restore() const;

private:
    QPointer<QWidget> _area;
    QString _name;
    qsizetype _index = -1;
};

} // namespace ClassFormParts
