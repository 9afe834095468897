/*
 * Tests the options dialog on copies of one template database. `initTestCase` builds the template
 * and stores the defaults of a first start. `init` copies it into a fresh folder for each case and
 * reloads `MOptions`. Cases find controls by object name on the pages of `MOptionsWidget`, read
 * them with `shown`, change them as a user would with `change`, and press OK or Anuluj.
 * `storedState` then compares the three tables as the sqlite3 shell reads the file, apart from the
 * program's own connection. `logWrites` and `takeWrites` count writes through triggers. The last
 * case makes writes fail, by trigger or by a full file system, and checks that the dialog keeps
 * everything and the tables nothing.
 */
#include "MTestDatabase.h"
#include "MTestEnvironment.h"
#include "MTestFullDisk.h"
#include "MTestKeys.h"
#include "MTestLayout.h"
#include "MTestSqliteShell.h"
#include "data/program/MDefaultOptions.h"
#include "data/program/MOptions.h"
#include "data/program/MProgramPaths.h"
#include "data/program/MScrambleText.h"
#include "resources/MResources.h"
#include "settings/MOptionsDlg.h"
#include "settings/MOptionsItem.h"
#include "settings/MOptionsWidget.h"
#include "views/MItemRoles.h"
#include "views/MMessageBox.h"
#include "views/MSelectListModel.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextEdit>
#include <QtTest>

#include <memory>

// The options dialog on a database made by the schema script, with the
// defaults stored as at the program's start.
class TestOptionsDlg : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void freshDatabaseShowsEveryDefault_data();
    void freshDatabaseShowsEveryDefault();
    void firstOkStoresWhatEveryControlShows_data();
    void firstOkStoresWhatEveryControlShows();
    void titlesInOrderWithTheFirstPageShown();
    void titlesShowOnePageAtATime();
    void everyTitleShowsWhole_data();
    void everyTitleShowsWhole();
    void everyPageReadsWhole();
    void oneChangeStoresExactlyThatValue_data();
    void oneChangeStoresExactlyThatValue();
    void checkListTickedByKeyStoresThatValue_data();
    void checkListTickedByKeyStoresThatValue();
    void unchangedOkWritesNoOptionButUpdatesTheTables();
    void storedValuesAreShown_data();
    void storedValuesAreShown();
    void hiddenRateIsStillOfferedAsTheDefault();
    void typedDefaultRateIsThatRate();
    void storedPortSurvivesOk_data();
    void storedPortSurvivesOk();
    void passwordIsStoredOnlyScrambledAndOnlyWhenChanged_data();
    void passwordIsStoredOnlyScrambledAndOnlyWhenChanged();
    void invertingTheRatesTwiceChangesNothing();
    void cancelWritesNothing();
    void failedWriteStoresNothingAndKeepsTheDialog_data();
    void failedWriteStoresNothingAndKeepsTheDialog();

private:
    // The state a control shows, by the control's object name: "1" / "0" for a
    // check box, the current text of a combo box, the checked button's text of
    // a radio pair, the text of an edit, the checked rows of a check list.
    static QString shown(const MOptionsDlg& dialog, const QString& name);
    // Makes the control show `value` as a user would: a click for check lists, or
    // `tickKey` pressed on the row reached by Tab and Down.
    static void change(MOptionsDlg& dialog, const QString& name, const QString& value,
                       Qt::Key tickKey = Qt::Key_unknown);
    // One change made in the dialog by change(); OK stores exactly `stored` more.
    void storesOnlyTheChange(const QString& name, const QString& value, const QStringList& stored,
                             Qt::Key tickKey);
    // Clicks the title of the page holding the control, so that page is shown and the control can
    // take clicks and keys.
    static void showPageOf(MOptionsDlg& dialog, QWidget* control);
    // A control by its object name on any page, shown or not.
    template <typename T = QWidget>
    static T* control(const MOptionsDlg& dialog, const QString& name);
    // Clicks every push button labelled "OK" in the dialog.
    static void clickOk(MOptionsDlg& dialog);
    // _options, vat and pay_form as the sqlite3 shell reads them, one line per value.
    QStringList storedState() const;
    // Lies in the current case's folder, so it is only valid after `init` has made `m_dir`.
    QString dbFile() const;
    // Counts every write to _options, vat and pay_form in table write_log.
    void logWrites();
    // Returns "table count" lines and empties the log, so the next call counts only later writes.
    QStringList takeWrites();

    // Made once by the schema script with the defaults of a first start, copied for every case.
    QTemporaryDir m_template;
    // Replaced in every `init`; the reset deletes the previous case's folder and its copy.
    QScopedPointer<QTemporaryDir> m_dir;
};

void TestOptionsDlg::initTestCase()
{
    initInvoiceResources();
    // The defaults are stored with the documents folder set to the template's own folder.
    MProgramPaths::pathDocuments = m_template.path() + QLatin1Char('/');
    const QString file = m_template.filePath(QStringLiteral("Invoice.db3"));
    QVERIFY(MTestDatabase::prepare(file));
    MOptions::loadOptions();
    MDefaultOptions::store(MProgramPaths::pathDocuments);
    // Closed so that `init` can copy the finished file and open its own connection to each copy.
    MTestDatabase::close();
}

void TestOptionsDlg::init()
{
    m_dir.reset(new QTemporaryDir);
    // The folder is new for each case, so the copy never meets an existing file, which would make
    // `QFile::copy` fail.
    QVERIFY(QFile::copy(m_template.filePath(QStringLiteral("Invoice.db3")), dbFile()));
    QVERIFY(MTestDatabase::connect(dbFile()));
    // Reloaded so `MOptions` holds the copy's values, not those an earlier case left in memory.
    MOptions::loadOptions();
}

void TestOptionsDlg::cleanup()
{
    MTestDatabase::close();
}

QString TestOptionsDlg::dbFile() const
{
    return m_dir->filePath(QStringLiteral("Invoice.db3"));
}

template <typename T>
T* TestOptionsDlg::control(const MOptionsDlg& dialog, const QString& name)
{
    // Searches each page's widget and all its descendants by object name; the first page holding a
    // match wins, and `nullptr` (shown as "<no control>") means no page has it.
    for (MOptionsItem* item : dialog.findChild<MOptionsWidget*>()->items()) {
        if (T* found = item->widget()->findChild<T*>(name))
            return found;
    }
    return nullptr;
}

