#include "MTestDatabase.h"
#include "MTestEnvironment.h"
#include "MTestKeys.h"
#include "MTestLayout.h"
#include "catalog/MCurrencyRatingDlg.h"
#include "catalog/MEndTextDlg.h"
#include "catalog/MProductCatalogDlg.h"
#include "catalog/MProductCatalogJoinDlg.h"
#include "catalog/MProductDlg.h"
#include "core/MAppWnd.h"
#include "documents/MInvoiceDbView.h"
#include "documents/MInvoiceDuplicateDlg.h"
#include "documents/MInvoiceErrorDlg.h"
#include "documents/MInvoicePaymentDlg.h"
#include "editor/MInvoiceDlg.h"
#include "editor/MNewDlg.h"
#include "editor/MOpenDlg.h"
#include "export/MJpkFaDlg.h"
#include "export/MJpkVatDlg.h"
#include "parties/MBankDlg.h"
#include "parties/MBuyerCatalogDlg.h"
#include "parties/MBuyerDlg.h"
#include "parties/MSellerDlg.h"
#include "printing/MDocPreviewDlg.h"
#include "printing/MDocPrintDlg.h"
#include "resources/MResources.h"
#include "settings/MAboutDlg.h"
#include "settings/MDbInfoDlg.h"
#include "settings/MOptionsDlg.h"
#include "settings/MOptionsItem.h"
#include "settings/MOptionsWidget.h"
#include "settings/MPageSetupDlg.h"
#include "settings/MProgramInfoDlg.h"
#include "views/MListFont.h"
#include "views/MMessageBox.h"
#include "views/MTabWidget.h"

#include <QDir>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QtTest>

#include <functional>
#include <memory>

using DialogFactory = std::function<QDialog*(MAppWnd*)>;
Q_DECLARE_METATYPE(DialogFactory)

// The dialogs as a user sees them, every page of every tab: no text cut off, no control
// over another, and Tab going through each page row by row. With INVOICE_LAYOUT_GRABS set
// to a folder, each page is also saved there as a picture to look at.
class TestDialogLayout : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void pagesAreReadableAndTabFollowsThem_data();
    void pagesAreReadableAndTabFollowsThem();
    void jpkFaNoteStandsTenPixelsBelowTheFields();
    void textBoxesLeaveByTab_data();
    void textBoxesLeaveByTab();
    void okCancelDialogsStartInTheFirstFieldButtonsLast_data();
    void okCancelDialogsStartInTheFirstFieldButtonsLast();
    void everyTabStopShowsItsFocus_data();
    void everyTabStopShowsItsFocus();

private:
    // The editor of a new invoice, and that of a correction of m_document; nullptr when it
    // did not open.
    static QDialog* openInvoiceEditor(MAppWnd* window);
    QDialog* openCorrectionEditor(MAppWnd* window) const;

    std::unique_ptr<MAppWnd> m_window;
    int m_document = 0;
};

void TestDialogLayout::initTestCase()
{
    initInvoiceResources();
    MAppWnd::initPaths();
    QVERIFY(MTestDatabase::build(MAppWnd::pathData + QStringLiteral("data/Invoice.db3")));
    MTestDatabase::close();
    m_window.reset(new MAppWnd);
    QVERIFY(!m_window->hasEnded());
    // The program's own font, as main() sets it.
    QApplication::setFont(QFont(QStringLiteral("Arial"), listFontSize()));
    m_document = int(MTestDatabase::insert(QStringLiteral("invoice"),
                                           {{"invoice_kind", 0},
                                            {"invoice_index", 1},
                                            {"date_put", "2024-03-05 00:00:00"},
                                            {"date_sell", "2024-03-05 00:00:00"},
                                            {"date_pay", "2024-03-19 00:00:00"}}));
}

void TestDialogLayout::cleanup()
{
    for (QDialog* dialog : m_window->findChildren<QDialog*>())
        delete dialog;
    while (m_window->tabMain()->count() > 0)
        delete m_window->tabMain()->widget(0);
    MMessageBox::takeShown();
}

QDialog* TestDialogLayout::openInvoiceEditor(MAppWnd* window)
{
    window->newRecord(0, 0);
    return window->findChild<MInvoiceDlg*>();
}

