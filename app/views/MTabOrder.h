#pragma once

#include <QList>

class QWidget;

namespace MTabOrder {

// Tab takes `fields` in this order, as the window shows them, whatever the order they were
// made or moved in.
void chain(const QList<QWidget*>& fields);

// The first field inside `root` that Tab reaches and that takes what the user types or
// chooses: page tab bars and push buttons, which turn pages or end the dialog, are passed
// over. Null when `root` holds no such field.
QWidget* firstField(QWidget* root);

} // namespace MTabOrder
