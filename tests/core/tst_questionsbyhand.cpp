#include "MFreshHome.h"
#include "MTestActiveWindow.h"
#include "MTestBoxClicks.h"
#include "MTestDatabase.h"
#include "MTestEnvironment.h"
#include "MTestFullDisk.h"
#include "core/MAppWnd.h"
#include "core/MSplash.h"
#include "data/program/MProgramVersion.h"
#include "data/program/MDbStartReads.h"
#include "documents/MInvoiceDbView.h"
#include "documents/MInvoicePaymentDlg.h"
#include "editor/MInvoiceDlg.h"
#include "resources/MResources.h"
#include "settings/MProgramInfoDlg.h"
#include "views/MFileDialog.h"
#include "views/MMessageBox.h"
#include "views/MTabWidget.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSettings>
#include <QSqlDatabase>
#include <QtTest>

#include <memory>

#include <sqlite3.h>

// The real window with its real message boxes, each answered by a click on its
// window as a person answers it: the start's questions, the import's question and
// the change of the database folder.
class TestQuestionsByHand : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void startQuestionsStandClearOfTheSplash_data();
    void startQuestionsStandClearOfTheSplash();
    void brokenFileIsToldInPolish_data();
    void brokenFileIsToldInPolish();
    void importQuestionStandsClearOfItsProgress();
    void chosenDatabaseIsUsedAtOnce_data();
    void chosenDatabaseIsUsedAtOnce();

private:
    // The database the window opens, made before it, with one sales document.
    void makeDatabase();
    // Starts the window and waits until it shows and its start's reads and copy are done.
    bool startWindow();
    QAction* action(const QString& text) const;
    template <typename Dialog>
    Dialog* dialog() const
    {
        return m_window->findChild<Dialog*>();
    }

    QScopedPointer<MFreshHome> m_home;
    std::unique_ptr<MAppWnd> m_window;
    int m_document = 0;
};

namespace {

QByteArray md5(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(file.readAll(), QCryptographicHash::Md5)
                                          : QByteArray();
}

QString dbFile()
{
    return MAppWnd::pathData + QStringLiteral("data/Invoice.db3");
}

QString describe(const MTestBoxClicks::Met& met)
{
    return QStringLiteral("%1 (active %2, covered %3, answered by the click %4)")
        .arg(met.text)
        .arg(met.active)
        .arg(met.covered)
        .arg(met.answered);
}

// The box met was clear to read and to answer.
bool clear(const MTestBoxClicks::Met& met)
{
    return met.active && !met.covered && met.answered;
}

MSplash* visibleSplash()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* splash = qobject_cast<MSplash*>(widget); splash && splash->isVisible())
            return splash;
    }
    return nullptr;
}

// Another program with the file open: reading it inside a transaction, as a
// database viewer does, or in the middle of a write, as a backup tool's own copy does.
class OtherProgram
{
public:
    ~OtherProgram() { letGo(); }

    bool hold(const QString& path, const QString& lock)
    {
        if (sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            return false;
        const char* sql = lock == QLatin1String("read")
                              ? "BEGIN; SELECT count(*) FROM invoice;"
                              : "BEGIN IMMEDIATE; INSERT INTO _options (id, content) VALUES ('HOLDER', 'x');";
        return sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
    }

    void letGo()
    {
        if (!m_db)
            return;
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(m_db);
        m_db = nullptr;
    }

private:
    sqlite3* m_db = nullptr;
};

} // namespace

void TestQuestionsByHand::initTestCase()
{
    initInvoiceResources();
    // Every box waits for a click; the file dialogs keep their answers given in advance.
    MMessageBox::setAutomatic(false);
}

void TestQuestionsByHand::init()
{
    m_home.reset(new MFreshHome);
    QVERIFY(m_home->isValid());
    MAppWnd::initPaths();
}

void TestQuestionsByHand::cleanup()
{
    m_window.reset();
    MTestDatabase::close();
}

