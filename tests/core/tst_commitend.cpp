#include "MTestDatabase.h"
#include "MTestDiskFault.h"
#include "MTestEnvironment.h"
#include "MTestProducts.h"
#include "MTestRecordList.h"
#include "core/MAppWnd.h"
#include "data/program/MDbStartReads.h"
#include "documents/MInvoiceDbView.h"
#include "data/program/MOptions.h"
#include "editor/MInvoiceDlg.h"
#include "parties/MBuyerDlg.h"
#include "parties/MSellerDlg.h"
#include "resources/MResources.h"
#include "views/MFileDialog.h"
#include "views/MMessageBox.h"
#include "views/MTableView.h"

#include <QAction>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QtTest>

#include <memory>

// The user's writes through the window's own dialogs and commands, each with
// the disk failing one step of its commit. Where the file took the write
// before the step failed (the journal's last sync), the write is stored: the
// user is warned that it was saved and the disk reported an error, the rows
// are there, in the next start too, and the dialog closes as after any save,
// so that pressing OK again cannot store the document twice. Where the step
// came before (the database file's sync), nothing is stored and the box says
// so, the file stays as it was, and OK stores the document once.
class TestCommitEnd : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void writeIsToldAsTheFileHoldsIt_data();
    void writeIsToldAsTheFileHoldsIt();
    void okAfterAnUnknownEndAsksTheFileFirst_data();
    void okAfterAnUnknownEndAsksTheFileFirst();
    void optionWrittenAloneIsToldAndPutBack_data();
    void optionWrittenAloneIsToldAndPutBack();

private:
    QString dbFile() const { return MAppWnd::pathData + QStringLiteral("data/Invoice.db3"); }
    // Waits until the reads beside the window have ended and the window holds
    // its file alone again, as the program does while the user works.
    bool settled() const;
    void trigger(MInvoiceDlg* editor, const char* key);
    void selectInList(int kind, int id);
    // Each write as the user makes it, the disk failing at `step` just before
    // the write's commit.
    void saveNewInvoice(MTestDiskFault::Step step);
    void fillNewInvoice();
    void deleteDocument(MTestDiskFault::Step step);
    void repairDatabase(MTestDiskFault::Step step);
    void changeSellerBank(MTestDiskFault::Step step);
    void importFile(MTestDiskFault::Step step);
    void pressOk(QWidget* dialog);
    QAction* windowAction(const QString& text) const;
    // Keeps the file's bytes and arms the disk's fault for the next commit.
    void armDisk(MTestDiskFault::Step step);

    std::unique_ptr<MTestDiskFault> m_disk;
    std::unique_ptr<MAppWnd> m_window;
    QPointer<MInvoiceDlg> m_editor;
    QPointer<MSellerDlg> m_sellerDialog;
    QPointer<MBuyerDlg> m_buyerDialog;
    int m_seller = 0;
    int m_buyer = 0;
    int m_product = 0;
    QByteArray m_bytesArmed;
};

namespace {

const int documentToDelete = 500;
const QString firstAccount = QStringLiteral("61 1090 1014 0000 0712 1981 2874");
const QString secondAccount = QStringLiteral("22 1140 0000 0000 0000 0000 0000");
const QString storedWarning = QStringLiteral("Zmiany zostały zapisane w bazie danych, ale przy kończeniu zapisu "
                                             "system zgłosił błąd dysku: ");

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(nieczytelny)");
}

QString firstInvoiceNumber()
{
    return QStringLiteral("1/%1").arg(QDate::currentDate().toString(QStringLiteral("MM/yyyy")));
}

} // namespace

void TestCommitEnd::initTestCase()
{
    initInvoiceResources();
    MAppWnd::initPaths();
}