QDialog* TestDialogLayout::openCorrectionEditor(MAppWnd* window) const
{
    window->loadTab(7);
    auto* list = qobject_cast<MInvoiceDbView*>(window->tabMain()->currentWidget());
    if (!list)
        return nullptr;
    list->reloadView(7, m_document);
    list->doDocCorrect();
    return window->findChild<MInvoiceDlg*>();
}

void TestDialogLayout::pagesAreReadableAndTabFollowsThem_data()
{
    QTest::addColumn<DialogFactory>("makeDialog");
    // Off for a dialog whose list of pages stands beside the page: reading order row by
    // row says nothing about it.
    QTest::addColumn<bool>("rowByRow");

    QTest::newRow("product") << DialogFactory([](MAppWnd* w) { return new MProductDlg(w, false); }) << true;
    QTest::newRow("product line") << DialogFactory([](MAppWnd* w) { return new MProductDlg(w, true); }) << true;
    QTest::newRow("buyer") << DialogFactory([](MAppWnd* w) { return new MBuyerDlg(w, false); }) << true;
    QTest::newRow("seller") << DialogFactory([](MAppWnd* w) { return new MSellerDlg(w, false); }) << true;
    QTest::newRow("bank account") << DialogFactory([](MAppWnd* w) { return new MBankDlg(w, MBankDlg::ModeSellerBank); }) << true;
    QTest::newRow("closing text") << DialogFactory([](MAppWnd* w) { return new MEndTextDlg(w); }) << true;
    QTest::newRow("currency rating") << DialogFactory([](MAppWnd* w) { return new MCurrencyRatingDlg(w, false); }) << true;
    QTest::newRow("product catalog") << DialogFactory([](MAppWnd* w) { return new MProductCatalogDlg(w); }) << true;
    QTest::newRow("product catalogs of products")
        << DialogFactory([](MAppWnd* w) { return new MProductCatalogJoinDlg(w); }) << true;
    QTest::newRow("buyer catalog") << DialogFactory([](MAppWnd* w) { return new MBuyerCatalogDlg(w); }) << true;
    QTest::newRow("new") << DialogFactory([](MAppWnd* w) {
        auto* dialog = new MNewDlg(w);
        dialog->loadList(-1, -1);
        return dialog;
    }) << true;
    QTest::newRow("open") << DialogFactory([](MAppWnd* w) { return new MOpenDlg(w); }) << true;
    QTest::newRow("options") << DialogFactory([](MAppWnd* w) { return new MOptionsDlg(w); }) << false;
    QTest::newRow("page setup") << DialogFactory([](MAppWnd* w) { return new MPageSetupDlg(w); }) << true;
    QTest::newRow("database info") << DialogFactory([](MAppWnd* w) { return new MDbInfoDlg(w); }) << true;
    QTest::newRow("program folders") << DialogFactory([](MAppWnd* w) { return new MProgramInfoDlg(w); }) << true;
    QTest::newRow("about") << DialogFactory([](MAppWnd* w) { return new MAboutDlg(w); }) << true;
    QTest::newRow("document preview") << DialogFactory([](MAppWnd* w) { return new MDocPreviewDlg(w); }) << true;
    QTest::newRow("document print") << DialogFactory([](MAppWnd* w) { return new MDocPrintDlg(w); }) << true;
    QTest::newRow("duplicate") << DialogFactory([](MAppWnd* w) { return new MInvoiceDuplicateDlg(w); }) << true;
    QTest::newRow("payment") << DialogFactory([](MAppWnd* w) { return new MInvoicePaymentDlg(7, w); }) << true;
    QTest::newRow("error check") << DialogFactory([](MAppWnd* w) { return new MInvoiceErrorDlg(w); }) << true;
    QTest::newRow("JPK_FA") << DialogFactory([](MAppWnd* w) { return new MJpkFaDlg(w); }) << true;
    QTest::newRow("JPK_VAT") << DialogFactory([](MAppWnd* w) { return new MJpkVatDlg(w); }) << true;
    QTest::newRow("invoice editor") << DialogFactory([](MAppWnd* w) { return openInvoiceEditor(w); }) << true;
    QTest::newRow("correction editor") << DialogFactory([this](MAppWnd* w) { return openCorrectionEditor(w); })
                                       << true;
}

