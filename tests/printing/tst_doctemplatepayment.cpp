/*
 * Checks, against a test database, what MDocTemplate gives templates: the payment QR string and
 * its refusal text, the QR image element and the file behind it, the seller logo element, an
 * amount in words, and the order of its slots in the meta-object. initTestCase points
 * MProgramPaths::pathTemp at a work folder under the test database and creates temp and
 * template/logo inside it. init then empties the invoice, seller and logo tables and those two
 * folders, and turns both display options back on before every test function and every data row.
 * Only qrCodeOption stores documents, through storePayableDocument; the other tests insert their
 * own rows or pass strings directly.
 */
#include "MTestDatabase.h"
#include "MTestEnvironment.h"
#include "data/program/MOptions.h"
#include "data/program/MProgramPaths.h"
#include "parties/MSellerLogo.h"
#include "printing/MDocTemplate.h"
#include "data/paper/MQrCode.h"

#include <QApplication>
#include <QDir>
#include <QMetaMethod>
#include <QTextEdit>
#include <QtTest>

// What a template reaches through `doc` of the amount in words, the payment QR code and
// the seller's logo, with the options that switch them, and the order of all its slots.
class TestDocTemplatePayment : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void qrCodeOption_data();
    void qrCodeOption();
    void qrImageFileAndSize_data();
    void qrImageFileAndSize();
    void logo_data();
    void logo();
    void priceToWords();
    void slotsInTheirOrder();

private:
    int storePayableDocument(bool cash);

    MTestDatabase m_db;
};

void TestDocTemplatePayment::initTestCase()
{
    QVERIFY2(m_db.isOpen(), qPrintable(m_db.errorText()));
    // pathTemp is static and must be set before any MDocTemplate is built. The expected paths in
    // the data functions put QR images under work/temp/ and logos under work/template/logo/.
    MProgramPaths::pathTemp = m_db.path(QStringLiteral("work/"));
    // Both folders have to exist before anything is saved, because logo() saves its pictures
    // straight into template/logo.
    QVERIFY(QDir().mkpath(MProgramPaths::pathTemp + QStringLiteral("temp")));
    QVERIFY(QDir().mkpath(MProgramPaths::pathTemp + QStringLiteral("template/logo")));
}

void TestDocTemplatePayment::init()
{
    // logo() always inserts a row for seller 3, so rows left over from an earlier run would add
    // extra matches for the lookup.
    for (const char* table : {"invoice", "invoice_seller", "seller_logo"})
        QVERIFY(MTestDatabase::exec(QStringLiteral("DELETE FROM ") + QLatin1String(table)));
    // qrCodeOption counts files in temp, expecting exactly 0 or 1, and qrImageFileAndSize loads by
    // name. Both need only what the current row wrote.
    for (const QString& folder : {QStringLiteral("temp"), QStringLiteral("template/logo")}) {
        QDir dir(MProgramPaths::pathTemp + folder);
        for (const QString& name : dir.entryList(QDir::Files))
            QVERIFY(dir.remove(name));
    }
    // Rows of qrCodeOption and logo set these options to other values, so both are reset to "1"
    // here.
    MOptions::setOption(QStringLiteral("SHOW_QR_CODE__PAY_MOBILE"), QStringLiteral("1"));
    MOptions::setOption(QStringLiteral("SHOW_LOGO"), QStringLiteral("1"));
}

// A bank-transfer invoice of 1 234,56 PLN whose seller gets a code; paid in cash it gets none.
int TestDocTemplatePayment::storePayableDocument(bool cash)
{
    // Each value here shows up in the expected QR string
    // "5260250274|PL|61109010140000071219812874|000123456|Firma Testowa|FV 7/2024|||". The format
    // "FV [nr]/[rrrr]", with index 7 and the date 2024-01-15, gives "FV 7/2024".
    const qint64 idSeller = MTestDatabase::insert(
        QStringLiteral("invoice_seller"),
        {{QStringLiteral("firm_short"), QStringLiteral("Firma Testowa")},
         {QStringLiteral("nip"), QStringLiteral("5260250274")},
         {QStringLiteral("bank_account"), QStringLiteral("61109010140000071219812874")},
         {QStringLiteral("invoice_index_format_text"), QStringLiteral("FV [nr]/[rrrr]")}});
    // The amount appears in the QR string as grosze padded to nine digits: 1234.56 → 123456 →
    // "000123456". Pay form 1 is the cash case, which gets no code; form 2 gets one.
    return int(MTestDatabase::insert(QStringLiteral("invoice"),
                                     {{QStringLiteral("id_seller"), idSeller},
                                      {QStringLiteral("invoice_index"), 7},
                                      {QStringLiteral("global_brutto"), 1234.56},
                                      {QStringLiteral("id_pay_form"), cash ? 1 : 2},
                                      {QStringLiteral("date_put"), QStringLiteral("2024-01-15")}}));
}