QString TestOptionsDlg::shown(const MOptionsDlg& dialog, const QString& name)
{
    QWidget* control = TestOptionsDlg::control(dialog, name);
    if (!control)
        return QStringLiteral("<no control>");
    // The casts are tried in turn. Whatever is none of the check box, combo, edit or list kinds is
    // taken as a container of radio buttons.
    if (auto* box = qobject_cast<QCheckBox*>(control))
        return box->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    if (auto* combo = qobject_cast<QComboBox*>(control))
        return combo->currentText();
    if (auto* edit = qobject_cast<QLineEdit*>(control))
        return edit->text();
    if (auto* edit = qobject_cast<QTextEdit*>(control))
        return edit->toPlainText();
    if (auto* list = qobject_cast<QListView*>(control)) {
        QStringList checked;
        const QAbstractItemModel* model = list->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            const QModelIndex index = model->index(row, 0);
            // A row counts as checked only when its `ItemRole::State` is
            // `CheckItemState::Checked`. The checked rows are joined in model row order, so
            // "zw.,5%" means two rows ticked, in that order.
            if (index.data(ItemRole::State).toInt() == CheckItemState::Checked)
                checked.append(index.data().toString());
        }
        return checked.join(QLatin1Char(','));
    }
    const QList<QRadioButton*> radios = control->findChildren<QRadioButton*>();
    QStringList checked;
    for (QRadioButton* radio : radios) {
        if (radio->isChecked())
            checked.append(radio->text());
    }
    // Only a container with exactly two radio buttons counts as a radio pair; it shows the checked
    // one's text, such as "procentowy".
    return radios.size() == 2 ? checked.join(QLatin1Char(',')) : QStringLiteral("<unknown control>");
}

void TestOptionsDlg::showPageOf(MOptionsDlg& dialog, QWidget* control)
{
    for (MOptionsItem* item : dialog.findChild<MOptionsWidget*>()->items()) {
        // Clicks the title of every page that contains the control; pages are shown one at a time,
        // so without this the control may be hidden.
        if (item->widget()->isAncestorOf(control))
            QTest::mouseClick(item->button(), Qt::LeftButton);
    }
}

void TestOptionsDlg::change(MOptionsDlg& dialog, const QString& name, const QString& value, Qt::Key tickKey)
{
    QWidget* control = TestOptionsDlg::control(dialog, name);
    QVERIFY2(control, qPrintable(name));
    showPageOf(dialog, control);
    // `isVisible` also needs the dialog itself shown, so every caller of `change` shows the dialog
    // and waits for it first.
    QVERIFY(control->isVisible());
    if (auto* box = qobject_cast<QCheckBox*>(control)) {
        // Clicks only when the box differs from the wanted state, because a click always toggles.
        if (box->isChecked() != (value == QLatin1String("1")))
            QTest::mouseClick(box, Qt::LeftButton);
    } else if (auto* combo = qobject_cast<QComboBox*>(control)) {
        // `findText` needs an exact, case-sensitive match of an item's text; a value not offered
        // fails here with the value in the message.
        const int index = combo->findText(value);
        QVERIFY2(index >= 0, qPrintable(value));
        combo->setCurrentIndex(index);
    } else if (auto* edit = qobject_cast<QLineEdit*>(control)) {
        // The old text is selected and deleted before typing, so the new value replaces it and
        // arrives as key events, as a user's typing would.
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, value);
    } else if (auto* edit = qobject_cast<QTextEdit*>(control)) {
        edit->setPlainText(value);
    } else if (auto* list = qobject_cast<QListView*>(control); list && tickKey != Qt::Key_unknown) {
        QVERIFY(switchToWindow(&dialog));
        QVERIFY(tabTo(list));
        // Presses Down from the row focus lands on until the current row reads `value`, at most
        // once per row; the comparison after it fails if no row matched.
        for (int row = 0; row < list->model()->rowCount() && list->currentIndex().data().toString() != value; ++row)
            QVERIFY(pressKey(Qt::Key_Down));
        QCOMPARE(list->currentIndex().data().toString(), value);
        QVERIFY(pressKey(tickKey));
    } else if (auto* list = qobject_cast<QListView*>(control)) {
        const QModelIndexList found =
            list->model()->match(list->model()->index(0, 0), Qt::DisplayRole, value, 1, Qt::MatchExactly);
        QCOMPARE(found.size(), 1);
        // Scrolling first keeps the row's visual rectangle inside the viewport, so the click at
        // its centre lands on the row.
        list->scrollTo(found.first());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualRect(found.first()).center());
    } else {
        // Clicks the radio button whose text is `value`; clicking one already checked leaves it
        // checked.
        for (QRadioButton* radio : control->findChildren<QRadioButton*>()) {
            if (radio->text() == value)
                QTest::mouseClick(radio, Qt::LeftButton);
        }
    }
}

void TestOptionsDlg::clickOk(MOptionsDlg& dialog)
{
    for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
        if (button->text() == QLatin1String("OK"))
            QTest::mouseClick(button, Qt::LeftButton);
    }
}

QStringList TestOptionsDlg::storedState() const
{
    // Newlines inside a value are written as a literal "\n", so each value stays on one line; a
    // signature "Jan Nowak" newline "Biuro" reads "EMAIL_SENDER_SIGNATURE=Jan Nowak\nBiuro". Rates
    // read like "vat 5% hidden=1".
    const QStringList lines = MTestSqliteShell::lines(
        dbFile(), QStringLiteral("SELECT id || '=' || replace(content, char(10), '\\n') FROM _options;"
                                 "SELECT 'vat ' || name || ' hidden=' || hidden FROM vat;"
                                 "SELECT 'pay_form ' || basic_form || ' hidden=' || hidden || ' add_text_payed=' || "
                                 "add_text_payed FROM pay_form;"));
    // A shell error is only warned about; the shorter list it leaves then fails the comparisons
    // that use it.
    if (!MTestSqliteShell::lastError().isEmpty())
        qWarning("%s", qPrintable(MTestSqliteShell::lastError()));
    return lines;
}

void TestOptionsDlg::logWrites()
{
    QVERIFY(MTestDatabase::exec(QStringLiteral("CREATE TABLE write_log (what TEXT)")));
    // Six triggers: one after each INSERT and one after each UPDATE on each table, named like
    // `log_vat_UPDATE`. Each row written adds one log row naming its table; deletes are not
    // logged.
    for (const char* table : {"_options", "vat", "pay_form"}) {
        for (const char* event : {"INSERT", "UPDATE"}) {
            QVERIFY(MTestDatabase::exec(QStringLiteral("CREATE TRIGGER log_%1_%2 AFTER %2 ON %1 BEGIN "
                                                       "INSERT INTO write_log VALUES ('%1'); END")
                                            .arg(QLatin1String(table), QLatin1String(event))));
        }
    }
}

