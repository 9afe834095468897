/*
 * Tests MSellerDlg, the seller edit dialog, in normal mode (id 0 for a new seller, or a stored id)
 * and in invoice mode on a working row of __invoice_seller. Each case inserts its sellers and
 * accounts through insertSeller and insertAccount and opens the dialog with openDialog under a
 * fresh MTestOwner. It then drives the widgets, found by object name or by button and action text,
 * and checks the seller tables, the logo files under pathTemp/template/logo, the message boxes
 * MMessageBox recorded and the (kind, id) notices the owner received. Modal bank dialogs are
 * filled through MTestModalWork or actOnModal, and file choices come from
 * MFileDialog::setNextFileName. The key-driven cases first make the dialog the active window, so
 * that presses reach it.
 */
#include "MTestActiveWindow.h"
#include "MTestDatabase.h"
#include "MTestEnvironment.h"
#include "MTestFifo.h"
#include "MTestKeys.h"
#include "MTestModalWork.h"
#include "MTestOwner.h"
#include "MTestRecordList.h"
#include "data/program/MProgramPaths.h"
#include "parties/MBankDlg.h"
#include "parties/MOptionalDateEdit.h"
#include "parties/MSellerDlg.h"
#include "parties/MSellerLogo.h"
#include "views/MFileDialog.h"
#include "views/MHelpButton.h"
#include "views/MMessageBox.h"
#include "views/MSqlQueryModel.h"
#include "views/MTableView.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QDir>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTextEdit>
#include <QScrollBar>
#include <QtTest>

#include <functional>
#include <memory>

// The seller dialog in both modes: fields, numbering check, bank accounts and logo,
// against a database made by the schema script.
class TestSellerDlg : public QObject
{
    Q_OBJECT

private slots:
    // Runs once: opens the database and points the program's temp folder into its directory before
    // any dialog writes logo files there.
    void initTestCase();
    // Empties the seller tables and logo files and makes a new owner before each case.
    void init();
    void cleanup();

    void newSellerStartsEmptyWithoutLogo();
    void labelsOfOneLineShareTheirHeight();
    void sellerIsStoredAndLoadedField_data();
    void sellerIsStoredAndLoadedField();
    void numberPeriodFillsThePattern_data();
    void numberPeriodFillsThePattern();
    void storedPatternWinsOverThePeriodDefault();
    void checksStopTheSaveWithOneMessage_data();
    void checksStopTheSaveWithOneMessage();
    void taxOfficeCodeAndListFollowEachOther();
    void hiddenCountryAndUnlistedOfficeAreKept();
    void twoAccountsAndLogoAtX3AreStored();
    void removedLogoLeavesNoRowAndNoFiles();
    void fileThatIsNoImageKeepsTheStoredLogo_data();
    void fileThatIsNoImageKeepsTheStoredLogo();
    void logoThatFitsThePreviewShowsNoScrollBar();
    void cancelChangesNothing();
    void newSellerGetsItsAccountsOnFirstSave();
    void bankActionsFollowTheSelection();
    void bankDialogAddsAndEditsAnAccount();
    void deletingTheDefaultAccountKeepsTheSellerBank();
    void failedWriteKeepsDialogAndStoredData();
    void sellerDeletedMeanwhileIsRefused();
    void storedZoomOutsideTheDivisorsIsBounded_data();
    void storedZoomOutsideTheDivisorsIsBounded();
    void invoiceModeEditsTheWorkingCopyOnly();
    void bankAccountsByKeys();
    void enterSavesTheSeller_data();
    void enterSavesTheSeller();
    void helpOpenedByKeyShowsBesideItsButton_data();
    void helpOpenedByKeyShowsBesideItsButton();

private:
    // Invoice mode treats id as the __id of a working row rather than a seller id.
    MSellerDlg* openDialog(int id, bool invoiceMode = false);
    template <class T>
    T* field(const char* name) const;
    QPushButton* button(const QString& text) const;
    QAction* action(const QString& text) const;
    void clickOk();
    void clickCancel();
    // Selects the given rows without moving the current index.
    void selectBankRows(const QList<int>& rows);
    void addAccount(const QString& bank, const QString& account);
    // Opens the bank dialog by `key` on the focused list and types the account into it,
    // `bank` replacing what the dialog shows, then stores it by Enter.
    QString typeAccount(Qt::Key key, const QString& bank, const QString& account);
    // Opens the seller of `id` and makes its window the active one.
    bool openActiveDialog(int id);
    // Writes an image of the given size and loads it through the "Załaduj logo" button.
    void loadLogo(int width, int height);
    void chooseZoom(int divisor);
    QString imageFile(int width, int height) const;
    // Reads one column of one seller straight from the database.
    static QVariant sellerValue(int id, const QString& column);
    static QStringList storedAccounts(int idSeller);
    static QStringList logoFiles();

    // Shared by all cases; its directory also holds the temp folder and the images the cases
    // write.
    std::unique_ptr<MTestDatabase> m_db;
    // Parent of the dialogs a case opens; recreated by init, so each case's notices start empty.
    std::unique_ptr<MTestOwner> m_owner;
    // Not owned here: cleanup only forgets it and releases the owner.
    MSellerDlg* m_dialog = nullptr;
};

namespace {

// Id of "Polska" in the country table from the schema script; a new seller shows Polska and stores
// this id.
const int polandId = 150;
// A country missing from the dialog's list: it loads with index -1 yet is stored again unchanged.
const int hiddenCountryId = 26; // Birma

// columns and values each start with ", " and are appended after the fixed firm and time lists;
// the firm goes between quotes as written, so callers pass names without an apostrophe; returns
// the new row's id.
int insertSeller(const QString& firm, const QString& columns = QString(), const QString& values = QString())
{
    QSqlQuery query;
    query.exec(QStringLiteral("INSERT INTO seller (firm, time_create, time_modify") + columns
               + QStringLiteral(") VALUES ('") + firm + QStringLiteral("', '2020-01-01 10:00:00', '2020-01-01 10:00:00'")
               + values + QStringLiteral(")"));
    return query.lastInsertId().toInt();
}

void insertAccount(int idSeller, const QString& bank, const QString& account, bool isDefault)
{
    // is_default is stored as 1 or 0.
    MTestDatabase::insert(QStringLiteral("seller_bank"), {{QStringLiteral("id_seller"), idSeller},
                                                          {QStringLiteral("bank"), bank},
                                                          {QStringLiteral("bank_account"), account},
                                                          {QStringLiteral("is_default"), isDefault ? 1 : 0}});
}

// The tool tip on the screen, null while none shows.
QLabel* shownToolTip()
{
    // Tool tip windows are matched by class name, since that class is not public, and only a
    // visible one counts.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->inherits("QTipLabel") && widget->isVisible())
            return qobject_cast<QLabel*>(widget);
    }
    return nullptr;
}

QString logoMessage()
{
    // Text of the check that the preview is at most 400 by 200 pixels; several cases compare
    // against it.
    return QStringLiteral("Obrazek po zmniejszeniu może mieć maksymalnie 400 pikseli szerokości i 200 pikseli "
                          "wysokości.");
}

} // namespace

void TestSellerDlg::initTestCase()
{
    // The seller tables are emptied by init rather than recreated.
    m_db = std::make_unique<MTestDatabase>();
    QVERIFY2(m_db->isOpen(), qPrintable(m_db->errorText()));
    // Logo files and working previews go under this folder; the cases compare against its
    // template/logo contents.
    MProgramPaths::pathTemp = m_db->path(QStringLiteral("temp/"));
    QVERIFY(QDir().mkpath(MProgramPaths::pathTemp + QStringLiteral("template/logo")));
}

void TestSellerDlg::init()
{
    // The working-copy tables __seller_bank and __invoice_seller are emptied too, so no case sees
    // accounts or copies left by another.
    for (const char* table : {"seller", "seller_bank", "seller_logo", "__seller_bank", "__invoice_seller"})
        QVERIFY(MTestDatabase::exec(QStringLiteral("DELETE FROM ") + QLatin1String(table)));
    // Drops the refusing trigger of failedWriteKeepsDialogAndStoredData in case that case stopped
    // before dropping it itself.
    QVERIFY(MTestDatabase::exec(QStringLiteral("DROP TRIGGER IF EXISTS temp.refuse")));
    // Removes the logo files, so logoFiles starts empty in every case.
    QDir logos(MProgramPaths::pathTemp + QStringLiteral("template/logo"));
    for (const QString& name : logos.entryList(QDir::Files))
        QVERIFY(logos.remove(name));
    // A new owner starts with no notices; the previous one is released in cleanup.
    m_owner = std::make_unique<MTestOwner>();
    // Drops boxes recorded by the previous case.
    MMessageBox::takeShown();
}