void TestQuestionsByHand::makeDatabase()
{
    QVERIFY(MTestDatabase::build(dbFile()));
    MTestDatabase::insert(QStringLiteral("invoice_seller"),
                          {{"firm", "Morva"}, {"invoice_index_format_text", "FV [nr]/[rrrr]"}});
    MTestDatabase::insert(QStringLiteral("invoice_buyer"), {{"firm", "Księgarnia Świt"}, {"city", "Gdańsk"}});
    MTestDatabase::insert(QStringLiteral("buyer"), {{"id", 1}, {"firm", "Księgarnia Świt"}});
    m_document = int(MTestDatabase::insert(
        QStringLiteral("invoice"),
        {{"invoice_kind", 0}, {"invoice_index", 1}, {"id_seller", 1}, {"id_buyer", 1}, {"id_seller_base", 1},
         {"id_pay_form", 2}, {"date_put", "2024-03-05 00:00:00"}, {"date_sell", "2024-03-05 00:00:00"},
         {"date_pay", "2024-03-19 00:00:00"}}));
    MTestDatabase::close();
}

bool TestQuestionsByHand::startWindow()
{
    m_window = std::make_unique<MAppWnd>();
    if (m_window->hasEnded())
        return false;
    // The day's check and copy run among the start's reads.
    QElapsedTimer started;
    started.start();
    while ((!m_window->isVisible() || MDbStartReads::active()) && started.elapsed() < 30000)
        QTest::qWait(50);
    return m_window->isVisible() && !MDbStartReads::active();
}

QAction* TestQuestionsByHand::action(const QString& text) const
{
    for (QAction* candidate : m_window->findChildren<QAction*>()) {
        if (candidate->text() == text)
            return candidate;
    }
    return nullptr;
}

void TestQuestionsByHand::startQuestionsStandClearOfTheSplash_data()
{
    QTest::addColumn<QString>("file");   // what keeps the start from opening it
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("told");
    QTest::addColumn<bool>("opens");

    const QString used = QStringLiteral("jest używany przez inny program");
    QTest::newRow("another program reads it, Zamknij") << "read" << int(QMessageBox::Close) << used << false;
    QTest::newRow("another program writes to it, Ponów once it is done")
        << "write" << int(QMessageBox::Retry) << used << true;
    QTest::newRow("written by a newer program") << "newer" << int(QMessageBox::Ok)
                                                << "Nie można otwierać bazy stworzonej przez program w późniejszej "
                                                   "wersji."
                                                << false;
    QTest::newRow("damaged header") << "damaged" << int(QMessageBox::Ok) << "jest uszkodzony" << false;
}

// A question or message of the start is met with no splash over it: the splash
// stays on top of every window, and a box under it can be neither read nor answered.
void TestQuestionsByHand::startQuestionsStandClearOfTheSplash()
{
    QFETCH(QString, file);
    QFETCH(int, answer);
    QFETCH(QString, told);
    QFETCH(bool, opens);

    makeDatabase();
    OtherProgram other;
    if (file == QLatin1String("newer")) {
        QVERIFY(MTestDatabase::connect(dbFile()));
        QVERIFY(MTestDatabase::exec(QStringLiteral("UPDATE _version SET num_major = 2, num_minor = 60")));
        QCOMPARE(MTestDatabase::versionRow().left(4), QStringLiteral("2.60"));
        MTestDatabase::close();
    } else if (file == QLatin1String("damaged")) {
        // A write version in the header that no SQLite writes.
        QFile damaged(dbFile());
        QVERIFY(damaged.open(QIODevice::ReadWrite));
        QVERIFY(damaged.seek(18));
        QVERIFY(damaged.putChar(char(9)));
    } else {
        QVERIFY(other.hold(dbFile(), file));
    }
    const QByteArray before = md5(dbFile());

    MTestBoxClicks clicks;
    clicks.answer(QMessageBox::StandardButton(answer), 0, [&other] { other.letGo(); });
    m_window = std::make_unique<MAppWnd>();

    const QList<MTestBoxClicks::Met> met = clicks.met();
    QCOMPARE(met.size(), 1);
    QVERIFY2(met.first().text.contains(told), qPrintable(met.first().text));
    QVERIFY2(clear(met.first()), qPrintable(describe(met.first())));
    QCOMPARE(m_window->hasEnded(), !opens);
    // The splash is back for the rest of the opening, or gone with the start.
    QCOMPARE(visibleSplash() != nullptr, opens);
    if (opens) {
        QTRY_VERIFY_WITH_TIMEOUT(m_window->isVisible(), 15000);
        QTRY_VERIFY(!visibleSplash());
    } else {
        m_window.reset();
        MTestDatabase::close();
        QCOMPARE(md5(dbFile()), before);
    }
}

