#pragma once

#include <QString>

// A text taken into a file name (a document number, a currency symbol) with every
// character but a-z, A-Z and 0-9 as "_": it can name no other folder and nothing
// a file system refuses.
QString fileNameText(const QString& text);
