/*
 * Opens folders in the file manager through a replaceable opener, and makes the flat folder button
 * and the selectable path label used by dialogs. open calls the function given to setOpener when
 * it is non-empty, otherwise QDesktopServices::openUrl. A false result shows a warning naming the
 * folder in native form.
 */
#include "MFolderOpener.h"

#include "views/MFocusMark.h"
#include "views/MMessageBox.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QUrl>

namespace {

std::function<bool(const QUrl&)>& opener()
{
    // A function-local static is built on first use and stays empty until setOpener fills it.
    static std::function<bool(const QUrl&)> instance;
    return instance;
}

} // namespace

void MFolderOpener::open(QWidget* parent, const QString& title, const QString& path)
{
    const QUrl url = QUrl::fromLocalFile(path);
    const bool opened = opener() ? opener()(url) : QDesktopServices::openUrl(url);
    if (opened)
        return;
    MMessageBox::showPlain(QMessageBox::Warning, parent, title,
                           QCoreApplication::translate("MFolderOpener",
                                                       "Nie można otworzyć katalogu %1 w menedżerze plików. "
                                                       "Otwórz go samodzielnie.")
                               .arg(QDir::toNativeSeparators(path)));
}

QPushButton* MFolderOpener::folderButton(const QString& toolTip, QWidget* parent)
{
    auto* button = new QPushButton(parent);
    button->setFlat(true);
    button->setAutoDefault(false);
    button->setCursor(Qt::PointingHandCursor);
    button->setToolTip(toolTip);
    markFlatButtonFocus(button);
    return button;
}

QLabel* MFolderOpener::pathLabel(const QString& path, QWidget* parent)
{
    auto* label = new QLabel(QDir::toNativeSeparators(path), parent);
    // Plain text, so a path containing '<' or '&' shows exactly as it is.
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    return label;
}

void MFolderOpener::setOpener(const std::function<bool(const QUrl&)>& replacement)
{
    opener() = replacement;
}