void TestDocTemplatePayment::qrCodeOption_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<bool>("shown");

    // Only the exact string "1" switches the code on. "0", a null string and a word that is not a
    // flag all count as off.
    QTest::newRow("on") << QStringLiteral("1") << true;
    QTest::newRow("off") << QStringLiteral("0") << false;
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("not a flag") << QStringLiteral("tak") << false;
}

void TestDocTemplatePayment::qrCodeOption()
{
    QFETCH(QString, option);
    QFETCH(bool, shown);

    // Both documents are stored before the option is set, so only the option differs between rows.
    const int payable = storePayableDocument(false);
    const int cash = storePayableDocument(true);
    MOptions::setOption(QStringLiteral("SHOW_QR_CODE__PAY_MOBILE"), option);

    // setTextEdit() with no argument gives the template its own text edit. Without one,
    // getQrcodeHtmlImage returns nothing, as qrImageFileAndSize shows.
    MDocTemplate doc(QPrinter::ScreenResolution, nullptr);
    doc.setTextEdit();
    const QString payment =
        QStringLiteral("5260250274|PL|61109010140000071219812874|000123456|Firma Testowa|FV 7/2024|||");
    const QString refusal = QStringLiteral("Wybrana forma płatności nie jest pusta lub nie jest przelewem.");

    QCOMPARE(doc.getQrcodeStringPayment(payable), shown ? payment : QString());
    // The one-argument overload behaves like passing false: for a payable document it returns the
    // payment string itself.
    QCOMPARE(doc.getQrcodeStringErrorPayment(payable), shown ? payment : QString());
    QCOMPARE(doc.getQrcodeStringErrorPayment(payable, false), shown ? payment : QString());
    // With true, a document that does get a code yields an empty string.
    QCOMPARE(doc.getQrcodeStringErrorPayment(payable, true), QString());
    QCOMPARE(doc.getQrcodeStringPayment(cash), QString());
    // With true, the cash document yields the refusal text, but only while the option is on.
    QCOMPARE(doc.getQrcodeStringErrorPayment(cash, true), shown ? refusal : QString());
    // The image call also writes its file, so temp holds one file when the option is on and none
    // when it is off.
    QCOMPARE(doc.getQrcodeHtmlImage(payment, 20, 20, 8).isEmpty(), !shown);
    QCOMPARE(QDir(MProgramPaths::pathTemp + QStringLiteral("temp")).entryList(QDir::Files).size(), shown ? 1 : 0);
}

void TestDocTemplatePayment::qrImageFileAndSize_data()
{
    QTest::addColumn<bool>("textEdit");
    QTest::addColumn<bool>("preview");
    QTest::addColumn<QString>("file");

    const QString payment = QStringLiteral("5260250274|PL|61109010140000071219812874|000123456|Firma Testowa|FV 7/2024|||");
    // The file name depends on the preview flag, so a paper run and a preview run write different
    // files for the same string.
    QTest::newRow("paper") << true << false << m_db.path(QStringLiteral("work/temp/")) + MQrCode::fileName(payment, false);
    QTest::newRow("preview") << true << true << m_db.path(QStringLiteral("work/temp/")) + MQrCode::fileName(payment, true);
    // Without a text edit there is neither an element nor a file.
    QTest::newRow("no text edit") << false << false << QString();
}