void TestCommitEnd::init()
{
    const QString folder = MAppWnd::pathData + QStringLiteral("data");
    QVERIFY(QDir(folder).removeRecursively());
    QVERIFY(QDir().mkpath(folder + QStringLiteral("/backup")));
    QVERIFY(MTestDatabase::build(dbFile()));
    m_seller = int(MTestDatabase::insert(QStringLiteral("seller"),
                                         {{"firm", "Pracownia Dyskowa"},
                                          {"nip", "526-025-02-74"},
                                          {"city", "Gdańsk"},
                                          {"bank", "Bank Pierwszy"},
                                          {"bank_account", firstAccount},
                                          {"id_invoice_index_format", 1},
                                          {"invoice_index_format_text", "[nr]/[mm]/[rrrr]"}}));
    MTestDatabase::insert(QStringLiteral("seller_bank"),
                          {{"id_seller", m_seller}, {"bank", "Bank Pierwszy"}, {"bank_account", firstAccount},
                           {"is_default", 1}});
    MTestDatabase::insert(QStringLiteral("seller_bank"),
                          {{"id_seller", m_seller}, {"bank", "Bank Drugi"}, {"bank_account", secondAccount},
                           {"is_default", 0}});
    m_buyer = int(MTestDatabase::insert(QStringLiteral("buyer"),
                                        {{"firm", "Hurtownia Bałtyk"}, {"nip", "5260001246"}, {"city", "Kraków"}}));
    m_product = MTestProducts::addAt23(QStringLiteral("Dysk"), 100.0);
    // A catalog price the repair completes: 100 net at 23 % is 123 gross.
    MTestDatabase::insert(QStringLiteral("product"), {{"name", "Do naprawy"}, {"netto_price", 100},
                                                      {"brutto_price", 0}, {"vat", 23}, {"vat_text", "23%"},
                                                      {"count_from_netto", 1}});
    MTestDatabase::insert(QStringLiteral("invoice"),
                          {{"id", documentToDelete}, {"invoice_kind", 0}, {"invoice_index", 7},
                           {"invoice_index_string", "FV 7/2024"}, {"date_put", "2024-03-05 00:00:00"},
                           {"date_sell", "2024-03-05 00:00:00"}, {"date_pay", "2024-03-19 00:00:00"}});
    MTestDatabase::close();

    // The program's connection goes through the failing disk.
    m_disk = std::make_unique<MTestDiskFault>();
    QVERIFY(m_disk->isInstalled());
    m_window = std::make_unique<MAppWnd>();
    QVERIFY(!m_window->hasEnded());
    m_window->show();
    QVERIFY(settled());
    // The start repaired the catalog; a price left out since then waits for "Napraw bazę".
    QVERIFY(MTestDatabase::exec(QStringLiteral("UPDATE product SET brutto_price = 0 WHERE name = 'Do naprawy'")));
    MMessageBox::takeShown();
}

void TestCommitEnd::cleanup()
{
    delete m_editor;
    delete m_sellerDialog;
    delete m_buyerDialog;
    m_window.reset();
    MTestDatabase::close();
    m_disk.reset();
    MMessageBox::takeShown();
}

bool TestCommitEnd::settled() const
{
    return QTest::qWaitFor([] { return !MDbStartReads::active(); }, 30000);
}