QStringList TestOptionsDlg::takeWrites()
{
    // One line per table, ordered by name, such as "pay_form 16" for sixteen row writes.
    const QStringList writes =
        MTestDatabase::rows(QStringLiteral("SELECT what || ' ' || count(*) FROM write_log GROUP BY what ORDER BY what"));
    // Emptied so the next call counts only writes made after this one.
    MTestDatabase::exec(QStringLiteral("DELETE FROM write_log"));
    return writes;
}

void TestOptionsDlg::freshDatabaseShowsEveryDefault_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("state");

    QTest::newRow("date of sale wording") << "TRANSLATE_DATE_SELL_20130101" << "dostawy / wykonania usługi";
    QTest::newRow("invoice header") << "TRANSLATE_HEADER_INVOICE_20130101" << "FAKTURA VAT";
    QTest::newRow("correction header") << "TRANSLATE_HEADER_INVOICE_CORRECT_20130101" << "FAKTURA KORYGUJĄCA VAT";
    QTest::newRow("pro-forma header") << "TRANSLATE_HEADER_INVOICE_PROFORM_20130101" << "FAKTURA PROFORMA";
    QTest::newRow("issuing person") << "TRANSLATE_PERMIT_PERSON_IN"
                                    << "Osoba upoważniona do wystawienia [TYPU_DOKUMENTU]";
    QTest::newRow("receiving person") << "TRANSLATE_PERMIT_PERSON_OUT"
                                      << "Osoba upoważniona do odebrania [TYPU_DOKUMENTU]";
    QTest::newRow("code column") << "SHOW_PRODUCT_CODE_COLUMN" << "pokazuj zawsze";
    QTest::newRow("symbol column") << "SHOW_PRODUCT_SYMBOL_COLUMN" << "nie pokazuj";
    QTest::newRow("discount columns") << "SHOW_REDUCT_COLUMNS" << "pokazuj jeśli niezerowy rabat";
    QTest::newRow("price without discount") << "SHOW_REDUCT_COLUMN_NETTO_BRUTTO" << "netto";
    QTest::newRow("month names") << "SHOW_MONTH_STYLE" << "12 maja, 18 grudnia, itp.";
    QTest::newRow("print footer") << "SHOW_PRINT_FOOTER" << "1";
    QTest::newRow("gross prices text") << "SHOW_TEXT_FROM_BRUTTO" << "1";
    QTest::newRow("currency VAT column") << "SHOW_VAT_RATING_COLUMN" << "pokazuj tylko w PLN";
    QTest::newRow("paid instead of to pay") << "SHOW_TEXT_PAYED_INSTEAD_OF_TO_PAY" << "0";
    QTest::newRow("envelope fitting") << "FIT_TO_ENVELOPE_WINDOW_RIGHT" << "brak";
    QTest::newRow("fitting in PDF") << "FIT_TO_ENVELOPE_WINDOW_RIGHT_PDF" << "1";
    QTest::newRow("fitting in preview") << "FIT_TO_ENVELOPE_WINDOW_RIGHT_PREVIEW" << "1";
    QTest::newRow("font size") << "FONT_SIZE_DIFF" << "normalna";
    QTest::newRow("code column fitted") << "FIT_COLUMN_PKWIU_TO_TEXT" << "0";
    QTest::newRow("original and copy choice") << "SHOW_VIEW_ORIGINAL_COPY" << "1";
    QTest::newRow("logo") << "SHOW_LOGO" << "1";
    QTest::newRow("orientation") << "PRINT_ORIENTATION_DOCUMENT" << "Pionowo";
    // A placeholder; the test replaces it with the shown rates read from the vat table.
    QTest::newRow("shown rates") << "vatList" << "<every rate not hidden>";
    QTest::newRow("default rate") << "ID_DEFAULT_VAT" << "23%";
    QTest::newRow("price summary") << "DEFAULT_SUMMARY_COUNT" << "sumując wiersze";
    QTest::newRow("correction summary") << "DEFAULT_SUMMARY_CORRECT_COUNT" << "odejmując wartości";
    QTest::newRow("price base") << "DEFAULT_PRICE_BASE" << "netto";
    QTest::newRow("discount kind") << "DEFAULT_PRICE_REDUCT" << "procentowy";
    QTest::newRow("table cache") << "ACTIVE_TABLE_CACHE" << "1";
    QTest::newRow("shown payment forms") << "payFormList"
                                         << "barter,bon,czek,gotówka,karta,kompensata,przelew,za pobraniem";
    // Empty: on a fresh database no payment form is ticked as marking the document paid.
    QTest::newRow("payment forms marking paid") << "payedTextList" << "";
    QTest::newRow("sender") << "EMAIL_SENDER_NAME" << "";
    QTest::newRow("sender address") << "EMAIL_SENDER_EMAIL" << "";
    QTest::newRow("SMTP server") << "EMAIL_SMTP_SERVER" << "";
    QTest::newRow("SMTP port") << "EMAIL_SMTP_PORT" << "587";
    QTest::newRow("login") << "EMAIL_LOGIN" << "";
    QTest::newRow("password") << "EMAIL_PASSWORD" << "";
    QTest::newRow("signature") << "EMAIL_SENDER_SIGNATURE" << "";
    QTest::newRow("copy address") << "EMAIL_CC_EMAIL" << "";
    QTest::newRow("mail footer") << "EMAIL_PRINT_FOOTER" << "1";
    QTest::newRow("template subject") << "EMAIL_TEMPLATE_SUBJECT__INVOICE_PDF" << "";
    QTest::newRow("template content") << "EMAIL_TEMPLATE_CONTENT_INVOICE_PDF" << "";
    QTest::newRow("seller fields") << "sellerFieldList"
                                   << "NIP,REGON,bank,numer konta,telefon,fax,e-mail,www,data wystawienia dokumentu";
    QTest::newRow("issuing person printed") << "SELLER_SHOW_PERSON_ON_DOCUMENT" << "1";
    QTest::newRow("buyer fields") << "buyerFieldList" << "NIP lub PESEL,data wystawienia dokumentu";
    QTest::newRow("tips shown") << "SHOW_DO_YOU_KNOW" << "1";
    QTest::newRow("tips speed") << "DO_YOU_KNOW_SPEED" << "1 minuta";
    QTest::newRow("payment QR code") << "SHOW_QR_CODE__PAY_MOBILE" << "0";
}