void TestDocTemplatePayment::qrImageFileAndSize()
{
    QFETCH(bool, textEdit);
    QFETCH(bool, preview);
    QFETCH(QString, file);

    const QString payment = QStringLiteral("5260250274|PL|61109010140000071219812874|000123456|Firma Testowa|FV 7/2024|||");
    MDocTemplate doc(QPrinter::ScreenResolution, nullptr);
    // 20 mm at scale 8 in pixels of HTML, which the test program lays out at 96 dpi
    // whatever the text edit's resolution.
    QString element;
    if (textEdit) {
        doc.setTextEdit();
        // The worked number: 20 / 25.4 × 96 ≈ 75.6, which appears as 75.
        element = QStringLiteral("<img src=\"%1\" width=\"75\" height=\"75\" border=\"0\">").arg(file);
    }
    // The preview flag must be set before the call, because it picks both the file name and the
    // image format.
    doc.isPreview(preview);

    QCOMPARE(doc.getQrcodeHtmlImage(payment, 20, 20, 8), element);
    // An empty payment string gives an empty element.
    QCOMPARE(doc.getQrcodeHtmlImage(QString(), 20, 20, 8), QString());
    const QImage image(MProgramPaths::pathTemp + QStringLiteral("temp/") + MQrCode::fileName(payment, preview));
    // The image loads as null exactly when no text edit was set and so nothing was written.
    QCOMPARE(image.isNull(), !textEdit);
    if (textEdit) {
        // The saved image is 296 px square in both runs. A paper run saves it monochrome, a
        // preview run as ARGB32.
        QCOMPARE(image.size(), QSize(296, 296));
        QCOMPARE(image.format(), preview ? QImage::Format_ARGB32 : QImage::Format_Mono);
    }
}

void TestDocTemplatePayment::logo_data()
{
    QTest::addColumn<QString>("showLogo");
    QTest::addColumn<int>("zoom");
    QTest::addColumn<bool>("preview");
    QTest::addColumn<bool>("fileWritten");
    QTest::addColumn<int>("idSeller");
    QTest::addColumn<QSize>("stored"); // the width and height the seller_logo row says
    QTest::addColumn<QSize>("image");  // the logo file's own
    QTest::addColumn<QString>("expected");

    const QString element = QStringLiteral("<img src=\"%1\" border=\"0\" width=\"%2\" height=\"%3\">");
    // The paper run points at seller_3.png and the preview run at seller_preview_3.png, both for
    // seller 3.
    const QString saved = m_db.path(QStringLiteral("work/template/logo/seller_3.png"));
    const QString previewFile = m_db.path(QStringLiteral("work/template/logo/seller_preview_3.png"));
    const QSize logo(300, 120);

    // Width and height are the image's own size divided by the zoom: 300 × 120 at zoom 2 → 150 ×
    // 60.
    QTest::newRow("zoom 2") << "1" << 2 << false << true << 3 << logo << logo << element.arg(saved).arg(150).arg(60);
    QTest::newRow("zoom 1") << "1" << 1 << false << true << 3 << logo << logo << element.arg(saved).arg(300).arg(120);
    QTest::newRow("zoom 4 drops remainders")
        << "1" << 4 << false << true << 3 << logo << logo << element.arg(saved).arg(75).arg(30);
    QTest::newRow("zoom 0 counts as 1")
        << "1" << 0 << false << true << 3 << logo << logo << element.arg(saved).arg(300).arg(120);
    QTest::newRow("preview run")
        << "1" << 2 << true << true << 3 << logo << logo << element.arg(previewFile).arg(150).arg(60);
    // The option off or empty, no file on disk, seller 4 (which has no row) and seller 0 all give
    // an empty string.
    QTest::newRow("option off") << "0" << 2 << false << true << 3 << logo << logo << QString();
    QTest::newRow("option empty") << "" << 2 << false << true << 3 << logo << logo << QString();
    QTest::newRow("no file") << "1" << 2 << false << false << 3 << logo << logo << QString();
    QTest::newRow("no logo row") << "1" << 2 << false << true << 4 << logo << logo << QString();
    QTest::newRow("no seller") << "1" << 2 << false << true << 0 << logo << logo << QString();
    // A stored 5000 × 5000 once turned a one-page invoice into six pages.
    QTest::newRow("stored size that is not the image's")
        << "1" << 2 << false << true << 3 << QSize(5000, 5000) << logo << element.arg(saved).arg(150).arg(60);
    QTest::newRow("stored size too small for the image")
        << "1" << 1 << false << true << 3 << QSize(1, 1) << logo << element.arg(saved).arg(300).arg(120);
    // Division drops remainders: 1200 / 3 = 400 and 500 / 3 = 166.67 → 166.
    QTest::newRow("divisor that brings a large image in")
        << "1" << 3 << false << true << 3 << QSize(1200, 500) << QSize(1200, 500)
        << element.arg(saved).arg(400).arg(166);
    // Past the sizes these rows allow, the element is empty: width 401 at zoom 1 and height 402 at
    // zoom 2 give none, while 1200 × 500 at zoom 3 still comes in.
    QTest::newRow("image wider than the dialog makes") << "1" << 1 << false << true << 3 << QSize(300, 120)
                                                       << QSize(401, 120) << QString();
    QTest::newRow("image higher than the dialog makes") << "1" << 2 << false << true << 3 << QSize(300, 120)
                                                        << QSize(300, 402) << QString();
}

