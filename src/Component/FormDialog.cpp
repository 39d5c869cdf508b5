/*
 * Builds a white, rounded dialog as one vertical column: an optional title line, the caller's body
 * inside a scroll area, an error line, and a row of cancel, extra and save buttons. refresh() is
 * the one place that writes _error, _saving and _canSave onto the error line and the buttons, so
 * each setter changes a field and then calls it. Saving goes through save() and then run(): the
 * check, the busy state, the caller's coroutine, and then either a close with the result or the
 * failure shown. show() hands the frame to the navigator and returns its future.
 */
#include "Component/FormDialog.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "Component/BusyButton.h"
#include "Component/ButtonStyles.h"
#include "Component/PlainLabel.h"
#include "Platform/PageGuard.h"
#include "Platform/Palette.h"
#include "Server/LearningRead.h"
#include "Platform/Accessibility.h"
#include "Platform/BusyControl.h"

namespace {

// The body's room in the dialog: as large as the body asks, and scrolling inside when the window
// is smaller, so the title, the error line and the buttons stay in view.
class DialogScroll : public QScrollArea
{
public:
    explicit DialogScroll(QWidget *parent) : QScrollArea(parent)
    {
        setObjectName(QStringLiteral("dialogScroll"));
        setFrameShape(QFrame::NoFrame);
        setWidgetResizable(true);
        viewport()->setAutoFillBackground(false);
    }

    // QScrollArea::setWidget turns on the widget's autoFillBackground, so the body's own setting
    // is saved and put back; a transparent body stays transparent over the white box.
    void hold(QWidget *body)
    {
        const bool filled = body->autoFillBackground();
        setWidget(body);
        body->setAutoFillBackground(filled);
    }

    // Asks for the body's whole size, so the dialog grows to fit it. A scroll bar's width is added
    // only while resizeEvent has found the body scrolling.
    QSize sizeHint() const override
    {
        const QWidget *body = widget();
        if (!body)
            return {};
        QSize hint = body->sizeHint().expandedTo(body->minimumSize());
        if (_roomForBar)
            hint.rwidth() += verticalScrollBar()->sizeHint().width();
        return hint;
    }

    QSize minimumSizeHint() const override
    {
        const QWidget *body = widget();
        if (!body)
            return {};
        // A body at least 300 wide with a 10-pixel bar asks for min(310, 240) = 240 in width; one
        // at least 50 tall asks for min(50, 96) = 50.
        const QSize least = body->minimumSizeHint().expandedTo(body->minimumSize());
        // A few lines of the body stay in sight however small the window; on a window narrower
        // than the body it scrolls sideways too.
        return {std::min(least.width() + verticalScrollBar()->sizeHint().width(), LeastWidth),
                std::min(least.height(), LeastHeight)};
    }

    static constexpr int LeastWidth = 240;
    static constexpr int LeastHeight = 96;

protected:
    // Scrolling down, the bar takes its width off the body's room: the dialog then asks for that
    // much more, or a body of fixed width would scroll sideways too in a window wide enough.
    // Whether it scrolls depends on the height alone, so asking for more width settles at once.
    void resizeEvent(QResizeEvent *event) override
    {
        QScrollArea::resizeEvent(event);
        const QWidget *body = widget();
        // If the area is 300 tall and the body wants 500, it scrolls, _roomForBar turns true, and
        // updateGeometry makes the layout read the wider sizeHint.
        const bool scrolls = body && height() < body->sizeHint().expandedTo(body->minimumSize()).height();
        if (scrolls != _roomForBar) {
            _roomForBar = scrolls;
            updateGeometry();
        }
    }

private:
    bool _roomForBar = false;
};

} // namespace