// Each row checks one control of a dialog that is never shown; `shown` reads state without the
// dialog on screen.
void TestOptionsDlg::freshDatabaseShowsEveryDefault()
{
    QFETCH(QString, name);
    QFETCH(QString, state);

    if (state == QLatin1String("<every rate not hidden>")) {
        // The shown rates are those with hidden = 0, in order of value and then name, joined as
        // the check list joins them.
        state = MTestDatabase::rows(QStringLiteral("SELECT name FROM vat WHERE hidden = 0 ORDER BY val, name"))
                    .join(QLatin1Char(','));
        // Commas on both sides show that 23% is in the list with rates both before and after it.
        QVERIFY(state.contains(QStringLiteral(",23%,")));
    }

    MOptionsDlg dialog;
    QCOMPARE(shown(dialog, name), state);
}

void TestOptionsDlg::firstOkStoresWhatEveryControlShows_data()
{
    // Reuses the rows, so every control named there is checked.
    freshDatabaseShowsEveryDefault_data();
}

void TestOptionsDlg::firstOkStoresWhatEveryControlShows()
{
    QFETCH(QString, name);

    QString before;
    {
        // The dialog lives in a block, so it is gone before the options are reloaded and read
        // again.
        MOptionsDlg dialog;
        before = shown(dialog, name);
        clickOk(dialog);
    }
    // A key that had no value yet is stored by the first OK; the password only when typed.
    const bool option = name == name.toUpper();
    // The password is excluded because it is stored only once typed; `storedOption` gives
    // "<absent>" for a key that has no row.
    if (option && name != QLatin1String("EMAIL_PASSWORD"))
        QVERIFY(MTestDatabase::storedOption(name) != QLatin1String("<absent>"));
    // Reloaded so the second dialog is built from what the first OK stored.
    MOptions::loadOptions();
    MOptionsDlg again;
    QCOMPARE(shown(again, name), before);
}

void TestOptionsDlg::titlesInOrderWithTheFirstPageShown()
{
    MOptionsDlg dialog;
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Opcje"));
    const QList<MOptionsItem*> items = dialog.findChild<MOptionsWidget*>()->items();
    QStringList titles;
    for (MOptionsItem* item : items)
        titles.append(item->button()->text());
    // Thirteen pages in this order.
    QCOMPARE(titles, (QStringList{"Zmiany", "Wygląd", "Wydruk", "VAT", "Ceny", "Optymalizacja", "Płatności", "E-mail",
                                  "Szablony e-mail", "Sprzedawca", "Kontrahent", "Porady", "Kody QR"}));
    for (MOptionsItem* item : items) {
        // Only the first page's title is checked, and only its page is not hidden. `isHidden` is
        // used because the dialog is not shown, and `isVisible` would be false for every page.
        const bool first = item == items.first();
        QCOMPARE(item->button()->isChecked(), first);
        QCOMPARE(item->widget()->isHidden(), !first);
    }
}

void TestOptionsDlg::everyTitleShowsWhole_data()
{
    QTest::addColumn<int>("pointSize");
    // 0 leaves the program's font as it is; 14 points makes every title wider and taller.
    QTest::newRow("the program's font") << 0;
    QTest::newRow("large font") << 14;
}

// The whole list of titles is seen at once, the last one ("Kody QR") too.
void TestOptionsDlg::everyTitleShowsWhole()
{
    QFETCH(int, pointSize);
    const QFont before = QApplication::font();
    if (pointSize > 0) {
        QFont large = before;
        large.setPointSize(pointSize);
        // Set for the whole application, so the dialog built below takes it up; the block ends by
        // setting the old font back.
        QApplication::setFont(large);
    }
    {
        MOptionsDlg dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        const QList<MOptionsItem*> items = dialog.findChild<MOptionsWidget*>()->items();
        auto* area = dialog.findChild<QScrollArea*>();
        QVERIFY(area);
        const QRect seen = area->viewport()->rect();
        for (MOptionsItem* item : items) {
            QPushButton* title = item->button();
            // The title's rectangle in viewport coordinates must lie wholly inside the viewport's
            // rectangle.
            const QRect place(title->mapTo(area->viewport(), QPoint(0, 0)), title->size());
            QVERIFY2(seen.contains(place), qPrintable(QStringLiteral("%1: %2x%3 at %4,%5 in %6x%7")
                                                          .arg(title->text())
                                                          .arg(place.width())
                                                          .arg(place.height())
                                                          .arg(place.x())
                                                          .arg(place.y())
                                                          .arg(seen.width())
                                                          .arg(seen.height())));
        }
        // No vertical scroll bar means the whole list of titles fits without scrolling.
        QVERIFY(!area->verticalScrollBar()->isVisible());
    }
    QApplication::setFont(before);
}

// No label or control of a page is cut off or lies over another.
void TestOptionsDlg::everyPageReadsWhole()
{
    MOptionsDlg dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    for (MOptionsItem* item : dialog.findChild<MOptionsWidget*>()->items()) {
        // Clicking the title shows its page and lays it out, so its geometry can be checked.
        QTest::mouseClick(item->button(), Qt::LeftButton);
        QVERIFY(item->widget()->isVisible());
        // An empty list means no widget on the page is cut off or lies over another; otherwise
        // each entry names a fault, reported after the page title.
        const QStringList faults = MTestLayout::clippedOrOverlapping(item->widget());
        QVERIFY2(faults.isEmpty(), qPrintable(item->button()->text() + QStringLiteral(": ") + faults.join(QStringLiteral("; "))));
    }
}

void TestOptionsDlg::titlesShowOnePageAtATime()
{
    MOptionsDlg dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    const QList<MOptionsItem*> items = dialog.findChild<MOptionsWidget*>()->items();
    // Forwards, then the page already shown again, then backwards.
    QList<MOptionsItem*> clicks = items;
    clicks.append(items.last());
    std::copy(items.crbegin(), items.crend(), std::back_inserter(clicks));
    for (MOptionsItem* clicked : clicks) {
        QTest::mouseClick(clicked->button(), Qt::LeftButton);
        for (MOptionsItem* item : items) {
            // After each click, exactly the clicked page has its title checked and its page
            // visible; clicking the shown page again does not hide it.
            QCOMPARE(item->button()->isChecked(), item == clicked);
            QCOMPARE(item->widget()->isVisible(), item == clicked);
        }
    }
}