void TestDialogLayout::pagesAreReadableAndTabFollowsThem()
{
    QFETCH(DialogFactory, makeDialog);
    QFETCH(bool, rowByRow);

    QDialog* dialog = makeDialog(m_window.get());
    QVERIFY(dialog);
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));

    const QString grabs = qEnvironmentVariable("INVOICE_LAYOUT_GRABS");
    const QString name = QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('_'));
    QStringList problems;
    const QList<QTabWidget*> tabs = dialog->findChildren<QTabWidget*>();
    const auto look = [&](const QString& where, QWidget* page) {
        QApplication::processEvents();
        for (const QString& problem : MTestLayout::clippedOrOverlapping(dialog))
            problems << where + QStringLiteral(": ") + problem;
        const QStringList steps = rowByRow ? MTestLayout::tabStepsAgainstReadingOrder(page) : QStringList();
        for (const QString& step : steps)
            problems << where + QStringLiteral(": Tab ") + step;
        if (!grabs.isEmpty())
            dialog->grab().save(QDir(grabs).filePath(name + QLatin1Char('_') + where + QStringLiteral(".png")));
    };
    // The options dialog shows one page at a time beside the list of their titles.
    if (auto* options = dialog->findChild<MOptionsWidget*>()) {
        for (MOptionsItem* item : options->items()) {
            item->button()->click();
            look(item->button()->text().replace(QLatin1Char(' '), QLatin1Char('_')), item->widget());
        }
    } else if (tabs.isEmpty()) {
        look(QStringLiteral("dialog"), dialog);
    }
    for (QTabWidget* tab : tabs) {
        for (int page = 0; page < tab->count(); ++page) {
            tab->setCurrentIndex(page);
            look(tab->tabText(page).replace(QLatin1Char(' '), QLatin1Char('_')), tab->widget(page));
        }
    }
    problems.removeDuplicates();
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
}

void TestDialogLayout::jpkFaNoteStandsTenPixelsBelowTheFields()
{
    MJpkFaDlg dialog(m_window.get());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    const QWidget* dateFrom = dialog.findChild<QWidget*>(QStringLiteral("date_from"));
    QVERIFY(dateFrom);
    const QLabel* note = nullptr;
    for (const QLabel* label : dialog.findChildren<QLabel*>())
        if (label->text().startsWith(QStringLiteral("<b>Uwaga:</b>")))
            note = label;
    QVERIFY(note);
    const int fieldsBottom = dateFrom->mapTo(&dialog, QPoint(0, dateFrom->height())).y();
    QCOMPARE(note->mapTo(&dialog, QPoint(0, 0)).y() - fieldsBottom, 10);
}

namespace {

// The text boxes of several lines inside `dialog` that the user types in; the options
// dialog holds the pages not shown apart.
QList<QWidget*> typedTextBoxes(QDialog* dialog)
{
    QList<QWidget*> parts{dialog};
    if (auto* options = dialog->findChild<MOptionsWidget*>()) {
        for (MOptionsItem* item : options->items())
            parts << item->widget();
    }
    QList<QWidget*> boxes;
    for (QWidget* part : parts) {
        for (QTextEdit* box : part->findChildren<QTextEdit*>())
            if (!box->isReadOnly() && !boxes.contains(box))
                boxes << box;
        for (QPlainTextEdit* box : part->findChildren<QPlainTextEdit*>())
            if (!box->isReadOnly() && !boxes.contains(box))
                boxes << box;
    }
    return boxes;
}

QString plainText(QWidget* box)
{
    if (auto* text = qobject_cast<QTextEdit*>(box))
        return text->toPlainText();
    return static_cast<QPlainTextEdit*>(box)->toPlainText();
}

// Brings forward every page that holds `widget`: each tab page and the options page.
void showPagesOf(QDialog* dialog, QWidget* widget)
{
    for (QWidget* parent = widget; parent && parent != dialog; parent = parent->parentWidget()) {
        if (auto* tabs = qobject_cast<QTabWidget*>(parent->parentWidget() ? parent->parentWidget()->parentWidget()
                                                                            : nullptr))
            tabs->setCurrentWidget(parent);
    }
    if (auto* options = dialog->findChild<MOptionsWidget*>()) {
        for (MOptionsItem* item : options->items())
            if (item->widget()->isAncestorOf(widget))
                item->button()->click();
    }
}

// The innermost tab widget whose page holds `widget`; nullptr when there is none.
QTabWidget* pagesOf(QDialog* dialog, QWidget* widget)
{
    for (QWidget* parent = widget; parent && parent != dialog; parent = parent->parentWidget())
        if (auto* tabs = qobject_cast<QTabWidget*>(parent))
            return tabs;
    return nullptr;
}

} // namespace