void TestDocTemplatePayment::logo()
{
    QFETCH(QString, showLogo);
    QFETCH(int, zoom);
    QFETCH(bool, preview);
    QFETCH(bool, fileWritten);
    QFETCH(int, idSeller);
    QFETCH(QSize, stored);
    QFETCH(QSize, image);
    QFETCH(QString, expected);

    // The data column holds bytes that are not an image. The "no file" row still expects nothing,
    // so the element rests on the files written below.
    MTestDatabase::insert(QStringLiteral("seller_logo"), {{QStringLiteral("id_seller"), 3},
                                                          {QStringLiteral("zoom"), zoom},
                                                          {QStringLiteral("width"), stored.width()},
                                                          {QStringLiteral("height"), stored.height()},
                                                          {QStringLiteral("data"), QByteArray("png")}});
    if (fileWritten) {
        // The full-size picture goes to savedPath and a copy divided by the same qMax(zoom, 1)
        // rule goes to savedPreviewPath, which the preview row reads.
        QImage picture(image, QImage::Format_RGB32);
        picture.fill(Qt::darkBlue);
        QVERIFY(picture.save(MSellerLogo::savedPath(3)));
        const int divisor = qMax(zoom, 1);
        QVERIFY(picture.scaled(image.width() / divisor, image.height() / divisor)
                    .save(MSellerLogo::savedPreviewPath(3)));
    }
    // The option is set after the files are written and before the template is built.
    MOptions::setOption(QStringLiteral("SHOW_LOGO"), showLogo);

    MDocTemplate doc(QPrinter::ScreenResolution, nullptr);
    doc.isPreview(preview);
    QCOMPARE(doc.getHtmlLogo(idSeller), expected);
}

void TestDocTemplatePayment::priceToWords()
{
    MDocTemplate doc(QPrinter::ScreenResolution, nullptr);
    // 1234567890.12 becomes the whole złoty in words followed by "PLN" and the grosze as "12/100".
    // With the two flags the other way, 0.5 gives "zer*50/100" and no currency text.
    QCOMPARE(doc.priceToWords(1234567890.12, true, false, QStringLiteral("PLN")),
             QStringLiteral("jeden miliard dwieście trzydzieści cztery miliony pięćset sześćdziesiąt siedem tysięcy "
                            "osiemset dziewięćdziesiąt PLN 12/100"));
    QCOMPARE(doc.priceToWords(0.5, false, true, QStringLiteral("PLN")), QStringLiteral("zer*50/100"));
}

