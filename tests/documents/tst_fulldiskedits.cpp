#include "MBenchDatabase.h"
#include "MTestDatabase.h"
#include "MTestEnvironment.h"
#include "MTestFullDisk.h"
#include "core/MAppWnd.h"
#include "data/documents/MDocumentSave.h"
#include "documents/MInvoiceDbView.h"
#include "editor/MInvoiceDlg.h"
#include "resources/MResources.h"
#include "views/MMessageBox.h"
#include "views/MTabWidget.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// "Popraw" and "Kopiuj" of documents with many lines, each followed by OK,
// through the main window, on a disk that runs nearly full after the
// session's earlier writes: each either stores every line of its document
// with its total, or is refused with a box in Polish and leaves the
// documents as they were.
class TestFullDiskEdits : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void editsStoreEveryLineOrNothing_data();
    void editsStoreEveryLineOrNothing();

private:
    QTemporaryDir m_dir;
    QString m_generated;
    QList<int> m_documents; // plain VAT invoices with many lines
};

namespace {

const int linesPerDocument = 40;

// The rows of the document tables, of every document.
QStringList documentRows()
{
    return MTestDatabase::tableRows({"invoice", "invoice_product_misc", "invoice_summary_vat", "invoice_join",
                                     "invoice_correct_misc"});
}

// Lines and gross total of document `id`, as "40|53606.34".
QString linesAndGross(int id)
{
    return MTestDatabase::value(QStringLiteral("SELECT (SELECT count(*) FROM invoice_product_misc WHERE id_invoice = "
                                               "i.id) || '|' || printf('%.2f', i.global_brutto) FROM invoice i "
                                               "WHERE i.id = %1")
                                    .arg(id))
        .toString();
}

MInvoiceDlg* openEditor(MAppWnd* window)
{
    return window->findChild<MInvoiceDlg*>();
}

} // namespace

void TestFullDiskEdits::initTestCase()
{
    initInvoiceResources();
    MAppWnd::initPaths();
    m_generated = m_dir.filePath(QStringLiteral("generated.db3"));
    MBenchDatabase::Size size;
    size.documents = 200;
    size.buyers = 30;
    size.products = 60;
    QVERIFY(MBenchDatabase::generate(m_generated, m_dir.path() + QLatin1Char('/'), size));
    QVERIFY(MTestDatabase::prepare(m_generated));
    for (int lines = 1; m_documents.size() < 3 && lines <= 20; ++lines) {
        const int id = MBenchDatabase::invoiceWithLines(lines);
        if (id > 0 && MBenchDatabase::growInvoice(id, linesPerDocument))
            m_documents << id;
    }
    QCOMPARE(m_documents.size(), 3);
    MTestDatabase::close();
}

void TestFullDiskEdits::editsStoreEveryLineOrNothing_data()
{
    QTest::addColumn<int>("freeKilobytes");
    for (int free : {16, 32, 64, 160, 300})
        QTest::addRow("%d KB left on the disk", free) << free;
}

