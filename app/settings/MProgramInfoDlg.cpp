/*
 * Shows the installation, database, configuration and documents folders, each as a shortened path
 * on a button, an open button and a full-path label, and lets the user move the database folder. A
 * move runs in a fixed order: pick a folder, reduce it to its base, ask about another account's
 * ownership, choose between the database there, an empty one or a copy, close the invoice editor,
 * copy, write the settings file, then report and restart. appServices finds the main window only
 * when it is this dialog's parent; without it the editor is not closed and no restart follows. The
 * ownership questions take a parent of their own rather than this dialog.
 */
#include "MProgramInfoDlg.h"

#include "data/db/MChosenFile.h"
#include "data/db/MDbBackup.h"
#include "data/db/MOwnerAccess.h"
#include "data/program/MProgramPaths.h"
#include "settings/MFolderOpener.h"
#include "views/MAppServices.h"
#include "views/MFileDialog.h"
#include "views/MMessageBox.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QStyle>
#include <QStyleOptionButton>

namespace {

// The widest a folder button may grow; showFolder elides paths to the text room inside this width.
const int folderButtonWidth = 400;

// Drops one trailing slash only: "C:/Docs/" becomes "C:/Docs", "C:/Docs//" keeps one slash, and an
// empty path stays empty.
QString withoutClosingSlash(const QString& path)
{
    return path.endsWith(QLatin1Char('/')) ? path.left(path.size() - 1) : path;
}

// Shows `path` on a folder button, shortened in the middle to the room its text has
// inside the button's widest size, which takes the frame and padding off.
void showFolder(QPushButton* button, const QString& path)
{
    QStyleOptionButton option;
    option.initFrom(button);
    option.features = QStyleOptionButton::Flat;
    const QFontMetrics metrics = button->fontMetrics();
    const QSize widest(folderButtonWidth, metrics.height());
    // The style reports the full width of a flat button around contents this wide; e.g. 416 for
    // 400 means 16 pixels of frame and padding, leaving 384 for the text.
    const int around =
        button->style()->sizeFromContents(QStyle::CT_PushButton, &option, widest, button).width() - widest.width();
    button->setText(metrics.elidedText(QDir::toNativeSeparators(path), Qt::ElideMiddle, folderButtonWidth - around));
}

} // namespace

// The installation path is the only one stored; the others are read from MProgramPaths whenever
// they are shown or opened.
MProgramInfoDlg::MProgramInfoDlg(QWidget* parent, Qt::WindowFlags f)
    : QDialog(parent, f)
    , m_pathInstallation(QDir::toNativeSeparators(QApplication::applicationDirPath()))
{
    setWindowTitle(tr("Katalogi programu"));

    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(5, 5, 5, 5);
    layout->setSpacing(0);

    using Slot = void (MProgramInfoDlg::*)(bool);
    // Fills one row: bold title in column 0, folder button in 2, open button in 4, path label in
    // 8, leaving column 6 for the data row's change button. Both buttons call the same slot, and
    // the folder button is returned so its text can be rewritten later.
    auto addRow = [this, layout](int row, const QString& label, const QString& path, const QString& toolTip,
                                 Slot slot) {
        auto* title = new QLabel(QStringLiteral("<b>") + label + QStringLiteral(":</b>"), this);
        QPushButton* folderButton = MFolderOpener::folderButton(toolTip, this);
        folderButton->setMaximumWidth(folderButtonWidth);
        showFolder(folderButton, path);
        auto* openButton = new QPushButton(tr("Otwórz"), this);
        openButton->setCursor(Qt::PointingHandCursor);
        openButton->setToolTip(toolTip);
        connect(folderButton, &QPushButton::clicked, this, slot);
        connect(openButton, &QPushButton::clicked, this, slot);
        layout->addWidget(title, row, 0);
        layout->addWidget(folderButton, row, 2, Qt::AlignLeft);
        layout->addWidget(openButton, row, 4);
        // The whole path, to be read and copied where no file manager opens it.
        layout->addWidget(MFolderOpener::pathLabel(path, this), row, 8);
        return folderButton;
    };

    addRow(0, tr("Katalog programu"), m_pathInstallation, tr("Otwórz katalog instalacyjny"),
           &MProgramInfoDlg::clickPathInstallation);
    layout->setRowMinimumHeight(1, 5);
    // Only the data button is kept, since clickPathDataChange rewrites its text after a move.
    m_dataButton = addRow(2, tr("Katalog bazy danych"), MProgramPaths::pathData + QStringLiteral("data"),
                          tr("Otwórz katalog bazy danych"), &MProgramInfoDlg::clickPathData);
    auto* changeButton = new QPushButton(tr("Zmień"), this);
    changeButton->setCursor(Qt::PointingHandCursor);
    changeButton->setToolTip(tr("Zmień katalog bazy danych"));
    connect(changeButton, &QPushButton::clicked, this, &MProgramInfoDlg::clickPathDataChange);
    layout->addWidget(changeButton, 2, 6);
    layout->setRowMinimumHeight(3, 5);
    addRow(4, tr("Katalog konfiguracji"), MProgramPaths::pathConfig + QStringLiteral("config"),
           tr("Otwórz katalog konfiguracji"), &MProgramInfoDlg::clickPathConfig);
    layout->setRowMinimumHeight(5, 5);
    addRow(6, tr("Katalog dokumentów"), withoutClosingSlash(MProgramPaths::pathDocuments), tr("Otwórz katalog dokumentów"),
           &MProgramInfoDlg::clickPathDocuments);
    layout->setRowMinimumHeight(7, 10);

    // The odd columns are 10-pixel gaps between the content columns.
    for (int column : {1, 3, 5, 7})
        layout->setColumnMinimumWidth(column, 10);

    auto* closeButton = new QPushButton(QIcon(QStringLiteral(":/resource/close_btn_16_16.png")), tr("Zamknij"), this);
    closeButton->setFixedSize(80, 25);
    closeButton->setDefault(true);
    connect(closeButton, &QPushButton::clicked, this, &MProgramInfoDlg::clickClose);
    // Spanning all nine columns puts the close button at the bottom right of the whole grid.
    layout->addWidget(closeButton, 8, 0, 1, 9, Qt::AlignRight | Qt::AlignBottom);
}