void TestSellerDlg::cleanup()
{
    m_dialog = nullptr;
    // The dialog was created with this owner as parent.
    m_owner.reset();
}

MSellerDlg* TestSellerDlg::openDialog(int id, bool invoiceMode)
{
    // The dialog is created with the current owner as parent, which is what receives its notices;
    // setIdRecord runs before show, and id 0 means a new seller.
    m_dialog = new MSellerDlg(m_owner.get(), invoiceMode);
    m_dialog->setIdRecord(id);
    m_dialog->show();
    return m_dialog;
}

template <class T>
T* TestSellerDlg::field(const char* name) const
{
    // qFatal stops the whole run when no widget has this name, so a renamed widget is reported at
    // once instead of a later null dereference.
    T* widget = m_dialog->findChild<T*>(QLatin1String(name));
    if (!widget)
        qFatal("No field %s", name);
    return widget;
}

QPushButton* TestSellerDlg::button(const QString& text) const
{
    // Takes the first button whose text matches exactly; the return after qFatal is never reached.
    const QList<QPushButton*> buttons = m_dialog->findChildren<QPushButton*>();
    for (QPushButton* candidate : buttons) {
        if (candidate->text() == text)
            return candidate;
    }
    qFatal("No button %s", qPrintable(text));
    return nullptr;
}

QAction* TestSellerDlg::action(const QString& text) const
{
    // Same look-up as button, for actions by text.
    const QList<QAction*> actions = m_dialog->findChildren<QAction*>();
    for (QAction* candidate : actions) {
        if (candidate->text() == text)
            return candidate;
    }
    qFatal("No action %s", qPrintable(text));
    return nullptr;
}

void TestSellerDlg::clickOk()
{
    button(QStringLiteral("OK"))->click();
}

void TestSellerDlg::clickCancel()
{
    button(QStringLiteral("Anuluj"))->click();
}

