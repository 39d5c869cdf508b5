/*
 * Wraps a button in a two-page stack whose second page centres a teal progress circle of size 22
 * in its own holder.
 */
#include "Component/SaveFace.h"

#include <QHBoxLayout>
#include <QAbstractButton>
#include <QStackedWidget>

#include "Message/CircularProgress.h"
#include "Platform/Palette.h"

namespace SaveFace {

QStackedWidget *around(QAbstractButton *button, QWidget *parent)
{
    auto *face = new QStackedWidget(parent);
    // Added first, the button is index 0 and is what the stack shows at first; the stack takes it
    // as a child.
    face->addWidget(button);
    auto *progressHolder = new QWidget(face);
    auto *progressRow = new QHBoxLayout(progressHolder);
    auto *progress = new CircularProgress(progressHolder, 22, Palette::Teal);
    progress->setObjectName(QStringLiteral("saveProgress"));
    progressRow->addWidget(progress, 0, Qt::AlignCenter);
    face->addWidget(progressHolder);
    return face;
}

} // namespace SaveFace
