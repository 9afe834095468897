#include "data/tax/MJpkVatWriter.h"

#include "data/db/MSqlErrorText.h"
#include "data/db/MSqlTransaction.h"
#include "data/tax/MBuyerCountry.h"
#include "data/tax/MJpkDates.h"
#include "data/tax/MJpkKinds.h"
#include "data/tax/MJpkSelection.h"
#include "data/tax/MJpkSeller.h"
#include "data/tax/MJpkText.h"
#include "data/tax/MJpkXmlFile.h"
#include "data/program/MNumberText.h"
#include "data/tax/MTaxPoint.h"
#include "data/tax/MVatRateRows.h"

#include <QCoreApplication>
#include <QDir>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <QStringList>
#include <QVector>

#include <array>

namespace {

struct Document
{
    int id = 0;
    QString issueDate;
    QString number;
    int idBuyer = 0;
    QString saleDate; // MTaxPoint::saleDaySql: an advance's payment day, else the sale day
    QDate deliveryDay; // MTaxPoint::deliveryDaySql
    int kind = 0;
    int idParent = 0;
    MTaxPoint::Shares shares;
};

// The K fields of a sales row, in the order the schema wants them.
enum Field { K10, K11, K12, K13, K15, K16, K17, K18, K19, K20, K21, K22, K31, FieldCount };
const std::array<const char*, FieldCount> fieldNames{"K_10", "K_11", "K_12", "K_13", "K_15", "K_16", "K_17",
                                                      "K_18", "K_19", "K_20", "K_21", "K_22", "K_31"};

struct Fields
{
    std::array<double, FieldCount> amount{};
    std::array<bool, FieldCount> used{};

    void add(Field field, double value)
    {
        amount[field] += value;
        used[field] = true;
    }
};

// Where the buyer is for the document's supplies of goods and of services.
struct BuyerPlaces
{
    MBuyerCountry goods;
    MBuyerCountry services;
};

// One VAT group of a document into the fields of its meaning; the output tax of
// the group is added to *tax. Where the tax on a sale is the buyer's (a
// reverse-charge document, an "o.o." line) and where a 0 % sale leaves the
// country, the buyer's place decides: a service to a taxpayer of another EU
// state is reported in K_11 and, of it, K_12 (the program cannot tell goods
// from services, and takes such a sale abroad as a service), one outside the
// EU in K_11, a domestic one in K_31; a 0 % sale outside the EU is an export
// of goods (K_22), to an EU state's VAT number an intra-Community supply
// (K_21), any other a 0 % sale in the country (K_13).
void addGroup(Fields& fields, double* tax, bool reverseCharge, const BuyerPlaces& buyer, const QString& rate,
              double net, double vat)
{
    if (reverseCharge || rate == QLatin1String("o.o.")) {
        const MBuyerCountry::Place place = buyer.services.place();
        if (place == MBuyerCountry::Place::Poland) {
            fields.add(K31, net);
        } else {
            fields.add(K11, net);
            if (place == MBuyerCountry::Place::OtherEuState)
                fields.add(K12, net);
        }
        return;
    }
    auto taxed = [&](Field netField, Field vatField) {
        fields.add(netField, net);
        fields.add(vatField, vat);
        *tax += vat;
    };
    if (rate == QLatin1String("22%") || rate == QLatin1String("23%"))
        taxed(K19, K20);
    else if (rate == QLatin1String("7%") || rate == QLatin1String("8%"))
        taxed(K17, K18);
    else if (rate == QLatin1String("5%"))
        taxed(K15, K16);
    else if (rate == QLatin1String("0%"))
        fields.add(buyer.goods.place() == MBuyerCountry::Place::OutsideEu ? K22
                   : buyer.goods.hasEuVatNumber()                        ? K21
                                                                         : K13,
                   net);
    else if (rate == QLatin1String("np."))
        fields.add(K11, net);
    else if (rate == QLatin1String("zw."))
        fields.add(K10, net);
    // "nd." (outside the tax) and rates that the file has no field for stay out.
}

// The documents the selection took, in ascending id; `error` receives why they could not be read.
QVector<Document> exportedDocuments(const MJpkSelection& selection, QString* error)
{
    QVector<Document> documents;
    QSqlQuery query;
    query.setForwardOnly(true);
    *error = MSqlTransaction::exec(
        query, QStringLiteral("SELECT i.id, i.date_put, i.invoice_index_string, i.id_buyer, %1, i.invoice_kind, "
                              "i.id_parent_invoice, %2 FROM invoice i WHERE i.id IN (")
                       .arg(MTaxPoint::saleDaySql(QStringLiteral("i")), MTaxPoint::deliveryDaySql(QStringLiteral("i")))
                   + selection.idListText() + QStringLiteral(") ORDER BY i.id"));
    while (error->isEmpty() && query.next()) {
        Document document;
        document.kind = query.value(5).toInt();
        document.id = query.value(0).toInt();
        document.issueDate = query.value(1).toString().left(10);
        document.number = query.value(2).toString();
        document.idBuyer = query.value(3).toInt();
        document.saleDate = query.value(4).toString();
        document.idParent = MJpkKinds::isCorrection(document.kind) ? query.value(6).toInt() : 0;
        document.deliveryDay = QDate::fromString(query.value(7).toString(), Qt::ISODate);
        document.shares = selection.shares(document.id);
        documents << document;
    }
    if (error->isEmpty() && query.lastError().isValid())
        *error = MSqlErrorText::reason(query.lastError());
    return documents;
}

class MSalesRows
{
public:
    MSalesRows(QXmlStreamWriter& xml, int version)
        : m_xml(xml)
        , m_version(version)
        , m_groups(MVatRateRows::Scope::TaxFile, MTaxRows::Basis::Period)
    {
        m_buyer.prepare(QStringLiteral("SELECT b.firm, b.address, b.city, b.zipcode, b.nip, b.id_country "
                                       "FROM invoice_buyer b WHERE b.id = :id"));
    }

