#pragma once

class QPushButton;

// The style draws no focus mark on a flat button: a keyboard user could not tell which
// one Space would press. This gives it one.
void markFlatButtonFocus(QPushButton* button);
