#include "MTestDatabase.h"
#include "MTestDocumentPdf.h"
#include "MTestEnvironment.h"
#include "MTestGroupAccount.h"
#include "MTestPdf.h"
#include "printing/MDocTemplate.h"
#include "printing/MTemplateRun.h"
#include "views/MMessageBox.h"

#include <QDir>
#include <QFile>
#include <QPageSize>
#include <QScriptEngine>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

#include <sys/stat.h>

Q_DECLARE_METATYPE(QMarginsF)

// A PDF saved as the program saves it: the printer writes the pages through
// the temporary file it is handed, and they come out as when the printer
// writes a file by its own name; an account that shares the folder and turns
// the temporary file's name elsewhere as the printer opens it has nothing
// written where it pointed, and the save fails, saying why.
class TestPdfSave : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void pagesAsThePrinterWritesThemByName_data();
    void pagesAsThePrinterWritesThemByName();
    void temporaryFileLinkedAwayAsThePrinterOpensIt_data();
    void temporaryFileLinkedAwayAsThePrinterOpensIt();

private:
    // A template set up as a PDF run of the document list does it.
    MDocTemplate* pdfTemplate(const QString& fileName);

    MTestDatabase m_db;
    QScopedPointer<QTemporaryDir> m_dir;
    QScriptEngine m_engine;
};

namespace {

// A printer that asks for its engine as a painter begins on it, which then
// opens the output file; asked before, too. `whenOpened` runs on the first
// request that finds the file it is to open, and says whether it found it.
class HookedPrinter : public QPrinter
{
public:
    QPaintEngine* paintEngine() const override
    {
        if (whenOpened && whenOpened())
            whenOpened = nullptr;
        return QPrinter::paintEngine();
    }

    mutable std::function<bool()> whenOpened;
};

int mode(const QString& path)
{
    struct stat status;
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 ? int(status.st_mode & 07777) : -1;
}

} // namespace

void TestPdfSave::initTestCase()
{
    QVERIFY2(m_db.isOpen(), qPrintable(m_db.errorText()));
}

void TestPdfSave::init()
{
    m_dir.reset(new QTemporaryDir);
    QVERIFY(m_dir->isValid());
    MMessageBox::takeShown();
}

MDocTemplate* TestPdfSave::pdfTemplate(const QString& fileName)
{
    auto* docTemplate = new MDocTemplate(QPrinter::ScreenResolution, nullptr);
    MTestDocumentPdf::setUp(*docTemplate, fileName);
    docTemplate->setDocView(1);
    return docTemplate;
}

void TestPdfSave::pagesAsThePrinterWritesThemByName_data()
{
    QTest::addColumn<QString>("resource");
    QTest::addColumn<QPageSize::PageSizeId>("pageSize");
    QTest::addColumn<QPageLayout::Orientation>("orientation");
    QTest::addColumn<QMarginsF>("margins");

    QTest::newRow("two pages, A4 portrait, 10 mm") << ":/test_template/two_pages.js" << QPageSize::A4
                                                   << QPageLayout::Portrait << QMarginsF(10, 10, 10, 10);
    QTest::newRow("handed pages, A4 landscape, uneven margins")
        << ":/test_template/handed_pages.js" << QPageSize::A4 << QPageLayout::Landscape << QMarginsF(25, 5, 15, 30);
    QTest::newRow("two pages, A5 portrait, no margins")
        << ":/test_template/two_pages.js" << QPageSize::A5 << QPageLayout::Portrait << QMarginsF(0, 0, 0, 0);
}

