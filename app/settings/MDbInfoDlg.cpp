/*
 * Shows facts about the database. The folder appears both as a button that opens it and as
 * selectable text, followed by the file name, the file size, and an HTML table of counts and last
 * changes from MDbInfo::figures. A button writes a backup. Labels sit in grid column 0 and values
 * in column 2, while odd rows and columns serve as fixed gaps. The backup handler stores the
 * chosen folder in options, writes the copy, then picks an information, warning or critical box by
 * the outcome.
 */
#include "MDbInfoDlg.h"

#include "data/db/MDbBackup.h"
#include "data/db/MDbInfo.h"
#include "data/program/MOptions.h"
#include "data/program/MProgramPaths.h"
#include "settings/MFolderOpener.h"
#include "views/MFileDialog.h"
#include "views/MMessageBox.h"

#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSqlDatabase>

namespace {

QString dataFolder()
{
    // The subfolder name is appended directly to pathData with no separator added here.
    return MProgramPaths::pathData + QStringLiteral("data");
}

QString boldLabel(const QString& text)
{
    return QStringLiteral("<b>") + text + QStringLiteral("</b>");
}

// Builds the HTML for the rich-text label: a grey header row, then one row per figure. Titles and
// dates are escaped so a '<' or '&' shows literally, while counts are numbers and need no
// escaping.
QString figuresTable(const QList<MDbInfo::Figure>& figures)
{
    QString html = QStringLiteral("<table cellpadding=\"3\" cellspacing=\"1\" border=\"0\" bgcolor=\"#c0c0c0\" "
                                  "width=\"100%\"><tr bgcolor=\"#f0f0f0\"><td>&nbsp;</td><td align=\"center\">")
                   + MDbInfoDlg::tr("Ilość") + QStringLiteral("</td><td align=\"center\">")
                   + MDbInfoDlg::tr("Ostatnia modyfikacja") + QStringLiteral("</td></tr>");
    for (const MDbInfo::Figure& figure : figures) {
        const QString lastModified =
            figure.lastModified.isEmpty() ? MDbInfoDlg::tr("brak danych") : figure.lastModified;
        html += QStringLiteral("<tr bgcolor=\"#ffffff\"><td bgcolor=\"#f0f0f0\">") + figure.title.toHtmlEscaped()
                + QStringLiteral("</td><td align=\"right\">") + QString::number(figure.count)
                + QStringLiteral("</td><td align=\"right\">") + lastModified.toHtmlEscaped()
                + QStringLiteral("</td></tr>");
    }
    return html + QStringLiteral("</table>");
}

} // namespace