void TestFullDiskEdits::editsStoreEveryLineOrNothing()
{
    QFETCH(int, freeKilobytes);
    const QString folder = MAppWnd::pathData + QStringLiteral("data");
    MTestFullDisk disk(folder, 8192);
    if (!disk.isMounted())
        QSKIP("this machine does not let the test mount a small file system");
    const QString path = folder + QStringLiteral("/Invoice.db3");
    QVERIFY(QFile::copy(m_generated, path));
    // The day's copy is there already: the start makes none on the small disk.
    QVERIFY(QDir().mkpath(folder + QStringLiteral("/backup")));
    QFile daily(folder + QStringLiteral("/backup/Invoice_") + QDate::currentDate().toString(QStringLiteral("yyyyMMdd"))
                + QStringLiteral(".db3"));
    QVERIFY(daily.open(QIODevice::WriteOnly) && daily.write("kopia") > 0);
    daily.close();

    auto window = std::make_unique<MAppWnd>();
    // The file system is let go only once the database on it is closed.
    const auto closeFirst = qScopeGuard([&window] {
        if (window)
            qDeleteAll(window->findChildren<MInvoiceDlg*>());
        window.reset();
        MTestDatabase::close();
    });
    QVERIFY(!window->hasEnded());
    MAppWnd::setOption(QStringLiteral("ACTIVE_TABLE_CACHE"), QStringLiteral("0"));
    window->loadTab(7);
    auto* list = qobject_cast<MInvoiceDbView*>(window->tabMain()->currentWidget());
    QVERIFY(list);

    // What each document must hold in the end, read back from the file.
    QMap<int, QString> expected;
    for (int id : qAsConst(m_documents))
        expected.insert(id, linesAndGross(id));
    QCOMPARE(expected.first().section(QLatin1Char('|'), 0, 0), QString::number(linesPerDocument));

    // One edit of the session before the disk runs full.
    MMessageBox::takeShown();
    const auto round = [&](int id, const char* action, bool underTest) {
        list->reloadView(7, id);
        QCOMPARE(list->currentId(), id);
        const QStringList before = documentRows();
        const int newest = MTestDatabase::value(QStringLiteral("SELECT max(id) FROM invoice")).toInt();
        QVERIFY(QMetaObject::invokeMethod(list, action));
        QPointer<MInvoiceDlg> editor = openEditor(window.get());
        QList<MMessageBox::Shown> shown = MMessageBox::takeShown();
        if (editor) {
            QVERIFY(shown.isEmpty());
            // Never fewer lines or parties than the file holds.
            const MDocumentSaveState state = editor->saveState();
            QCOMPARE(state.lines.size(), linesPerDocument);
            QVERIFY(state.sellerKey > 0);
            QVERIFY(state.buyerKey > 0);
            QVERIFY(QMetaObject::invokeMethod(editor, "clickOk", Q_ARG(bool, false)));
            shown = MMessageBox::takeShown();
            if (shown.isEmpty()) {
                QTRY_VERIFY(!editor);
                const int saved = qstrcmp(action, "doDocCopy") == 0
                    ? MTestDatabase::value(QStringLiteral("SELECT max(id) FROM invoice")).toInt()
                    : id;
                QVERIFY(saved > (qstrcmp(action, "doDocCopy") == 0 ? newest : 0));
                QCOMPARE(linesAndGross(saved), expected.value(id));
                expected.insert(saved, expected.value(id));
                return;
            }
            delete editor;
        }
        QVERIFY2(underTest, "the disk has room yet");
        // Refused, and told in Polish: the documents stay as they were.
        QCOMPARE(shown.size(), 1);
        const QStringList titles{"Edycja dokumentu", "Kopia dokumentu", "Błąd zapisu"};
        QVERIFY2(titles.contains(shown.first().title), qPrintable(shown.first().title));
        for (const char* english : {"database", "disk", "error", "Unable"})
            QVERIFY2(!shown.first().text.contains(QLatin1String(english)), qPrintable(shown.first().text));
        QCOMPARE(documentRows(), before);
    };
    MAppWnd::setOption(QStringLiteral("PLACE_PUT"), QStringLiteral("Gdańsk"));
    round(m_documents.first(), "doDocEdit", false);
    if (QTest::currentTestFailed())
        return;

    QVERIFY(disk.leave(freeKilobytes));
    for (int id : qAsConst(m_documents)) {
        for (const char* action : {"doDocEdit", "doDocCopy"}) {
            round(id, action, true);
            if (QTest::currentTestFailed())
                return;
        }
    }

    // As the next start reads the file.
    qDeleteAll(window->findChildren<MInvoiceDlg*>());
    window.reset();
    MTestDatabase::close();
    QVERIFY(disk.makeRoom());
    QVERIFY(MTestDatabase::connect(path));
    QCOMPARE(MTestDatabase::rows(QStringLiteral("PRAGMA integrity_check")), QStringList{"ok"});
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        QCOMPARE(linesAndGross(it.key()), it.value());
}

INVOICE_TEST_MAIN(TestFullDiskEdits)
#include "tst_fulldiskedits.moc"
