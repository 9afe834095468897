/*
 * Tests the page setup dialog against a fresh test database. It checks that the dialog reads the
 * stored margin and envelope-window texts into spin boxes, clamping, rounding or falling back as
 * each data row shows. It checks that OK writes the shown values back, that Cancel writes nothing,
 * and that both preview labels repaint when a spin box changes. init opens a new database for
 * every test function and sets the two option texts to "5;5;5;5" and "115;55;25;45", so each test
 * starts from those values. The helpers find widgets by object name or caption, so those names
 * must match the dialog's own.
 */
#include "MTestDatabase.h"
#include "MTestEnvironment.h"
#include "data/program/MOptions.h"
#include "resources/MResources.h"
#include "settings/MPageSetupDlg.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QtTest>

// The page setup dialog over the options store of a database made by the schema script.
namespace {

// Sheet millimetres (212 x 299 pixels) to the pixels of the 159 x 225 preview.
int previewX(int x)
{
    // 159/212 is exactly 0.75, so sheet x 150 maps to 112.5, which qRound turns into preview pixel
    // 113.
    return qRound(x * 159.0 / 212);
}

int previewY(int y)
{
    // Sheet row 62 gives 62*225/299 ≈ 46.66, which rounds to preview row 47.
    return qRound(y * 225.0 / 299);
}

} // namespace

// Qt Test runs init before and cleanup after every slot, and each _data slot feeds its rows to the
// slot of the same name without the suffix.
class TestPageSetup : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void storedTextsAreShownAndStoredBack_data();
    void storedTextsAreShownAndStoredBack();
    void cancelStoresNothing();
    void envelopePreviewFollowsTheWindow();
    void marginsPreviewFollowsEveryMargin_data();
    void marginsPreviewFollowsEveryMargin();

private:
    // Returns nullptr when no spin box has that object name; callers dereference the result at
    // once, so the names used here must match the dialog's.
    static QSpinBox* spinBox(const MPageSetupDlg& dialog, const char* name);
    // The image is taken from the label's pixmap at the moment of the call, so it must be fetched
    // again after a spin box changes.
    static QImage preview(const MPageSetupDlg& dialog, const char* name);
    // Every push button whose caption equals the text exactly is clicked, not only the first one
    // found.
    static void click(MPageSetupDlg& dialog, const QString& text);
    // The four spin boxes of a tab in the order the stored text has them.
    static QString shownMargins(const MPageSetupDlg& dialog);
    // The fourth value is the window's height, not a bottom margin, matching the order of the
    // stored envelope text.
    static QString shownEnvelope(const MPageSetupDlg& dialog);

    // Replaced in init and dropped in cleanup, so no test sees options another test stored.
    QScopedPointer<MTestDatabase> m_db;
};

void TestPageSetup::initTestCase()
{
    // initTestCase runs once before all tests, so resources are set up a single time while the
    // database is rebuilt per test.
    initInvoiceResources();
}

void TestPageSetup::init()
{
    m_db.reset(new MTestDatabase);
    // Stops the test with the database's own error text, instead of letting later option calls
    // fail with no reason shown.
    QVERIFY2(m_db->isOpen(), qPrintable(m_db->errorText()));
    // Options are loaded only once the new database is open; then the two texts are set to the
    // baseline that the cancel and preview tests expect.
    MOptions::loadOptions();
    MOptions::setOption(QStringLiteral("PRINTER_MARGINS"), QStringLiteral("5;5;5;5"));
    MOptions::setOption(QStringLiteral("ENVELOPE_WINDOW_MARGINS"), QStringLiteral("115;55;25;45"));
}

void TestPageSetup::cleanup()
{
    // Closes this test's database before the next init opens another one.
    m_db.reset();
}

QSpinBox* TestPageSetup::spinBox(const MPageSetupDlg& dialog, const char* name)
{
    return dialog.findChild<QSpinBox*>(QLatin1String(name));
}

QImage TestPageSetup::preview(const MPageSetupDlg& dialog, const char* name)
{
    // The label is dereferenced directly, so a wrong name fails at once rather than yielding an
    // empty image.
    return dialog.findChild<QLabel*>(QLatin1String(name))->pixmap(Qt::ReturnByValue).toImage();
}

void TestPageSetup::click(MPageSetupDlg& dialog, const QString& text)
{
    for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
        if (button->text() == text)
            QTest::mouseClick(button, Qt::LeftButton);
    }
}

QString TestPageSetup::shownMargins(const MPageSetupDlg& dialog)
{
    QStringList values;
    // The order left, top, right, bottom is that of the stored text, so the joined string compares
    // directly with the stored option.
    for (const char* name : {"marginLeft", "marginTop", "marginRight", "marginBottom"})
        values.append(QString::number(spinBox(dialog, name)->value()));
    // Four spin boxes showing 5 become "5;5;5;5".
    return values.join(QLatin1Char(';'));
}