    // Writes the row of `document`; the reason of a statement that failed, empty when none did.
    QString write(const Document& document, int lp)
    {
        m_xml.writeStartElement(QStringLiteral("SprzedazWiersz"));
        if (m_version == 2)
            m_xml.writeAttribute(QStringLiteral("typ"), QStringLiteral("G"));
        m_xml.writeTextElement(QStringLiteral("LpSprzedazy"), QString::number(lp));
        QString error;
        const BuyerPlaces buyer = writeBuyer(document.idBuyer, document.deliveryDay, &error);
        m_xml.writeTextElement(QStringLiteral("DowodSprzedazy"), jpkRequiredText(document.number, 256));
        m_xml.writeTextElement(QStringLiteral("DataWystawienia"), document.issueDate);
        if (!document.saleDate.isEmpty() && document.saleDate != document.issueDate)
            m_xml.writeTextElement(QStringLiteral("DataSprzedazy"), document.saleDate);
        if (error.isEmpty())
            error = writeFields(document, buyer);
        m_xml.writeEndElement();
        return error;
    }

    double tax() const { return m_tax; }

private:
    // The buyer's elements; where the buyer is, for the fields, on the day of the delivery.
    BuyerPlaces writeBuyer(int idBuyer, const QDate& deliveryDay, QString* error)
    {
        QString nip, firm, address, number;
        int idCountry = 0;
        if (idBuyer > 0) {
            m_buyer.bindValue(QStringLiteral(":id"), idBuyer);
            *error = MSqlTransaction::exec(m_buyer);
            if (error->isEmpty() && m_buyer.next()) {
                number = m_buyer.value(4).toString();
                idCountry = m_buyer.value(5).toInt();
                // A private buyer's PESEL is no tax number: the schema wants "brak" for him.
                nip = MBuyerCountry(number, idCountry, deliveryDay, MBuyerCountry::Supply::Goods).fileNumber();
                firm = m_buyer.value(0).toString();
                const QString street = m_buyer.value(1).toString();
                const QString city = m_buyer.value(2).toString();
                const QString zipcode = m_buyer.value(3).toString();
                if (!QString(street + city + zipcode).trimmed().isEmpty())
                    address = city + QLatin1Char(' ') + zipcode + QStringLiteral(", ") + street;
            }
            m_buyer.finish();
        }
        m_xml.writeTextElement(QStringLiteral("NrKontrahenta"), jpkRequiredText(nip, 30));
        m_xml.writeTextElement(QStringLiteral("NazwaKontrahenta"), jpkRequiredText(firm, 256));
        m_xml.writeTextElement(QStringLiteral("AdresKontrahenta"), jpkRequiredText(address, 256));
        return {MBuyerCountry(number, idCountry, deliveryDay, MBuyerCountry::Supply::Goods),
                MBuyerCountry(number, idCountry, deliveryDay, MBuyerCountry::Supply::Services)};
    }