void TestOptionsDlg::oneChangeStoresExactlyThatValue_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QStringList>("stored");

    QTest::newRow("check box") << "SHOW_LOGO" << "0" << QStringList{"SHOW_LOGO=0"};
    QTest::newRow("check box with no default") << "SHOW_TEXT_PAYED_INSTEAD_OF_TO_PAY" << "1"
                                               << QStringList{"SHOW_TEXT_PAYED_INSTEAD_OF_TO_PAY=1"};
    // The font size is stored as a number, not as the item's text: "powiększona (+2 punkty)"
    // stores 4, where 2 shows "normalna" and 0 "pomniejszona (-2 punkty)".
    QTest::newRow("numbered combo") << "FONT_SIZE_DIFF" << "powiększona (+2 punkty)"
                                    << QStringList{"FONT_SIZE_DIFF=4"};
    QTest::newRow("radio pair") << "DEFAULT_PRICE_REDUCT" << "kwotowy" << QStringList{"DEFAULT_PRICE_REDUCT=1"};
    QTest::newRow("line edit") << "TRANSLATE_HEADER_INVOICE_20130101" << "RACHUNEK"
                               << QStringList{"TRANSLATE_HEADER_INVOICE_20130101=RACHUNEK"};
    QTest::newRow("text edit") << "EMAIL_SENDER_SIGNATURE" << "Jan Nowak\nBiuro"
                               << QStringList{"EMAIL_SENDER_SIGNATURE=Jan Nowak\\nBiuro"};
    // The default rate is stored as the vat row's id, so choosing "8%" stores 9.
    QTest::newRow("default rate") << "ID_DEFAULT_VAT" << "8%" << QStringList{"ID_DEFAULT_VAT=9"};
    QTest::newRow("port") << "EMAIL_SMTP_PORT" << "25" << QStringList{"EMAIL_SMTP_PORT=25"};
    // The speed is stored in seconds: "10 minut" is 600, and "nie przewijaj" is 0.
    QTest::newRow("speed") << "DO_YOU_KNOW_SPEED" << "10 minut" << QStringList{"DO_YOU_KNOW_SPEED=600"};
    QTest::newRow("speed off") << "DO_YOU_KNOW_SPEED" << "nie przewijaj" << QStringList{"DO_YOU_KNOW_SPEED=0"};
    // 5% is ticked on a fresh database; the click unticks it, which stores hidden = 1 for that
    // rate.
    QTest::newRow("rate list") << "vatList" << "5%" << QStringList{"vat 5% hidden=1"};
    QTest::newRow("payment form list") << "payFormList" << "barter"
                                       << QStringList{"pay_form barter hidden=1 add_text_payed=0"};
    // Ticking a form in this list sets `add_text_payed` to 1 and leaves its `hidden` alone.
    QTest::newRow("paid text list") << "payedTextList" << "gotówka"
                                    << QStringList{"pay_form gotówka hidden=0 add_text_payed=1"};
    QTest::newRow("seller field list") << "sellerFieldList" << "NIP" << QStringList{"SELLER_SHOW_FIELD_NIP=0"};
    // The date row of the buyer list is stored under its own key,
    // `BUYER_SHOW_PERSON_DOCUMENT_DATE`.
    QTest::newRow("buyer field list") << "buyerFieldList" << "data wystawienia dokumentu"
                                      << QStringList{"BUYER_SHOW_PERSON_DOCUMENT_DATE=0"};
}

void TestOptionsDlg::oneChangeStoresExactlyThatValue()
{
    QFETCH(QString, name);
    QFETCH(QString, value);
    QFETCH(QStringList, stored);
    // `Qt::Key_unknown` makes `change` tick check lists by mouse.
    storesOnlyTheChange(name, value, stored, Qt::Key_unknown);
}

void TestOptionsDlg::checkListTickedByKeyStoresThatValue_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<int>("key");

    // The same changes as the check-list rows above, ticked by key; the paid-text list uses Return
    // instead of Space.
    QTest::newRow("rate list, Space") << "vatList" << "5%" << QStringList{"vat 5% hidden=1"} << int(Qt::Key_Space);
    QTest::newRow("payment form list, Space") << "payFormList" << "barter"
                                              << QStringList{"pay_form barter hidden=1 add_text_payed=0"}
                                              << int(Qt::Key_Space);
    QTest::newRow("paid text list, Enter") << "payedTextList" << "gotówka"
                                           << QStringList{"pay_form gotówka hidden=0 add_text_payed=1"}
                                           << int(Qt::Key_Return);
    QTest::newRow("seller field list, Space") << "sellerFieldList" << "NIP" << QStringList{"SELLER_SHOW_FIELD_NIP=0"}
                                              << int(Qt::Key_Space);
    QTest::newRow("buyer field list, Space") << "buyerFieldList" << "data wystawienia dokumentu"
                                             << QStringList{"BUYER_SHOW_PERSON_DOCUMENT_DATE=0"} << int(Qt::Key_Space);
}

// The check lists, which a click ticks, tick by Space and Enter on the row reached by keys.
void TestOptionsDlg::checkListTickedByKeyStoresThatValue()
{
    QFETCH(QString, name);
    QFETCH(QString, value);
    QFETCH(QStringList, stored);
    QFETCH(int, key);
    // The column holds an int, since that is how the key was put into the row; it is turned back
    // into `Qt::Key` here.
    storesOnlyTheChange(name, value, stored, Qt::Key(key));
}

void TestOptionsDlg::storesOnlyTheChange(const QString& name, const QString& value, const QStringList& stored,
                                         Qt::Key tickKey)
{
    // A first OK stores the keys that have no default; from then on only changes show.
    {
        MOptionsDlg dialog;
        // Never shown; OK only stores the keys without a default, so the comparison below sees
        // nothing but the change.
        clickOk(dialog);
    }
    const QStringList before = storedState();
    // An empty list would mean the shell read nothing, and two empty lists would compare equal.
    QVERIFY(!before.isEmpty());

    QString changed;
    {
        MOptionsDlg dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        const QString initial = shown(dialog, name);
        change(dialog, name, value, tickKey);
        // A failed check inside `change` returns only from `change`, so the case must stop here
        // itself.
        if (QTest::currentTestFailed())
            return;
        changed = shown(dialog, name);
        // The control must show something new; otherwise the change did not take and the
        // comparison below would prove nothing.
        QVERIFY(changed != initial);
        clickOk(dialog);
        // A successful OK closes the dialog.
        QVERIFY(dialog.isHidden());
    }
    const QStringList after = storedState();

    QStringList added;
    for (const QString& line : after) {
        if (!before.contains(line))
            added.append(line);
    }
    // The lines that are new after OK must be exactly the expected ones.
    QCOMPARE(added, stored);
    // Equal line counts mean the change replaced a line rather than adding one: SHOW_LOGO=1 became
    // SHOW_LOGO=0.
    QCOMPARE(after.size(), before.size());

    // Opened again, the dialog shows what was stored.
    MOptionsDlg again;
    // A new dialog must show the value the closed one stored.
    QCOMPARE(shown(again, name), changed);
}

