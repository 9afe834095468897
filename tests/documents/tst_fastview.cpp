#include "MInvoiceFixture.h"
#include "MTestActiveWindow.h"
#include "MTestDatabase.h"
#include "MTestDeniedRead.h"
#include "MTestEnvironment.h"
#include "MTestHeldReads.h"
#include "MTestMarkup.h"
#include "MTestStatementTrace.h"
#include "data/program/MDbStartReads.h"
#include "data/program/MOptions.h"
#include "data/paper/MQuickViewHtml.h"
#include "documents/MFastView.h"
#include "documents/MInvoiceDbView.h"
#include "views/MTableView.h"

#include <QApplication>
#include <QItemSelectionModel>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTimer>
#include <QtTest>

#include <memory>

// The quick view beside the document lists: the summary of one document or of several,
// and the pane that follows the list's selection.
class TestFastView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void oneDocument_data();
    void oneDocument();
    void severalDocuments_data();
    void severalDocuments();
    void databaseTextShowsAsText();
    void paneFollowsTheSelection();
    void failedSelectionIsNamed();
    void largeSelectionSummedBesideWindow();
    void largeSelectionWaitsForTheWrite();
    void largeSelectionWithoutFileIsNotSummed_data();
    void largeSelectionWithoutFileIsNotSummed();

private:
    std::unique_ptr<MTestDatabase> m_db;
};