void TestSellerDlg::selectBankRows(const QList<int>& rows)
{
    // Selects column 1 of each row with the Rows flag after clearing; select leaves the current
    // index where it was.
    auto* list = field<MTableView>("seller_bank");
    list->clearSelection();
    for (int row : rows)
        list->selectionModel()->select(list->model()->index(row, 1),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

// Through the bank dialog that "Dodaj" opens, as the user fills it in.
void TestSellerDlg::addAccount(const QString& bank, const QString& account)
{
    // Registered before the trigger, because the bank dialog is modal and trigger returns only
    // after it closes; the work fills both fields and clicks its OK.
    MTestModalWork fill(QStringLiteral("the bank dialog"), MTestModalWork::activeModal<MBankDlg>(),
                        [&](QWidget* bankDialog) {
                            bankDialog->findChild<QLineEdit*>(QStringLiteral("bank"))->setText(bank);
                            bankDialog->findChild<QLineEdit*>(QStringLiteral("bank_account"))->setText(account);
                            for (QPushButton* candidate : bankDialog->findChildren<QPushButton*>()) {
                                if (candidate->text() == QLatin1String("OK"))
                                    candidate->click();
                            }
                        });
    action(QStringLiteral("Dodaj"))->trigger();
    // done shows the work really ran on a bank dialog.
    QVERIFY(fill.done());
}

QString TestSellerDlg::imageFile(int width, int height) const
{
    // A plain single-colour image; only its size matters to the cases.
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    // Named by size in the database folder; save picks PNG from the suffix.
    const QString name = m_db->path(QStringLiteral("logo_%1x%2.png").arg(width).arg(height));
    image.save(name);
    return name;
}

void TestSellerDlg::loadLogo(int width, int height)
{
    // The queued name answers the file dialog that the button opens.
    MFileDialog::setNextFileName(imageFile(width, height));
    button(QStringLiteral("Załaduj logo"))->click();
}

void TestSellerDlg::chooseZoom(int divisor)
{
    // Divisor radio buttons are named logo_zoom_N; the cases use divisors 1 to 4.
    field<QRadioButton>(qPrintable(QStringLiteral("logo_zoom_%1").arg(divisor)))->click();
}

QVariant TestSellerDlg::sellerValue(int id, const QString& column)
{
    // The column name is put into the SQL as given.
    return MTestDatabase::value(QStringLiteral("SELECT ") + column + QStringLiteral(" FROM seller WHERE id = ")
                                + QString::number(id));
}

// "bank|account|is_default" of each stored account, in bank order.
QStringList TestSellerDlg::storedAccounts(int idSeller)
{
    // Sorted by bank name, so the expected lists are in alphabetical order, not in the order the
    // accounts were added.
    return MTestDatabase::rows(QStringLiteral("SELECT bank, bank_account, is_default FROM seller_bank "
                                              "WHERE id_seller = %1 ORDER BY bank")
                                   .arg(idSeller));
}

QStringList TestSellerDlg::logoFiles()
{
    // Sorted by name, so seller_N.png comes before seller_preview_N.png.
    return QDir(MProgramPaths::pathTemp + QStringLiteral("template/logo")).entryList(QDir::Files, QDir::Name);
}

void TestSellerDlg::newSellerStartsEmptyWithoutLogo()
{
    // Normal mode has six pages; invoice mode, below, has five.
    openDialog(0);
    QCOMPARE(m_dialog->windowTitle(), QStringLiteral("Sprzedawca"));
    QCOMPARE(field<QTabWidget>("pages")->count(), 6);
    QCOMPARE(field<QLineEdit>("firm")->text(), QString());
    QCOMPARE(field<QComboBox>("id_country")->currentText(), QStringLiteral("Polska"));
    QCOMPARE(field<QComboBox>("id_province")->currentText(), QString());
    QCOMPARE(field<QComboBox>("id_invoice_index_format")->currentText(), QString());
    QVERIFY(!field<MOptionalDateEdit>("person_document_date")->optionalDate().isValid());
    // A new seller has no stored record yet, so logo loading and the divisor buttons are disabled,
    // and the preview explains why.
    QCOMPARE(field<QTextEdit>("logo_preview")->toPlainText(),
             QStringLiteral("Logo można załadować podczas edycji sprzedawcy."));
    QVERIFY(!button(QStringLiteral("Załaduj logo"))->isEnabled());
    QVERIFY(!field<QRadioButton>("logo_zoom_2")->isEnabled());
    // The note on the preview is for reading: only the controls are greyed out.
    QVERIFY(field<QTextEdit>("logo_preview")->isEnabled());
    QCOMPARE(field<MTableView>("seller_bank")->model()->rowCount(), 0);
    // With the list empty only "Dodaj" is enabled; the other bank actions need a selected account.
    QVERIFY(action(QStringLiteral("Dodaj"))->isEnabled());
    QVERIFY(!action(QStringLiteral("Edytuj"))->isEnabled());
    QVERIFY(!action(QStringLiteral("Usuń"))->isEnabled());
    QVERIFY(!action(QStringLiteral("Domyślny"))->isEnabled());
}

// A label without the required-field star stands beside starred ones: it takes their
// height, so that its text does not ride above theirs.
void TestSellerDlg::labelsOfOneLineShareTheirHeight()
{
    openDialog(0);
    auto* pages = field<QTabWidget>("pages");
    // Page 1 is "Adres", which holds the house and flat number labels.
    pages->setCurrentIndex(1);
    QCOMPARE(pages->tabText(1), QStringLiteral("Adres"));
    QMap<QString, QLabel*> labels;
    const QList<QLabel*> all = pages->widget(1)->findChildren<QLabel*>();
    for (QLabel* label : all) {
        if (label->text().contains(QLatin1String("Numer domu")))
            labels.insert(QStringLiteral("house"), label);
        else if (label->text().contains(QLatin1String("Numer lokalu")))
            labels.insert(QStringLiteral("flat"), label);
    }
    QCOMPARE(labels.size(), 2);
    // Waits until the page is laid out, so that the geometries compared below are real.
    QTRY_VERIFY(labels.value(QStringLiteral("flat"))->isVisible());
    // The house label is taller than one line of the flat label's font, and the two labels end on
    // the same bottom edge.
    QVERIFY(labels.value(QStringLiteral("house"))->height() > labels.value(QStringLiteral("flat"))->fontMetrics().height());
    QCOMPARE(labels.value(QStringLiteral("flat"))->geometry().bottom(),
             labels.value(QStringLiteral("house"))->geometry().bottom());
}

void TestSellerDlg::sellerIsStoredAndLoadedField_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");

    // The firm name is stored with its spaces, not trimmed.
    QTest::newRow("name kept untrimmed") << "firm" << " Firma ABC " << " Firma ABC ";
    QTest::newRow("short name") << "firm_short" << "ABC" << "ABC";
    QTest::newRow("NIP as typed") << "nip" << "123-456-32-18" << "123-456-32-18";
    QTest::newRow("address line") << "address" << "ul. Długa 5/2" << "ul. Długa 5/2";
    QTest::newRow("street") << "street" << "Długa" << "Długa";
    QTest::newRow("house number") << "address_number1" << "5" << "5";
    QTest::newRow("flat number") << "address_number2" << "2a" << "2a";
    QTest::newRow("city") << "city" << "Łódź" << "Łódź";
    QTest::newRow("postal code") << "zipcode" << "90-001" << "90-001";
    QTest::newRow("post office") << "city_post" << "Łódź 1" << "Łódź 1";
    QTest::newRow("district") << "province2" << "łódzki" << "łódzki";
    QTest::newRow("commune") << "province3" << "Łódź" << "Łódź";
    QTest::newRow("phone") << "phone" << "42 123 45 67" << "42 123 45 67";
    QTest::newRow("fax") << "fax" << "42 123 45 68" << "42 123 45 68";
    QTest::newRow("e-mail") << "email" << "biuro@abc.pl" << "biuro@abc.pl";
    QTest::newRow("web address") << "www" << "abc.pl" << "abc.pl";
    QTest::newRow("first name") << "permit_person_firstname" << "Łucja" << "Łucja";
    QTest::newRow("surname") << "permit_person_secondname" << "Źdźbło" << "Źdźbło";
    QTest::newRow("PESEL as typed") << "permit_person_pesel" << "440514 01458" << "440514 01458";
    QTest::newRow("document number") << "person_document_number" << "ABC 123" << "ABC 123";
    QTest::newRow("document issuer") << "person_document_by" << "Prezydent Łodzi" << "Prezydent Łodzi";
    QTest::newRow("tax office code") << "financial_office_code" << "1061" << "1061";
}

void TestSellerDlg::sellerIsStoredAndLoadedField()
{
    QFETCH(QString, name);
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    openDialog(0);
    // Period index 1 is chosen so that the save passes the numbering check, which refuses an empty
    // period.
    field<QComboBox>("id_invoice_index_format")->setCurrentIndex(1);
    field<QLineEdit>(qPrintable(name))->setText(typed);
    clickOk();

    // A save sends one notice (2, id); for a new seller the id is the new row's.
    QCOMPARE(m_owner->notices.size(), 1);
    const int id = m_owner->notices.first().second;
    QCOMPARE(m_owner->notices.first().first, 2);
    QVERIFY(id > 0);
    QCOMPARE(sellerValue(id, name).toString(), stored);
    QCOMPARE(sellerValue(id, QStringLiteral("id_country")).toInt(), polandId);
    QCOMPARE(sellerValue(id, QStringLiteral("id_invoice_index_format")).toInt(), 1);
    // A new record gets the same creation and modification time.
    QCOMPARE(sellerValue(id, QStringLiteral("time_create")), sellerValue(id, QStringLiteral("time_modify")));
    // An empty document date is stored as NULL.
    QVERIFY(sellerValue(id, QStringLiteral("person_document_date")).isNull());

    // A second dialog on the stored id must show exactly the stored text.
    openDialog(id);
    QCOMPARE(field<QLineEdit>(qPrintable(name))->text(), stored);
}

void TestSellerDlg::numberPeriodFillsThePattern_data()
{
    QTest::addColumn<QString>("period");
    QTest::addColumn<QString>("pattern");

    // Choosing a period replaces the typed pattern with that period's default: "FV/[nr]" becomes
    // "[nr]/[mm]/[rrrr]" for a month.
    QTest::newRow("month") << "miesiąc" << "[nr]/[mm]/[rrrr]";
    QTest::newRow("year") << "rok" << "[nr]/[rrrr]";
}

void TestSellerDlg::numberPeriodFillsThePattern()
{
    QFETCH(QString, period);
    QFETCH(QString, pattern);
    openDialog(0);
    field<QLineEdit>("invoice_index_format_text")->setText(QStringLiteral("FV/[nr]"));
    auto* periods = field<QComboBox>("id_invoice_index_format");
    periods->setCurrentIndex(periods->findText(period));
    QCOMPARE(field<QLineEdit>("invoice_index_format_text")->text(), pattern);
}

void TestSellerDlg::storedPatternWinsOverThePeriodDefault()
{
    // Period 2 is "rok", whose default would be "[nr]/[rrrr]"; loading must keep the stored
    // pattern instead.
    const int id = insertSeller(QStringLiteral("Wzór"), QStringLiteral(", id_invoice_index_format, invoice_index_format_text"),
                                QStringLiteral(", 2, 'FV/[nr|4]/[rr]'"));
    openDialog(id);
    QCOMPARE(field<QComboBox>("id_invoice_index_format")->currentText(), QStringLiteral("rok"));
    QCOMPARE(field<QLineEdit>("invoice_index_format_text")->text(), QStringLiteral("FV/[nr|4]/[rr]"));
}

void TestSellerDlg::checksStopTheSaveWithOneMessage_data()
{
    QTest::addColumn<QString>("period");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QSize>("logo");
    QTest::addColumn<QString>("message");

    const QString noPeriod = QStringLiteral("Wybierz okres numeracyjny faktur.");
    const QString badFormat
        = QStringLiteral("Błędny format numeracji faktur. Brak symbolu numeracji faktur: [nr] lub [nr|...].");
    // With no period chosen, the save stops with its message before the pattern is checked.
    QTest::newRow("no period") << "" << "[nr]" << QSize() << noPeriod;
    QTest::newRow("no number token") << "rok" << "FV/[rrrr]" << QSize() << badFormat;
    // The number token is case-sensitive, so "[NR]" does not count.
    QTest::newRow("token in capitals") << "rok" << "[NR]/[rrrr]" << QSize() << badFormat;
    // "[nr|4" with no closing bracket is no number token.
    QTest::newRow("width token never closed") << "rok" << "[rrrr]/[nr|4" << QSize() << badFormat;
    QTest::newRow("width token closed") << "rok" << "[nr|4]/[rrrr]" << QSize() << QString();
    QTest::newRow("reference pattern") << "rok" << "[nr]/[rrrr]" << QSize() << QString();
    // A preview of exactly 400 by 200 passes; one pixel more in either direction (401 wide or 201
    // high, below) fails.
    QTest::newRow("preview of 400 x 200 fits") << "rok" << "[nr]" << QSize(400, 200) << QString();
    // When the logo and the format both fail, only the logo message shows, so the user sees one
    // box.
    QTest::newRow("bad format and large preview: only the logo")
        << "rok" << "FV" << QSize(401, 100) << logoMessage();
    QTest::newRow("no period and large preview: only the logo") << "" << "[nr]" << QSize(100, 201) << logoMessage();
}

void TestSellerDlg::checksStopTheSaveWithOneMessage()
{
    QFETCH(QString, period);
    QFETCH(QString, pattern);
    QFETCH(QSize, logo);
    QFETCH(QString, message);
    // A stored seller is used, because logo loading is disabled for a new one.
    const int id = insertSeller(QStringLiteral("Sprawdzany"));
    openDialog(id);
    auto* periods = field<QComboBox>("id_invoice_index_format");
    periods->setCurrentIndex(periods->findText(period));
    field<QLineEdit>("invoice_index_format_text")->setText(pattern);
    // An invalid QSize means the row loads no logo.
    if (logo.isValid())
        loadLogo(logo.width(), logo.height());
    clickOk();

    const QList<MMessageBox::Shown> shown = MMessageBox::takeShown();
    // An empty message means the save passes: no box, one notice (2, id) and the pattern stored.
    if (message.isEmpty()) {
        QVERIFY2(shown.isEmpty(), qPrintable(shown.value(0).text));
        QCOMPARE(m_owner->notices, (QList<QPair<int, int>>{qMakePair(2, id)}));
        QCOMPARE(sellerValue(id, QStringLiteral("invoice_index_format_text")).toString(), pattern);
        return;
    }
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.first().icon, QMessageBox::Warning);
    QCOMPARE(shown.first().title, QStringLiteral("Niezgodność wprowadzonych danych"));
    QCOMPARE(shown.first().text, message);
    QVERIFY(m_owner->notices.isEmpty());
    QVERIFY(m_dialog->isVisible());
    // A failed check writes nothing: the stored pattern is still empty and there is no logo row.
    QCOMPARE(sellerValue(id, QStringLiteral("invoice_index_format_text")).toString(), QString());
    QCOMPARE(MTestDatabase::count(QStringLiteral("seller_logo")), 0);
}