void MProgramInfoDlg::clickPathInstallation(bool /*checked*/)
{
    MFolderOpener::open(this, windowTitle(), m_pathInstallation);
}

void MProgramInfoDlg::clickPathData(bool /*checked*/)
{
    // Built from MProgramPaths at each click, so it follows whatever pathData holds at that
    // moment.
    MFolderOpener::open(this, windowTitle(), MProgramPaths::pathData + QStringLiteral("data"));
}

void MProgramInfoDlg::clickPathConfig(bool /*checked*/)
{
    MFolderOpener::open(this, windowTitle(), MProgramPaths::pathConfig + QStringLiteral("config"));
}

void MProgramInfoDlg::clickPathDocuments(bool /*checked*/)
{
    MFolderOpener::open(this, windowTitle(), withoutClosingSlash(MProgramPaths::pathDocuments));
}

void MProgramInfoDlg::clickPathDataChange(bool /*checked*/)
{
    // The picker starts at the current base folder.
    QString base = MFileDialog::getExistingDirectory(this, tr("Katalog bazy danych"), MProgramPaths::pathData);
    // An empty result means the picker was cancelled. Below, ".../Firm/data" loses its 5-character
    // "/data" and ".../Firm/data/backup" its 12-character tail, both leaving ".../Firm".
    if (base.isEmpty())
        return;

    // The user may pick the base folder, its data folder or its backup folder.
    if (base.endsWith(QLatin1String("/data")))
        base.chop(5);
    else if (base.endsWith(QLatin1String("/data/backup")))
        base.chop(12);

    // Nothing is taken, made or copied in a folder of another account's unless the user says so.
    const MProgramPaths::OtherOwner owner = MProgramPaths::otherOwnerOfData(base);
    // An empty owner path means no other account is involved; otherwise only a Yes lets the steps
    // below run.
    if (!owner.path.isEmpty() && !useDataOfOtherOwner(this, owner))
        return;

    // Cancelled covers both a refusal and a database file that can't be used.
    const DataChoice choice = chooseDatabaseFor(base);
    if (choice == DataChoice::Cancelled)
        return;
    // The program starts again on the chosen folder at once, which closes the editor:
    // its changes are given up only when the user says so.
    MAppServices* window = appServices();
    // The editor is closed before any copy, so refusing to close it leaves no copy behind and the
    // settings untouched.
    if (window && !window->closeInvoiceEditor())
        return;
    // Existing and Empty need no copy; a failed copy has already shown its own message.
    if (choice == DataChoice::Copied && !copyDatabaseTo(base))
        return;

    // The restart below must find the new folder in the settings.
    QSettings settings(MProgramPaths::pathConfig + QStringLiteral("config/Invoice.ini"), QSettings::IniFormat);
    // Stored with a trailing slash, the form of MProgramPaths::pathData, to which "data" is
    // appended directly.
    settings.setValue(QStringLiteral("database/path"), QString(base + QLatin1Char('/')));
    settings.sync();
    // No reload has happened yet, so pathData still names the folder in use, which the failure
    // message reports.
    const QString inUse = QDir::toNativeSeparators(MProgramPaths::pathData + QStringLiteral("data"));
    // If the file can't be written, the old folder stays in use and the dialog stays open.
    if (settings.status() != QSettings::NoError) {
        MMessageBox::critical(this, tr("Katalogi programu"),
                              tr("Nie można zapisać pliku ustawień %1. Program nadal korzysta z bazy danych "
                                 "w katalogu %2.")
                                  .arg(QDir::toNativeSeparators(settings.fileName()), inUse));
        return;
    }

    // The data button shows the new folder before the message box appears.
    showFolder(m_dataButton, base + QStringLiteral("/data"));

    // Work done on the database left behind would be missing from the one chosen:
    // the program starts again on the chosen one at once.
    const QString folder = QDir::toNativeSeparators(base + QStringLiteral("/data"));
    QString text;
    // Existing falls to the default text; Empty mentions the old database only when its file still
    // exists.
    switch (choice) {
    case DataChoice::Copied:
        text = tr("Bieżąca baza danych została skopiowana do katalogu %1. Program uruchomi się teraz ponownie "
                  "i będzie korzystał z tej kopii.")
                   .arg(folder);
        break;
    case DataChoice::Empty:
        text = tr("Program uruchomi się teraz ponownie i zacznie w katalogu %1 pustą bazę danych.").arg(folder);
        if (QFileInfo(MProgramPaths::pathDbFile).isFile())
            text += QLatin1Char(' ') + tr("Dotychczasowa baza pozostaje bez zmian w katalogu %1.").arg(inUse);
        break;
    default:
        text = tr("Program uruchomi się teraz ponownie i będzie korzystał z bazy danych w katalogu %1.").arg(folder);
        break;
    }
    MMessageBox::information(this, tr("Katalogi programu"), text);
    // The dialog closes before the restart; with no main window as parent it only closes.
    done(0);
    if (window)
        window->restartProgram();
}