void TestDialogLayout::textBoxesLeaveByTab_data()
{
    QTest::addColumn<DialogFactory>("makeDialog");

    QTest::newRow("product") << DialogFactory([](MAppWnd* w) { return new MProductDlg(w, false); });
    QTest::newRow("buyer") << DialogFactory([](MAppWnd* w) { return new MBuyerDlg(w, false); });
    QTest::newRow("seller") << DialogFactory([](MAppWnd* w) { return new MSellerDlg(w, false); });
    QTest::newRow("closing text") << DialogFactory([](MAppWnd* w) { return new MEndTextDlg(w); });
    QTest::newRow("options") << DialogFactory([](MAppWnd* w) { return new MOptionsDlg(w); });
    QTest::newRow("duplicate") << DialogFactory([](MAppWnd* w) { return new MInvoiceDuplicateDlg(w); });
    QTest::newRow("invoice editor") << DialogFactory([](MAppWnd* w) { return openInvoiceEditor(w); });
    QTest::newRow("correction editor") << DialogFactory([this](MAppWnd* w) { return openCorrectionEditor(w); });
}

// In every text box of several lines Tab and Shift+Tab go to the next and the previous
// field, as in every field, and type no TAB; Ctrl+Tab turns away the page the box stands on.
void TestDialogLayout::textBoxesLeaveByTab()
{
    QFETCH(DialogFactory, makeDialog);

    QDialog* dialog = makeDialog(m_window.get());
    QVERIFY(dialog);
    dialog->show();
    QVERIFY(switchToWindow(dialog));
    const QList<QWidget*> boxes = typedTextBoxes(dialog);
    int tried = 0;
    for (QWidget* box : boxes) {
        const QString name = QLatin1String(box->metaObject()->className()) + QLatin1Char('#') + box->objectName();
        showPagesOf(dialog, box);
        // The reason of a correction, in an invoice.
        if (!box->isVisible())
            continue;
        ++tried;
        QVERIFY2(tabTo(box, 200), qPrintable(name));
        const QString before = plainText(box);
        QVERIFY(typeText(QStringLiteral("x")));
        QVERIFY(pressKey(Qt::Key_Tab));
        QVERIFY2(QApplication::focusWidget() != box, qPrintable(name));
        QCOMPARE(plainText(box), before + QLatin1Char('x'));
        QVERIFY(pressKey(Qt::Key_Backtab, Qt::ShiftModifier));
        QVERIFY2(QApplication::focusWidget() == box, qPrintable(name));

        // The editor turns its main pages, the others the pages of the box's own tabs.
        QTabWidget* pages = pagesOf(dialog, box);
        if (pages && pages->count() > 1) {
            QVERIFY(pressKey(Qt::Key_Tab, Qt::ControlModifier));
            QVERIFY2(!box->isVisible(), qPrintable(name));
        }
        QCOMPARE(plainText(box), before + QLatin1Char('x'));
    }
    QVERIFY(tried > 0);
}

namespace {

// The page that `dialog` shows: the options page of the checked title, else the current
// page of its outermost tabs, else the whole dialog.
QWidget* shownPage(QDialog* dialog)
{
    if (auto* options = dialog->findChild<MOptionsWidget*>()) {
        for (MOptionsItem* item : options->items())
            if (item->button()->isChecked())
                return item->widget();
    }
    for (QTabWidget* tabs : dialog->findChildren<QTabWidget*>())
        if (!pagesOf(dialog, tabs->parentWidget()))
            return tabs->currentWidget();
    return dialog;
}

// Where Tab goes first in `dialog`, tab bars and page titles too.
QWidget* headOfTabRound(QDialog* dialog)
{
    for (QWidget* widget = dialog->nextInFocusChain(); widget != dialog; widget = widget->nextInFocusChain())
        if (dialog->isAncestorOf(widget) && (widget->focusPolicy() & Qt::TabFocus) && widget->isEnabled()
            && widget->isVisible() && !widget->focusProxy())
            return widget;
    return nullptr;
}

// The largest change of one pixel between two pictures of a widget, as the sum of the
// changes of its red, green and blue.
int strongestChange(const QImage& before, const QImage& after)
{
    int strongest = 0;
    for (int y = 0; y < qMin(before.height(), after.height()); ++y) {
        for (int x = 0; x < qMin(before.width(), after.width()); ++x) {
            const QRgb a = before.pixel(x, y);
            const QRgb b = after.pixel(x, y);
            strongest = qMax(strongest, qAbs(qRed(a) - qRed(b)) + qAbs(qGreen(a) - qGreen(b)) + qAbs(qBlue(a) - qBlue(b)));
        }
    }
    return strongest;
}

QPushButton* buttonNamed(QDialog* dialog, const QString& text)
{
    for (QPushButton* button : dialog->findChildren<QPushButton*>())
        if (button->text() == text)
            return button;
    return nullptr;
}

} // namespace

