/*
 * Tests what the main window does once its open database file vanishes or is swapped for another.
 * Each case starts from a freshly built database holding one seller and a new window (init), then
 * takes the file away in one of the two ways that both data-driven tests share (addLossRows,
 * loseDatabase). Each then checks the recorded message boxes and the enabled state of the writing
 * actions. One test presses the invoice editor's OK button; the other emits application state
 * changes as though the user came back from another program.
 */
#include "MTestDatabase.h"
#include "MTestEnvironment.h"
#include "core/MAppWnd.h"
#include "editor/MInvoiceDlg.h"
#include "resources/MResources.h"
#include "views/MMessageBox.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

#include <cstdio>
#include <memory>

// The database file taken from under the running window (a memory stick
// pulled, a synced folder removed, the file replaced): the window refuses
// every write with a message naming the file, keeps what was typed and
// offers nothing that writes any more.
class TestLostDatabase : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void saveIsRefusedAndTheEditorKept_data();
    void saveIsRefusedAndTheEditorKept();
    void returningToTheProgramTellsOnce_data();
    void returningToTheProgramTellsOnce();

private:
    // Built from pathData on each call, so it follows whatever initPaths set in initTestCase.
    QString dbFile() const { return MAppWnd::pathData + QStringLiteral("data/Invoice.db3"); }
    // Takes the database file away as `how` says, while the window has it open.
    bool loseDatabase(const QString& how) const;
    // The window's actions that write, by their texts, each with its enabled state.
    QStringList writingActions() const;
    // Shared by both _data slots so that the two tests run over the same two rows; it must be
    // called from a _data slot, where QTest columns may be added.
    static void addLossRows();

    // Replaced in init and reset in cleanup, so every case gets a window that opened the database
    // only after it was rebuilt.
    std::unique_ptr<MAppWnd> m_window;
};

void TestLostDatabase::initTestCase()
{
    initInvoiceResources();
    MAppWnd::initPaths();
}

void TestLostDatabase::init()
{
    // The whole data folder is removed first, which also rebuilds it after a "folder removed" row
    // of an earlier case.
    const QString folder = MAppWnd::pathData + QStringLiteral("data");
    QVERIFY(QDir(folder).removeRecursively());
    // mkpath creates the data folder and its backup subfolder in one call.
    QVERIFY(QDir().mkpath(folder + QStringLiteral("/backup")));
    QVERIFY(MTestDatabase::build(dbFile()));
    MTestDatabase::insert(QStringLiteral("seller"), {{"firm", "Morva"}});
    // The test's own connection is closed before the window opens the same file.
    MTestDatabase::close();
    m_window = std::make_unique<MAppWnd>();
    QVERIFY(!m_window->hasEnded());
    // Drops whatever the start showed, so the checks below count only the messages that the loss
    // causes.
    MMessageBox::takeShown();
}

void TestLostDatabase::cleanup()
{
    // The window goes before the test connection is closed and the leftover messages are dropped.
    m_window.reset();
    MTestDatabase::close();
    MMessageBox::takeShown();
}

bool TestLostDatabase::loseDatabase(const QString& how) const
{
    const QString folder = MAppWnd::pathData + QStringLiteral("data");
    if (how == QLatin1String("folder removed"))
        return QDir(folder).removeRecursively();
    // Another file, the same bytes, put in its place in one step.
    const QString other = MAppWnd::pathData + QStringLiteral("Invoice-inny.db3");
    // QFile::copy fails if the target exists, so the copy is made under another name; on POSIX
    // std::rename then replaces dbFile in one step, so the path names a new file while the window
    // still holds the old one.
    return QFile::copy(dbFile(), other)
        && std::rename(QFile::encodeName(other).constData(), QFile::encodeName(dbFile()).constData()) == 0;
}

QStringList TestLostDatabase::writingActions() const
{
    // Looked up by text among all the window's QActions: a text with no action adds nothing, and a
    // text shared by several actions adds one entry per action.
    const QStringList texts {QStringLiteral("Nowy"), QStringLiteral("Otwórz"),
                             QStringLiteral("Importuj do bazy"), QStringLiteral("Napraw bazę"),
                             QStringLiteral("Opcje"), QStringLiteral("Ustawienia domyślne")};
    QStringList states;
    for (const QString& text : texts) {
        for (QAction* action : m_window->findChildren<QAction*>()) {
            if (action->text() == text)
                states << text + (action->isEnabled() ? QStringLiteral(": tak") : QStringLiteral(": nie"));
        }
    }
    return states;
}

