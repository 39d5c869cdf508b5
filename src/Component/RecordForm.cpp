/*
 * Builds an add or edit form from a table of fields and runs its save. Each field's widget writes
 * its text into _entries on every change, and value(), trimmed(), digits() and the checks read it
 * from there. save() runs the checks, holds the loading state through either the page's own save
 * or writeRecord, and on success calls onSaved and closes the page through the navigator. Loading
 * is the saving flag together with the count of requests reported through loadingCallback().
 */
#include "Component/RecordForm.h"

#include <QKeyEvent>
#include <QVBoxLayout>

#include "Component/BoxLayouts.h"
#include "Component/FormBody.h"
#include "DateConvert/DateHelper.h"
#include "Message/ShowToastError.h"
#include "Platform/Navigator.h"
#include "Platform/PageGuard.h"
#include "Server/GetData.h"
#include "Platform/TypedText.h"

PageFrame::Inputs formFrame()
{
    return {.bar = {.onProfile = [] {}, .title = AppTitle}};
}

RecordForm::RecordForm(QWidget *page, Inputs inputs)
    : QWidget(page), _page(page), _inputs(std::move(inputs)), _frame(page, std::move(_inputs.frame))
{
    setObjectName(QStringLiteral("recordForm"));
    _frame.addBody(this);
    auto *column = BoxLayouts::column(this, 0);
    _body = new FormBody(this);
    column->addWidget(_body);

    QVBoxLayout *fields = _body->column();
    _above = new QVBoxLayout;
    _above->setSpacing(0);
    fields->addLayout(_above);
    _entries.reserve(_inputs.fields.size());
    for (const Field &row : std::as_const(_inputs.fields)) {
        const qsizetype at = _entries.size();
        InputStyles::Inputs field;
        field.label = row.label;
        field.errorText = row.errorText;
        field.keyboardType = row.keyboard;
        field.obscureText = row.obscure;
        field.initialValue = row.start;
        // Captures the entry's index, not a pointer, so appends that reallocate _entries do not
        // break it; the entry is appended at that same index below.
        field.onChanged = [this, at](const QString &text) { _entries[at].value = text; };
        auto *widget = new InputStyles(field, _body->form());
        widget->setObjectName(row.name);
        if (row.spaceBefore > 0)
            fields->addSpacing(row.spaceBefore);
        fields->addWidget(widget);
        // The value starts as the field's initial text, so value() is right before any typing.
        _entries.append({row.name, row.start, widget});
    }
    _below = new QVBoxLayout;
    _below->setSpacing(0);
    fields->addLayout(_below);
    if (_inputs.saveButton) {
        fields->addSpacing(_inputs.saveSpacing);
        auto *saveButton = _buttonStyles.save(_inputs.saveText, [this] { save(); });
        saveButton->setObjectName(QStringLiteral("saveButton"));
        fields->addWidget(saveButton, 0, Qt::AlignHCenter);
    }
    fields->addStretch(1);
}

void RecordForm::keyPressEvent(QKeyEvent *event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Only a bare Enter, including the keypad's, saves; Shift+Enter or Ctrl+Enter go on to the
    // base class.
    if (!enter || (event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) {
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
    // Held down, Enter repeats: one save per press, and save() itself refuses while one runs.
    if (!event->isAutoRepeat())
        save();
}

const RecordForm::Entry *RecordForm::_entry(const QString &name) const
{
    // A linear search by name; with duplicate names, the first entry wins.
    for (const Entry &entry : _entries)
        if (entry.name == name)
            return &entry;
    return nullptr;
}

QString RecordForm::value(const QString &name) const
{
    const Entry *entry = _entry(name);
    // An unknown name reads as an empty string, so a check on a misspelled field sees empty.
    return entry ? entry->value : QString();
}

QString RecordForm::digits(const QString &name) const
{
    return DateHelper::englishDigits(trimmed(name));
}

InputStyles *RecordForm::field(const QString &name) const
{
    const Entry *entry = _entry(name);
    return entry ? entry->field : nullptr;
}

std::function<void(bool)> RecordForm::loadingCallback()
{
    // Each start or end of a request reported here updates _loads and the body's loading indicator
    // through _countLoad.
    return PageGuard(this).callback(&RecordForm::_countLoad);
}

void RecordForm::_countLoad(bool started)
{
    _loads.count(started);
    _showLoading();
}

void RecordForm::_showLoading()
{
    _body->setLoading(isLoading());
}

bool RecordForm::refuse(const QString &toast, InputStyles *mark, QWidget *context)
{
    // The field first in view, then the toast, which stands off the field where it now is.
    if (mark) {
        mark->setError();
        PageFrame::bringIntoView(mark);
    }
    ShowToastError::showUnSuccess(toast, context);
    return false;
}

bool RecordForm::passesChecks()
{
    for (const Check &check : std::as_const(_inputs.checks))
        if (!check.passes(value(check.field)))
            return refuse(check.toast, check.marks ? field(check.field) : nullptr, _page);
    return true;
}

QCoro::Task<> RecordForm::save()
{
    const PageGuard guard(this);
    // A second save while one runs, or Enter during a counted request, stops here.
    if (isLoading() || !(_inputs.check ? _inputs.check() : passesChecks()))
        co_return;
    // One loading state from the press to the end of the write: the form never shows between.
    _saving = true;
    _showLoading();
    bool saved = false;
    if (_inputs.save) {
        saved = co_await _inputs.save();
    } else {
        RecordWrite write = _inputs.write;
        // A multipart body wins over `body`; with neither, the RecordWrite is sent as it was
        // given.
        if (_inputs.multipart)
            write.multipart = _inputs.multipart();
        else if (_inputs.body)
            write.body = ItemsEnvelope::of(_inputs.body());
        const std::function<void(bool)> onLoading = loadingCallback();
        const WriteOutcome outcome = co_await writeRecord(write, _page, onLoading);
        saved = bool(outcome);
    }
    // The page may be gone after the await; returning here leaves the destroyed form untouched.
    if (!guard)
        co_return;
    // Cleared before the result is checked, so after a failed write the fields show again for
    // another try.
    _saving = false;
    _showLoading();
    if (!saved)
        co_return;
    if (_inputs.onSaved)
        _inputs.onSaved();
    // By identity: whatever may lie on top now, this form is the one that closes.
    if (Navigator *navigator = navigatorKey())
        navigator->close(_page, true);
}

RecordForm::Rule RecordForm::filled()
{
    return [](const QString &value) { return !TypedText::isBlank(value); };
}

RecordForm::Rule RecordForm::typed()
{
    return [](const QString &value) { return !value.isEmpty(); };
}

RecordForm::Rule RecordForm::atLeast(qsizetype length, bool trim)
{
    // With length 3 and trimming, " ab c" passes as "ab c" (4 characters), and "  a " fails.
    return [length, trim](const QString &value) { return (trim ? value.trimmed() : value).size() >= length; };
}

RecordForm::Rule RecordForm::exactly(qsizetype length)
{
    // exactly(10) passes " 0912345678 ", because the spaces are trimmed before counting.
    return [length](const QString &value) { return value.trimmed().size() == length; };
}

RecordForm::Rule RecordForm::blankOr(Rule rule)
{
    // Blank here means empty after trimming, unlike filled(): text made only of characters that
    // show nothing is not blank and goes on to `rule`.
    return [rule = std::move(rule)](const QString &value) { return value.trimmed().isEmpty() || rule(value); };
}