void TestOptionsDlg::unchangedOkWritesNoOptionButUpdatesTheTables()
{
    logWrites();
    {
        MOptionsDlg dialog;
        clickOk(dialog);
    }
    // The first OK on a fresh database stores the keys that have no default.
    QVERIFY(takeWrites().first().startsWith(QStringLiteral("_options ")));
    const QStringList before = storedState();

    MOptionsDlg dialog;
    clickOk(dialog);
    const int rates = MTestDatabase::count(QStringLiteral("vat"));
    const int forms = MTestDatabase::count(QStringLiteral("pay_form"));
    QVERIFY(rates > 0 && forms > 0);
    // An unchanged OK writes no option rows. It rewrites each vat row once and each pay_form row
    // twice, so with 8 forms the log reads "pay_form 16".
    QCOMPARE(takeWrites(), (QStringList{QStringLiteral("pay_form %1").arg(2 * forms), QStringLiteral("vat %1").arg(rates)}));
    // The rewritten rows hold the values they had before.
    QCOMPARE(storedState(), before);
}

void TestOptionsDlg::storedValuesAreShown_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("state");

    QTest::newRow("font size 0") << "FONT_SIZE_DIFF" << "0" << "FONT_SIZE_DIFF" << "pomniejszona (-2 punkty)";
    QTest::newRow("font size 2") << "FONT_SIZE_DIFF" << "2" << "FONT_SIZE_DIFF" << "normalna";
    // 9 matches no item, and the first item is shown instead.
    QTest::newRow("index past the items") << "FONT_SIZE_DIFF" << "9" << "FONT_SIZE_DIFF" << "pomniejszona (-2 punkty)";
    QTest::newRow("check box from 2") << "SHOW_LOGO" << "2" << "SHOW_LOGO" << "1";
    // Text that is not a number leaves the box unticked, as an empty value does.
    QTest::newRow("check box from text") << "SHOW_LOGO" << "tak" << "SHOW_LOGO" << "0";
    QTest::newRow("check box from empty") << "SHOW_LOGO" << "" << "SHOW_LOGO" << "0";
    // Any value other than 0 picks the second button, "brutto"; text that is not a number picks
    // "netto".
    QTest::newRow("radio pair from 5") << "DEFAULT_PRICE_BASE" << "5" << "DEFAULT_PRICE_BASE" << "brutto";
    QTest::newRow("radio pair from text") << "DEFAULT_PRICE_BASE" << "x" << "DEFAULT_PRICE_BASE" << "netto";
    // 45 seconds matches no offered speed and shows "nie przewijaj".
    QTest::newRow("speed of no item") << "DO_YOU_KNOW_SPEED" << "45" << "DO_YOU_KNOW_SPEED" << "nie przewijaj";
    QTest::newRow("speed of 10 minutes") << "DO_YOU_KNOW_SPEED" << "600" << "DO_YOU_KNOW_SPEED" << "10 minut";
    // An empty port still shows 587.
    QTest::newRow("empty port") << "EMAIL_SMTP_PORT" << "" << "EMAIL_SMTP_PORT" << "587";
    // The default rate is looked up by vat row id: id 23 is "22%". An id with no row shows "0%".
    QTest::newRow("default rate by id") << "ID_DEFAULT_VAT" << "23" << "ID_DEFAULT_VAT" << "22%";
    QTest::newRow("default rate of no row") << "ID_DEFAULT_VAT" << "9999" << "ID_DEFAULT_VAT" << "0%";
    // Only "1" ticks a seller field, so "2" leaves NIP out.
    QTest::newRow("seller field other than 1")
        << "SELLER_SHOW_FIELD_NIP" << "2" << "sellerFieldList"
        << "REGON,bank,numer konta,telefon,fax,e-mail,www,data wystawienia dokumentu";
    QTest::newRow("buyer field set") << "BUYER_SHOW_FIELD_WWW" << "1" << "buyerFieldList"
                                     << "NIP lub PESEL,www,data wystawienia dokumentu";
    QTest::newRow("date row of its own") << "SELLER_SHOW_PERSON_DOCUMENT_DATE" << "0" << "sellerFieldList"
                                         << "NIP,REGON,bank,numer konta,telefon,fax,e-mail,www";
    // A template text is shown exactly as stored, markup and trailing newline included.
    QTest::newRow("text as it was stored") << "EMAIL_TEMPLATE_CONTENT_INVOICE_PDF" << "<b>Dzień dobry</b>\n"
                                           << "EMAIL_TEMPLATE_CONTENT_INVOICE_PDF" << "<b>Dzień dobry</b>\n";
}

void TestOptionsDlg::storedValuesAreShown()
{
    QFETCH(QString, key);
    QFETCH(QString, stored);
    QFETCH(QString, control);
    QFETCH(QString, state);

    // Stored before the dialog is built, so the dialog reads it when it is made.
    MOptions::setOption(key, stored);
    MOptionsDlg dialog;
    QCOMPARE(shown(dialog, control), state);
}

void TestOptionsDlg::hiddenRateIsStillOfferedAsTheDefault()
{
    // Row 24 is the 23% rate and also the stored default; hiding it takes it out of the shown
    // list.
    QVERIFY(MTestDatabase::exec(QStringLiteral("UPDATE vat SET hidden = 1 WHERE id = 24")));
    MOptionsDlg dialog;
    QVERIFY(!shown(dialog, QStringLiteral("vatList")).split(QLatin1Char(',')).contains(QStringLiteral("23%")));
    QCOMPARE(shown(dialog, QStringLiteral("ID_DEFAULT_VAT")), QStringLiteral("23%"));
    clickOk(dialog);
    // OK keeps 24 as the default and leaves the rate hidden.
    QCOMPARE(MTestSqliteShell::lines(dbFile(), QStringLiteral("SELECT content FROM _options WHERE id = 'ID_DEFAULT_VAT';"
                                                             "SELECT hidden FROM vat WHERE id = 24;")),
             (QStringList{"24", "1"}));
}

