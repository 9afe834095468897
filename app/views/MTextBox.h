#pragma once

class QWidget;

namespace MTextBox {

// A text box of several lines on a form (a QTextEdit, a QPlainTextEdit or a class of
// theirs): Tab and Shift+Tab leave it for the next and the previous field, as they
// leave every field, and Ctrl+Tab turns the page it stands on. A TAB that comes in
// pasted text stays in it.
template <typename Box>
Box* create(QWidget* parent)
{
    auto* box = new Box(parent);
    box->setTabChangesFocus(true);
    return box;
}

} // namespace MTextBox