// Templates call the slots by name through the meta-object; its table keeps this order.
void TestDocTemplatePayment::slotsInTheirOrder()
{
    const QStringList expected = {
        "QString amountFormat(double,int)",
        "int countDaysFromStrings(QString,QString)",
        "QString escapeHtml(QString)",
        "double getMMHeight()",
        "QDate getDateFrom()",
        "QString getDateFromStr(QString)",
        "QDate getDatePrint()",
        "QString getDatePrintStr(QString)",
        "QDate getDateTo()",
        "QString getDateToStr(QString)",
        "bool getDocAborted()",
        "int getDocHeight()",
        "QString getDocOpenName()",
        "int getDocWidth()",
        "QString getDocViewName()",
        "int getEnvelopeWindowBottom()",
        "int getEnvelopeWindowLeft()",
        "int getEnvelopeWindowRight()",
        "int getEnvelopeWindowTop()",
        "QString getHtmlLogo(int)",
        "int getIdRecord()",
        "int getIdRecordParent(int)",
        "int getIdSellerBase()",
        "int getIdSummaryRecord()",
        "QString getInvoiceContractText(int)",
        "double getInvoiceCorrectTotalPrice(int)",
        "int getInvoiceCountedRating(int)",
        "QStringList getInvoiceKindName(int)",
        "QVariantList getInvoiceLineVatPln(int)",
        "QString getInvoiceNumStr(int)",
        "QString getInvoicePartDate(int)",
        "double getInvoicePartPrice(int)",
        "double getInvoicePartTotalPrice(int)",
        "QString getInvoicePayedAllDate(int)",
        "QVariantList getInvoiceRateVatPln(int)",
        "QVariantList getInvoiceRemainderRows(int)",
        "QVariantList getInvoiceRemainderTotal(int)",
        "int getInvoiceSellerBase(int)",
        "double getInvoiceTotalPrice(int)",
        "QString getInvoiceType(int)",
        "QString getInvoiceType2(int)",
        "QString getInvoiceType3(int)",
        "int getListSize(QVariantList)",
        "int getMarginBottom()",
        "int getMarginLeft()",
        "int getMarginRight()",
        "int getMarginTop()",
        "QString getMonthName(QString,bool)",
        "QString getMonthName(QString)",
        "int getPageGenerated()",
        "QString getOption(QString)",
        "int getPageHeight()",
        "int getPageWidth()",
        "QPrinter* getPrinter()",
        "QPrinter* getPrinterClone()",
        "int getPrinterPageHeight()",
        "int getPrinterPageWidth()",
        "QString getPrintFooter()",
        "QString getQrcodeHtmlImage(QString,int,int,int)",
        "QString getQrcodeStringPayment(int)",
        "QString getQrcodeStringErrorPayment(int,bool)",
        "QString getQrcodeStringErrorPayment(int)",
        "QVariantList getSqlQuery(QString)",
        "QString getSummaryNote()",
        "QTextEdit* getTextEdit()",
        "bool isDocAborted()",
        "bool isDocGenerated()",
        "bool isPaging()",
        "void isPaging(bool)",
        "bool isPdf()",
        "void isPdf(bool)",
        "bool isPreview()",
        "void isPreview(bool)",
        "bool isTextPayed(int)",
        "QString moneyFormat(double,int)",
        "QString moneyFormat(double)",
        "QString noWrap(QString)",
        "QString numberFormat(double)",
        "QString priceToWords(double,bool,bool,QString)",
        "void setDateFrom(QDate)",
        "void setDatePrint(QDate)",
        "void setDateTo(QDate)",
        "void setDocAborted(bool)",
        "void setDocGenerated(bool)",
        "void setDocOpenName(QString)",
        "void setDocView(int)",
        "void setHtml(QString)",
        "void setIdRecord(int)",
        "void setIdSellerBase(int)",
        "void setOwnTextEdit(bool)",
        "void setPageGenerated(int)",
        "void setPageMargins(double,double,double,double)",
        "void setPageOrientation(QPrinter::Orientation)",
        "void setTextEdit(QTextEdit*,bool)",
        "void setTextEdit(QTextEdit*)",
        "void setTextEdit()",
    };

    // Counting from methodOffset takes only MDocTemplate's own methods, not QObject's. Each must
    // be a public slot, so the class declares no signals or other invokables.
    const QMetaObject& meta = MDocTemplate::staticMetaObject;
    QStringList methods;
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
        const QMetaMethod method = meta.method(i);
        QCOMPARE(method.methodType(), QMetaMethod::Slot);
        QCOMPARE(method.access(), QMetaMethod::Public);
        // Overloads with default arguments appear once per arity, as getMonthName does, because
        // moc adds an entry for each. Adding, renaming, removing or reordering a slot changes this
        // list.
        methods << QString::fromLatin1(method.typeName()) + QLatin1Char(' ') + QString::fromLatin1(method.methodSignature());
    }
    QCOMPARE(methods, expected);
}

INVOICE_TEST_MAIN(TestDocTemplatePayment)
#include "tst_doctemplatepayment.moc"
