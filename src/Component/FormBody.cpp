/*
 * Stacks a scroll area holding the form's padded column over a loading widget and switches between
 * the two. isLoading reports which of them is current, so nothing else stores the state.
 */
#include "Component/FormBody.h"

#include <QScrollArea>
#include <QVBoxLayout>

#include "Component/BoxLayouts.h"
#include "Component/FirstFieldFocus.h"
#include "Message/LoadingWidget.h"

FormBody::FormBody(QWidget *parent) : QStackedWidget(parent)
{
    setObjectName(QStringLiteral("formBody"));
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("formScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _form = new QWidget;
    _form->setObjectName(QStringLiteral("form"));
    _column = BoxLayouts::column(_form, 0, {16, 16, 16, 16});
    // Hooked on the form rather than the stack, so the focus lands when the form itself first
    // shows, which may come after the loading widget.
    focusFirstFieldWhenShown(_form);
    scroll->setWidget(_form);
    // Neither the viewport nor the form fills its background, so the page behind shows through the
    // scroll area.
    scroll->viewport()->setAutoFillBackground(false);
    _form->setAutoFillBackground(false);
    _scroll = scroll;
    addWidget(_scroll);
    _loadingWidget = new LoadingWidget;
    addWidget(_loadingWidget);
    setCurrentWidget(_scroll);
}

void FormBody::setLoading(bool loading)
{
    setCurrentWidget(loading ? _loadingWidget : _scroll);
}

bool FormBody::isLoading() const
{
    return currentWidget() == _loadingWidget;
}