QAction* TestCommitEnd::windowAction(const QString& text) const
{
    for (QAction* action : m_window->findChildren<QAction*>()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

void TestCommitEnd::armDisk(MTestDiskFault::Step step)
{
    m_bytesArmed = fileBytes(dbFile());
    m_disk->arm(step);
}

void TestCommitEnd::pressOk(QWidget* dialog)
{
    for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
        if (button->text() == QLatin1String("OK")) {
            QTest::mouseClick(button, Qt::LeftButton);
            return;
        }
    }
    QFAIL("no OK button");
}

void TestCommitEnd::trigger(MInvoiceDlg* editor, const char* key)
{
    QAction* action = editor->m_actions.value(QLatin1String(key));
    QVERIFY2(action, key);
    // The editor follows the main window's tab a moment later.
    QTRY_VERIFY2(action->isEnabled(), key);
    action->trigger();
}

void TestCommitEnd::selectInList(int kind, int id)
{
    MRecordDbView* view = openListTab(m_window.get(), kind);
    QVERIFY(view);
    QMap<int, int> selected;
    selected.insert(id, 1);
    view->tableView()->clearSelection();
    view->tableView()->selectIds(selected, id);
    QCOMPARE(MInvoiceDlg::selectedIds(view->tableView()), QList<int>{id});
}

// A new VAT invoice: the seller and the buyer taken from their lists by
// "Pokaż bazę" and "Dodaj", the product dropped onto the lines, then OK.
void TestCommitEnd::saveNewInvoice(MTestDiskFault::Step step)
{
    fillNewInvoice();
    if (QTest::currentTestFailed())
        return;
    armDisk(step);
    pressOk(m_editor);
}

void TestCommitEnd::fillNewInvoice()
{
    m_window->newRecord(0, 0);
    m_editor = m_window->findChild<MInvoiceDlg*>();
    QVERIFY(m_editor);
    trigger(m_editor, "SELLER_DB");
    selectInList(2, m_seller);
    trigger(m_editor, "SELLER_ADD");
    trigger(m_editor, "BUYER_DB");
    selectInList(3, m_buyer);
    trigger(m_editor, "BUYER_ADD");
    selectInList(4, m_product);
    MTableView* products = openListTab(m_window.get(), 4)->tableView();
    emit m_editor->m_productList->dropIndexes(products, MInvoiceDlg::selectedIds(products));
    QCOMPARE(m_editor->m_productIds.size(), 1);
    QVERIFY(settled());
    MMessageBox::takeShown();
}

void TestCommitEnd::deleteDocument(MTestDiskFault::Step step)
{
    auto* list = qobject_cast<MInvoiceDbView*>(openListTab(m_window.get(), 7));
    QVERIFY(list);
    list->reloadView(7, documentToDelete);
    QCOMPARE(list->currentId(), documentToDelete);
    QVERIFY(settled());
    MMessageBox::takeShown();
    // "Tak" in the question whether to delete.
    MMessageBox::setNextAnswer(QMessageBox::Yes);
    armDisk(step);
    QVERIFY(QMetaObject::invokeMethod(list, "doDocDelete"));
}

void TestCommitEnd::repairDatabase(MTestDiskFault::Step step)
{
    QAction* repair = windowAction(QStringLiteral("Napraw bazę"));
    QVERIFY(repair);
    QVERIFY(settled());
    armDisk(step);
    repair->trigger();
}

// The seller's second account made its default, on the dialog's bank list, then OK.
void TestCommitEnd::changeSellerBank(MTestDiskFault::Step step)
{
    m_sellerDialog = new MSellerDlg(m_window.get(), false);
    m_sellerDialog->setIdRecord(m_seller);
    m_sellerDialog->show();
    auto* banks = m_sellerDialog->findChild<MTableView*>(QStringLiteral("seller_bank"));
    QVERIFY(banks);
    QCOMPARE(banks->model()->rowCount(), 2);
    int second = -1;
    for (int row = 0; row < banks->model()->rowCount(); ++row) {
        for (int column = 0; column < banks->model()->columnCount(); ++column) {
            if (banks->model()->index(row, column).data().toString() == secondAccount)
                second = row;
        }
    }
    QVERIFY(second >= 0);
    banks->clearSelection();
    banks->selectionModel()->select(banks->model()->index(second, 1),
                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QAction* makeDefault = nullptr;
    for (QAction* action : m_sellerDialog->findChildren<QAction*>()) {
        if (action->text() == QStringLiteral("Domyślny"))
            makeDefault = action;
    }
    QVERIFY(makeDefault);
    QTRY_VERIFY(makeDefault->isEnabled());
    makeDefault->trigger();
    QVERIFY(settled());
    MMessageBox::takeShown();
    armDisk(step);
    pressOk(m_sellerDialog);
}

// A buyer and a setting of the place of issue, from a file, through "Importuj do bazy";
// "Tak" to the question whether to store the setting.
void TestCommitEnd::importFile(MTestDiskFault::Step step)
{
    const QString path = MAppWnd::pathTemp + QStringLiteral("temp/import.sql");
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("INSERT INTO buyer (id, firm, time_create, time_modify) VALUES (9001, 'Importowany', '2010-05-01', "
               "'2010-05-01');\n"
               "INSERT INTO _options (id, content) VALUES ('PLACE_PUT', 'Sopot');\n");
    file.close();
    QAction* import = windowAction(QStringLiteral("Importuj do bazy"));
    QVERIFY(import);
    MFileDialog::setNextFileName(path);
    MMessageBox::setNextAnswer(QMessageBox::Yes);
    QVERIFY(settled());
    armDisk(step);
    import->trigger();
}

void TestCommitEnd::writeIsToldAsTheFileHoldsIt_data()
{
    QTest::addColumn<QString>("write");
    QTest::addColumn<MTestDiskFault::Step>("step");
    QTest::addColumn<QString>("title");   // of the box that tells the write's end
    QTest::addColumn<QString>("unsaved"); // what that box begins with when nothing was stored
    QTest::addColumn<QString>("state");   // what the write changes, read back
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");

    struct Write
    {
        const char* name;
        const char* write;
        const char* title;
        const char* unsaved;
        QString state;
        QString before;
        QString after;
    };
    const QList<Write> writes {
        {"a new invoice", "save", "Błąd zapisu", "Dokument nie został zapisany; baza danych pozostała bez zmian.",
         QStringLiteral("SELECT count(*) || '|' || IFNULL(group_concat(invoice_index_string), '') FROM invoice "
                        "WHERE id <> %1")
             .arg(documentToDelete),
         "0|", "1|" + firstInvoiceNumber()},
        {"a document deleted", "delete", "Błąd usuwania", "Nie udało się usunąć dokumentu",
         QStringLiteral("SELECT count(*) FROM invoice WHERE id = %1").arg(documentToDelete), "1", "0"},
        {"the repair", "repair", "Napraw bazę",
         "Naprawa bazy danych nie została zapisana; baza danych pozostała bez zmian.",
         "SELECT printf('%.2f', brutto_price) FROM product WHERE name = 'Do naprawy'", "0.00", "123.00"},
        {"the seller's default account", "bank", "Błąd zapisu",
         "Nie udało się zapisać zmian w bazie danych. Wprowadzone dane pozostały w oknie.",
         "SELECT s.bank_account || '|' || b.bank_account FROM seller s JOIN seller_bank b ON b.id_seller = s.id "
         "AND b.is_default = 1",
         firstAccount + "|" + firstAccount, secondAccount + "|" + secondAccount},
        {"an import with a setting", "import", "Importuj do bazy", "Import pliku ",
         "SELECT IFNULL((SELECT firm FROM buyer WHERE id = 9001), '') || '|' || IFNULL((SELECT content FROM _options "
         "WHERE id = 'PLACE_PUT'), '')",
         "|", "Importowany|Sopot"},
    };
    for (const Write& w : writes) {
        QTest::addRow("%s, the journal's last sync", w.name)
            << w.write << MTestDiskFault::Step::LastJournalSync << w.title << w.unsaved << w.state << w.before
            << w.after;
        QTest::addRow("%s, the database file's sync", w.name)
            << w.write << MTestDiskFault::Step::DatabaseSync << w.title << w.unsaved << w.state << w.before
            << w.before;
    }
}

void TestCommitEnd::writeIsToldAsTheFileHoldsIt()
{
    QFETCH(QString, write);
    QFETCH(MTestDiskFault::Step, step);
    QFETCH(QString, title);
    QFETCH(QString, unsaved);
    QFETCH(QString, state);
    QFETCH(QString, before);
    QFETCH(QString, after);
    const bool stored = after != before;

    QCOMPARE(MTestDatabase::value(state).toString(), before);
    if (write == QLatin1String("save"))
        saveNewInvoice(step);
    else if (write == QLatin1String("delete"))
        deleteDocument(step);
    else if (write == QLatin1String("repair"))
        repairDatabase(step);
    else if (write == QLatin1String("bank"))
        changeSellerBank(step);
    else
        importFile(step);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(m_disk->met());

    const QList<MMessageBox::Shown> shown = MMessageBox::takeShown();
    QVERIFY(!shown.isEmpty());
    const MMessageBox::Shown told = shown.last();
    QCOMPARE(told.title, title);
    QCOMPARE(told.icon, stored ? QMessageBox::Warning : QMessageBox::Critical);
    // The reason in Polish, SQLite's own words behind the details button.
    QVERIFY2(told.text.contains(QStringLiteral("błąd odczytu lub zapisu pliku bazy danych")), qPrintable(told.text));
    QVERIFY2(told.details.contains(QStringLiteral("disk I/O error")), qPrintable(told.details));
    if (stored) {
        QVERIFY2(told.text.contains(storedWarning), qPrintable(told.text));
        for (const char* unchanged : {"bez zmian", "nie została zmieniona", "nie został zapisany"})
            QVERIFY2(!told.text.contains(QString::fromUtf8(unchanged)), qPrintable(told.text));
    } else {
        QVERIFY2(told.text.startsWith(unsaved), qPrintable(told.text));
        QVERIFY2(!told.text.contains(QStringLiteral("zostały zapisane")), qPrintable(told.text));
        QCOMPARE(fileBytes(dbFile()), m_bytesArmed);
    }
    QCOMPARE(MTestDatabase::value(state).toString(), after);

    // A stored write closes its dialog; one that was not keeps it, and OK stores it once.
    if (write == QLatin1String("save")) {
        if (stored) {
            QTRY_VERIFY(!m_editor);
            // The same invoice entered again is the next one, numbered after the stored one.
            fillNewInvoice();
            after = QStringLiteral("2|%1,2/%2").arg(firstInvoiceNumber(), firstInvoiceNumber().mid(2));
        } else {
            QVERIFY(m_editor);
            after = "1|" + firstInvoiceNumber();
        }
        if (QTest::currentTestFailed())
            return;
        pressOk(m_editor);
        QCOMPARE(takeShownTexts(), QString());
        QTRY_VERIFY(!m_editor);
        QCOMPARE(MTestDatabase::value(state).toString(), after);
    } else if (write == QLatin1String("bank")) {
        QTRY_COMPARE(m_sellerDialog.isNull() || !m_sellerDialog->isVisible(), stored);
    }

    // As the next start reads the file.
    delete m_editor;
    delete m_sellerDialog;
    m_window.reset();
    MTestDatabase::close();
    QVERIFY(MTestDatabase::connect(dbFile()));
    QCOMPARE(MTestDatabase::value(state).toString(), after);
    QCOMPARE(MTestDatabase::rows(QStringLiteral("PRAGMA integrity_check")), QStringList{"ok"});
}

void TestCommitEnd::okAfterAnUnknownEndAsksTheFileFirst_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<bool>("okWhileUnreadable"); // OK pressed once more before the disk is back

    // With the file locked for the program alone, a commit whose end cannot be
    // read back failed at the journal's last sync: the file took it.
    for (const char* dialog : {"invoice", "buyer"}) {
        QTest::addRow("%s", dialog) << dialog << false;
        QTest::addRow("%s, OK while the file cannot be read", dialog) << dialog << true;
    }
}

// A save whose commit failed at its end and whose file could not be read
// after it: the dialog stays open, and OK pressed again first asks the file,
// which holds the save: the dialog closes as after it, and one document (or
// one buyer) is stored.
void TestCommitEnd::okAfterAnUnknownEndAsksTheFileFirst()
{
    QFETCH(QString, dialog);
    QFETCH(bool, okWhileUnreadable);
    const bool invoice = dialog == QLatin1String("invoice");
    const QString count = invoice
        ? QStringLiteral("SELECT count(*) FROM invoice WHERE id <> %1").arg(documentToDelete)
        : QStringLiteral("SELECT count(*) FROM buyer WHERE firm LIKE 'Nowy Odbiorca%'");

    QWidget* open = nullptr;
    QLineEdit* firm = nullptr;
    if (invoice) {
        fillNewInvoice();
        open = m_editor;
    } else {
        m_buyerDialog = new MBuyerDlg(m_window.get(), false);
        m_buyerDialog->setIdRecord(0);
        m_buyerDialog->show();
        firm = m_buyerDialog->findChild<QLineEdit*>(QStringLiteral("firm"));
        QVERIFY(firm);
        QTest::keyClicks(firm, QStringLiteral("Nowy Odbiorca"));
        open = m_buyerDialog;
    }
    if (QTest::currentTestFailed())
        return;
    const QPointer<QWidget> watched(open);
    m_disk->arm(MTestDiskFault::Step::LastJournalSync, true);
    pressOk(open);
    QVERIFY(m_disk->met());
    QList<MMessageBox::Shown> shown = MMessageBox::takeShown();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.first().icon, QMessageBox::Critical);
    QVERIFY2(shown.first().text.contains(QStringLiteral("Nie wiadomo, czy zmiany zostały zapisane")),
             qPrintable(shown.first().text));
    QVERIFY(watched && watched->isVisible());

    if (okWhileUnreadable) {
        pressOk(open);
        shown = MMessageBox::takeShown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.first().icon, QMessageBox::Critical);
        QVERIFY2(shown.first().text.startsWith(QStringLiteral("Nadal nie wiadomo, czy poprzedni zapis trafił do "
                                                              "bazy danych")),
                 qPrintable(shown.first().text));
        QVERIFY(watched && watched->isVisible());
    }

    // An edit after the unknown end, which the stored first save does not hold.
    if (firm)
        QTest::keyClicks(firm, QStringLiteral(" 2"));
    m_disk->lift();
    pressOk(open);
    shown = MMessageBox::takeShown();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.first().icon, QMessageBox::Warning);
    QVERIFY2(shown.first().text.startsWith(QStringLiteral("Poprzedni zapis trafił jednak do bazy danych; nie "
                                                          "zapisano go po raz drugi.")),
             qPrintable(shown.first().text));
    // What was typed after the unknown end is not in the file: the box says so.
    QVERIFY2(shown.first().text.contains(QStringLiteral("Zmiany wprowadzone w oknie od tamtej chwili nie zostały "
                                                        "zapisane.")),
             qPrintable(shown.first().text));
    QVERIFY2(shown.first().text.contains(storedWarning), qPrintable(shown.first().text));
    QTRY_VERIFY(!watched || !watched->isVisible());
    QCOMPARE(MTestDatabase::value(count).toInt(), 1);
    if (firm) {
        const QString stored = QStringLiteral("SELECT firm FROM buyer WHERE firm LIKE 'Nowy Odbiorca%'");
        QCOMPARE(MTestDatabase::value(stored).toString(), QStringLiteral("Nowy Odbiorca"));
    }

    // As the next start reads the file.
    delete m_editor;
    delete m_buyerDialog;
    m_window.reset();
    MTestDatabase::close();
    QVERIFY(MTestDatabase::connect(dbFile()));
    QCOMPARE(MTestDatabase::value(count).toInt(), 1);
    QCOMPARE(MTestDatabase::rows(QStringLiteral("PRAGMA integrity_check")), QStringList{"ok"});
}