// Builds one of three sentences: a path not open belongs to another account, an open one with no
// group is writable by every user, and one with a group names that group; the wording for a folder
// or a file follows isDir. No is the default button, and only Yes returns true.
bool MProgramInfoDlg::useAllTheSame(QWidget* parent, const QString& title, const MProgramPaths::OtherOwner& owner,
                                    const QString& question)
{
    const QString path = QDir::toNativeSeparators(owner.path);
    const bool folder = QFileInfo(owner.path).isDir();
    QString whose;
    if (!owner.open) {
        whose = folder ? tr("Katalog %1 należy do innego użytkownika komputera: %2.").arg(path, owner.account)
                       : tr("Plik %1 należy do innego użytkownika komputera: %2.").arg(path, owner.account);
    } else if (owner.group.isEmpty()) {
        whose = folder ? tr("Katalog %1 jest Twój, ale zapisywać w nim mogą wszyscy użytkownicy komputera.").arg(path)
                       : tr("Plik %1 jest Twój, ale zmieniać go mogą wszyscy użytkownicy komputera.").arg(path);
    } else {
        whose = folder ? tr("Katalog %1 jest Twój, ale zapisywać w nim mogą także inni użytkownicy komputera z grupy "
                            "%2.")
                             .arg(path, owner.group)
                       : tr("Plik %1 jest Twój, ale zmieniać go mogą także inni użytkownicy komputera z grupy %2.")
                             .arg(path, owner.group);
    }
    // Plain text: the path and the account's name are shown as they are.
    return MMessageBox::showPlain(QMessageBox::Question, parent, title, whose + QStringLiteral("\n\n") + question,
                                  QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        == QMessageBox::Yes;
}

// The text tells the user that No ends the program; this method itself only returns the answer.
bool MProgramInfoDlg::useProgramFolderOfOtherOwner(QWidget* parent, const MProgramPaths::OtherOwner& owner)
{
    return useAllTheSame(
        parent, tr("Katalog programu"), owner,
        tr("Inny użytkownik mógł podstawić w katalogu programu własne ustawienia, np. inny katalog bazy danych, i "
           "może odczytać pliki, które program w nim zapisze, np. faktury wysyłane e-mailem.")
            + QStringLiteral("\n\n")
            + tr("Czy mimo to korzystać z tego katalogu? Jeśli nie, program zakończy działanie i niczego w tym "
                 "katalogu nie odczyta ani nie zmieni."));
}

// The same question for a database folder, warning what the other account could read or put in it.
bool MProgramInfoDlg::useDataOfOtherOwner(QWidget* parent, const MProgramPaths::OtherOwner& owner)
{
    return useAllTheSame(parent, tr("Katalog bazy danych"), owner,
                         tr("Ten użytkownik może odczytać wszystko, co program zapisze w tej bazie danych, także hasło "
                            "do poczty, i podstawić w niej własne ustawienia, np. serwer poczty.")
                             + QStringLiteral("\n\n") + tr("Czy mimo to korzystać z tej bazy danych?"));
}

// Cancelled when the file at base/data is not a regular file or the user cancels, Existing for a
// non-empty file, otherwise Empty or Copied; a zero-byte file counts as no database.
MProgramInfoDlg::DataChoice MProgramInfoDlg::chooseDatabaseFor(const QString& base)
{
    const QString title = tr("Katalogi programu");
    const QString dbFile = base + QStringLiteral("/data/Invoice.db3");
    const QString notRegular = MChosenFile::notRegular(dbFile);
    // A non-empty answer from notRegular is shown as the reason; it and the path are HTML-escaped
    // for the message.
    if (!notRegular.isEmpty()) {
        MMessageBox::critical(this, title,
                              tr("Nie można korzystać z bazy danych %1: %2. Katalog bazy danych nie został zmieniony.")
                                  .arg(QDir::toNativeSeparators(dbFile).toHtmlEscaped(), notRegular.toHtmlEscaped()));
        return DataChoice::Cancelled;
    }
    const QFileInfo existing(dbFile);
    if (existing.isFile() && existing.size() > 0)
        return DataChoice::Existing;

    const QString folder = QDir::toNativeSeparators(base + QStringLiteral("/data"));
    // Opened at start-up for a missing data folder, the program has no database to copy.
    if (!QFileInfo(MProgramPaths::pathDbFile).isFile()) {
        const QMessageBox::StandardButton answer = MMessageBox::question(
            this, title,
            tr("W katalogu %1 nie ma bazy danych. Program uruchomi się ponownie i zacznie w nim pustą bazę danych.")
                .arg(folder),
            QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok);
        return answer == QMessageBox::Ok ? DataChoice::Empty : DataChoice::Cancelled;
    }
    const QMessageBox::StandardButton answer = MMessageBox::question(
        this, title,
        tr("W katalogu %1 nie ma bazy danych. Po zmianie program zacząłby w nim od pustej bazy, bez dotychczasowych "
           "dokumentów i kartotek.\n\n"
           "Tak – skopiuj tam bieżącą bazę danych; program uruchomi się ponownie i będzie korzystał z kopii.\n"
           "Nie – zacznij tam pustą bazę danych; program uruchomi się ponownie, a dotychczasowa baza pozostaje "
           "na swoim miejscu.\n"
           "Anuluj – nie zmieniaj katalogu bazy danych.")
            .arg(folder),
        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
    // Yes, the default, copies and No starts empty; Cancel or closing the box gives Cancelled.
    if (answer == QMessageBox::No)
        return DataChoice::Empty;
    return answer == QMessageBox::Yes ? DataChoice::Copied : DataChoice::Cancelled;
}

bool MProgramInfoDlg::copyDatabaseTo(const QString& base)
{
    const QString title = tr("Katalogi programu");
    const QString folder = QDir::toNativeSeparators(base + QStringLiteral("/data"));
    // Both folders are made before the copy; the || stops at the first failure, so backup is not
    // tried when data can't be made.
    if (!MOwnerAccess::makeFolder(base + QStringLiteral("/data"))
        || !MOwnerAccess::makeFolder(base + QStringLiteral("/data/backup"))) {
        MMessageBox::critical(
            this, title, tr("Nie można utworzyć katalogu %1. Katalog bazy danych nie został zmieniony.").arg(folder));
        return false;
    }
    const MDbBackup::Result copy = MDbBackup::write(MProgramPaths::pathDbFile, base + QStringLiteral("/data/Invoice.db3"));
    // Any outcome other than Written counts as failure, and MDbBackup's own message is shown with
    // a note that the folder is unchanged.
    if (copy.outcome != MDbBackup::Outcome::Written) {
        MMessageBox::critical(this, title, copy.message + QStringLiteral("\n\n")
                                               + tr("Katalog bazy danych nie został zmieniony."));
        return false;
    }
    return true;
}

MAppServices* MProgramInfoDlg::appServices() const
{
    // Null when there is no parent or the parent is not the main window.
    return qobject_cast<MAppServices*>(parentWidget());
}

void MProgramInfoDlg::clickClose(bool /*checked*/)
{
    // The same result 0 as the end of a successful folder change.
    done(0);
}
