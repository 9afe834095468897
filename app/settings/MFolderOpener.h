#pragma once

#include <QString>

#include <functional>

class QLabel;
class QPushButton;
class QUrl;
class QWidget;

// Opens a folder in the desktop's file manager. The desktop may have no file manager;
// when it says it cannot open the folder, a box names the folder, so that the user
// can go there another way.
namespace MFolderOpener {

// Opens `path`; a refusal is told in a box over `parent` titled `title`.
void open(QWidget* parent, const QString& title, const QString& path);

// A flat button that opens a folder, its name shown as a link: marked while it has the
// focus, and never a dialog's default, so that Enter stays with the dialog's "Zamknij".
QPushButton* folderButton(const QString& toolTip, QWidget* parent);

// A label showing the whole of `path`, to be read and selected for a copy.
QLabel* pathLabel(const QString& path, QWidget* parent);

// Hands the folder's URL to `opener` instead of QDesktopServices::openUrl, for tests;
// an empty function restores the desktop's own.
void setOpener(const std::function<bool(const QUrl&)>& opener);

} // namespace MFolderOpener