FormDialog::FormDialog(Inputs inputs, QWidget *parent) : QFrame(parent), _inputs(std::move(inputs))
{
    setObjectName(_inputs.name);
    // The first widget added to each row sits at its right, so the title icon comes before the
    // title and the stretch comes before the buttons.
    setLayoutDirection(Qt::RightToLeft);
    // A width of 0 leaves the maximum width unset.
    if (_inputs.width > 0)
        setMaximumWidth(_inputs.width);
    const FontStyles fonts;
    _column = new QVBoxLayout(this);
    _column->setContentsMargins(_inputs.margins);
    _column->setSpacing(_inputs.spacing);
    if (!_inputs.title.isEmpty()) {
        QLabel *title = wrappedLabel(_inputs.title, _inputs.titleStyle.value_or(fonts.titleBold18(Palette::TextDark)),
                                     this, "dialogTitle");
        // A plain title goes straight into the column. A row is built only when an icon or an end
        // widget must share the line, and the title's stretch of 1 gives it the spare width there.
        if (_inputs.titleIcon.isEmpty() && !_inputs.titleEnd) {
            _column->addWidget(title);
        } else {
            auto *line = new QHBoxLayout;
            line->setSpacing(8);
            if (!_inputs.titleIcon.isEmpty()) {
                auto *icon = new QLabel(this);
                icon->setObjectName(QStringLiteral("dialogTitleIcon"));
                icon->setPixmap(Icons::pixmap(_inputs.titleIcon, 24, Palette::Violet, devicePixelRatioF()));
                line->addWidget(icon);
            }
            line->addWidget(title, 1);
            if (_inputs.titleEnd)
                line->addWidget(_inputs.titleEnd);
            _column->addLayout(line);
        }
    }
    // Created here with the dialog as its parent but not yet added to the column. setBody adds it
    // under the body only if the body has not taken it into its own layout.
    _errorLine = wrappedLabel(QString(), fonts.bodySmallRegular12(Palette::Red), this);
    // An announcement from the start, so that its first showing is told as one.
    Accessibility::setRole(_errorLine, Accessibility::AnnouncementRole);
    _errorLine->setObjectName(_inputs.errorName);

    _actions = new QHBoxLayout;
    _actions->setSpacing(_inputs.halves ? 12 : 8);
    // Without halves, a leading stretch pushes the buttons to the row's end. With halves, each
    // button gets a stretch of 1 and they split the row.
    if (!_inputs.halves)
        _actions->addStretch(1);
    const int share = _inputs.halves ? 1 : 0;
    if (_inputs.cancelButton || !_inputs.cancelText.isEmpty()) {
        // A handed-in button wins over cancelText. Either way it closes with an empty QVariant,
        // which closeWith refuses while saving.
        _cancel = _inputs.cancelButton;
        if (!_cancel) {
            _cancel = new BusyButton(_inputs.cancelText, BusyButton::Kind::text, this);
            _cancel->setObjectName(QStringLiteral("cancelButton"));
        }
        connect(_cancel, &QAbstractButton::clicked, this, [this] { closeWith(QVariant()); });
        _actions->addWidget(_cancel, share);
    }
    if (_inputs.saveButton || !_inputs.saveText.isEmpty()) {
        _save = _inputs.saveButton;
        if (!_save) {
            _save = new BusyButton(_inputs.saveText, BusyButton::Kind::filled, this);
            _save->setObjectName(QStringLiteral("saveButton"));
            _save->setMinimumHeight(42);
        }
        connect(_save, &QAbstractButton::clicked, this, [this] { save(); });
        _actions->addWidget(_save, share);
    }
    _column->addLayout(_actions);
    // Run once before any body arrives: no _error hides the error line, and save starts enabled
    // because _canSave is true.
    refresh();
}

void FormDialog::setBody(QWidget *body)
{
    _body = body;
    if (_inputs.bodyWidth > 0)
        body->setFixedWidth(_inputs.bodyWidth);
    // The scroll area takes the action row's index, pushing the row down, and its stretch of 1
    // gives it the column's spare height.
    const int actionsAt = _column->indexOf(_actions);
    auto *scroll = new DialogScroll(this);
    scroll->hold(body);
    _column->insertWidget(actionsAt, scroll, 1);
    // The body did not place the error line among its fields: it stands under them.
    if (_errorLine->parentWidget() == this)
        _column->insertWidget(actionsAt + 1, _errorLine);
}

void FormDialog::addAction(QAbstractButton *button)
{
    _extra.append(button);
    // Extra buttons go just before save, or at the row's end when there is no save.
    _actions->insertWidget(_save ? _actions->indexOf(_save) : _actions->count(), button, _inputs.halves ? 1 : 0);
    refresh();
}

void FormDialog::setCanSave(bool canSave)
{
    _canSave = canSave;
    refresh();
}

void FormDialog::refresh()
{
    // came is true only when a non-empty error is newly shown or changes its text. A refresh from
    // setCanSave with the same error showing therefore does not announce it again.
    const bool came = _error && !_error->isEmpty() && (_errorLine->isHidden() || _errorLine->text() != *_error);
    _errorLine->setText(_error.value_or(QString()));
    // An error holding an empty string keeps the line visible but blank; no value at all hides it.
    _errorLine->setVisible(_error.has_value());
    if (came && isVisible())
        Accessibility::alert(_errorLine);
    if (_cancel)
        _cancel->setEnabled(!_saving);
    for (QAbstractButton *button : std::as_const(_extra))
        button->setEnabled(!_saving);
    if (_save) {
        // Pressed, it keeps the focus while the dialog saves, and is ready again where it was.
        if (auto *busy = qobject_cast<BusyButton *>(_save))
            busy->setBusy(_saving);
        else
            BusyControl::setBusy(_save, _saving);
        // While saving, the enabled state is left to the busy call; afterwards save follows
        // _canSave.
        if (!_saving)
            _save->setEnabled(_canSave);
        if (!_inputs.saveIcon.isEmpty())
            _save->setIcon(_saving ? QIcon() : Icons::icon(_inputs.saveIcon, 18, Qt::white));
    }
}