void TestQuestionsByHand::brokenFileIsToldInPolish_data()
{
    QTest::addColumn<QString>("file"); // what is wrong with it
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text"); // a pattern; %1 stands for the file
    QTest::addColumn<QString>("details"); // a pattern of SQLite's words
    QTest::addColumn<bool>("opens");

    // A text as a pattern of itself, with %1 kept for the file.
    const auto literal = [](const QString& text) {
        return QRegularExpression::escape(text).replace(QStringLiteral("\\%1"), QStringLiteral("%1"));
    };
    const QString notOpened = literal(QStringLiteral(
        "Plik bazy danych %1 jest uszkodzony.<br>Program nie zmienił go, nie zrobił z niego kopii zapasowej i nie "
        "otworzy go. Kopie zapasowe z wcześniejszych dni są w katalogu data/backup."));
    const QString opening = QStringLiteral("Błąd otwarcia bazy danych");
    // Without a connection the window still opens, so that the data folder can be pointed elsewhere.
    QTest::newRow("garbage header") << "header" << opening << notOpened << "file is not a database" << true;
    // SQLite's check of every page names each page it finds wrong.
    const QString pagesFound = QStringLiteral("\\*\\*\\* in database main \\*\\*\\*\nPage \\d+: .*");
    QTest::newRow("garbage in a table's page, before an upgrade")
        << "page, older" << opening << notOpened << pagesFound << false;
    QTest::newRow("garbage in a table's page, found by the day's check")
        << "page" << opening
        << literal(QStringLiteral(
               "Plik bazy danych %1 jest uszkodzony.<br>Program nie zrobił z niego kopii zapasowej i nie zapisze w "
               "nim niczego więcej; przy uruchomieniu opróżnił w nim tylko swoje tabele robocze. To, co wpisano w "
               "otwartych oknach, pozostaje w nich. Kopie zapasowe z wcześniejszych dni są w katalogu data/backup."))
        << "database disk image is malformed" << true;
    QTest::newRow("first start on a full disk")
        << "full disk" << "Błąd tworzenia bazy danych"
        << literal(QStringLiteral("Nie można utworzyć bazy danych w pliku %1; program spróbuje ponownie przy "
                                  "następnym uruchomieniu.<br>Błąd: brak miejsca na dysku"))
        << "database or disk is full" << false;
}

