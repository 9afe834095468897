/*
 * Builds the HTML for the seller's logo and the payment QR code, and the price in words, each
 * gated by program options. Preview mode picks the preview logo file and is passed on to the image
 * builders.
 */
#include "MDocTemplate.h"

#include "data/program/MOptions.h"
#include "data/program/MProgramPaths.h"
#include "parties/MSellerLogo.h"
#include "data/paper/MPaymentQr.h"
#include "data/paper/MPriceWords.h"
#include "data/paper/MQrCode.h"
#include "data/paper/MSellerLogoElement.h"

#include <QTextEdit>

bool MDocTemplate::isPaymentQrShown()
{
    return MOptions::option(QStringLiteral("SHOW_QR_CODE__PAY_MOBILE")) == QLatin1String("1");
}

QString MDocTemplate::getHtmlLogo(int idSellerBase)
{
    // The logo prints only when SHOW_LOGO is 1 and the seller id is positive; otherwise an empty
    // string adds nothing to the page.
    if (MOptions::option(QStringLiteral("SHOW_LOGO")).toInt() != 1 || idSellerBase < 1)
        return QString();
    const QString file = m_preview ? MSellerLogo::savedPreviewPath(idSellerBase) : MSellerLogo::savedPath(idSellerBase);
    return MSellerLogoElement::html(idSellerBase, file, m_preview);
}

QString MDocTemplate::getQrcodeHtmlImage(QString str, int widthMM, int heightMM, int scale)
{
    // Also empty when there is no text edit or no text to encode.
    if (!isPaymentQrShown() || !m_textEdit || str.isEmpty())
        return QString();
    // The image's size is given in pixels of HTML, which the layout scales to its device.
    return MQrCode::htmlImage(str, MProgramPaths::pathTemp + QStringLiteral("temp/"), m_preview, htmlDpi(), htmlDpi(),
                              widthMM, heightMM, scale);
}

QString MDocTemplate::getQrcodeStringPayment(int idInvoice)
{
    return getQrcodeStringErrorPayment(idInvoice, false);
}

QString MDocTemplate::getQrcodeStringErrorPayment(int idInvoice, bool bReturnError)
{
    if (!isPaymentQrShown())
        return QString();
    QString reason;
    // A single call fills both the text and the reason. bReturnError picks which of the two the
    // template receives, so both getters share this path.
    const QString text = MPaymentQr::text(idInvoice, &reason);
    return bReturnError ? reason : text;
}

QString MDocTemplate::priceToWords(double price, bool bFullWords, bool bFullCents, QString strCurrency)
{
    return MPriceWords::text(price, bFullWords, bFullCents, strCurrency);
}
