#pragma once

#include <functional>

class QWidget;

// Runs `then` once, from the event loop, right after `widget` has painted for the first time.
void afterFirstPaint(QWidget *widget, std::function<void()> then);
