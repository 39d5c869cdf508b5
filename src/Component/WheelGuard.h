#pragma once

class QComboBox;

// A drop-down under the pointer while the user scrolls a form would change its choice unseen
// with each wheel notch. Guarded, it takes the wheel only while it has the focus (a click or the
// keyboard gives it); otherwise the wheel goes on to what scrolls around it.
void guardWheel(QComboBox *box);
