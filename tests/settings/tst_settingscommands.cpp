/*
 * Drives the settings commands of a real MAppWnd through its menu actions and checks what each one
 * opens: the options dialog, page setup, database information, the program's folders and the about
 * box. init() gives each case a new MFreshHome and clears the record of shown message boxes.
 * cleanup() drops the folder opener hook and the default database connection, so no case sees
 * state left by another. trigger() finds a window action by its shown text, click() presses dialog
 * buttons by their text, and each data-driven case takes its rows from the matching _data slot.
 */
#include "MFreshHome.h"
#include "MTestEnvironment.h"
#include "MTestModalWork.h"
#include "build_year.h"
#include "core/MAppWnd.h"
#include "printing/MPrinterMargins.h"
#include "resources/MResources.h"
#include "settings/MAboutDlg.h"
#include "settings/MDbInfoDlg.h"
#include "settings/MDoYouKnowWidget.h"
#include "settings/MFolderOpener.h"
#include "settings/MOptionsDlg.h"
#include "settings/MOptionsItem.h"
#include "settings/MOptionsWidget.h"
#include "settings/MPageSetupDlg.h"
#include "settings/MProgramInfoDlg.h"
#include "views/MMessageBox.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDateTime>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QSqlDatabase>
#include <QtTest>

// The settings commands of the real main window, in a fresh HOME for each case.
class TestSettingsCommands : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void optionsTakeEffectInTheWindowAtOnce();
    void pageSetupShowsAndReloadsTheWindowsMargins_data();
    void pageSetupShowsAndReloadsTheWindowsMargins();
    void databaseInformationOpensAsAChildOfTheWindow();
    void foldersAreShownAndOpenedOrNamed_data();
    void foldersAreShownAndOpenedOrNamed();
    void aboutBoxYearsEndWithTheBuildYear();

private:
    static void trigger(MAppWnd& wnd, const QString& text);
    static void click(QWidget* dialog, const QString& text);

    // Replaced in every init(), so each case's home lives until the next case starts.
    QScopedPointer<MFreshHome> m_home;
};

void TestSettingsCommands::initTestCase()
{
    // Runs once, before the first case builds any window.
    initInvoiceResources();
}

void TestSettingsCommands::init()
{
    m_home.reset(new MFreshHome);
    QVERIFY(m_home->isValid());
    // Discards boxes recorded so far, so that a later takeShown() returns only the boxes this case
    // raised.
    MMessageBox::takeShown();
}

void TestSettingsCommands::cleanup()
{
    // An empty function clears the opener that foldersAreShownAndOpenedOrNamed installs, whose
    // lambda refers to that case's locals.
    MFolderOpener::setOpener({});
    // Removing the default connection lets the next case's window open its database anew instead
    // of finding this case's connection.
    QSqlDatabase::removeDatabase(QLatin1String(QSqlDatabase::defaultConnection));
}

void TestSettingsCommands::trigger(MAppWnd& wnd, const QString& text)
{
    // Searches every action under the window and triggers the first whose text matches exactly;
    // later actions with the same text are never reached.
    for (QAction* action : wnd.findChildren<QAction*>()) {
        if (action->text() == text) {
            action->trigger();
            return;
        }
    }
    QFAIL(qPrintable(QStringLiteral("no action ") + text));
}

void TestSettingsCommands::click(QWidget* dialog, const QString& text)
{
    // Clicks every push button whose text matches exactly, and none when nothing matches; callers
    // then check the dialog's visibility to see the effect.
    for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
        if (button->text() == text)
            QTest::mouseClick(button, Qt::LeftButton);
    }
}

void TestSettingsCommands::optionsTakeEffectInTheWindowAtOnce()
{
    MAppWnd wnd;
    QVERIFY(!wnd.hasEnded());
    // In a fresh home the tips widget starts out shown, which the unchecked box below must change.
    QVERIFY(!wnd.doYouKnowWidget()->isHidden());

    trigger(wnd, QStringLiteral("Opcje"));
    // The dialog is created as a child of the window, so exactly one exists after the first
    // command.
    QList<MOptionsDlg*> dialogs = wnd.findChildren<MOptionsDlg*>();
    QCOMPARE(dialogs.size(), 1);
    MOptionsDlg* dialog = dialogs.first();
    QVERIFY(dialog->isModal());
    QVERIFY(dialog->isVisible());
    QCheckBox* showTips = nullptr;
    // The checkbox is found by object name inside any option item, and the first one found is
    // kept.
    for (MOptionsItem* item : dialog->findChild<MOptionsWidget*>()->items()) {
        if (!showTips)
            showTips = item->widget()->findChild<QCheckBox*>(QStringLiteral("SHOW_DO_YOU_KNOW"));
    }
    QVERIFY(showTips);
    showTips->setChecked(false);
    click(dialog, QStringLiteral("OK"));

    QVERIFY(dialog->isHidden());
    // Both the widget and the stored option must change as soon as OK is pressed, before any
    // restart.
    QVERIFY(wnd.doYouKnowWidget()->isHidden());
    QCOMPARE(MAppWnd::option(QStringLiteral("SHOW_DO_YOU_KNOW")), QStringLiteral("0"));

    // Every command builds a new dialog from the values now stored.
    trigger(wnd, QStringLiteral("Opcje"));
    // The first dialog is hidden, not deleted, so there are now two children; the newer one is
    // last in the list.
    dialogs = wnd.findChildren<MOptionsDlg*>();
    QCOMPARE(dialogs.size(), 2);
    for (MOptionsItem* item : dialogs.last()->findChild<MOptionsWidget*>()->items()) {
        if (auto* box = item->widget()->findChild<QCheckBox*>(QStringLiteral("SHOW_DO_YOU_KNOW")))
            QVERIFY(!box->isChecked());
    }
    // Closing the second dialog leaves no modal window open when the case ends.
    click(dialogs.last(), QStringLiteral("Anuluj"));
}