// A damaged file, and a database that cannot be made, are told in Polish in the box's
// text, SQLite's own words kept for its details, as every other failure of the database.
void TestQuestionsByHand::brokenFileIsToldInPolish()
{
    QFETCH(QString, file);
    QFETCH(QString, title);
    QFETCH(QString, text);
    QFETCH(QString, details);
    QFETCH(bool, opens);

    std::unique_ptr<MTestFullDisk> disk;
    if (file == QLatin1String("full disk")) {
        disk = std::make_unique<MTestFullDisk>(QFileInfo(dbFile()).path(), 2048);
        if (!disk->isMounted())
            QSKIP("this machine does not let the test mount a small file system");
        disk->fill();
    } else {
        makeDatabase();
        QVERIFY(MTestDatabase::connect(dbFile()));
        for (int id = 2; id <= 300; ++id)
            MTestDatabase::insert(QStringLiteral("buyer"), {{"id", id}, {"firm", QStringLiteral("Firma %1").arg(id)}});
        // Of this program's version, or of an older one that the start upgrades.
        const int minor = file == QLatin1String("page, older") ? 50 : MProgramVersion::versionMinor;
        QVERIFY(MTestDatabase::exec(QStringLiteral("UPDATE _version SET num_major = %1, num_minor = %2, "
                                                   "check_num_major = %1, check_num_minor = %2")
                                        .arg(MProgramVersion::versionMajor)
                                        .arg(minor)));
        const qint64 pageSize = MTestDatabase::value(QStringLiteral("PRAGMA page_size")).toLongLong();
        const qint64 buyerPage =
            MTestDatabase::value(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = 'buyer'")).toLongLong();
        MTestDatabase::close();
        QFile damaged(dbFile());
        QVERIFY(damaged.open(QIODevice::ReadWrite));
        if (file == QLatin1String("header"))
            QCOMPARE(damaged.write(QByteArray(100, '\xAB')), qint64(100));
        else
            QVERIFY(damaged.seek((buyerPage - 1) * pageSize) && damaged.write(QByteArray(int(pageSize), '\xAB')) == pageSize);
    }
    // The file system is let go only once the window and the connection on it are gone.
    const auto closeFirst = qScopeGuard([this] {
        m_window.reset();
        MTestDatabase::close();
    });

    MTestBoxClicks clicks;
    clicks.answer(QMessageBox::Ok);
    m_window = std::make_unique<MAppWnd>();
    QTRY_COMPARE_WITH_TIMEOUT(clicks.met().size(), 1, unreachableMilliseconds);
    const MTestBoxClicks::Met met = clicks.met().first();
    QVERIFY2(clear(met), qPrintable(describe(met)));
    QCOMPARE(met.title, title);
    const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(text.arg(QRegularExpression::escape(
            QDir::toNativeSeparators(dbFile()).toHtmlEscaped()))));
    QVERIFY2(pattern.match(met.text).hasMatch(), qPrintable(met.text));
    QVERIFY2(QRegularExpression(QRegularExpression::anchoredPattern(details), QRegularExpression::DotMatchesEverythingOption)
                 .match(met.details)
                 .hasMatch(),
             qPrintable(met.details));
    QVERIFY2(!met.text.contains(met.details.section(QLatin1Char('\n'), 0, 0)), qPrintable(met.text));
    QCOMPARE(m_window->hasEnded(), !opens);
}

// The progress box of an import never stands over the import's question, not even
// when it comes up late: "Nie" is clicked like any button and the file stays as it was.
void TestQuestionsByHand::importQuestionStandsClearOfItsProgress()
{
    makeDatabase();
    QVERIFY(startWindow());
    const QString sql = m_home->path() + QStringLiteral("/zmiana.sql");
    QFile file(sql);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(file.write("UPDATE buyer SET firm = 'Zmieniona';\r\n") > 0);
    file.close();
    const QByteArray before = md5(dbFile());

    MTestBoxClicks clicks;
    // Looked at for longer than the progress box waits before it shows itself.
    clicks.answer(QMessageBox::No, 1500);
    clicks.answer(QMessageBox::Ok);
    MFileDialog::setNextFileName(sql);
    QAction* import = action(QStringLiteral("Importuj do bazy"));
    QVERIFY(import);
    import->trigger();

    const QList<MTestBoxClicks::Met> met = clicks.met();
    QCOMPARE(met.size(), 2);
    QVERIFY2(met.at(0).text.contains(QStringLiteral("Czy zapisać zmiany z importu?")), qPrintable(met.at(0).text));
    QVERIFY2(clear(met.at(0)), qPrintable(describe(met.at(0))));
    // The report that follows names the file.
    QVERIFY2(met.at(1).text.contains(QDir::toNativeSeparators(sql)), qPrintable(met.at(1).text));
    QVERIFY2(clear(met.at(1)), qPrintable(describe(met.at(1))));
    QCOMPARE(md5(dbFile()), before);
}