// The same run printed once more by the printer straight into a file of its
// own name, as PDF files were written before: the two files agree page by page.
void TestPdfSave::pagesAsThePrinterWritesThemByName()
{
    QFETCH(QString, resource);
    QFETCH(QPageSize::PageSizeId, pageSize);
    QFETCH(QPageLayout::Orientation, orientation);
    QFETCH(QMarginsF, margins);

    const QString saved = m_dir->filePath(QStringLiteral("zapisany.pdf"));
    const QString byName = m_dir->filePath(QStringLiteral("wprost.pdf"));
    QScopedPointer<MDocTemplate> docTemplate(pdfTemplate(saved));
    QPrinter* printer = docTemplate->getPrinter();
    printer->setPageSize(QPageSize(pageSize));
    printer->setPageOrientation(orientation);
    docTemplate->setPageMargins(margins.left(), margins.top(), margins.right(), margins.bottom());

    QVERIFY(MTemplateRun::print(&m_engine, docTemplate.data(), resource, nullptr));
    printer->setOutputFileName(byName);
    QVERIFY(MTemplateRun::printDocument(docTemplate.data(), printer, false));
    QVERIFY(MMessageBox::takeShown().isEmpty());

    for (const char* field : {"Pages", "Page size", "Page rot"})
        QCOMPARE(MTestPdf::info(saved, QLatin1String(field)), MTestPdf::info(byName, QLatin1String(field)));
    QVERIFY(!MTestPdf::info(saved, QStringLiteral("Page size")).isEmpty());
    QCOMPARE(MTestPdf::pageTexts(saved), MTestPdf::pageTexts(byName));
    const QList<QImage> savedPages = MTestPdf::pageImages(saved, 60);
    const QList<QImage> pagesByName = MTestPdf::pageImages(byName, 60);
    QVERIFY(!savedPages.isEmpty());
    QCOMPARE(savedPages.size(), pagesByName.size());
    for (int page = 0; page < savedPages.size(); ++page)
        QVERIFY2(savedPages.at(page) == pagesByName.at(page), qPrintable(QStringLiteral("page %1").arg(page + 1)));
}

void TestPdfSave::temporaryFileLinkedAwayAsThePrinterOpensIt_data()
{
    QTest::addColumn<bool>("byAnotherAccount");
    QTest::newRow("by this account") << false;
    QTest::newRow("by a colleague in a shared folder") << true;
}

void TestPdfSave::temporaryFileLinkedAwayAsThePrinterOpensIt()
{
    QFETCH(bool, byAnotherAccount);

    MTestGroupAccount colleague;
    QString folder = m_dir->path();
    if (byAnotherAccount) {
        folder = m_dir->filePath(QStringLiteral("biuro"));
        MTEST_SHARE_FOLDER_OR_SKIP(colleague, folder, "; the same change by this account is tested in the other row");
    }
    const QString victim = m_dir->filePath(QStringLiteral("prywatny.txt"));
    {
        QFile file(victim);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("tylko moje dane\n");
    }
    QVERIFY(QFile::setPermissions(victim, QFile::ReadOwner | QFile::WriteOwner));
    const QString target = folder + QStringLiteral("/faktura.pdf");

    QScopedPointer<MDocTemplate> docTemplate(pdfTemplate(target));
    QVERIFY(MTemplateRun::run(&m_engine, docTemplate.data(), QStringLiteral(":/test_template/two_pages.js"), nullptr));
    HookedPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(target);
    QString temporary;
    printer.whenOpened = [&] {
        const QStringList made = QDir(folder).entryList({QStringLiteral("*.tmp")}, QDir::Files | QDir::Hidden);
        if (made.size() != 1)
            return false;
        temporary = folder + QLatin1Char('/') + made.first();
        QString output;
        if (!colleague.runAs(byAnotherAccount, MTestGroupAccount::moveAwayAndLink(),
                             {temporary, folder + QStringLiteral("/odsunięty"), victim}, &output))
            qWarning("The temporary file was not swapped: %s", qPrintable(output));
        return true;
    };

    QVERIFY(!MTemplateRun::output(docTemplate.data(), &printer, nullptr));
    QVERIFY2(!temporary.isEmpty(), "the printer opened no file");
    QVERIFY2(QFileInfo(temporary).isSymLink(), "the temporary file was not swapped for a link");

    const QList<MMessageBox::Shown> shown = MMessageBox::takeShown();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.first().title, QStringLiteral("Eksport PDF"));
    QVERIFY2(shown.first().text.startsWith(QStringLiteral("Nie można zapisać pliku %1: plik tymczasowy %2 ")
                                               .arg(target, temporary)),
             qPrintable(shown.first().text));
    QFile kept(victim);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), QByteArray("tylko moje dane\n"));
    QCOMPARE(QString::number(mode(victim), 8), QStringLiteral("600"));
    QVERIFY(!QFileInfo::exists(target));
    QCOMPARE(QFileInfo(temporary).symLinkTarget(), victim);
}

INVOICE_TEST_MAIN(TestPdfSave)
#include "tst_pdfsave.moc"