void TestCommitEnd::optionWrittenAloneIsToldAndPutBack_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("key");

    QTest::newRow("drag and drop") << "Przeciągnij i upuść" << "DRAG_AND_DROP";
    QTest::newRow("tips") << "Porady i podpowiedzi" << "SHOW_DO_YOU_KNOW";
}

// A choice of the window stored as an option of its own, the disk failing its
// commit: the status bar tells it once, the choice goes back to what the file
// holds, and chosen again with the disk back it is stored.
void TestCommitEnd::optionWrittenAloneIsToldAndPutBack()
{
    QFETCH(QString, action);
    QFETCH(QString, key);

    QAction* choice = windowAction(action);
    QVERIFY(choice);
    QVERIFY(choice->isCheckable());
    const QString stored = MTestDatabase::storedOption(key);
    const bool before = stored == QLatin1String("1");
    QTRY_COMPARE(choice->isChecked(), before);
    QVERIFY(m_window->statusBar()->currentMessage().isEmpty());

    armDisk(MTestDiskFault::Step::DatabaseSync);
    choice->trigger();
    QVERIFY(m_disk->met());
    QCOMPARE(choice->isChecked(), before);
    QCOMPARE(MOptions::option(key), stored);
    QCOMPARE(MTestDatabase::storedOption(key), stored);
    const QString told = m_window->statusBar()->currentMessage();
    QVERIFY2(told.startsWith(QStringLiteral("Nie zapisano ustawienia programu: błąd odczytu lub zapisu pliku bazy "
                                            "danych")),
             qPrintable(told));
    QVERIFY2(!told.contains(QStringLiteral("disk I/O error")), qPrintable(told));
    QCOMPARE(takeShownTexts(), QString());

    choice->trigger();
    QCOMPARE(choice->isChecked(), !before);
    QCOMPARE(MTestDatabase::storedOption(key), QString::fromLatin1(before ? "0" : "1"));
    QCOMPARE(MOptions::option(key), MTestDatabase::storedOption(key));
}

INVOICE_TEST_MAIN(TestCommitEnd)
#include "tst_commitend.moc"
