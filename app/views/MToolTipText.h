#pragma once

#include <QString>

// A tool tip that shows `text` as the user typed it: Qt takes a tool tip that
// looks like markup ("Śruby <b>M6</b>") for rich text, so the text goes in
// escaped, in a paragraph that keeps a long text wrapped. Empty for an empty text.
QString toolTipText(const QString& text);
