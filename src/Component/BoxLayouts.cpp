/*
 * Builds the columns and rows the header declares. Each overload makes a new box layout and sets
 * its spacing through spaced. The overloads given margins go through framed, which sets the
 * margins first. With an owner, the new layout is installed on that widget; without one, it waits
 * to be nested.
 */
#include "Component/BoxLayouts.h"

#include <QBoxLayout>
#include <QWidget>

namespace {
template <typename Layout> Layout *spaced(Layout *layout, int spacing)
{
    layout->setSpacing(spacing);
    return layout;
}

// Both margin-taking overloads share this path, so spacing is set in one place only.
template <typename Layout> Layout *framed(Layout *layout, int spacing, QMargins margins)
{
    layout->setContentsMargins(margins);
    return spaced(layout, spacing);
}
} // namespace

namespace BoxLayouts {

QVBoxLayout *column(QWidget *owner, int spacing, QMargins margins)
{
    return framed(new QVBoxLayout(owner), spacing, margins);
}

QHBoxLayout *row(QWidget *owner, int spacing, QMargins margins)
{
    return framed(new QHBoxLayout(owner), spacing, margins);
}

QVBoxLayout *column(int spacing)
{
    return spaced(new QVBoxLayout, spacing);
}

QHBoxLayout *row(int spacing)
{
    return spaced(new QHBoxLayout, spacing);
}

QVBoxLayout *column(int spacing, QMargins margins)
{
    return framed(new QVBoxLayout, spacing, margins);
}

QHBoxLayout *row(int spacing, QMargins margins)
{
    return framed(new QHBoxLayout, spacing, margins);
}

} // namespace BoxLayouts