void TestQuestionsByHand::chosenDatabaseIsUsedAtOnce_data()
{
    QTest::addColumn<QString>("target"); // what the chosen folder holds or gets: copy, existing or empty
    QTest::addColumn<bool>("editing");   // an editor holds changes not saved
    QTest::addColumn<int>("discard");    // the answer to the editor's question
    QTest::addColumn<bool>("changed");

    QTest::newRow("copy, nothing open") << "copy" << false << int(QMessageBox::NoButton) << true;
    QTest::newRow("copy, editor's changes given up") << "copy" << true << int(QMessageBox::Yes) << true;
    QTest::newRow("copy, editor's changes kept") << "copy" << true << int(QMessageBox::No) << false;
    QTest::newRow("folder with a database, nothing open") << "existing" << false << int(QMessageBox::NoButton) << true;
    QTest::newRow("folder with a database, editor's changes given up")
        << "existing" << true << int(QMessageBox::Yes) << true;
    QTest::newRow("folder with a database, editor's changes kept") << "existing" << true << int(QMessageBox::No) << false;
    QTest::newRow("empty database, nothing open") << "empty" << false << int(QMessageBox::NoButton) << true;
    QTest::newRow("empty database, editor's changes kept") << "empty" << true << int(QMessageBox::No) << false;
}