// Typing 8 over the standard 23 % picks 8 %, not 80 %, and OK stores that rate.
void TestOptionsDlg::typedDefaultRateIsThatRate()
{
    MOptionsDlg dialog;
    auto* rate = control<QComboBox>(dialog, QStringLiteral("ID_DEFAULT_VAT"));
    QVERIFY(rate);
    QCOMPARE(rate->currentText(), QStringLiteral("23%"));
    // Typing on the combo picks the first item that begins with the typed text.
    QTest::keyClicks(rate, QStringLiteral("8"));
    QCOMPARE(rate->currentText(), QStringLiteral("8%"));
    clickOk(dialog);
    // The query gives "1" when the stored default equals the id of the row named "8%".
    QCOMPARE(MTestSqliteShell::lines(dbFile(), QStringLiteral("SELECT o.content = v.id FROM _options o, vat v "
                                                             "WHERE o.id = 'ID_DEFAULT_VAT' AND v.name = '8%';")),
             QStringList{"1"});
}

void TestOptionsDlg::storedPortSurvivesOk_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("port");

    // "none yet" stores nothing, so the dialog falls back to 587 and OK stores that.
    QTest::newRow("none yet") << "" << "587";
    QTest::newRow("25") << "25" << "25";
    QTest::newRow("587") << "587" << "587";
    QTest::newRow("465") << "465" << "465";
    QTest::newRow("2525") << "2525" << "2525";
}

void TestOptionsDlg::storedPortSurvivesOk()
{
    QFETCH(QString, stored);
    QFETCH(QString, port);

    if (!stored.isEmpty())
        MOptions::setOption(QStringLiteral("EMAIL_SMTP_PORT"), stored);
    {
        MOptionsDlg dialog;
        QCOMPARE(shown(dialog, QStringLiteral("EMAIL_SMTP_PORT")), port);
        clickOk(dialog);
    }
    // OK writes the port shown, the fallback 587 included.
    QCOMPARE(MTestSqliteShell::lines(dbFile(), QStringLiteral("SELECT content FROM _options WHERE id = 'EMAIL_SMTP_PORT'")),
             QStringList{port});

    // The two ports offered stay offered, and the stored one only once.
    MOptionsDlg dialog;
    auto* combo = control<QComboBox>(dialog, QStringLiteral("EMAIL_SMTP_PORT"));
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items.append(combo->itemText(i));
    QStringList expected{QStringLiteral("25"), QStringLiteral("587")};
    if (!expected.contains(port))
        expected.append(port);
    // 25 and 587 are always offered, and any other stored port follows once: a stored 465 gives
    // "25", "587", "465".
    QCOMPARE(items, expected);
}

void TestOptionsDlg::passwordIsStoredOnlyScrambledAndOnlyWhenChanged_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("rewritten");

    // The first row types the stored password unchanged, so the stored form must stay as it was.
    QTest::newRow("left as shown") << "Tajne#Hasło1" << false;
    QTest::newRow("changed") << "Nowe hasło 2" << true;
    QTest::newRow("cleared") << "" << true;
}

void TestOptionsDlg::passwordIsStoredOnlyScrambledAndOnlyWhenChanged()
{
    QFETCH(QString, typed);
    QFETCH(bool, rewritten);

    const QString key = QStringLiteral("EMAIL_PASSWORD");
    const QString storedForm = scrambleText(QStringLiteral("Tajne#Hasło1"));
    // The option holds only the scrambled form; the dialog must unscramble it to show the plain
    // text.
    MOptions::setOption(key, storedForm);
    {
        MOptionsDlg dialog;
        QCOMPARE(shown(dialog, key), QStringLiteral("Tajne#Hasło1"));
        // The text is set directly, so the dialog needs no window on screen.
        control<QLineEdit>(dialog, key)->setText(typed);
        clickOk(dialog);
    }
    const QStringList stored =
        MTestSqliteShell::lines(dbFile(), QStringLiteral("SELECT content FROM _options WHERE id = 'EMAIL_PASSWORD'"));
    QCOMPARE(stored.size(), 1);
    // The stored form changes only when the typed password differs from the one shown, clearing
    // included.
    QCOMPARE(stored.first() != storedForm, rewritten);
    QCOMPARE(unscrambleText(stored.first()), typed);
    if (!typed.isEmpty())
        QVERIFY(!stored.first().contains(typed));

    MOptionsDlg again;
    QCOMPARE(shown(again, key), typed);
}

void TestOptionsDlg::invertingTheRatesTwiceChangesNothing()
{
    // Hides two rates, so the list starts with those two unticked.
    MTestDatabase::exec(QStringLiteral("UPDATE vat SET hidden = 1 WHERE name IN ('5%', 'zw.')"));
    const QStringList before = storedState();

    MOptionsDlg dialog;
    const QString initial = shown(dialog, QStringLiteral("vatList"));
    QVERIFY(!initial.split(QLatin1Char(',')).contains(QStringLiteral("5%")));
    // Found by its label on any page; if several match, the last one wins.
    QPushButton* invert = nullptr;
    for (MOptionsItem* item : dialog.findChild<MOptionsWidget*>()->items()) {
        for (QPushButton* button : item->widget()->findChildren<QPushButton*>()) {
            if (button->text() == QStringLiteral("Odwróć zaznaczenie"))
                invert = button;
        }
    }
    QVERIFY(invert);

    QTest::mouseClick(invert, Qt::LeftButton);
    // Inverting ticks only the two hidden rates, in list order.
    QCOMPARE(shown(dialog, QStringLiteral("vatList")), QStringLiteral("zw.,5%"));
    QTest::mouseClick(invert, Qt::LeftButton);
    QCOMPARE(shown(dialog, QStringLiteral("vatList")), initial);
    // Nothing reaches the table before OK.
    QCOMPARE(storedState(), before);
    clickOk(dialog);
    // After two inversions, OK stores the same two hidden rates as before.
    QCOMPARE(MTestDatabase::rows(QStringLiteral("SELECT name FROM vat WHERE hidden = 1 ORDER BY val, name")),
             (QStringList{"zw.", "5%"}));
}