void TestSellerDlg::taxOfficeCodeAndListFollowEachOther()
{
    openDialog(0);
    auto* code = field<QLineEdit>("financial_office_code");
    auto* offices = field<QComboBox>("financial_office_static");

    code->setText(QStringLiteral("0202"));
    // setText does not emit editingFinished, so it is emitted by hand to run the code look-up.
    emit code->editingFinished();
    QCOMPARE(offices->currentText(), QStringLiteral("Urząd Skarbowy w Bolesławcu"));

    code->setText(QStringLiteral("9999"));
    emit code->editingFinished();
    // An unknown code clears the office choice but keeps the typed text.
    QCOMPARE(offices->currentIndex(), -1);
    QCOMPARE(code->text(), QStringLiteral("9999"));

    // Choosing an office writes its code, 0203, back into the code field.
    offices->setCurrentIndex(offices->findText(QStringLiteral("Urząd Skarbowy w Bystrzycy Kłodzkiej")));
    QCOMPARE(code->text(), QStringLiteral("0203"));

    code->clear();
    // An empty code leaves no office selected.
    emit code->editingFinished();
    QCOMPARE(offices->currentIndex(), -1);
}

void TestSellerDlg::hiddenCountryAndUnlistedOfficeAreKept()
{
    // A name with an apostrophe reaches the look-ups as a bound value.
    QVERIFY(MTestDatabase::exec(QStringLiteral("INSERT INTO province (id, name) VALUES (90, 'Ziemia O''Brien')")));
    // The seller names the hidden country, province 90, office code 'X1' that the office list
    // lacks, and a document date.
    const int id = insertSeller(QStringLiteral("Ukryty"),
                                QStringLiteral(", id_country, id_province, financial_office_code, id_invoice_index_format, "
                                               "invoice_index_format_text, person_document_date"),
                                QStringLiteral(", %1, 90, 'X1', 1, '[nr]', '2019-05-17'").arg(hiddenCountryId));
    openDialog(id);
    // The country is not in the list, so nothing is selected, yet the save below keeps its id.
    QCOMPARE(field<QComboBox>("id_country")->currentIndex(), -1);
    QCOMPARE(field<QComboBox>("id_province")->currentText(), QStringLiteral("Ziemia O'Brien"));
    QCOMPARE(field<QLineEdit>("financial_office_code")->text(), QStringLiteral("X1"));
    QCOMPARE(field<QComboBox>("financial_office_static")->currentIndex(), -1);
    QCOMPARE(field<MOptionalDateEdit>("person_document_date")->optionalDate(), QDate(2019, 5, 17));
    clickOk();

    QCOMPARE(sellerValue(id, QStringLiteral("id_country")).toInt(), hiddenCountryId);
    QCOMPARE(sellerValue(id, QStringLiteral("id_province")).toInt(), 90);
    QCOMPARE(sellerValue(id, QStringLiteral("financial_office_code")).toString(), QStringLiteral("X1"));
    QCOMPARE(sellerValue(id, QStringLiteral("person_document_date")).toString(), QStringLiteral("2019-05-17"));
    // init does not empty the province table, so this case removes the row it added.
    QVERIFY(MTestDatabase::exec(QStringLiteral("DELETE FROM province WHERE id = 90")));
}

void TestSellerDlg::twoAccountsAndLogoAtX3AreStored()
{
    const int id = insertSeller(QStringLiteral("Z logo"), QStringLiteral(", id_invoice_index_format, invoice_index_format_text"),
                                QStringLiteral(", 1, '[nr]/[mm]/[rrrr]'"));
    openDialog(id);
    addAccount(QStringLiteral("Bank Pierwszy"), QStringLiteral("11 1111"));
    addAccount(QStringLiteral("Bank Drugi"), QStringLiteral("22 2222"));
    QCOMPARE(field<MTableView>("seller_bank")->model()->rowCount(), 2);
    selectBankRows({1});
    // Waits, because the action's state follows the selection only after it has changed.
    QTRY_VERIFY(action(QStringLiteral("Domyślny"))->isEnabled());
    action(QStringLiteral("Domyślny"))->trigger();
    // The second account added, Bank Drugi, becomes the default.
    QCOMPARE(qobject_cast<MSqlQueryModel*>(field<MTableView>("seller_bank")->model())->rowDefault(), 1);

    loadLogo(1200, 500);
    // Right after loading, the working preview has the full 1200 by 500 size.
    QCOMPARE(QImageReader(MSellerLogo::workingPreviewPath(id)).size(), QSize(1200, 500));
    chooseZoom(3);
    // Divisor 3 gives 1200/3 = 400 by 500/3 = 166 (the fraction is dropped), which also fits 400
    // by 200.
    QCOMPARE(QImageReader(MSellerLogo::workingPreviewPath(id)).size(), QSize(400, 166));
    // The preview shows the working preview file.
    QVERIFY(field<QTextEdit>("logo_preview")->toHtml().contains(MSellerLogo::workingPreviewPath(id)));
    clickOk();

    QVERIFY(MMessageBox::takeShown().isEmpty());
    QCOMPARE(m_owner->notices, (QList<QPair<int, int>>{qMakePair(2, id)}));
    QCOMPARE(storedAccounts(id), QStringList({QStringLiteral("Bank Drugi|22 2222|1"),
                                              QStringLiteral("Bank Pierwszy|11 1111|0")}));
    // The seller's own bank columns take the default account, Bank Drugi.
    QCOMPARE(sellerValue(id, QStringLiteral("bank")).toString(), QStringLiteral("Bank Drugi"));
    QCOMPARE(sellerValue(id, QStringLiteral("bank_account")).toString(), QStringLiteral("22 2222"));

    // The logo row keeps the divisor and the full-size width, height and image, not the reduced
    // preview.
    QSqlQuery logo(QStringLiteral("SELECT zoom, width, height, data FROM seller_logo WHERE id_seller = %1").arg(id));
    QVERIFY(logo.next());
    QCOMPARE(logo.value(0).toInt(), 3);
    QCOMPARE(logo.value(1).toInt(), 1200);
    QCOMPARE(logo.value(2).toInt(), 500);
    QCOMPARE(QImage::fromData(logo.value(3).toByteArray()).size(), QSize(1200, 500));
    // After the save the folder holds the full image and the preview under the seller's id, and
    // nothing else.
    QCOMPARE(logoFiles(), QStringList({QStringLiteral("seller_%1.png").arg(id),
                                       QStringLiteral("seller_preview_%1.png").arg(id)}));
    QCOMPARE(QImageReader(MSellerLogo::savedPath(id)).size(), QSize(1200, 500));
    QCOMPARE(QImageReader(MSellerLogo::savedPreviewPath(id)).size(), QSize(400, 166));

    // Opened again: the stored logo, its divisor and the default account come back.
    openDialog(id);
    QVERIFY(field<QRadioButton>("logo_zoom_3")->isChecked());
    QVERIFY(button(QStringLiteral("Usuń logo"))->isEnabled());
    QCOMPARE(QImageReader(MSellerLogo::workingPreviewPath(id)).size(), QSize(400, 166));
    QCOMPARE(qobject_cast<MSqlQueryModel*>(field<MTableView>("seller_bank")->model())->rowDefault(), 1);
}