// Another database folder chosen with "Zmień" is the database from then on, whether
// the current one is copied there, one is there already or an empty one is started:
// the program starts again on it at once, and writes nothing more to the file it left,
// so that nothing done afterwards is lost. An editor's changes are not given up unasked.
void TestQuestionsByHand::chosenDatabaseIsUsedAtOnce()
{
    QFETCH(QString, target);
    QFETCH(bool, editing);
    QFETCH(int, discard);
    QFETCH(bool, changed);

    makeDatabase();
    const QString left = dbFile();
    const QString base = m_home->path() + QStringLiteral("/firma");
    const QString chosen = base + QStringLiteral("/data/Invoice.db3");
    QVERIFY(QDir().mkpath(base));
    if (target == QLatin1String("existing")) {
        // A database restored from a backup: the same document, in a file of its own.
        QVERIFY(QDir().mkpath(base + QStringLiteral("/data")));
        QVERIFY(QFile::copy(left, chosen));
    }
    const QByteArray chosenBefore = md5(chosen);
    QVERIFY(startWindow());

    m_window->loadTab(7);
    auto* sales = qobject_cast<MInvoiceDbView*>(m_window->tabMain()->currentWidget());
    QVERIFY(sales);
    if (editing) {
        sales->reloadView(7, m_document);
        QVERIFY(QMetaObject::invokeMethod(sales, "doDocEdit"));
        QVERIFY(dialog<MInvoiceDlg>());
        // A text field of its own, not the editing line of a date or a choice.
        QLineEdit* field = nullptr;
        for (QLineEdit* edit : dialog<MInvoiceDlg>()->findChildren<QLineEdit*>()) {
            if (!field && edit->isEnabled() && !edit->isReadOnly()
                && !qobject_cast<QAbstractSpinBox*>(edit->parentWidget())
                && !qobject_cast<QComboBox*>(edit->parentWidget()))
                field = edit;
        }
        QVERIFY(field);
        field->setText(field->text() + QStringLiteral(" Sopot"));
    }

    // Boxes in order: the question about the folder without a database, the editor's
    // question, the word that the program starts again.
    QByteArray leftAtTheChange;
    MTestBoxClicks clicks;
    const bool asked = target != QLatin1String("existing");
    if (asked)
        clicks.answer(target == QLatin1String("copy") ? QMessageBox::Yes : QMessageBox::No);
    if (editing)
        clicks.answer(QMessageBox::StandardButton(discard));
    if (changed)
        clicks.answer(QMessageBox::Ok, 0, [&] { leftAtTheChange = md5(left); });
    MFileDialog::setNextFileName(base);
    action(QStringLiteral("Katalogi programu"))->trigger();
    auto* folders = dialog<MProgramInfoDlg>();
    QVERIFY(folders);
    QPushButton* change = nullptr;
    for (QPushButton* button : folders->findChildren<QPushButton*>()) {
        if (button->text() == QStringLiteral("Zmień"))
            change = button;
    }
    QVERIFY(change);
    QTest::mouseClick(change, Qt::LeftButton);

    const QList<MTestBoxClicks::Met> met = clicks.met();
    QCOMPARE(met.size(), (asked ? 1 : 0) + (editing ? 1 : 0) + (changed ? 1 : 0));
    for (const MTestBoxClicks::Met& box : met)
        QVERIFY2(clear(box), qPrintable(describe(box)));
    if (asked)
        QVERIFY2(met.first().text.contains(QStringLiteral("nie ma bazy danych")), qPrintable(met.first().text));
    if (editing) {
        const QString editorQuestion = met.at(asked ? 1 : 0).text;
        QVERIFY2(editorQuestion.contains(QStringLiteral("Czy zamknąć bez zapisania zmian?")), qPrintable(editorQuestion));
    }
    QSettings settings(MAppWnd::pathConfig + QStringLiteral("config/Invoice.ini"), QSettings::IniFormat);
    QCOMPARE(settings.value(QStringLiteral("database/path")).toString(),
             changed ? base + QStringLiteral("/") : MAppWnd::pathData);
    if (!changed) {
        // The editor and the program go on as they were, on the same file.
        QCOMPARE(md5(chosen), chosenBefore);
        QVERIFY(dialog<MInvoiceDlg>()->isVisible());
        QVERIFY(m_window->isVisible());
        QVERIFY(!m_window->restartRequested());
        return;
    }

    const QString word = met.last().text;
    QVERIFY2(word.contains(QStringLiteral("uruchomi się teraz ponownie")), qPrintable(word));
    QVERIFY2(word.contains(QDir::toNativeSeparators(base + QStringLiteral("/data"))), qPrintable(word));
    QTRY_VERIFY(!m_window->isVisible());
    QVERIFY(m_window->restartRequested());
    QCOMPARE(md5(left), leftAtTheChange);

    // The program as it starts again is on the chosen file.
    m_window.reset();
    MTestDatabase::close();
    QVERIFY(startWindow());
    QCOMPARE(MAppWnd::pathDbFile, chosen);
    if (target == QLatin1String("empty")) {
        // Nothing of the file left behind came along.
        QCOMPARE(MTestDatabase::value(QStringLiteral("SELECT COUNT(*) FROM invoice")).toInt(), 0);
        m_window.reset();
        MTestDatabase::close();
        QCOMPARE(md5(left), leftAtTheChange);
        return;
    }

    // A payment made there is in the chosen file at the next start.
    m_window->loadTab(7);
    sales = qobject_cast<MInvoiceDbView*>(m_window->tabMain()->currentWidget());
    QVERIFY(sales);
    sales->reloadView(7, m_document);
    QAction* payed = action(QStringLiteral("Kontrola płatności"));
    QTRY_VERIFY(payed->isEnabled());
    payed->trigger();
    auto* payment = dialog<MInvoicePaymentDlg>();
    QVERIFY(payment);
    for (QCheckBox* box : payment->findChildren<QCheckBox*>()) {
        if (box->text() == QStringLiteral("Zapłacone"))
            QTest::mouseClick(box, Qt::LeftButton);
    }
    QPushButton* ok = nullptr;
    for (QPushButton* button : payment->findChildren<QPushButton*>()) {
        if (button->text().trimmed() == QStringLiteral("OK"))
            ok = button;
    }
    QVERIFY(ok);
    QTest::mouseClick(ok, Qt::LeftButton);
    QVERIFY(clicks.met().size() == met.size());
    m_window->close();
    m_window.reset();
    MTestDatabase::close();

    QVERIFY(startWindow());
    QCOMPARE(MAppWnd::pathDbFile, chosen);
    QCOMPARE(MTestDatabase::value(QStringLiteral("SELECT is_payed FROM invoice WHERE id = %1").arg(m_document)).toInt(),
             1);
    m_window.reset();
    MTestDatabase::close();
    QCOMPARE(md5(left), leftAtTheChange);
}

INVOICE_TEST_MAIN(TestQuestionsByHand)
#include "tst_questionsbyhand.moc"