void TestSettingsCommands::pageSetupShowsAndReloadsTheWindowsMargins_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<double>("left");

    // OK keeps the 21 typed into the left margin; Anuluj reloads the stored 7 from "7;8;9;10".
    QTest::newRow("OK") << "OK" << 21.0;
    QTest::newRow("Anuluj") << "Anuluj" << 7.0;
}

void TestSettingsCommands::pageSetupShowsAndReloadsTheWindowsMargins()
{
    QFETCH(QString, button);
    QFETCH(double, left);

    MAppWnd wnd;
    QVERIFY(!wnd.hasEnded());
    // The option is stored first and then loaded, so the dialog opens with 7;8;9;10 rather than
    // the fresh home's defaults.
    MAppWnd::setOption(QStringLiteral("PRINTER_MARGINS"), QStringLiteral("7;8;9;10"));
    MPrinterMargins::load();

    trigger(wnd, QStringLiteral("Ustawienia strony"));
    auto* dialog = wnd.findChild<MPageSetupDlg*>();
    QVERIFY(dialog);
    QVERIFY(dialog->isModal());
    QStringList shown;
    // The spin boxes are read in the same left, top, right, bottom order as the stored string.
    for (const char* name : {"marginLeft", "marginTop", "marginRight", "marginBottom"})
        shown.append(QString::number(dialog->findChild<QSpinBox*>(QLatin1String(name))->value()));
    QCOMPARE(shown.join(QLatin1Char(';')), QStringLiteral("7;8;9;10"));

    dialog->findChild<QSpinBox*>(QStringLiteral("marginLeft"))->setValue(21);
    click(dialog, button);
    QVERIFY(dialog->isHidden());
    // Either button leaves top at 8 and bottom at 10; only the left margin depends on the row.
    QCOMPARE(MPrinterMargins::values().at(0), left);
    QCOMPARE(MPrinterMargins::values().at(1), 8.0);
    QCOMPARE(MPrinterMargins::values().at(3), 10.0);
}

void TestSettingsCommands::databaseInformationOpensAsAChildOfTheWindow()
{
    MAppWnd wnd;
    QVERIFY(!wnd.hasEnded());
    trigger(wnd, QStringLiteral("Informacje o bazie danych"));
    auto* dialog = wnd.findChild<MDbInfoDlg*>();
    QVERIFY(dialog);
    QVERIFY(dialog->isModal());
    QVERIFY(dialog->isVisible());
    bool folderShown = false;
    // The data folder's path is shown as a button's text in native separators, for example with
    // backslashes on Windows.
    for (QPushButton* button : dialog->findChildren<QPushButton*>())
        folderShown |= button->text() == QDir::toNativeSeparators(MAppWnd::pathData + QStringLiteral("data"));
    QVERIFY(folderShown);
    click(dialog, QStringLiteral("Zamknij"));
    QVERIFY(dialog->isHidden());
    // The same object is still a child after closing, so closing hides the dialog and does not
    // delete it.
    QCOMPARE(wnd.findChild<MDbInfoDlg*>(), dialog);
}

void TestSettingsCommands::foldersAreShownAndOpenedOrNamed_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("toolTip"); // of the button clicked
    QTest::addColumn<QString>("folder");  // program, data, config or documents
    QTest::addColumn<bool>("opened");     // what the desktop answers

    // Each row becomes two test rows, one where the desktop opens the folder and one where it
    // refuses, giving ten rows in all.
    const struct
    {
        const char* command;
        const char* toolTip;
        const char* folder;
    } rows[] = {
        {"Katalogi programu", "Otwórz katalog instalacyjny", "program"},
        {"Katalogi programu", "Otwórz katalog bazy danych", "data"},
        {"Katalogi programu", "Otwórz katalog konfiguracji", "config"},
        {"Katalogi programu", "Otwórz katalog dokumentów", "documents"},
        {"Informacje o bazie danych", "Otwórz katalog bazy danych", "data"},
    };
    for (const auto& row : rows) {
        for (bool opened : {true, false}) {
            QTest::addRow("%s, %s, %s", row.command, row.folder, opened ? "opened" : "refused")
                << QString::fromUtf8(row.command) << QString::fromUtf8(row.toolTip) << QString::fromUtf8(row.folder)
                << opened;
        }
    }
}