void TestDialogLayout::okCancelDialogsStartInTheFirstFieldButtonsLast_data()
{
    QTest::addColumn<DialogFactory>("makeDialog");
    // How another page is brought forward by keys before the Tab round is walked: "" none,
    // "title" the last options title by Shift+Tab and Down, "Ctrl+Tab" the next tab.
    QTest::addColumn<QString>("turn");

    const DialogFactory options([](MAppWnd* w) { return new MOptionsDlg(w); });
    const DialogFactory pageSetup([](MAppWnd* w) { return new MPageSetupDlg(w); });
    QTest::newRow("options") << options << "";
    QTest::newRow("options, the last page") << options << "title";
    QTest::newRow("page setup") << pageSetup << "";
    QTest::newRow("page setup, the envelope page") << pageSetup << "Ctrl+Tab";
}

// A dialog laid out with "OK" and "Anuluj" below its content opens with the focus in the
// first field of the page shown, so that typing starts there; Tab goes through the page
// to "OK", then "Anuluj", then round to the head of the dialog, whichever page is shown.
void TestDialogLayout::okCancelDialogsStartInTheFirstFieldButtonsLast()
{
    QFETCH(DialogFactory, makeDialog);
    QFETCH(QString, turn);

    QDialog* dialog = makeDialog(m_window.get());
    QVERIFY(dialog);
    dialog->show();
    QVERIFY(switchToWindow(dialog));
    QWidget* page = shownPage(dialog);
    const QList<QWidget*> fields = MTestLayout::tabChain(page);
    QVERIFY(!fields.isEmpty());
    QCOMPARE(QApplication::focusWidget(), fields.first());

    if (turn == QLatin1String("title")) {
        QVERIFY(pressKey(Qt::Key_Backtab, Qt::ShiftModifier));
        // The titles are one stop, the checked one; Down goes to the next title and shows its page.
        const QList<MOptionsItem*> items = dialog->findChild<MOptionsWidget*>()->items();
        QCOMPARE(QApplication::focusWidget(), items.first()->button());
        // The checked title shows the focus by a mark that stands out from its blue, not
        // by the style's own frame drawn in a blue next to it.
        const QImage focused = items.first()->button()->grab().toImage();
        QVERIFY(pressKey(Qt::Key_Tab));
        QVERIFY(strongestChange(focused, items.first()->button()->grab().toImage()) >= 200);
        QVERIFY(pressKey(Qt::Key_Backtab, Qt::ShiftModifier));
        for (int title = 1; title < items.size(); ++title)
            QVERIFY(pressKey(Qt::Key_Down));
        QCOMPARE(QApplication::focusWidget(), items.last()->button());
        QVERIFY(items.last()->button()->isChecked());
    } else if (turn == QLatin1String("Ctrl+Tab")) {
        QVERIFY(pressKey(Qt::Key_Tab, Qt::ControlModifier));
    }
    QWidget* shown = shownPage(dialog);
    QVERIFY(turn.isEmpty() || shown != page);

    QPushButton* ok = buttonNamed(dialog, QStringLiteral("OK"));
    QPushButton* cancel = buttonNamed(dialog, QStringLiteral("Anuluj"));
    QVERIFY(ok && cancel);
    const QList<QWidget*> chain = MTestLayout::tabChain(dialog);
    QVERIFY(chain.size() > 2);
    QCOMPARE(chain.mid(chain.size() - 2), (QList<QWidget*>{ok, cancel}));

    QVERIFY(tabTo(ok, 200));
    QVERIFY(pressKey(Qt::Key_Tab));
    QCOMPARE(QApplication::focusWidget(), cancel);
    QVERIFY(pressKey(Qt::Key_Tab));
    QCOMPARE(QApplication::focusWidget(), headOfTabRound(dialog));
    for (int back = 0; back < 3; ++back)
        QVERIFY(pressKey(Qt::Key_Backtab, Qt::ShiftModifier));
    QVERIFY(QApplication::focusWidget() && shown->isAncestorOf(QApplication::focusWidget()));
}