MDbInfoDlg::MDbInfoDlg(QWidget* parent, Qt::WindowFlags f)
    : QDialog(parent, f)
{
    setWindowTitle(tr("Informacje o bazie danych"));

    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(5, 5, 5, 5);
    layout->setSpacing(0);
    layout->setColumnMinimumWidth(1, 10);

    QPushButton* folderButton = MFolderOpener::folderButton(tr("Otwórz katalog bazy danych"), this);
    // The button's text is the folder path in native form, so the folder name reads as a link.
    folderButton->setText(QDir::toNativeSeparators(dataFolder()));
    connect(folderButton, &QPushButton::clicked, this, &MDbInfoDlg::clickPathData);
    layout->addWidget(new QLabel(boldLabel(tr("Katalog bazy danych") + QLatin1Char(':')), this), 0, 0);
    layout->addWidget(folderButton, 0, 2, Qt::AlignLeft);
    // The whole path, to be read and copied where no file manager opens it.
    layout->addWidget(MFolderOpener::pathLabel(dataFolder(), this), 0, 4);
    layout->setColumnMinimumWidth(3, 10);
    layout->setRowMinimumHeight(1, 10);

    layout->addWidget(new QLabel(boldLabel(tr("Plik bazy danych") + QLatin1Char(':')), this), 2, 0);
    // This name must match the file whose size is measured below.
    layout->addWidget(new QLabel(QStringLiteral("Invoice.db3"), this), 2, 2);
    layout->setRowMinimumHeight(3, 10);

    // QFileInfo gives 0 for a missing file.
    const qint64 bytes = QFileInfo(dataFolder() + QStringLiteral("/Invoice.db3")).size();
    layout->addWidget(new QLabel(boldLabel(tr("Rozmiar bazy danych") + QLatin1Char(':')), this), 4, 0);
    layout->addWidget(new QLabel(MDbInfo::sizeText(bytes), this), 4, 2);
    layout->setRowMinimumHeight(5, 10);

    // Spanning all five columns lets the table and its heading use the dialog's full width.
    layout->addWidget(new QLabel(boldLabel(tr("Informacje o danych bazy") + QLatin1Char(':')), this), 6, 0, 1, 5);
    layout->setRowMinimumHeight(7, 5);
    auto* figures = new QLabel(figuresTable(MDbInfo::figures()), this);
    figures->setObjectName(QStringLiteral("figures"));
    figures->setTextFormat(Qt::RichText);
    layout->addWidget(figures, 8, 0, 1, 5);
    layout->setRowMinimumHeight(9, 10);

    auto* backupButton = new QPushButton(tr("Wykonaj"), this);
    backupButton->setFixedSize(80, 25);
    backupButton->setToolTip(tr("Wykonaj kopię zapasową bazy danych"));
    connect(backupButton, &QPushButton::clicked, this, &MDbInfoDlg::clickBackup);
    layout->addWidget(new QLabel(boldLabel(tr("Wykonaj kopię zapasową bazy danych")), this), 10, 0);
    layout->addWidget(backupButton, 10, 2, Qt::AlignLeft);
    layout->setRowMinimumHeight(11, 10);

    auto* closeButton = new QPushButton(QIcon(QStringLiteral(":/resource/close_btn_16_16.png")), tr("Zamknij"), this);
    closeButton->setFixedSize(80, 25);
    // As default, Enter closes the dialog; the folder button is made never to take this role.
    closeButton->setDefault(true);
    connect(closeButton, &QPushButton::clicked, this, &MDbInfoDlg::clickClose);
    layout->addWidget(closeButton, 12, 0, 1, 5, Qt::AlignRight | Qt::AlignBottom);
}

void MDbInfoDlg::clickPathData(bool /*checked*/)
{
    MFolderOpener::open(this, windowTitle(), dataFolder());
}

void MDbInfoDlg::clickBackup(bool /*checked*/)
{
    // Starts from the folder of the last backup. If that is no longer a folder, it falls back to a
    // relative "export" folder when one exists, and otherwise to the file dialog's own default.
    QString startFolder = MOptions::option(QStringLiteral("BACKUP_SELF_PATH"));
    if (!QFileInfo(startFolder).isDir())
        startFolder = QDir(QStringLiteral("export")).exists() ? QStringLiteral("export") : QString();

    const QString chosen =
        MFileDialog::getSaveFileName(this, tr("Kopia zapasowa bazy danych"), startFolder, QStringLiteral("*.db3"));
    if (chosen.isEmpty())
        return;
    // The folder is saved before the write, so it is remembered even when the backup fails.
    MOptions::setOption(QStringLiteral("BACKUP_SELF_PATH"), QDir::cleanPath(QFileInfo(chosen).absolutePath()));

    // The source is the file of the default connection's database, and the chosen name passes
    // through MDbBackup::withSuffix first.
    const MDbBackup::Result result = MDbBackup::write(QSqlDatabase::database().databaseName(), MDbBackup::withSuffix(chosen));
    const QString title = tr("Kopia zapasowa bazy danych");
    // Each outcome gets its own box severity, and the text shown comes from the backup result.
    switch (result.outcome) {
    case MDbBackup::Outcome::Written:
        MMessageBox::information(this, title, result.message);
        break;
    case MDbBackup::Outcome::SameFile:
        MMessageBox::warning(this, title, result.message);
        break;
    case MDbBackup::Outcome::Failed:
        MMessageBox::critical(this, title, result.message);
        break;
    }
}

void MDbInfoDlg::clickClose(bool /*checked*/)
{
    done(0);
}