// Each folder's whole path can be read and copied from the dialog; a folder the
// desktop cannot open is named in a box, since nothing else would happen.
void TestSettingsCommands::foldersAreShownAndOpenedOrNamed()
{
    QFETCH(QString, command);
    QFETCH(QString, toolTip);
    QFETCH(QString, folder);
    QFETCH(bool, opened);

    QList<QUrl> handed;
    // The fake opener records every URL it is handed and answers with the row's result; it is
    // installed before the window is built.
    MFolderOpener::setOpener([&](const QUrl& url) {
        handed << url;
        return opened;
    });
    MAppWnd wnd;
    QVERIFY(!wnd.hasEnded());
    QString path;
    // The expected path for each folder; for documents the last character of pathDocuments, its
    // trailing separator, is dropped, so "/h/docs/" gives "/h/docs".
    if (folder == QLatin1String("program"))
        path = QCoreApplication::applicationDirPath();
    else if (folder == QLatin1String("data"))
        path = MAppWnd::pathData + QStringLiteral("data");
    else if (folder == QLatin1String("config"))
        path = MAppWnd::pathConfig + QStringLiteral("config");
    else
        path = MAppWnd::pathDocuments.left(MAppWnd::pathDocuments.size() - 1);
    // Guards the expectation itself, since the dialog and the URL must both name the folder
    // without a trailing slash.
    QVERIFY(!path.endsWith(QLatin1Char('/')));

    trigger(wnd, command);
    QDialog* dialog = nullptr;
    if (command == QLatin1String("Katalogi programu"))
        dialog = wnd.findChild<MProgramInfoDlg*>();
    else
        dialog = wnd.findChild<MDbInfoDlg*>();
    QVERIFY(dialog && dialog->isVisible());

    QLabel* shown = nullptr;
    // The last visible label showing exactly the native path is kept.
    for (QLabel* label : dialog->findChildren<QLabel*>()) {
        if (label->text() == QDir::toNativeSeparators(path) && label->isVisible())
            shown = label;
    }
    QVERIFY2(shown, qPrintable(path));
    // Mouse selection lets the path be copied, and plain text keeps it from being read as markup.
    QVERIFY(shown->textInteractionFlags() & Qt::TextSelectableByMouse);
    QCOMPARE(shown->textFormat(), Qt::PlainText);

    // "Otwórz" where the dialog has it, otherwise the folder button itself.
    QPushButton* button = nullptr;
    for (QPushButton* candidate : dialog->findChildren<QPushButton*>()) {
        if (candidate->toolTip() == toolTip && (!button || candidate->text() == QStringLiteral("Otwórz")))
            button = candidate;
    }
    QVERIFY(button);
    QTest::mouseClick(button, Qt::LeftButton);

    // Exactly one URL must have reached the opener: the local-file URL of the expected path.
    QCOMPARE(handed, QList<QUrl>{QUrl::fromLocalFile(path)});
    const QList<MMessageBox::Shown> boxes = MMessageBox::takeShown();
    // Success shows no box; a refusal shows exactly one warning naming the path in native
    // separators.
    if (opened) {
        QVERIFY(boxes.isEmpty());
    } else {
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes.first().icon, QMessageBox::Warning);
        QVERIFY2(boxes.first().text.contains(QDir::toNativeSeparators(path)), qPrintable(boxes.first().text));
    }
    // The dialog stays open whether or not the folder opened.
    QVERIFY(dialog->isVisible());
    click(dialog, QStringLiteral("Zamknij"));
    QVERIFY(dialog->isHidden());
}

// The makers' years run up to the year the program was built in, not to a year written
// into the source.
void TestSettingsCommands::aboutBoxYearsEndWithTheBuildYear()
{
    MAppWnd wnd;
    QVERIFY(!wnd.hasEnded());
    QString notice;
    // The box runs its own loop: it is read and closed with its OK from within it.
    MTestModalWork read(QStringLiteral("the about box"), MTestModalWork::activeModal<MAboutDlg>(), [&](QWidget* about) {
        for (QLabel* label : about->findChildren<QLabel*>())
            notice += label->text();
        for (QPushButton* button : about->findChildren<QPushButton*>()) {
            if (button->text() == QLatin1String("OK"))
                QTest::mouseClick(button, Qt::LeftButton);
        }
    });
    trigger(wnd, QStringLiteral("O programie"));
    QVERIFY(read.done());
    // The years must end with INVOICE_BUILD_YEAR and be joined by an en dash, not a hyphen.
    QVERIFY2(notice.contains(QStringLiteral("Zespół morva, 2013–%1").arg(INVOICE_BUILD_YEAR)), qPrintable(notice));
    // A build is never from a later year than now.
    QVERIFY(INVOICE_BUILD_YEAR <= QDateTime::currentDateTimeUtc().date().year());
}

INVOICE_TEST_MAIN(TestSettingsCommands)
#include "tst_settingscommands.moc"