namespace {

// The HTML as plain text, with the no-wrap marks and the line breaks turned into blanks.
QString plain(const QString& html)
{
    QTextDocument document;
    document.setHtml(html);
    return document.toPlainText().replace(QLatin1Char('\''), QLatin1Char(' ')).simplified();
}

// Invoice 1 (813,01 + 186,99 = 1000,00) copied as documents 1001 to 1300.
bool copyFirstInvoice()
{
    if (!MTestDatabase::exec(QStringLiteral("CREATE TEMP TABLE copied AS SELECT * FROM invoice WHERE id = 1")))
        return false;
    for (int id = 1001; id <= 1300; ++id) {
        if (!MTestDatabase::exec(QStringLiteral("UPDATE temp.copied SET id = %1").arg(id))
            || !MTestDatabase::exec(QStringLiteral("INSERT INTO invoice SELECT * FROM temp.copied"))
            || !MTestDatabase::exec(QStringLiteral("INSERT INTO invoice_summary_vat (id_invoice, id_vat, netto_price, "
                                                   "vat_price, brutto_price) SELECT %1, id_vat, netto_price, "
                                                   "vat_price, brutto_price FROM invoice_summary_vat "
                                                   "WHERE id_invoice = 1").arg(id)))
            return false;
    }
    return MTestDatabase::exec(QStringLiteral("DROP TABLE temp.copied"));
}

// The totals of invoice 1 and its 300 copies: 301 x 813,01 = 244 716,01; 301 x 186,99 =
// 56 283,99; 301 x 1000 = 301 000,00, blanks left out.
const QString copiedTotal = QStringLiteral("Razem:244716,0156283,99301000,00");

// The pane's text without blanks.
QString total(const MFastView* pane)
{
    return plain(pane->html()).remove(QLatin1Char(' '));
}

int rowOf(const QAbstractItemModel* rows, int id)
{
    for (int row = 0; row < rows->rowCount(); ++row) {
        if (rows->index(row, 0).data(Qt::EditRole).toInt() == id)
            return row;
    }
    return -1;
}

// Invoice 1 and its copies selected.
void selectCopiedInvoices(MTableView* table)
{
    const QAbstractItemModel* rows = table->model();
    table->selectionModel()->select(QItemSelection(rows->index(rowOf(rows, 1001), 0), rows->index(rowOf(rows, 1300), 0)),
                                    QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    table->selectionModel()->select(rows->index(rowOf(rows, 1), 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

} // namespace

void TestFastView::initTestCase()
{
    m_db = std::make_unique<MTestDatabase>();
    QVERIFY2(m_db->isOpen(), qPrintable(m_db->errorText()));
    MOptions::loadOptions();
}

void TestFastView::init()
{
    QVERIFY(MInvoiceFixture::write());
}

void TestFastView::oneDocument_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QStringList>("absent");

    QTest::newRow("invoice") << 1
                             << QStringList{"Produkty: 1. Zasuwa 10 szt. 813,01 23% 186,99 1000,00",
                                            "Podsumowanie VAT: 813,01 23% 186,99 1000,00",
                                            "Razem: 813,01 186,99 1000,00"}
                             << QStringList{"korekt", "zaliczki"};
    QTest::newRow("correction") << 2
                                << QStringList{"Produkty przed korektą: 1. Zasuwa",
                                               "Produkty po korekcie: 1. Śruba 8 szt. 650,41",
                                               "Podsumowanie VAT: -162,60 23% -37,40 -200,00",
                                               "Razem: -162,60 -37,40 -200,00"}
                                << QStringList{"zaliczki"};
    QTest::newRow("duplicate of a correction") << 4
                                               << QStringList{"Produkty przed korektą: 1. Zasuwa",
                                                              "Razem: -162,60 -37,40 -200,00"}
                                               << QStringList{"zaliczki"};
    QTest::newRow("advance with its settlement")
        << 8
        << QStringList{"Razem: 406,50 93,50 500,00",
                       "Rozliczenie VAT zaliczki: 162,60 23% 37,40 200,00 Razem: 162,60 37,40 200,00"}
        << QStringList{"korekt"};
    QTest::newRow("advance correction settled as a difference")
        << 10 << QStringList{"Rozliczenie VAT zaliczki: -81,30 23% -18,70 -100,00 Razem: -81,30 -18,70 -100,00"}
        << QStringList{};
    QTest::newRow("duplicate shows its parent") << 3 << QStringList{"Produkty: 1. Zasuwa", "Razem: 813,01"}
                                                << QStringList{"korekt"};
    QTest::newRow("no such document") << 99 << QStringList{} << QStringList{"Razem"};
}

void TestFastView::oneDocument()
{
    QFETCH(int, id);
    QFETCH(QStringList, present);
    QFETCH(QStringList, absent);

    const QString text = plain(MQuickViewHtml::oneDocument(id));
    for (const QString& part : present)
        QVERIFY2(text.contains(part), qPrintable(text));
    for (const QString& part : absent)
        QVERIFY2(!text.contains(part), qPrintable(text));
}

void TestFastView::severalDocuments_data()
{
    QTest::addColumn<QList<int>>("ids");
    QTest::addColumn<bool>("sales");
    QTest::addColumn<QString>("totals");
    QTest::addColumn<QString>("note"); // the grey note; empty when there is none

    const QString leftOut = QStringLiteral("Podsumowanie nie obejmuje %1 z %2 zaznaczonych dokumentów, których nie "
                                           "ujmuje rejestr VAT (%3).");
    const QString kinds = QStringLiteral("faktury proforma, duplikaty, rachunki i faktury RR");
    // Sales are summed as the VAT register counts them. 2 corrects 1: 1000 counted once, 1000
    // subtracted once, 800 added.
    QTest::newRow("correction with its parent") << QList<int>{1, 2} << true << "Razem: 650,41 149,59 800,00" << "";
    QTest::newRow("correction alone") << QList<int>{2, 5} << true << "Razem: -121,95 -28,05 -150,00" << "";
    // 8 is cancelled: left out, and as the parent of 10 it takes nothing off; 10 counts what it
    // received, its part of 100.
    QTest::newRow("cancelled advance and its correction")
        << QList<int>{8, 10} << true << "Razem: 81,30 18,70 100,00"
        << leftOut.arg(1).arg(2).arg(QStringLiteral("dokumenty anulowane: 1"));
    QTest::newRow("duplicates add nothing")
        << QList<int>{1, 3, 4} << true << "Razem: 813,01 186,99 1000,00" << leftOut.arg(2).arg(3).arg(kinds + ": 2");
    // A purchase is not a sale.
    QTest::newRow("RR purchase among sales")
        << QList<int>{1, 9} << true << "Razem: 813,01 186,99 1000,00" << leftOut.arg(1).arg(2).arg(kinds + ": 1");
    QTest::newRow("euro without a rating")
        << QList<int>{6} << true << "" << leftOut.arg(1).arg(1).arg(QStringLiteral("brak kursu waluty: 1"));
    // Purchases are summed as their statement lists them.
    QTest::newRow("purchase list") << QList<int>{9} << false << "Razem: 93,46 6,54 100,00"
                                   << "Faktury walutowe nie są jeszcze uwzględniane. Duplikaty dokumentów nie są "
                                      "uwzględniane.";
}

void TestFastView::severalDocuments()
{
    QFETCH(QList<int>, ids);
    QFETCH(bool, sales);
    QFETCH(QString, totals);
    QFETCH(QString, note);

    // The RR purchase's summary, at the flat-rate farmer's 7 %.
    QVERIFY(MTestDatabase::exec(QStringLiteral("INSERT INTO invoice_summary_vat (id_invoice, id_vat, netto_price, "
                                               "vat_price, brutto_price) SELECT 9, id, 93.46, 6.54, 100 FROM vat "
                                               "WHERE name = '7%'")));
    const QString text = plain(MQuickViewHtml::severalDocuments(ids, sales));
    if (totals.isEmpty())
        QVERIFY2(!text.contains(QStringLiteral("Razem")), qPrintable(text));
    else
        QVERIFY2(text.contains(totals), qPrintable(text));
    if (note.isEmpty())
        QVERIFY2(text.endsWith(totals), qPrintable(text));
    else
        QVERIFY2(text.endsWith(note), qPrintable(text));
}

// Markup in a product's name, unit and VAT text and in a rate's name shows as the characters
// it is, and a picture it names is never read.
void TestFastView::databaseTextShowsAsText()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const MTestMarkup watched(dir.path());
    const QString markup = watched.text();
    const QString oldRateName = MTestDatabase::rows(QStringLiteral(
        "SELECT v.name FROM vat v JOIN invoice_summary_vat s ON s.id_vat = v.id WHERE s.id_invoice = 1")).value(0);
    for (const QString& sql :
         {QStringLiteral("UPDATE invoice_product SET name = :text, unit = :text, vat_text = :text WHERE id IN "
                         "(SELECT id_product FROM invoice_product_misc WHERE id_invoice = 1)"),
          QStringLiteral("UPDATE vat SET name = :text WHERE id IN (SELECT id_vat FROM invoice_summary_vat "
                         "WHERE id_invoice = 1)")}) {
        QSqlQuery query;
        query.prepare(sql);
        query.bindValue(QStringLiteral(":text"), markup);
        QVERIFY2(query.exec(), qPrintable(query.lastError().text()));
    }

    const QString one = plain(MQuickViewHtml::oneDocument(1));
    const QString several = plain(MQuickViewHtml::severalDocuments({1, 2}));
    const bool nothingOpened = watched.nothingOpened();
    QSqlQuery restore;
    restore.prepare(QStringLiteral("UPDATE vat SET name = :name WHERE name = :text"));
    restore.bindValue(QStringLiteral(":name"), oldRateName);
    restore.bindValue(QStringLiteral(":text"), markup);
    QVERIFY(restore.exec());

    QVERIFY(nothingOpened);
    // Name, unit and VAT text of the line, and the rate's name of the summary.
    QVERIFY2(one.count(markup) == 4, qPrintable(one));
    QVERIFY2(several.contains(markup), qPrintable(several));
}

void TestFastView::paneFollowsTheSelection()
{
    MOptions::setOption(QStringLiteral("ACTIVE_TABLE_CACHE"), QStringLiteral("0"));
    MOptions::setOption(QStringLiteral("COLUMN_SORT_INVOICE_SELL_DB_VIEW"), QStringLiteral("0;0"));
    MInvoiceDbView view(nullptr, nullptr, 7);
    view.initWidget();
    MFastView* pane = view.fastView();
    QVERIFY(pane);
    MTableView* table = view.tableView();
    table->selectionModel()->select(table->model()->index(1, 0),
                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QTRY_VERIFY_WITH_TIMEOUT(plain(pane->html()).contains(QStringLiteral("Produkty przed korektą")), 3000);

    table->selectionModel()->select(table->model()->index(0, 0),
                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QTRY_VERIFY_WITH_TIMEOUT(plain(pane->html()).contains(QStringLiteral("Razem: 650,41 149,59 800,00")), 3000);

    // A document changed: its change notice makes the pane sum the same selection anew.
    QVERIFY(MTestDatabase::exec(QStringLiteral("UPDATE invoice_summary_vat SET netto_price = 731.71, vat_price = "
                                               "168.29, brutto_price = 900 WHERE id_invoice = 2")));
    pane->reloadView();
    QTRY_VERIFY_WITH_TIMEOUT(plain(pane->html()).contains(QStringLiteral("Razem: 731,71 168,29 900,00")), 3000);

    table->selectionModel()->clearSelection();
    QTRY_VERIFY_WITH_TIMEOUT(plain(pane->html()).isEmpty(), 3000);
}

// The pane of several documents whose selection the database refused names the failure and
// shows no summary of nothing.
void TestFastView::failedSelectionIsNamed()
{
    MOptions::setOption(QStringLiteral("ACTIVE_TABLE_CACHE"), QStringLiteral("0"));
    MOptions::setOption(QStringLiteral("COLUMN_SORT_INVOICE_SELL_DB_VIEW"), QStringLiteral("0;0"));
    MInvoiceDbView view(nullptr, nullptr, 7);
    view.initWidget();
    MFastView* pane = view.fastView();
    MTableView* table = view.tableView();
    for (int row : {0, 1})
        table->selectionModel()->select(table->model()->index(row, 0),
                                        QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QTRY_VERIFY_WITH_TIMEOUT(plain(pane->html()).contains(QStringLiteral("Razem:")), 3000);

    const MTestDeniedRead denied(QStringLiteral("invoice"), QStringLiteral("id_seller_base"));
    QVERIFY(denied.isActive());
    pane->reloadView();
    QTRY_VERIFY_WITH_TIMEOUT(plain(pane->html()).startsWith(QStringLiteral("Nie można podsumować")), 3000);
    const QString text = plain(pane->html());
    QCOMPARE(text, QStringLiteral("Nie można podsumować zaznaczonych dokumentów: błąd bazy danych (kod 23)."));
}

// 301 VAT invoices selected are summed on a worker while the window goes on: the pane says
// so until the sum arrives, and a sum that a newer selection overtook is never shown.
void TestFastView::largeSelectionSummedBesideWindow()
{
    QVERIFY(copyFirstInvoice());
    MOptions::setOption(QStringLiteral("ACTIVE_TABLE_CACHE"), QStringLiteral("0"));
    MOptions::setOption(QStringLiteral("COLUMN_SORT_INVOICE_SELL_DB_VIEW"), QStringLiteral("0;0"));
    MDbStartReads::open();
    QVERIFY(MDbStartReads::accepting());
    MTestHeldReads held;

    MInvoiceDbView view(nullptr, nullptr, 7);
    view.initWidget();
    MFastView* pane = view.fastView();
    MTableView* table = view.tableView();
    QAbstractItemModel* rows = table->model();
    QVERIFY(rowOf(rows, 1) >= 0 && rowOf(rows, 1001) >= 0 && rowOf(rows, 1300) >= 0);

    // Overtaken: the sum of the first selection is worked out while one document is chosen.
    selectCopiedInvoices(table);
    QTRY_VERIFY_WITH_TIMEOUT(pane->isSumming(), 3000);
    QCOMPARE(plain(pane->html()), QStringLiteral("Trwa podsumowanie 301 zaznaczonych dokumentów…"));
    table->selectionModel()->select(rows->index(rowOf(rows, 5), 0),
                                    QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    QTRY_VERIFY_WITH_TIMEOUT(!pane->isSumming(), 3000);
    const QString one = plain(pane->html());
    QVERIFY2(one.contains(QStringLiteral("Produkty")), qPrintable(one));
    // Once no read is accepted and the overtaken sum has come back, the phase of the reads ends.
    MDbStartReads::close();
    held.release();
    QTRY_VERIFY_WITH_TIMEOUT(!MDbStartReads::active(), unreachableMilliseconds);
    QCOMPARE(plain(pane->html()), one);

    // Held on the worker until the window has shown that it sums, then shown when done.
    held.hold();
    selectCopiedInvoices(table);
    QTRY_VERIFY_WITH_TIMEOUT(pane->isSumming(), 3000);
    held.release();
    QTRY_VERIFY_WITH_TIMEOUT(!pane->isSumming(), unreachableMilliseconds);
    QVERIFY2(total(pane).contains(copiedTotal), qPrintable(total(pane)));
}

// A large selection is never summed in the window's thread: while the window's connection is
// inside a transaction the pane says that the sum waits and tries again until it has ended.
void TestFastView::largeSelectionWaitsForTheWrite()
{
    QVERIFY(copyFirstInvoice());
    MOptions::setOption(QStringLiteral("ACTIVE_TABLE_CACHE"), QStringLiteral("0"));
    MOptions::setOption(QStringLiteral("COLUMN_SORT_INVOICE_SELL_DB_VIEW"), QStringLiteral("0;0"));
    MDbStartReads::open();
    const auto cancelReads = qScopeGuard([] { MDbStartReads::cancel(); });
    MInvoiceDbView view(nullptr, nullptr, 7);
    view.initWidget();
    MFastView* pane = view.fastView();
    // The phase of the start's reads over, as after the window's start: a read beside the
    // window then opens it again for itself, never inside a transaction of the window.
    MDbStartReads::close();
    QTRY_VERIFY_WITH_TIMEOUT(!MDbStartReads::active(), unreachableMilliseconds);
    auto* refresh = pane->findChild<QTimer*>();
    QVERIFY(refresh);
    QSignalSpy polls(refresh, &QTimer::timeout);

    QSqlDatabase db = QSqlDatabase::database();
    QVERIFY(db.transaction());
    const auto endWrite = qScopeGuard([&db] { db.rollback(); });
    std::unique_ptr<MTestStatementTrace> trace = std::make_unique<MTestStatementTrace>();
    selectCopiedInvoices(view.tableView());
    const QString waiting = QStringLiteral("Podsumowanie 301 zaznaczonych dokumentów czeka na koniec zapisu…");
    QTRY_COMPARE_WITH_TIMEOUT(plain(pane->html()), waiting, unreachableMilliseconds);
    // Two more polls that found the write still under way.
    const int pollsBefore = polls.count();
    QTRY_VERIFY_WITH_TIMEOUT(polls.count() >= pollsBefore + 2, unreachableMilliseconds);
    QCOMPARE(plain(pane->html()), waiting);
    QVERIFY(!pane->isSumming());
    const QStringList inPlace = trace->statements.filter(QStringLiteral("sums_of_rates"));
    trace.reset();
    QVERIFY2(inPlace.isEmpty(), qPrintable(inPlace.join(QLatin1Char('\n'))));

    QVERIFY(db.commit());
    QTRY_VERIFY_WITH_TIMEOUT(total(pane).contains(copiedTotal), unreachableMilliseconds);
}

// Without a file no read beside the window can ever be made: the pane says that the sum cannot
// be made rather than wait for ever, and never sums in place.
void TestFastView::largeSelectionWithoutFileIsNotSummed_data()
{
    QTest::addColumn<QString>("databaseName");
    QTest::newRow("in memory") << ":memory:";
    QTest::newRow("temporary") << "";
}

void TestFastView::largeSelectionWithoutFileIsNotSummed()
{
    QFETCH(QString, databaseName);

    const auto backToFile = qScopeGuard([this] {
        QVERIFY(m_db->reopen());
        MOptions::loadOptions();
    });
    QVERIFY(MTestDatabase::prepare(databaseName));
    QVERIFY(MInvoiceFixture::write());
    QVERIFY(copyFirstInvoice());
    MDbStartReads::open();
    const auto cancelReads = qScopeGuard([] { MDbStartReads::cancel(); });
    MOptions::setOption(QStringLiteral("ACTIVE_TABLE_CACHE"), QStringLiteral("0"));
    MOptions::setOption(QStringLiteral("COLUMN_SORT_INVOICE_SELL_DB_VIEW"), QStringLiteral("0;0"));

    MInvoiceDbView view(nullptr, nullptr, 7);
    view.initWidget();
    MFastView* pane = view.fastView();
    std::unique_ptr<MTestStatementTrace> trace = std::make_unique<MTestStatementTrace>();
    selectCopiedInvoices(view.tableView());
    QTRY_COMPARE_WITH_TIMEOUT(plain(pane->html()),
                              QStringLiteral("Nie można podsumować 301 zaznaczonych dokumentów: baza danych nie ma "
                                             "pliku."),
                              unreachableMilliseconds);
    QVERIFY(!pane->isSumming());
    const QStringList inPlace = trace->statements.filter(QStringLiteral("sums_of_rates"));
    trace.reset();
    QVERIFY2(inPlace.isEmpty(), qPrintable(inPlace.join(QLatin1Char('\n'))));
}

INVOICE_TEST_MAIN(TestFastView)
#include "tst_fastview.moc"