    QString writeFields(const Document& document, const BuyerPlaces& buyer)
    {
        Fields fields;
        const bool reverseCharge = MJpkKinds::isReverseCharge(document.kind);
        // Advance, final and margin documents count by their tax amounts, as in the VAT register.
        QSqlQuery& groups = m_groups.rows(document.id, document.kind, document.idParent, document.shares);
        QString error = MSqlTransaction::exec(groups);
        while (error.isEmpty() && groups.next()) {
            addGroup(fields, &m_tax, reverseCharge, buyer, groups.value(0).toString(), groups.value(3).toDouble(),
                     groups.value(4).toDouble());
        }
        if (error.isEmpty() && groups.lastError().isValid())
            error = MSqlErrorText::reason(groups.lastError());
        groups.finish();
        for (int field = 0; field < FieldCount; ++field) {
            if (fields.used[field])
                m_xml.writeTextElement(QLatin1String(fieldNames[field]), xmlNumberText(fields.amount[field], 2));
        }
        return error;
    }

    QXmlStreamWriter& m_xml;
    int m_version;
    QSqlQuery m_buyer;
    MVatRateRows m_groups;
    double m_tax = 0.0;
};

// Why no file was written when the documents could not be read.
QString unreadDocuments(const QString& reason)
{
    return QCoreApplication::translate("MJpkVatWriter", "nie można odczytać dokumentów: %1").arg(reason);
}

void writeSubject(QXmlStreamWriter& xml, const MJpkVatRequest& request, const MJpkSeller& seller)
{
    xml.writeStartElement(QStringLiteral("Podmiot1"));
    if (request.version == 2) {
        seller.writeFullSubject(xml, QString());
    } else {
        xml.writeTextElement(QStringLiteral("NIP"), jpkDigits(seller.nip));
        xml.writeTextElement(QStringLiteral("PelnaNazwa"), seller.firm);
    }
    xml.writeEndElement();
}

} // namespace