QString TestPageSetup::shownEnvelope(const MPageSetupDlg& dialog)
{
    QStringList values;
    for (const char* name : {"envelopeLeft", "envelopeTop", "envelopeRight", "envelopeHeight"})
        values.append(QString::number(spinBox(dialog, name)->value()));
    return values.join(QLatin1Char(';'));
}

void TestPageSetup::storedTextsAreShownAndStoredBack_data()
{
    QTest::addColumn<QString>("margins");
    QTest::addColumn<QString>("envelope");
    QTest::addColumn<QString>("shownMargins");
    QTest::addColumn<QString>("shownEnvelope");

    // Each row has four parts: the stored margins text, the stored envelope text, and what the
    // dialog is expected to show for each. The shown columns are also the texts expected in the
    // store after OK.
    QTest::newRow("defaults") << "5;5;5;5" << "115;55;25;45" << "5;5;5;5" << "115;55;25;45";
    // The envelope's left edge is capped at 130.
    QTest::newRow("envelope left above its range") << "5;5;5;5" << "150;55;25;45" << "5;5;5;5" << "130;55;25;45";
    // Upper limits are 130 for left, 70 for top, 30 for right and 60 for height.
    QTest::newRow("every envelope value above") << "5;5;5;5" << "131;71;31;61" << "5;5;5;5" << "130;70;30;60";
    // Lower limits are 100, 40, 10 and 30 in the same order.
    QTest::newRow("every envelope value below") << "5;5;5;5" << "99;39;9;29" << "5;5;5;5" << "100;40;10;30";
    // Margins are capped at 50 each: 60 and 51 both show 50.
    QTest::newRow("a margin above 50") << "60;0;51;7" << "115;55;25;45" << "50;0;50;7" << "115;55;25;45";
    // Values are rounded to whole millimetres: 4.6 → 5, 5.4 → 5, 0.5 → 1.
    QTest::newRow("fractional margins round") << "4.6;5.4;0.5;12" << "115;55;25;45" << "5;5;1;12" << "115;55;25;45";
    // A part that is not a number shows as that field's lowest value, 100 for left; the other
    // parts are kept.
    QTest::newRow("envelope part not a number") << "5;5;5;5" << "x;60;20;40" << "5;5;5;5" << "100;60;20;40";
    // The given parts are kept and the missing right and height take the defaults 25 and 45.
    QTest::newRow("envelope of two parts") << "5;5;5;5" << "120;60" << "5;5;5;5" << "120;60;25;45";
    QTest::newRow("envelope never stored") << "5;5;5;5" << "" << "5;5;5;5" << "115;55;25;45";
    // Unlike the envelope, a margins text without four parts is replaced whole by the defaults
    // "5;5;5;5".
    QTest::newRow("margins of two parts") << "7;8" << "115;55;25;45" << "5;5;5;5" << "115;55;25;45";
}

void TestPageSetup::storedTextsAreShownAndStoredBack()
{
    QFETCH(QString, margins);
    QFETCH(QString, envelope);
    QFETCH(QString, shownMargins);
    QFETCH(QString, shownEnvelope);

    MOptions::setOption(QStringLiteral("PRINTER_MARGINS"), margins);
    MOptions::setOption(QStringLiteral("ENVELOPE_WINDOW_MARGINS"), envelope);

    MPageSetupDlg dialog;
    // The title and tab captions are Polish texts, compared exactly.
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Ustawienia strony"));
    auto* tabs = dialog.findChild<QTabWidget*>();
    // Joining both captions with '|' checks both captions and their order in one comparison.
    QCOMPARE(tabs->tabText(0) + QLatin1Char('|') + tabs->tabText(1), QStringLiteral("Marginesy|Okienko"));
    QCOMPARE(TestPageSetup::shownMargins(dialog), shownMargins);
    QCOMPARE(TestPageSetup::shownEnvelope(dialog), shownEnvelope);

    // After OK the dialog must be hidden, and the store must hold the clamped and rounded values,
    // not the raw input.
    click(dialog, QStringLiteral("OK"));
    QVERIFY(dialog.isHidden());
    QCOMPARE(MTestDatabase::storedOption(QStringLiteral("PRINTER_MARGINS")), shownMargins);
    QCOMPARE(MTestDatabase::storedOption(QStringLiteral("ENVELOPE_WINDOW_MARGINS")), shownEnvelope);
}

