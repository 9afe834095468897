#include "MTestDatabase.h"
#include "MTestEnvironment.h"
#include "data/program/MOptions.h"
#include "data/program/MProgramPaths.h"
#include "resources/MResources.h"
#include "settings/MDbInfoDlg.h"

#include <QApplication>
#include <QPushButton>
#include <QUrl>
#include <QtTest>

// The database folder button hands the folder to the desktop, which on this
// system means the xdg-open found on PATH; a stub there records what it got.
// Run on a platform plugin that has desktop services (the offscreen one has none).
// Qt splits the command that runs xdg-open on blanks, so the stub's own folder
// must have none, whatever the temporary folder is.
class TestDbInfoFolder : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void folderButtonOpensTheDatabaseFolder();

private:
    QTemporaryDir m_dir;
    QScopedPointer<QTemporaryDir> m_binDir;
};

void TestDbInfoFolder::initTestCase()
{
    initInvoiceResources();
    for (const QString& parent : {QDir::tempPath(), QStringLiteral("/tmp"), QStringLiteral("/var/tmp")}) {
        if (parent.contains(QLatin1Char(' ')))
            continue;
        m_binDir.reset(new QTemporaryDir(parent + QStringLiteral("/tst_dbinfofolder-XXXXXX")));
        if (m_binDir->isValid())
            break;
        m_binDir.reset();
    }
    if (!m_binDir)
        QSKIP("No temporary folder without a blank in its path for the xdg-open stub");
    const QString stub = m_binDir->filePath(QStringLiteral("xdg-open"));
    QFile script(stub);
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" + QFile::encodeName(m_dir.filePath(QStringLiteral("opened")))
                 + ".part\"\nmv \"" + QFile::encodeName(m_dir.filePath(QStringLiteral("opened"))) + ".part\" \""
                 + QFile::encodeName(m_dir.filePath(QStringLiteral("opened"))) + "\"\n");
    script.close();
    QVERIFY(script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    qputenv("PATH", QFile::encodeName(m_binDir->path()) + ':' + qgetenv("PATH"));
}

void TestDbInfoFolder::folderButtonOpensTheDatabaseFolder()
{
    // A folder name with a blank and a Polish letter, as user folders have.
    MProgramPaths::pathData = m_dir.filePath(QStringLiteral("Moje dane/Faktury źródło")) + QLatin1Char('/');
    QVERIFY(QDir().mkpath(MProgramPaths::pathData + QStringLiteral("data")));
    QVERIFY(MTestDatabase::prepare(MProgramPaths::pathData + QStringLiteral("data/Invoice.db3")));
    MOptions::loadOptions();

    MDbInfoDlg dialog;
    QPushButton* folderButton = nullptr;
    for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
        if (button->isFlat())
            folderButton = button;
    }
    QVERIFY(folderButton);
    QCOMPARE(folderButton->toolTip(), QStringLiteral("Otwórz katalog bazy danych"));
    QCOMPARE(folderButton->text(), QDir::toNativeSeparators(MProgramPaths::pathData + QStringLiteral("data")));

    QTest::mouseClick(folderButton, Qt::LeftButton);
    QFile opened(m_dir.filePath(QStringLiteral("opened")));
    QTRY_VERIFY_WITH_TIMEOUT(opened.exists(), 10000);
    QVERIFY(opened.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(opened.readAll()),
             QUrl::fromLocalFile(MProgramPaths::pathData + QStringLiteral("data")).toString(QUrl::FullyEncoded)
                 + QLatin1Char('\n'));
    MTestDatabase::close();
}

INVOICE_TEST_MAIN(TestDbInfoFolder)
#include "tst_dbinfofolder.moc"
