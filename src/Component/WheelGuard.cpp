#include "Component/WheelGuard.h"

#include <QComboBox>
#include <QEvent>

namespace {
class WheelFilter : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Wheel) {
            auto *box = static_cast<QComboBox *>(watched);
            if (!box->hasFocus()) {
                // Ignored, the wheel travels on to the parents (the page's scroll area).
                event->ignore();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }
};
} // namespace

void guardWheel(QComboBox *box)
{
    // The default wheel focus would hand the box the focus on the very notch it should pass on.
    box->setFocusPolicy(Qt::StrongFocus);
    box->installEventFilter(new WheelFilter(box));
}