void TestSellerDlg::removedLogoLeavesNoRowAndNoFiles()
{
    const int id = insertSeller(QStringLiteral("Bez logo"), QStringLiteral(", id_invoice_index_format, invoice_index_format_text"),
                                QStringLiteral(", 1, '[nr]'"));
    openDialog(id);
    // A 300 by 100 logo fits 400 by 200 at the default divisor, so the save passes.
    loadLogo(300, 100);
    clickOk();
    QCOMPARE(MTestDatabase::count(QStringLiteral("seller_logo")), 1);

    openDialog(id);
    button(QStringLiteral("Usuń logo"))->click();
    // Removing the logo resets the preview note and disables the remove button.
    QCOMPARE(field<QTextEdit>("logo_preview")->toPlainText(), QStringLiteral("Brak obrazka logo."));
    QVERIFY(!button(QStringLiteral("Usuń logo"))->isEnabled());
    clickOk();

    // After OK neither the logo row nor its files remain.
    QCOMPARE(MTestDatabase::count(QStringLiteral("seller_logo")), 0);
    QCOMPARE(logoFiles(), QStringList());
}

void TestSellerDlg::fileThatIsNoImageKeepsTheStoredLogo_data()
{
    // The row name tells what kind of entry the chosen path leads to.
    QTest::addColumn<QString>("picked"); // what the name the user picks leads to
    QTest::addColumn<QString>("what");   // what the box says it is, when it is no file

    // A text file with an image name; the message then gives no reason for the failure.
    QTest::newRow("text file named as an image") << "text" << "";
    // Left by another account in a folder it shares with the user.
    QTest::newRow("link to a FIFO") << "fifo" << "to dowiązanie do potoku nazwanego (FIFO), nie do zwykłego pliku";
    // The link points straight at /dev/zero.
    QTest::newRow("link to a device") << "/dev/zero" << "to dowiązanie do urządzenia znakowego, nie do zwykłego pliku";
}

// Picking a file that is no image says so and changes nothing: OK keeps the stored logo.
void TestSellerDlg::fileThatIsNoImageKeepsTheStoredLogo()
{
    QFETCH(QString, picked);
    QFETCH(QString, what);
    const int id = insertSeller(QStringLiteral("Z logo"), QStringLiteral(", id_invoice_index_format, invoice_index_format_text"),
                                QStringLiteral(", 1, '[nr]'"));
    openDialog(id);
    loadLogo(300, 100);
    clickOk();
    // The stored image, compared again after the failed pick.
    const QVariant logoData = MTestDatabase::value(QStringLiteral("SELECT data FROM seller_logo"));
    QVERIFY(!logoData.toByteArray().isEmpty());

    openDialog(id);
    // Each row puts a different entry at this path: a text file, a link to a FIFO, or a link to
    // the path named in the row.
    const QString notAnImage = m_db->path(QStringLiteral("logo.png"));
    // A FIFO is made only for the fifo row; the scoped pointer removes it when the case ends.
    QScopedPointer<MTestFifo> fifo;
    if (picked == QLatin1String("text")) {
        QFile text(notAnImage);
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("to nie jest obrazek");
    } else if (picked == QLatin1String("fifo")) {
        fifo.reset(new MTestFifo(m_db->path(QStringLiteral(".potok"))));
        QVERIFY(fifo->isValid());
        QVERIFY(QFile::link(fifo->path(), notAnImage));
    } else {
        QVERIFY(QFile::link(picked, notAnImage));
    }
    // Drops the boxes left by the first save, so only the pick's box is counted.
    MMessageBox::takeShown();
    MFileDialog::setNextFileName(notAnImage);
    button(QStringLiteral("Załaduj logo"))->click();
    // The remembered folder is the documents folder, not the folder of the file that failed.
    QCOMPARE(MFileDialog::lastFolder(), MProgramPaths::pathDocuments);
    // The entry is removed, and must have existed, so the next row can create it again.
    QVERIFY(QFile::remove(notAnImage));

    const QList<MMessageBox::Shown> shown = MMessageBox::takeShown();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.first().icon, QMessageBox::Warning);
    // The message shows the path with the platform's separators.
    const QString file = QDir::toNativeSeparators(notAnImage);
    QCOMPARE(shown.first().text,
             what.isEmpty()
                 ? QStringLiteral("Nie można odczytać obrazka z pliku %1. Logo pozostało bez zmian.").arg(file)
                 : QStringLiteral("Nie można odczytać obrazka z pliku %1: %2. Logo pozostało bez zmian.").arg(file, what));
    if (fifo)
        QVERIFY(!fifo->wasOpened());
    // The stored logo is still loaded in the dialog.
    QVERIFY(button(QStringLiteral("Usuń logo"))->isEnabled());
    clickOk();
    QCOMPARE(MTestDatabase::value(QStringLiteral("SELECT data FROM seller_logo WHERE id_seller = ") + QString::number(id)),
             logoData);
}

void TestSellerDlg::logoThatFitsThePreviewShowsNoScrollBar()
{
    const int id = insertSeller(QStringLiteral("Z logo"), QStringLiteral(", id_invoice_index_format, invoice_index_format_text"),
                                QStringLiteral(", 1, '[nr]'"));
    openDialog(id);
    auto* preview = field<QTextEdit>("logo_preview");
    auto* pages = field<QTabWidget>("pages");
    // Switches to the page holding the preview, so that its viewport has a real height.
    for (int page = 0; page < pages->count(); ++page) {
        if (pages->widget(page)->isAncestorOf(preview))
            pages->setCurrentIndex(page);
    }
    m_dialog->show();
    // The dialog must be on screen before the viewport height is read.
    QVERIFY(QTest::qWaitForWindowExposed(m_dialog));
    const int viewHeight = preview->viewport()->height();
    // A logo exactly as high as the viewport shows no scroll bar; 20 pixels more shows one;
    // processEvents lets the layout settle before each check.
    loadLogo(300, viewHeight);
    QApplication::processEvents();
    QVERIFY(!preview->verticalScrollBar()->isVisible());
    loadLogo(300, viewHeight + 20);
    QApplication::processEvents();
    QVERIFY(preview->verticalScrollBar()->isVisible());
}

void TestSellerDlg::cancelChangesNothing()
{
    const int id = insertSeller(QStringLiteral("Bez zmian"), QStringLiteral(", id_invoice_index_format, invoice_index_format_text"),
                                QStringLiteral(", 1, '[nr]'"));
    // Bank A is the default and Bank B is not; the first OK also stores a 200 by 100 logo at
    // divisor 1.
    insertAccount(id, QStringLiteral("Bank A"), QStringLiteral("1"), true);
    insertAccount(id, QStringLiteral("Bank B"), QStringLiteral("2"), false);
    openDialog(id);
    loadLogo(200, 100);
    clickOk();
    // What the first save left is recorded as the state that Cancel must keep.
    const QStringList files = logoFiles();
    const QVariant logoData = MTestDatabase::value(QStringLiteral("SELECT data FROM seller_logo"));

    openDialog(id);
    // Every kind of change is made before Cancel: name, a new account, a removed account, the
    // divisor and a new logo.
    field<QLineEdit>("firm")->setText(QStringLiteral("Inna nazwa"));
    addAccount(QStringLiteral("Bank C"), QStringLiteral("3"));
    selectBankRows({0});
    action(QStringLiteral("Usuń"))->trigger();
    chooseZoom(2);
    loadLogo(300, 300);
    clickCancel();

    // The only notice is the one from the first OK; Cancel sends none.
    QCOMPARE(m_owner->notices.size(), 1);
    QCOMPARE(sellerValue(id, QStringLiteral("firm")).toString(), QStringLiteral("Bez zmian"));
    QCOMPARE(storedAccounts(id), QStringList({QStringLiteral("Bank A|1|1"), QStringLiteral("Bank B|2|0")}));
    // The divisor stays 1 and the image stays the 200 by 100 one, in the row and in the files.
    QCOMPARE(MTestDatabase::value(QStringLiteral("SELECT zoom FROM seller_logo")).toInt(), 1);
    QCOMPARE(MTestDatabase::value(QStringLiteral("SELECT data FROM seller_logo")), logoData);
    QCOMPARE(logoFiles(), files);
    QCOMPARE(QImageReader(MSellerLogo::savedPath(id)).size(), QSize(200, 100));
}