void TestPageSetup::cancelStoresNothing()
{
    MPageSetupDlg dialog;
    // One change on each tab, so Cancel must discard both.
    spinBox(dialog, "marginLeft")->setValue(20);
    spinBox(dialog, "envelopeHeight")->setValue(33);
    click(dialog, QStringLiteral("Anuluj"));
    QVERIFY(dialog.isHidden());
    QCOMPARE(MTestDatabase::storedOption(QStringLiteral("PRINTER_MARGINS")), QStringLiteral("5;5;5;5"));
    QCOMPARE(MTestDatabase::storedOption(QStringLiteral("ENVELOPE_WINDOW_MARGINS")), QStringLiteral("115;55;25;45"));
    // The option read through MOptions also keeps its old value, not only the database.
    QCOMPARE(MOptions::option(QStringLiteral("PRINTER_MARGINS")), QStringLiteral("5;5;5;5"));
}

void TestPageSetup::envelopePreviewFollowsTheWindow()
{
    // Takes sheet coordinates and reads the preview pixel they map to.
    auto at = [](const QImage& image, int x, int y) { return image.pixelColor(previewX(x), previewY(y)); };

    MPageSetupDlg dialog;
    QImage image = preview(dialog, "envelopePreview");
    // The preview is fixed at 159 x 225 whatever the window position is.
    QCOMPARE(image.size(), QSize(159, 225));
    // The window spans 115..185 across and 55..99 down.
    QCOMPARE(at(image, 150, 62), QColor(Qt::green));
    // Row 120 lies below the window's bottom edge at 99.
    QCOMPARE(at(image, 150, 120), QColor(Qt::white));
    // Column 60 lies left of the window's left edge at 115.
    QCOMPARE(at(image, 60, 62), QColor(Qt::white));

    // With top 70 and height 45 the window spans rows 70 to 114, so row 62 turns white and row 90
    // falls inside.
    spinBox(dialog, "envelopeTop")->setValue(70);
    image = preview(dialog, "envelopePreview");
    QCOMPARE(at(image, 150, 62), QColor(Qt::white));
    QCOMPARE(at(image, 150, 90), QColor(Qt::green));

    spinBox(dialog, "envelopeLeft")->setValue(100);
    // With left 100, column 108 falls inside the window; it was outside when the left edge was
    // 115.
    QCOMPARE(at(preview(dialog, "envelopePreview"), 108, 90), QColor(Qt::green));
}

void TestPageSetup::marginsPreviewFollowsEveryMargin_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<int>("value");
    // The column (x) or row (y) of the sheet that the dashed line moves to.
    QTest::addColumn<bool>("vertical");
    QTest::addColumn<int>("line");

    // Each row names a spin box, the value to set, whether the dashed line is vertical, and the
    // sheet column or row where that line should appear.
    QTest::newRow("left") << QByteArray("marginLeft") << 40 << true << 40;
    // Right and bottom lines are counted back from the last column 211 and last row 298: 211 − 40
    // = 171 and 298 − 40 = 258.
    QTest::newRow("right") << QByteArray("marginRight") << 40 << true << 171;
    QTest::newRow("top") << QByteArray("marginTop") << 40 << false << 40;
    QTest::newRow("bottom") << QByteArray("marginBottom") << 40 << false << 258;
}

void TestPageSetup::marginsPreviewFollowsEveryMargin()
{
    QFETCH(QByteArray, name);
    QFETCH(int, value);
    QFETCH(bool, vertical);
    QFETCH(int, line);

    // The darkest pixel across the preview at the line's place, away from the "A4" text.
    auto darkness = [vertical, line](const QImage& image) {
        // 255 is the value of white, so a result below 255 means some pixel on the line's path is
        // darker than the background.
        int darkest = 255;
        // For example, previewX(171) = qRound(128.25) = 128 and previewY(258) = qRound(194.15) =
        // 194.
        const int place = vertical ? previewX(line) : previewY(line);
        // A span of pixels is sampled rather than one, because a dashed line leaves gaps that a
        // single pixel could fall into.
        for (int along = 10; along < (vertical ? 60 : 40); ++along) {
            const QColor color = vertical ? image.pixelColor(place, along) : image.pixelColor(along, place);
            darkest = qMin(darkest, color.value());
        }
        return darkest;
    };

    MPageSetupDlg dialog;
    // With the default 5 mm margins nothing is drawn at the 40 mm place yet.
    QCOMPARE(darkness(preview(dialog, "marginsPreview")), 255);
    spinBox(dialog, name.constData())->setValue(value);
    // After the change, at least one sampled pixel must be darker than white.
    QVERIFY(darkness(preview(dialog, "marginsPreview")) < 255);
}

INVOICE_TEST_MAIN(TestPageSetup)
#include "tst_pagesetup.moc"
