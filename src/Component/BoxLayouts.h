#pragma once

#include <QMargins>

class QHBoxLayout;
class QVBoxLayout;
class QWidget;

// The columns and rows the pages lay out, set up in one call: on `owner` with `spacing` between
// the items and `margins` around them (none unless given), or, without an owner, to nest in
// another layout with only the spacing set (a nested layout adds no margins of its own).
namespace BoxLayouts {

QVBoxLayout *column(QWidget *owner, int spacing, QMargins margins = {});
QHBoxLayout *row(QWidget *owner, int spacing, QMargins margins = {});

QVBoxLayout *column(int spacing);
QHBoxLayout *row(int spacing);
QVBoxLayout *column(int spacing, QMargins margins);
QHBoxLayout *row(int spacing, QMargins margins);

} // namespace BoxLayouts