void TestSellerDlg::newSellerGetsItsAccountsOnFirstSave()
{
    openDialog(0);
    // Period 2, "rok", so the save passes.
    field<QComboBox>("id_invoice_index_format")->setCurrentIndex(2);
    addAccount(QStringLiteral("Bank Nowy"), QStringLiteral("77"));
    clickOk();

    QCOMPARE(m_owner->notices.size(), 1);
    const int id = m_owner->notices.first().second;
    QVERIFY(id > 0);
    // The only account is stored with is_default 0, yet the seller's own bank columns take it.
    QCOMPARE(storedAccounts(id), QStringList({QStringLiteral("Bank Nowy|77|0")}));
    QCOMPARE(sellerValue(id, QStringLiteral("bank")).toString(), QStringLiteral("Bank Nowy"));
    // A new seller cannot load a logo, so nothing is stored.
    QCOMPARE(MTestDatabase::count(QStringLiteral("seller_logo")), 0);
    QCOMPARE(logoFiles(), QStringList());
}

void TestSellerDlg::bankActionsFollowTheSelection()
{
    const int id = insertSeller(QStringLiteral("Konta"));
    insertAccount(id, QStringLiteral("Bank A"), QStringLiteral("1"), false);
    insertAccount(id, QStringLiteral("Bank B"), QStringLiteral("2"), true);
    insertAccount(id, QStringLiteral("Bank C"), QStringLiteral("3"), false);
    openDialog(id);
    QAction* makeDefault = action(QStringLiteral("Domyślny"));

    // Row 1 is Bank B, the default: "Domyślny" is checked and disabled, and "Edytuj" is enabled
    // for one row.
    selectBankRows({1});
    QTRY_VERIFY(makeDefault->isChecked());
    QVERIFY(!makeDefault->isEnabled());
    QVERIFY(action(QStringLiteral("Edytuj"))->isEnabled());

    // A non-default account can be made the default.
    selectBankRows({2});
    QTRY_VERIFY(makeDefault->isEnabled());
    QVERIFY(!makeDefault->isChecked());

    // With two rows selected only "Usuń" and "Dodaj" stay enabled.
    selectBankRows({0, 2});
    QTRY_VERIFY(!makeDefault->isEnabled());
    QVERIFY(!action(QStringLiteral("Edytuj"))->isEnabled());
    QVERIFY(action(QStringLiteral("Usuń"))->isEnabled());
    QVERIFY(action(QStringLiteral("Dodaj"))->isEnabled());

    // Both selected accounts are removed without a confirmation box; with the selection gone,
    // "Usuń" is disabled.
    action(QStringLiteral("Usuń"))->trigger();
    QCOMPARE(field<MTableView>("seller_bank")->model()->rowCount(), 1);
    QVERIFY(MMessageBox::takeShown().isEmpty());
    QVERIFY(!action(QStringLiteral("Usuń"))->isEnabled());
}

void TestSellerDlg::bankDialogAddsAndEditsAnAccount()
{
    const int id = insertSeller(QStringLiteral("Edycja konta"), QStringLiteral(", id_invoice_index_format, "
                                                                               "invoice_index_format_text"),
                                QStringLiteral(", 1, '[nr]'"));
    insertAccount(id, QStringLiteral("Bank A"), QStringLiteral("1"), true);
    openDialog(id);
    auto* list = field<MTableView>("seller_bank");
    // Column 0 keeps the working row's id under Qt::UserRole; the bank dialog edits that row.
    const int workingId = list->model()->index(0, 0).data(Qt::UserRole).toInt();

    // Opened directly rather than through "Edytuj"; OK writes to the working copy only.
    MBankDlg edit(m_dialog, MBankDlg::ModeSellerBank);
    QCOMPARE(edit.windowTitle(), QStringLiteral("Bank"));
    edit.setIdRecord(workingId);
    QCOMPARE(edit.findChild<QLineEdit*>(QStringLiteral("bank"))->text(), QStringLiteral("Bank A"));
    edit.findChild<QLineEdit*>(QStringLiteral("bank_account"))->setText(QStringLiteral("1 0000"));
    for (QPushButton* candidate : edit.findChildren<QPushButton*>()) {
        if (candidate->text() == QLatin1String("OK"))
            candidate->click();
    }
    // The list shows the edited account in column 2 and keeps one row selected.
    QCOMPARE(list->model()->index(0, 2).data().toString(), QStringLiteral("1 0000"));
    QCOMPARE(list->selectionModel()->selectedRows().size(), 1);
    // seller_bank is unchanged until the seller dialog's own OK.
    QCOMPARE(storedAccounts(id), QStringList({QStringLiteral("Bank A|1|1")}));

    addAccount(QStringLiteral("Bank B"), QStringLiteral("2"));
    QCOMPARE(list->model()->rowCount(), 2);
    // The account just added, row 1, is the only row selected.
    QCOMPARE(list->selectionModel()->selectedRows().size(), 1);
    QCOMPARE(list->selectionModel()->selectedRows().first().row(), 1);
    clickOk();
    // Both the edit and the new account are stored by the seller dialog's OK.
    QCOMPARE(storedAccounts(id), QStringList({QStringLiteral("Bank A|1 0000|1"), QStringLiteral("Bank B|2|0")}));
}

void TestSellerDlg::deletingTheDefaultAccountKeepsTheSellerBank()
{
    const int id = insertSeller(QStringLiteral("Domyślne konto"), QStringLiteral(", id_invoice_index_format, "
                                                                                 "invoice_index_format_text"),
                                QStringLiteral(", 1, '[nr]'"));
    insertAccount(id, QStringLiteral("Bank A"), QStringLiteral("1"), false);
    insertAccount(id, QStringLiteral("Bank B"), QStringLiteral("2"), true);
    insertAccount(id, QStringLiteral("Bank C"), QStringLiteral("3"), false);
    openDialog(id);
    // Deleting Bank B, the default, makes Bank A on row 0 the default.
    selectBankRows({1});
    action(QStringLiteral("Usuń"))->trigger();
    QCOMPARE(qobject_cast<MSqlQueryModel*>(field<MTableView>("seller_bank")->model())->rowDefault(), 0);
    clickOk();

    // The seller's own bank columns follow the new default, Bank A.
    QCOMPARE(sellerValue(id, QStringLiteral("bank")).toString(), QStringLiteral("Bank A"));
    QCOMPARE(sellerValue(id, QStringLiteral("bank_account")).toString(), QStringLiteral("1"));
    QCOMPARE(storedAccounts(id), QStringList({QStringLiteral("Bank A|1|1"), QStringLiteral("Bank C|3|0")}));
}

