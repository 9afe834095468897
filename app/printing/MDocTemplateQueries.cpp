/*
 * Exposes invoice data to the templates, mostly as direct forwards to the data classes. Only the
 * two pay dates are reshaped here, into day, month name and year text. The queries take an invoice
 * id and return whatever the data classes give for it.
 */
#include "MDocTemplate.h"

#include "data/paper/MDocTemplateData.h"
#include "data/documents/MDocumentNumber.h"
#include "data/tax/MCountedRating.h"
#include "data/tax/MFinalRemainder.h"
#include "data/program/MOptions.h"
#include "data/paper/MPrintedText.h"

namespace {

// Day, month name and year of a payment date ("05 marca 2014"); empty without a date.
QString payDateText(const QStringList& date)
{
    if (date.isEmpty())
        return QString();
    return date.at(0) + QLatin1Char(' ') + monthName(date.at(1), true) + QLatin1Char(' ') + date.at(2);
}

} // namespace

int MDocTemplate::countDaysFromStrings(QString date1, QString date2)
{
    return MDocTemplateData::countDaysFromStrings(date1, date2);
}

int MDocTemplate::getIdRecordParent(int idInvoice)
{
    return MDocTemplateData::idRecordParent(idInvoice);
}

QString MDocTemplate::getInvoiceContractText(int idInvoice)
{
    return MDocTemplateData::invoiceContractText(idInvoice);
}

double MDocTemplate::getInvoiceCorrectTotalPrice(int idInvoice)
{
    return MDocTemplateData::invoiceCorrectTotalPrice(idInvoice);
}

int MDocTemplate::getInvoiceCountedRating(int idInvoice)
{
    return MCountedRating::ratingId(idInvoice);
}

QStringList MDocTemplate::getInvoiceKindName(int idInvoice)
{
    // MOptions::option is passed as a function, so the kind name can read options when it is
    // built.
    return MDocTemplateData::invoiceKindName(idInvoice, &MOptions::option);
}

QVariantList MDocTemplate::getInvoiceLineVatPln(int idInvoice)
{
    return MCountedRating::lineVat(idInvoice);
}

QString MDocTemplate::getInvoiceNumStr(int idInvoice)
{
    return invoiceNumberById(idInvoice);
}

QString MDocTemplate::getInvoicePartDate(int idInvoice)
{
    // PayDatePart selects the partial-payment date, which gets the same day, month name and year
    // form as the full-payment date below.
    return payDateText(MDocTemplateData::invoicePayDate(idInvoice, MDocTemplateData::PayDatePart));
}

double MDocTemplate::getInvoicePartPrice(int idInvoice)
{
    return MDocTemplateData::invoicePartPrice(idInvoice);
}

double MDocTemplate::getInvoicePartTotalPrice(int idInvoice)
{
    return MDocTemplateData::invoicePartTotalPrice(idInvoice);
}

QString MDocTemplate::getInvoicePayedAllDate(int idInvoice)
{
    // PayDateAll selects the date of full payment.
    return payDateText(MDocTemplateData::invoicePayDate(idInvoice, MDocTemplateData::PayDateAll));
}

QVariantList MDocTemplate::getInvoiceRateVatPln(int idInvoice)
{
    return MCountedRating::rateVat(idInvoice);
}

QVariantList MDocTemplate::getInvoiceRemainderRows(int idInvoice)
{
    // The remainder rows and their total come from separate MFinalRemainder calls.
    return MFinalRemainder::rows(idInvoice);
}

QVariantList MDocTemplate::getInvoiceRemainderTotal(int idInvoice)
{
    return MFinalRemainder::total(idInvoice);
}

int MDocTemplate::getInvoiceSellerBase(int idInvoice)
{
    return MDocTemplateData::invoiceSellerBase(idInvoice);
}

double MDocTemplate::getInvoiceTotalPrice(int idInvoice)
{
    return MDocTemplateData::invoiceTotalPrice(idInvoice);
}

QString MDocTemplate::getInvoiceType(int idInvoice)
{
    return MDocTemplateData::invoiceType(idInvoice);
}

QString MDocTemplate::getInvoiceType2(int idInvoice)
{
    return MDocTemplateData::invoiceType2(idInvoice);
}

QString MDocTemplate::getInvoiceType3(int idInvoice)
{
    return MDocTemplateData::invoiceType3(idInvoice);
}

QString MDocTemplate::getOption(QString key)
{
    // Gives a template read access to any program option by key.
    return MOptions::option(key);
}

QVariantList MDocTemplate::getSqlQuery(QString sql)
{
    // The SQL text from the template is passed through unchanged.
    return MDocTemplateData::sqlQuery(sql);
}

bool MDocTemplate::isTextPayed(int idInvoice)
{
    return MDocTemplateData::isTextPayed(idInvoice);
}