void TestDialogLayout::everyTabStopShowsItsFocus_data()
{
    pagesAreReadableAndTabFollowsThem_data();
}

// Each widget that Tab stops at, on every page, looks otherwise while it has the focus
// than once Tab or Shift+Tab has left it; a plain scroll area, or a text box that can neither be typed
// in nor scrolled, offers nothing to act on and is no Tab stop.
void TestDialogLayout::everyTabStopShowsItsFocus()
{
    QFETCH(DialogFactory, makeDialog);

    QDialog* dialog = makeDialog(m_window.get());
    QVERIFY(dialog);
    dialog->show();
    QVERIFY(switchToWindow(dialog));

    QStringList problems;
    const auto look = [&](const QString& where, QWidget* page) {
        QApplication::processEvents();
        for (QWidget* stop : MTestLayout::tabChain(page)) {
            const QString name = where + QStringLiteral(": ") + QLatin1String(stop->metaObject()->className())
                + QLatin1Char('#') + stop->objectName()
                + (qobject_cast<QAbstractButton*>(stop) ? QLatin1Char(' ') + qobject_cast<QAbstractButton*>(stop)->text() : QString());
            auto* text = qobject_cast<QAbstractScrollArea*>(stop);
            const bool plainArea = stop->metaObject() == &QScrollArea::staticMetaObject;
            const bool stillText = text && (qobject_cast<QTextEdit*>(stop) || qobject_cast<QPlainTextEdit*>(stop))
                && stop->property("readOnly").toBool() && !text->verticalScrollBar()->maximum()
                && !text->horizontalScrollBar()->maximum();
            if (plainArea || stillText) {
                problems << name + QStringLiteral(" offers nothing to act on");
                continue;
            }
            // A radio button that is not checked is passed over by Tab within its group.
            if (!tabTo(stop, 200))
                continue;
            // Focus given at opening shows once a key has moved it, as the styles draw it.
            if (pressKey(Qt::Key_Tab) && QApplication::focusWidget() != stop)
                pressKey(Qt::Key_Backtab, Qt::ShiftModifier);
            if (QApplication::focusWidget() != stop)
                continue;
            const QImage focused = stop->grab().toImage();
            if (!pressKey(Qt::Key_Tab) || QApplication::focusWidget() == stop)
                continue;
            if (stop->grab().toImage() == focused)
                problems << name + QStringLiteral(" shows no focus");
            // Left the other way too: a dialog's default button stays the default when the focus
            // goes back to a field, so only a mark of the focus tells the two apart.
            if (pressKey(Qt::Key_Backtab, Qt::ShiftModifier) && QApplication::focusWidget() == stop
                && pressKey(Qt::Key_Backtab, Qt::ShiftModifier) && QApplication::focusWidget() != stop
                && stop->grab().toImage() == focused)
                problems << name + QStringLiteral(" shows no focus once Shift+Tab has left it");
        }
    };
    const QList<QTabWidget*> tabs = dialog->findChildren<QTabWidget*>();
    if (auto* options = dialog->findChild<MOptionsWidget*>()) {
        for (MOptionsItem* item : options->items()) {
            item->button()->click();
            look(item->button()->text(), options);
        }
    } else if (tabs.isEmpty()) {
        look(QStringLiteral("dialog"), dialog);
    }
    for (QTabWidget* tab : tabs) {
        for (int page = 0; page < tab->count(); ++page) {
            tab->setCurrentIndex(page);
            look(tab->tabText(page), tab->widget(page));
        }
    }
    problems.removeDuplicates();
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
}

INVOICE_TEST_MAIN(TestDialogLayout)
#include "tst_dialoglayout.moc"