void TestSellerDlg::failedWriteKeepsDialogAndStoredData()
{
    const int id = insertSeller(QStringLiteral("Stara nazwa"), QStringLiteral(", id_invoice_index_format, "
                                                                              "invoice_index_format_text"),
                                QStringLiteral(", 1, '[nr]'"));
    insertAccount(id, QStringLiteral("Bank A"), QStringLiteral("1"), true);
    insertAccount(id, QStringLiteral("Bank B"), QStringLiteral("2"), false);
    // The temporary trigger aborts only the insert of Bank C, so this save fails when the new
    // account is written.
    QVERIFY(MTestDatabase::exec(QStringLiteral("CREATE TEMP TRIGGER refuse BEFORE INSERT ON seller_bank "
                                               "WHEN NEW.bank = 'Bank C' BEGIN SELECT RAISE(ABORT, 'odmowa'); END")));
    openDialog(id);
    field<QLineEdit>("firm")->setText(QStringLiteral("Nowa nazwa"));
    addAccount(QStringLiteral("Bank C"), QStringLiteral("3"));
    loadLogo(100, 50);
    clickOk();

    const QList<MMessageBox::Shown> shown = MMessageBox::takeShown();
    // One Critical box; the dialog stays open with the typed name, and the database still holds
    // the old name, the two old accounts and no logo row.
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.first().icon, QMessageBox::Critical);
    // The database's own reason, in the box's details.
    QVERIFY(shown.first().details.contains(QStringLiteral("odmowa")));
    QVERIFY(m_owner->notices.isEmpty());
    QVERIFY(m_dialog->isVisible());
    QCOMPARE(field<QLineEdit>("firm")->text(), QStringLiteral("Nowa nazwa"));
    QCOMPARE(sellerValue(id, QStringLiteral("firm")).toString(), QStringLiteral("Stara nazwa"));
    QCOMPARE(storedAccounts(id), QStringList({QStringLiteral("Bank A|1|1"), QStringLiteral("Bank B|2|0")}));
    QCOMPARE(MTestDatabase::count(QStringLiteral("seller_logo")), 0);

    // Once the cause is gone, the same dialog stores everything that was typed.
    QVERIFY(MTestDatabase::exec(QStringLiteral("DROP TRIGGER temp.refuse")));
    clickOk();
    QCOMPARE(m_owner->notices, (QList<QPair<int, int>>{qMakePair(2, id)}));
    QCOMPARE(sellerValue(id, QStringLiteral("firm")).toString(), QStringLiteral("Nowa nazwa"));
    QCOMPARE(storedAccounts(id).size(), 3);
    QCOMPARE(MTestDatabase::value(QStringLiteral("SELECT width FROM seller_logo")).toInt(), 100);
    QCOMPARE(QImageReader(MSellerLogo::savedPath(id)).size(), QSize(100, 50));
}

void TestSellerDlg::sellerDeletedMeanwhileIsRefused()
{
    const int id = insertSeller(QStringLiteral("Stara nazwa"), QStringLiteral(", id_invoice_index_format, "
                                                                              "invoice_index_format_text"),
                                QStringLiteral(", 1, '[nr]'"));
    openDialog(id);
    // The seller disappears while the dialog is open.
    QVERIFY(MTestDatabase::exec(QStringLiteral("DELETE FROM seller")));
    field<QLineEdit>("firm")->setText(QStringLiteral("Nowa nazwa"));
    clickOk();

    const QList<MMessageBox::Shown> shown = MMessageBox::takeShown();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.first().icon, QMessageBox::Critical);
    QVERIFY2(shown.first().text.contains(
                 QStringLiteral("Sprzedawca o identyfikatorze %1 nie istnieje już w bazie danych.").arg(id)),
             qPrintable(shown.first().text));
    // The dialog stays open, sends no notice, and the save does not recreate the seller.
    QVERIFY(m_dialog->isVisible());
    QVERIFY(m_owner->notices.isEmpty());
    QCOMPARE(MTestDatabase::count(QStringLiteral("seller")), 0);
}

void TestSellerDlg::storedZoomOutsideTheDivisorsIsBounded_data()
{
    QTest::addColumn<int>("stored");
    QTest::addColumn<QString>("checked");
    QTest::addColumn<QSize>("preview");

    // A stored divisor 0 is raised to 1, giving the full 120 by 80 preview; 6 is lowered to 4,
    // giving 120/4 = 30 by 80/4 = 20.
    QTest::newRow("zoom 0") << 0 << "logo_zoom_1" << QSize(120, 80);
    QTest::newRow("zoom 6") << 6 << "logo_zoom_4" << QSize(30, 20);
}

void TestSellerDlg::storedZoomOutsideTheDivisorsIsBounded()
{
    QFETCH(int, stored);
    QFETCH(QString, checked);
    QFETCH(QSize, preview);
    const int id = insertSeller(QStringLiteral("Powiększenie"), QStringLiteral(", id_invoice_index_format, "
                                                                               "invoice_index_format_text"),
                                QStringLiteral(", 1, '[nr]'"));
    openDialog(id);
    loadLogo(120, 80);
    clickOk();
    // init emptied seller_logo, so this changes the one row just stored.
    QVERIFY(MTestDatabase::exec(QStringLiteral("UPDATE seller_logo SET zoom = %1").arg(stored)));

    openDialog(id);
    QVERIFY(field<QRadioButton>(qPrintable(checked))->isChecked());
    // The button is already checked, so clicking it would change nothing; emitting toggled
    // directly rebuilds the preview with the bounded divisor.
    field<QRadioButton>(qPrintable(checked))->toggled(true);
    QCOMPARE(QImageReader(MSellerLogo::workingPreviewPath(id)).size(), preview);
}

void TestSellerDlg::invoiceModeEditsTheWorkingCopyOnly()
{
    const int id = insertSeller(QStringLiteral("Wzorzec"), QStringLiteral(", id_invoice_index_format, "
                                                                          "invoice_index_format_text"),
                                QStringLiteral(", 1, '[nr]'"));
    // A working copy of the seller with its own bank 'Bank K', account '55' and period 2.
    QVERIFY(MTestDatabase::exec(QStringLiteral("INSERT INTO __invoice_seller (id, firm, bank, bank_account, "
                                               "id_invoice_index_format, invoice_index_format_text, time_create, "
                                               "time_modify) SELECT id, firm, 'Bank K', '55', 2, '[nr]/[rrrr]', "
                                               "time_create, time_modify FROM seller WHERE id = %1")
                                    .arg(id)));
    // The copy just inserted has the highest __id.
    const int workingId = MTestDatabase::value(QStringLiteral("SELECT MAX(__id) FROM __invoice_seller")).toInt();
    const QStringList filesBefore = logoFiles();

    openDialog(workingId, true);
    // Invoice mode has five pages, no "additional" field, no account list and hidden logo
    // controls; the bank is edited in plain fields.
    QCOMPARE(field<QTabWidget>("pages")->count(), 5);
    QVERIFY(!m_dialog->findChild<QPlainTextEdit*>(QStringLiteral("additional")));
    QVERIFY(!m_dialog->findChild<MTableView*>(QStringLiteral("seller_bank")));
    QVERIFY(field<QWidget>("logo_controls")->isHidden());
    QCOMPARE(field<QLineEdit>("bank")->text(), QStringLiteral("Bank K"));
    QCOMPARE(field<QComboBox>("id_invoice_index_format")->currentText(), QStringLiteral("rok"));
    field<QLineEdit>("firm")->setText(QStringLiteral("Kopia"));
    field<QLineEdit>("bank_account")->setText(QStringLiteral("66"));
    clickOk();

    // The notice carries the working row's id.
    QCOMPARE(m_owner->notices, (QList<QPair<int, int>>{qMakePair(2, workingId)}));
    QCOMPARE(MTestDatabase::value(QStringLiteral("SELECT firm || '|' || bank_account FROM __invoice_seller")).toString(),
             QStringLiteral("Kopia|66"));
    // The seller row and the logo files are left as they were.
    QCOMPARE(sellerValue(id, QStringLiteral("firm")).toString(), QStringLiteral("Wzorzec"));
    QCOMPARE(logoFiles(), filesBefore);
}

bool TestSellerDlg::openActiveDialog(int id)
{
    openDialog(id);
    // switchToWindow reports whether the dialog became the active window, which the key presses
    // need.
    return switchToWindow(m_dialog);
}

QString TestSellerDlg::typeAccount(Qt::Key key, const QString& bank, const QString& account)
{
    // The first function presses the key that should open the bank dialog; the second checks it is
    // an MBankDlg with focus in its bank field and returns a failure text, or an empty one on
    // success. Ctrl+A makes the typed bank replace the field's text, an empty account skips its
    // field, and Return stores.
    return actOnModal(
        QStringLiteral("bank dialog"), [key] { pressKey(key); },
        [&](QWidget* modal) -> QString {
            if (!qobject_cast<MBankDlg*>(modal))
                return QStringLiteral("the key opened %1").arg(modal->metaObject()->className());
            auto* bankField = modal->findChild<QLineEdit*>(QStringLiteral("bank"));
            if (QApplication::focusWidget() != bankField)
                return QStringLiteral("the bank dialog opened without the focus in its first field");
            pressKey(Qt::Key_A, Qt::ControlModifier);
            typeText(bank);
            if (!account.isEmpty()) {
                pressKey(Qt::Key_Tab);
                typeText(account);
            }
            pressKey(Qt::Key_Return);
            return QString();
        });
}