void FormDialog::showError(std::optional<QString> text)
{
    _error = std::move(text);
    refresh();
}

void FormDialog::setSaving(bool saving)
{
    _saving = saving;
    // The navigator holds the overlay as busy for the whole send.
    if (Navigator *navigator = navigatorKey())
        navigator->setOverlayBusy(this, saving);
    // Starting a send clears the old error, so the line is hidden while the request runs.
    if (saving)
        _error.reset();
    refresh();
    if (_inputs.onSaving)
        _inputs.onSaving(saving);
}

QFuture<QVariant> FormDialog::show(QWidget *focus)
{
    Navigator *navigator = navigatorKey();
    // With no navigator the dialog deletes itself and answers at once with an empty QVariant.
    if (!navigator) {
        deleteLater();
        return QtFuture::makeReadyFuture(QVariant());
    }
    OverlayOptions options;
    options.closeOnTapOutside = _inputs.closeOnTapOutside;
    // Without enterSaves no default button is set; with it and no save button, the default is
    // null.
    if (_inputs.enterSaves)
        options.defaultButton = _save;
    QFuture<QVariant> closed = navigator->showDialog(this, options);
    // The focus is set after showDialog, once the dialog is in the shown overlay.
    if (focus)
        focus->setFocus(Qt::OtherFocusReason);
    return closed;
}

void FormDialog::closeWith(const QVariant &result)
{
    // Because of this refusal, run clears _saving itself before closing on success.
    if (_saving)
        return;
    if (Navigator *navigator = navigatorKey())
        navigator->close(this, result);
}

QCoro::Task<> FormDialog::save()
{
    if (_saving || !_canSave)
        co_return;
    if (_inputs.check) {
        // No value from check lets the save go on. A non-empty text shows on the error line, and
        // an empty one stops without touching the line.
        if (std::optional<QString> refused = _inputs.check()) {
            if (!refused->isEmpty())
                showError(std::move(refused));
            co_return;
        }
    }
    if (!_inputs.save) {
        closeWith(_inputs.result ? _inputs.result() : QVariant(true));
        co_return;
    }
    const Send send = _inputs.save;
    co_await run(send);
}

QCoro::Task<> FormDialog::run(Send send)
{
    const PageGuard guard(this);
    // Tested again here because run can be called directly, not only through save.
    if (_saving || !send)
        co_return;
    setSaving(true);
    // The catch may run for a dialog that went meanwhile: it reads nothing of it.
    const QString failedText = _inputs.failedText;
    std::optional<QString> failure;
    try {
        QCoro::Task<> sending = send();
        co_await std::move(sending);
    } catch (const std::exception &e) {
        failure = LearningRead::errorText(e, failedText);
    }
    // The guard is false once the dialog has gone during the await; nothing of it is touched then.
    if (!guard)
        co_return;
    if (!failure) {
        // Cleared directly instead of through setSaving, so closeWith accepts the close and
        // onSaving hears false only after a failure.
        _saving = false;
        closeWith(_inputs.result ? _inputs.result() : QVariant(true));
        co_return;
    }
    // Set before setSaving(false), which, unlike setSaving(true), keeps _error, so refresh shows
    // it and announces it.
    _error = failure;
    setSaving(false);
}

QSize FormDialog::sizeHint() const
{
    QSize hint = QFrame::sizeHint();
    if (_inputs.width > 0)
        hint.setWidth(_inputs.width);
    // In an 800-tall window with heightShare 60, the dialog asks for at most 480 in height.
    if (const QWidget *around = parentWidget(); around && _inputs.heightShare > 0)
        hint.setHeight(std::min(hint.height(), around->height() * _inputs.heightShare / 100));
    return hint;
}

void FormDialog::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath box;
    // Only the rounded white box is filled; nothing is painted outside it.
    box.addRoundedRect(QRectF(rect()), _inputs.radius, _inputs.radius);
    painter.fillPath(box, Qt::white);
}