MJpkVatWriter::Result MJpkVatWriter::write(const QString& fileName, const MJpkVatRequest& request)
{
    Result result;
    auto refuse = [&](const QString& reason) {
        result.message = QCoreApplication::translate("MJpkVatWriter", "Plik %1 nie został zapisany: %2.")
                             .arg(QDir::toNativeSeparators(fileName), reason);
        return result;
    };
    const MJpkSeller seller = MJpkSeller::load(request.idSeller);
    const QString sellerRefusal = seller.refusal(request.version, request.officeCode);
    if (!sellerRefusal.isEmpty())
        return refuse(sellerRefusal);
    const MJpkDates dates = MJpkDates::vat(request.version);
    const QString periodRefusal = dates.periodRefusal(request.dateFrom, request.dateTo);
    if (!periodRefusal.isEmpty())
        return refuse(periodRefusal);

    const MJpkSelection selection(request.ids, request.idSeller, request.dateFrom, request.dateTo, 0,
                                  MJpkSelection::File::Vat);
    QString readError = selection.error();
    const QVector<Document> documents = readError.isEmpty() ? exportedDocuments(selection, &readError)
                                                            : QVector<Document>();
    if (!readError.isEmpty())
        return refuse(unreadDocuments(readError));
    result.leftOut = selection.leftOutCount();
    if (documents.isEmpty()) {
        // The schema wants at least one sales row; an empty file would be refused.
        result.outcome = Outcome::NothingToExport;
        result.message = QCoreApplication::translate("MJpkVatWriter", "Żaden z zaznaczonych dokumentów nie wchodzi do "
                                                                      "JPK_VAT za okres od %1 do %2%3. Plik nie "
                                                                      "został zapisany.")
                             .arg(request.dateFrom.toString(Qt::ISODate), request.dateTo.toString(Qt::ISODate),
                                  selection.leftOutReasonsInBrackets());
        return result;
    }
    const QString rowRefusal = dates.refusal(request.dateFrom, request.dateTo, documents);
    if (!rowRefusal.isEmpty())
        return refuse(rowRefusal);

    MJpkXmlFile file(fileName);
    if (!file.open()) {
        result.message = file.errorText();
        return result;
    }
    QXmlStreamWriter& xml = file.xml();
    const bool two = request.version == 2;
    file.startRoot(two ? QStringLiteral("http://jpk.mf.gov.pl/wzor/2016/10/26/10261/")
                       : QStringLiteral("http://jpk.mf.gov.pl/wzor/2017/11/13/1113/"));
    file.startHeader(QStringLiteral("JPK_VAT"), two ? QStringLiteral("JPK_VAT (2)") : QStringLiteral("JPK_VAT (3)"),
                     two ? QStringLiteral("1-0") : QStringLiteral("1-1"), request.version, request.dateFrom,
                     request.dateTo);
    if (two) {
        xml.writeTextElement(QStringLiteral("DomyslnyKodWaluty"), QStringLiteral("PLN"));
        xml.writeTextElement(QStringLiteral("KodUrzedu"), jpkText(request.officeCode, 256));
    } else {
        xml.writeTextElement(QStringLiteral("NazwaSystemu"), QStringLiteral("morva FAKTURY"));
    }
    xml.writeEndElement();
    writeSubject(xml, request, seller);

    MSalesRows rows(xml, request.version);
    for (const Document& document : documents) {
        readError = rows.write(document, ++result.rows);
        if (!readError.isEmpty()) {
            // Never committed, the file is not put in place.
            result.rows = 0;
            return refuse(unreadDocuments(readError));
        }
    }

    xml.writeStartElement(QStringLiteral("SprzedazCtrl"));
    xml.writeTextElement(QStringLiteral("LiczbaWierszySprzedazy"), QString::number(result.rows));
    xml.writeTextElement(QStringLiteral("PodatekNalezny"), xmlNumberText(rows.tax() + 1e-10, 2));
    xml.writeEndElement();
    xml.writeEndElement();

    if (!file.commit()) {
        result.message = file.errorText();
        return result;
    }
    result.outcome = Outcome::Written;
    QStringList notes;
    if (result.leftOut > 0) {
        notes << QCoreApplication::translate("MJpkVatWriter", "Plik %1 zawiera %2 z zaznaczonych dokumentów. "
                                                              "Pominięto: %3.")
                     .arg(QDir::toNativeSeparators(fileName), QString::number(result.rows),
                          selection.leftOutReasons());
    }
    QStringList otherDays;
    if (selection.takenByOtherDay() > 0) {
        otherDays << QCoreApplication::translate("MJpkVatWriter", "według daty sprzedaży lub otrzymania zapłaty: %1")
                         .arg(selection.takenByOtherDay());
    }
    if (selection.takenBySupplyDeadline() > 0) {
        otherDays << QCoreApplication::translate("MJpkVatWriter", "według 15. dnia miesiąca po dostawie (WDT): %1")
                         .arg(selection.takenBySupplyDeadline());
    }
    if (!otherDays.isEmpty()) {
        notes << QCoreApplication::translate("MJpkVatWriter", "Dokumenty, których data sprzedaży lub otrzymania "
                                                              "zapłaty jest inna niż data wystawienia, ujęto w okresie "
                                                              "%1.")
                     .arg(otherDays.join(QStringLiteral(", ")));
    }
    result.takenByOtherDay = selection.takenByOtherDay();
    result.takenBySupplyDeadline = selection.takenBySupplyDeadline();
    result.message = notes.join(QLatin1Char('\n'));
    return result;
}