// Added, made default, edited and removed by keys on the list, Enter there editing the
// account, and the seller stored by Enter from a field.
void TestSellerDlg::bankAccountsByKeys()
{
    const int id = insertSeller(QStringLiteral("Klawiatura"), QStringLiteral(", id_invoice_index_format, "
                                                                             "invoice_index_format_text"),
                                QStringLiteral(", 1, '[nr]'"));
    QVERIFY(openActiveDialog(id));
    auto* list = field<MTableView>("seller_bank");
    // tabTo moves the focus onto the account list by Tab presses.
    QVERIFY(tabTo(list));

    // Insert on the list opens the bank dialog for a new account.
    QString failure = typeAccount(Qt::Key_Insert, QStringLiteral("Bank Pierwszy"), QStringLiteral("11 1111"));
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    failure = typeAccount(Qt::Key_Insert, QStringLiteral("Bank Drugi"), QStringLiteral("22 2222"));
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    // Return inside the bank dialog closes only that dialog, not the seller's.
    QCOMPARE(m_dialog->isVisible(), true);
    QCOMPARE(list->model()->rowCount(), 2);
    QCOMPARE(QApplication::focusWidget(), list);

    // The account added last is selected: Ctrl+D makes it the default one.
    QCOMPARE(list->currentIndex().row(), 1);
    // Waits, because the action's state follows the new selection only after it has changed.
    QTRY_VERIFY_WITH_TIMEOUT(action(QStringLiteral("Domyślny"))->isEnabled(), unreachableMilliseconds);
    // Ctrl+D triggers "Domyślny" for the current account.
    QVERIFY(pressKey(Qt::Key_D, Qt::ControlModifier));
    // listRowDefault comes from the test helper headers.
    QCOMPARE(listRowDefault(list), 1);

    // Up to the first account; Enter edits it and the seller dialog stays open.
    QVERIFY(pressKey(Qt::Key_Up));
    QCOMPARE(list->currentIndex().row(), 0);
    // Return on the list edits the current account; the empty account text leaves its account
    // field as it was.
    failure = typeAccount(Qt::Key_Return, QStringLiteral("Bank Poprawiony"), QString());
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    QVERIFY(m_dialog->isVisible());
    QCOMPARE(list->model()->index(0, 1).data().toString(), QStringLiteral("Bank Poprawiony"));

    // The edited account stays selected; Delete removes it.
    QCOMPARE(QApplication::focusWidget(), list);
    QTRY_VERIFY_WITH_TIMEOUT(action(QStringLiteral("Usuń"))->isEnabled(), unreachableMilliseconds);
    // Delete removes the selected account without a confirmation box.
    QVERIFY(pressKey(Qt::Key_Delete));
    QCOMPARE(list->model()->rowCount(), 1);

    // Enter from a field of the next page stores the seller.
    QVERIFY(pressKey(Qt::Key_Tab, Qt::ControlModifier));
    QCOMPARE(field<QTabWidget>("pages")->currentIndex(), 1);
    QVERIFY(qobject_cast<QLineEdit*>(QApplication::focusWidget()));
    QVERIFY(pressKey(Qt::Key_Return));
    QTRY_VERIFY_WITH_TIMEOUT(!m_dialog->isVisible(), unreachableMilliseconds);
    // Only Bank Drugi remains, and it is stored as the default.
    QCOMPARE(storedAccounts(id), QStringList{QStringLiteral("Bank Drugi|22 2222|1")});
}

void TestSellerDlg::enterSavesTheSeller_data()
{
    QTest::addColumn<int>("page");

    // Page 0 holds the firm name; page 4 is "Faktury", where a help button is beside the numbering
    // fields.
    QTest::newRow("Firma, in the name") << 0;
    QTest::newRow("Faktury, beside the numbering help") << 4;
}

void TestSellerDlg::enterSavesTheSeller()
{
    QFETCH(int, page);
    const int id = insertSeller(QStringLiteral("Przed"), QStringLiteral(", id_invoice_index_format, "
                                                                        "invoice_index_format_text"),
                                QStringLiteral(", 1, '[nr]'"));
    QVERIFY(openActiveDialog(id));
    // The focus starts in the firm field, so Ctrl+A and typing replace the name with "Po".
    QCOMPARE(QApplication::focusWidget(), field<QLineEdit>("firm"));
    QVERIFY(pressKey(Qt::Key_A, Qt::ControlModifier));
    QVERIFY(typeText(QStringLiteral("Po")));
    auto* pages = field<QTabWidget>("pages");
    // Each Ctrl+Tab moves one page forward from page 0.
    for (int i = 0; i < page; ++i)
        QVERIFY(pressKey(Qt::Key_Tab, Qt::ControlModifier));
    QCOMPARE(pages->currentIndex(), page);

    QVERIFY(pressKey(Qt::Key_Return));
    QTRY_VERIFY_WITH_TIMEOUT(!m_dialog->isVisible(), unreachableMilliseconds);
    // Return stores the seller and closes the dialog with one notice (2, id).
    QCOMPARE(m_owner->notices, (QList<QPair<int, int>>{{2, id}}));
    QCOMPARE(sellerValue(id, QStringLiteral("firm")).toString(), QStringLiteral("Po"));
}

void TestSellerDlg::helpOpenedByKeyShowsBesideItsButton_data()
{
    QTest::addColumn<int>("key");

    QTest::newRow("Space") << int(Qt::Key_Space);
    // Enter presses the focused button, not the dialog's "OK".
    QTest::newRow("Enter") << int(Qt::Key_Return);
}

// Pressed by a key, the numbering help shows beside its button, wherever the pointer is,
// and the dialog stays open with nothing stored.
void TestSellerDlg::helpOpenedByKeyShowsBesideItsButton()
{
    // Space or Return, pressed on the focused help button.
    QFETCH(int, key);
    // A seller that "OK" would store at once.
    const int id = insertSeller(QStringLiteral("Przed"), QStringLiteral(", id_invoice_index_format, "
                                                                        "invoice_index_format_text"),
                                QStringLiteral(", 1, '[nr]'"));
    QVERIFY(openActiveDialog(id));
    auto* pages = field<QTabWidget>("pages");
    // Four Ctrl+Tab presses go from page 0 to "Faktury".
    for (int i = 0; i < 4; ++i)
        QVERIFY(pressKey(Qt::Key_Tab, Qt::ControlModifier));
    QCOMPARE(pages->tabText(pages->currentIndex()), QStringLiteral("Faktury"));
    auto* help = m_dialog->findChild<MHelpButton*>();
    QVERIFY(help);
    // The help button takes the focus, so the key press goes to it.
    QVERIFY(tabTo(help));

    const QRect screen = m_dialog->screen()->geometry();
    // The pointer is put in the screen's far corner, so a tip placed at the pointer would be far
    // from the button.
    QCursor::setPos(screen.bottomRight() - QPoint(5, 5));
    QVERIFY(pressKey(Qt::Key(key)));
    // Waits for the tip window to appear.
    QTRY_VERIFY_WITH_TIMEOUT(shownToolTip(), unreachableMilliseconds);
    QLabel* tip = shownToolTip();
    QVERIFY(tip->text().contains(QStringLiteral("Formaty numeracji dokumentów")));
    // Just below the button, across its column as far as the screen lets the text stand.
    const QPoint corner = help->mapToGlobal(help->rect().bottomLeft());
    const QRect shown = tip->geometry();
    // The tip's top lies below the button's bottom-left corner by less than 40 pixels, and its
    // width spans the corner's x.
    QVERIFY2(shown.top() > corner.y() && shown.top() < corner.y() + 40 && shown.left() <= corner.x()
                 && shown.right() >= corner.x(),
             qPrintable(QStringLiteral("tip at %1,%2 %3x%4, button corner at %5,%6")
                            .arg(shown.x()).arg(shown.y()).arg(shown.width()).arg(shown.height())
                            .arg(corner.x()).arg(corner.y())));
    // The key only opened the help: the dialog is still open and no notice was sent.
    QVERIFY(m_dialog->isVisible());
    QVERIFY(m_owner->notices.isEmpty());
}

INVOICE_TEST_MAIN(TestSellerDlg)
#include "tst_sellerdlg.moc"
