#pragma once

class QWidget;

// A page whose work starts by typing (sign-in, a form) opens with its first field focused, so
// what is typed before any click lands there. The first time `root` is shown (after a loading
// indicator, when it opens with one), its first visible, enabled text field in the focus order
// takes the focus; later shows leave the focus where the user put it.
void focusFirstFieldWhenShown(QWidget *root);
