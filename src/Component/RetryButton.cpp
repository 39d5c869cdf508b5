/*
 * Builds a retry button by copying the look of the standard save button, putting a white refresh
 * icon of 20 pixels in place of its image, and calling back on each click.
 */
#include "Component/RetryButton.h"

#include <QVBoxLayout>

#include <memory>

#include "Component/ButtonStyles.h"

RetryButton::RetryButton(const QString &text, const QString &buttonName, std::function<void()> onPressed,
                         QWidget *parent)
    : QWidget(parent)
{
    // The model button is made only to copy its look; the unique_ptr deletes it when the
    // constructor returns.
    const std::unique_ptr<StyledButton> model(ButtonStyles().save(text, {}));
    StyledButton::Look look = model->look();
    look.image = Icons::pixmap(QStringLiteral("refresh"), 20, Qt::white, 2.0);
    look.imageSize = 20;
    _button = new StyledButton(text, look);
    _button->setObjectName(buttonName);
    connect(_button, &QAbstractButton::clicked, this, [onPressed = std::move(onPressed)] {
        // A caller may pass an empty function: the check runs at each click, so a click then does
        // nothing.
        if (onPressed)
            onPressed();
    });
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(_button, 0, Qt::AlignCenter);
}