void TestLostDatabase::addLossRows()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("folder removed") << "folder removed";
    QTest::newRow("file replaced") << "file replaced";
}

void TestLostDatabase::saveIsRefusedAndTheEditorKept_data()
{
    addLossRows();
}

void TestLostDatabase::saveIsRefusedAndTheEditorKept()
{
    QFETCH(QString, how);

    // The editor is expected to appear as a child of the window, which is how findChild reaches it
    // next.
    m_window->newRecord(0, 0);
    QPointer<MInvoiceDlg> editor = m_window->findChild<MInvoiceDlg*>();
    QVERIFY(editor);
    QLineEdit* typed = nullptr;
    // Takes the first enabled, writable line edit that is not the inner edit of a combo box or
    // spin box, so the typed text sits in a plain field.
    for (QLineEdit* edit : editor->findChildren<QLineEdit*>()) {
        QWidget* holder = edit->parentWidget();
        if (edit->isEnabled() && !edit->isReadOnly() && !qobject_cast<QComboBox*>(holder)
            && !qobject_cast<QAbstractSpinBox*>(holder)) {
            typed = edit;
            break;
        }
    }
    QVERIFY(typed);
    typed->setText(QStringLiteral("Gdańsk, ul. Długa 7"));
    // Before the loss, no writing action may be disabled.
    QVERIFY(!writingActions().join(QLatin1Char(',')).contains(QStringLiteral(": nie")));

    QVERIFY(loseDatabase(how));
    QPushButton* ok = nullptr;
    // If several buttons read OK, the last one found is clicked.
    for (QPushButton* button : editor->findChildren<QPushButton*>()) {
        if (button->text() == QLatin1String("OK"))
            ok = button;
    }
    QVERIFY(ok);
    QTest::mouseClick(ok, Qt::LeftButton);

    // One critical message that names the file in native separators, while the editor and its
    // typed text survive.
    const QList<MMessageBox::Shown> shown = MMessageBox::takeShown();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.first().icon, QMessageBox::Critical);
    QCOMPARE(shown.first().title, QStringLiteral("Baza danych niedostępna"));
    QVERIFY2(shown.first().text.contains(QDir::toNativeSeparators(dbFile())), qPrintable(shown.first().text));
    QVERIFY(editor);
    QVERIFY(editor->isVisible());
    QCOMPARE(typed->text(), QStringLiteral("Gdańsk, ul. Długa 7"));
    for (const QString& state : writingActions())
        QVERIFY2(state.endsWith(QStringLiteral(": nie")), qPrintable(state));

    // Asked again, the editor refuses again rather than writing anywhere.
    QTest::mouseClick(ok, Qt::LeftButton);
    QCOMPARE(MMessageBox::takeShown().size(), 1);
    QVERIFY(editor && editor->isVisible());
}

void TestLostDatabase::returningToTheProgramTellsOnce_data()
{
    addLossRows();
}

void TestLostDatabase::returningToTheProgramTellsOnce()
{
    QFETCH(QString, how);

    // Back from another program with the file in place: nothing to tell.
    emit qApp->applicationStateChanged(Qt::ApplicationActive);
    // A return with the file still in place shows nothing.
    QVERIFY(MMessageBox::takeShown().isEmpty());

    QVERIFY(loseDatabase(how));
    emit qApp->applicationStateChanged(Qt::ApplicationInactive);
    // Going inactive shows nothing even after the loss; the message waits for the return.
    QVERIFY(MMessageBox::takeShown().isEmpty());
    emit qApp->applicationStateChanged(Qt::ApplicationActive);
    const QList<MMessageBox::Shown> shown = MMessageBox::takeShown();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.first().title, QStringLiteral("Baza danych niedostępna"));
    QVERIFY2(shown.first().text.contains(QDir::toNativeSeparators(dbFile())), qPrintable(shown.first().text));
    for (const QString& state : writingActions())
        QVERIFY2(state.endsWith(QStringLiteral(": nie")), qPrintable(state));

    // A second return after the loss shows nothing, so the user is told only once.
    emit qApp->applicationStateChanged(Qt::ApplicationActive);
    QVERIFY(MMessageBox::takeShown().isEmpty());
}

INVOICE_TEST_MAIN(TestLostDatabase)
#include "tst_lostdatabase.moc"
