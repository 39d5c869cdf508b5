#include "Component/BusyButton.h"

#include <QHBoxLayout>

#include "Component/CircularProgress.h"
#include "Component/FontStyles.h"

namespace {
const QColor Violet(0x51, 0x32, 0xB8);
}

BusyButton::BusyButton(const QString &text, Kind kind, QWidget *parent) : QPushButton(text, parent), _label(text)
{
    setCursor(Qt::PointingHandCursor);
    QString style;
    QColor spinner = Violet;
    switch (kind) {
    case Kind::filled:
        setMinimumHeight(52);
        style = QStringLiteral("QPushButton { background: #5132B8; color: white; border: none; border-radius: 12px;"
                               " padding: 0 16px; }"
                               "QPushButton:disabled { background: #E0E0E0; color: #9E9E9E; }");
        spinner = Qt::white;
        FontStyles::style(FontStyles::SemiBold, 15, Qt::white).applyTo(this);
        break;
    case Kind::outlined:
        setMinimumHeight(48);
        style = QStringLiteral("QPushButton { background: transparent; color: #5132B8; border: 1px solid #5132B8;"
                               " border-radius: 12px; padding: 0 16px; }"
                               "QPushButton:disabled { color: #9E9E9E; border-color: #E0E0E0; }");
        FontStyles::style(FontStyles::SemiBold, 14, Violet).applyTo(this);
        break;
    case Kind::text:
        setMinimumHeight(40);
        style = QStringLiteral("QPushButton { background: transparent; color: #5132B8; border: none; padding: 0 12px; }"
                               "QPushButton:disabled { color: #9E9E9E; }");
        FontStyles::style(FontStyles::Regular, 14, Violet).applyTo(this);
        break;
    }
    setStyleSheet(style);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    _spinner = new CircularProgress(this, 22, spinner, Qt::transparent, 2);
    _spinner->setObjectName(QStringLiteral("buttonProgress"));
    _spinner->hide();
    layout->addWidget(_spinner, 0, Qt::AlignCenter);
}

void BusyButton::setBusy(bool busy)
{
    _busy = busy;
    setText(busy ? QString() : _label);
    _spinner->setVisible(busy);
    // A busy button is inert however its page enables it.
    setAttribute(Qt::WA_TransparentForMouseEvents, busy);
    setFocusPolicy(busy ? Qt::NoFocus : Qt::StrongFocus);
}

void BusyButton::setLabel(const QString &text)
{
    _label = text;
    if (!_busy)
        setText(text);
}