void TestOptionsDlg::cancelWritesNothing()
{
    // The triggers are added before the dialog is opened, so every write it makes is counted.
    logWrites();
    MOptionsDlg dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // Five changes spread over several pages, covering a check box, two check lists, a combo and
    // an edit.
    change(dialog, QStringLiteral("SHOW_LOGO"), QStringLiteral("0"));
    change(dialog, QStringLiteral("vatList"), QStringLiteral("23%"));
    change(dialog, QStringLiteral("payedTextList"), QStringLiteral("przelew"));
    change(dialog, QStringLiteral("EMAIL_SMTP_PORT"), QStringLiteral("25"));
    change(dialog, QStringLiteral("TRANSLATE_PERMIT_PERSON_IN"), QStringLiteral("Wystawca"));
    for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
        if (button->text() == QLatin1String("Anuluj"))
            QTest::mouseClick(button, Qt::LeftButton);
    }
    QVERIFY(dialog.isHidden());
    // Anuluj must write no row to any of the three tables.
    QCOMPARE(takeWrites(), QStringList());

    MOptionsDlg again;
    // A new dialog shows the values from before the changes.
    QCOMPARE(shown(again, QStringLiteral("SHOW_LOGO")), QStringLiteral("1"));
    QVERIFY(shown(again, QStringLiteral("vatList")).contains(QStringLiteral("23%")));
    QCOMPARE(shown(again, QStringLiteral("EMAIL_SMTP_PORT")), QStringLiteral("587"));
}

void TestOptionsDlg::failedWriteStoresNothingAndKeepsTheDialog_data()
{
    // The "passing" column is handed to `failWritesAfter`. Going by the row names, 0 refuses the
    // first write and 2 refuses one after others. The reason is text the error details must
    // contain.
    QTest::addColumn<QString>("event"); // empty: the disk runs full
    QTest::addColumn<QString>("table");
    QTest::addColumn<int>("passing");
    QTest::addColumn<QString>("reason");

    QTest::newRow("first option refused") << "UPDATE" << "_options" << 0 << "write stopped by the test";
    QTest::newRow("an option after others refused") << "UPDATE" << "_options" << 2 << "write stopped by the test";
    QTest::newRow("rate visibility refused") << "UPDATE" << "vat" << 0 << "write stopped by the test";
    QTest::newRow("full disk") << "" << "" << 0 << "database or disk is full";
}

void TestOptionsDlg::failedWriteStoresNothingAndKeepsTheDialog()
{
    QFETCH(QString, event);
    QFETCH(QString, table);
    QFETCH(int, passing);
    QFETCH(QString, reason);

    // Options of the first page, of the storing's first statements, and of later ones.
    const QStringList names {QStringLiteral("TRANSLATE_PERMIT_PERSON_IN"), QStringLiteral("SHOW_LOGO"),
                             QStringLiteral("vatList"), QStringLiteral("EMAIL_SMTP_PORT")};
    const QStringList values {QStringLiteral("Wystawca"), QStringLiteral("0"), QStringLiteral("23%"),
                              QStringLiteral("25")};
    {
        MOptionsDlg first;
        // The first OK stores the keys without a default, so the failing OK below writes only the
        // changes.
        clickOk(first);
    }
    std::unique_ptr<MTestFullDisk> disk;
    // Declared after the disk, so on leaving this guard runs first and closes the connection to
    // the file on the small file system before that is taken away.
    const auto closeFirst = qScopeGuard([&disk] {
        if (disk)
            MTestDatabase::close();
    });
    if (event.isEmpty()) {
        // Mounts a small file system in folder "pelny" inside the case's folder.
        disk = std::make_unique<MTestFullDisk>(m_dir->filePath(QStringLiteral("pelny")), 2048);
        if (!disk->isMounted())
            QSKIP("this machine does not let the test mount a small file system");
        MTestDatabase::close();
        // The database moves onto the small file system. A link at the old path lets `dbFile` and
        // `storedState` still reach it.
        QVERIFY(QFile::rename(dbFile(), m_dir->filePath(QStringLiteral("pelny/Invoice.db3"))));
        QVERIFY(QFile::link(m_dir->filePath(QStringLiteral("pelny/Invoice.db3")), dbFile()));
        QVERIFY(MTestDatabase::connect(dbFile()));
        // Reloaded after the reconnect so `MOptions` reads the moved file.
        MOptions::loadOptions();
    }
    const QStringList before = storedState();
    // SHOW_LOGO starts at 1, so its change to 0 can be seen, or seen missing.
    QCOMPARE(MOptions::option(QStringLiteral("SHOW_LOGO")), QStringLiteral("1"));

    MOptionsDlg dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QStringList typed;
    for (int i = 0; i < names.size(); ++i) {
        change(dialog, names.at(i), values.at(i));
        // Records what each control shows after its change, to compare once the write has failed.
        typed << shown(dialog, names.at(i));
    }
    // Writes are made to fail only after the changes, so the dialog itself is built and changed
    // normally.
    if (disk)
        disk->fill();
    else
        QVERIFY(MTestDatabase::failWritesAfter(event, table, passing));
    // Clears any message recorded earlier, so only the box raised by this OK is counted.
    MMessageBox::takeShown();
    clickOk(dialog);

    const QList<MMessageBox::Shown> told = MMessageBox::takeShown();
    // Exactly one critical box titled "Opcje", with the reason in its details.
    QCOMPARE(told.size(), 1);
    QCOMPARE(told.first().icon, QMessageBox::Critical);
    QCOMPARE(told.first().title, QStringLiteral("Opcje"));
    QVERIFY2(told.first().details.contains(reason), qPrintable(told.first().details));
    // The dialog stays open after a failed OK.
    QVERIFY(dialog.isVisible());
    QCOMPARE(storedState(), before);
    // `MOptions` keeps the old values too: SHOW_LOGO is still 1, and the permit text still matches
    // the database.
    QCOMPARE(MOptions::option(QStringLiteral("SHOW_LOGO")), QStringLiteral("1"));
    QCOMPARE(MOptions::option(QStringLiteral("TRANSLATE_PERMIT_PERSON_IN")),
             MTestDatabase::storedOption(QStringLiteral("TRANSLATE_PERMIT_PERSON_IN")));
    for (int i = 0; i < names.size(); ++i)
        QCOMPARE(shown(dialog, names.at(i)), typed.at(i));

    // Once the write can succeed, the same OK stores everything the dialog still shows.
    if (disk)
        QVERIFY(QFile::remove(m_dir->filePath(QStringLiteral("pelny/filler"))));
    else
        MTestDatabase::stopFailingWrites();
    // The same dialog's OK now stores all the changes and closes it.
    clickOk(dialog);
    QVERIFY(dialog.isHidden());
    QCOMPARE(MOptions::option(QStringLiteral("SHOW_LOGO")), QStringLiteral("0"));
    QCOMPARE(MTestDatabase::storedOption(QStringLiteral("SHOW_LOGO")), QStringLiteral("0"));
    QCOMPARE(MTestDatabase::storedOption(QStringLiteral("EMAIL_SMTP_PORT")), QStringLiteral("25"));
}

INVOICE_TEST_MAIN(TestOptionsDlg)
#include "tst_optionsdlg.moc"
