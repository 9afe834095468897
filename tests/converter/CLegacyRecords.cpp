/*
 * Builds the fields of the old program's record classes, byte by byte, for tests and for the
 * generator of large data folders. It holds a table of the fifteen data files with their classes,
 * a converter from UTF-8 literals to Windows-1250 bytes, and the schema each class is current at.
 * `newRecordClass` opens a class in a `CArchiveWriter` with its schema word. `writeTestFields`
 * then appends one record's fields in stored order, adding a later schema's fields only once
 * `schema` reaches it. Every value is derived from the record id, so records and columns differ
 * from one another.
 */
#include "CLegacyRecords.h"

#include "CArchiveWriter.h"

#include <QHash>
#include <QString>
#include <QTextCodec>

namespace CLegacyRecords {

// Several files share a class: the copies kept with documents, such as InvoiceBuyer.dat or
// InvoiceProduct.dat, use the same class as Buyer.dat or Product.dat.
const DataFile dataFiles[15] = {
    {"Buyer.dat", "CBuyer"},
    {"Country.dat", "CCountry"},
    {"EndText.dat", "CEndText"},
    {"Invoice.dat", "CInvoice"},
    {"InvoiceBuyer.dat", "CBuyer"},
    {"InvoiceCorrectMisc.dat", "CInvoiceCorrectMisc"},
    {"InvoiceEndText.dat", "CEndText"},
    {"InvoiceIndexFormat.dat", "CInvoiceIndexFormat"},
    {"InvoiceProduct.dat", "CProduct"},
    {"InvoiceProductMisc.dat", "CInvoiceProductMisc"},
    {"InvoiceSeller.dat", "CSeller"},
    {"PayForm.dat", "CPayForm"},
    {"Product.dat", "CProduct"},
    {"Province.dat", "CProvince"},
    {"Seller.dat", "CSeller"},
};

// Decodes the literal as UTF-8 and encodes it with Qt's Windows-1250 codec, so each Polish letter
// becomes one byte, as the 8-bit texts of the old files hold them.
QByteArray pl(const char* utf8)
{
    return QTextCodec::codecForName("Windows-1250")->fromUnicode(QString::fromUtf8(utf8));
}

// Only these four names count as fixed; every other name, including one no table lists, is treated
// as versionable.
bool isVersionable(const QByteArray& className)
{
    return className != "CCountry" && className != "CProvince" && className != "CEndText"
        && className != "CInvoiceCorrectMisc";
}

int currentSchema(const QByteArray& className)
{
    // Classes absent from this table, such as CCountry, CProvince or CEndText, fall to the default
    // of 1 below.
    static const QHash<QByteArray, int> schemas = {
        {"CBuyer", 2},   {"CSeller", 2},   {"CInvoice", 6}, {"CInvoiceIndexFormat", 2}, {"CInvoiceProductMisc", 2},
        {"CPayForm", 2}, {"CProduct", 5},
    };
    return schemas.value(className, 1);
}

quint32 newRecordClass(CArchiveWriter& w, const QByteArray& className, int schema)
{
    // The top bit marks a versionable class: CProduct at schema 5 gives the word 0x8005, while
    // CCountry at schema 1 stays 0x0001.
    return w.newClass(className, quint16(schema | (isVersionable(className) ? 0x8000 : 0)));
}

// The order of the writer calls is the stored order of the columns, so moving a call shifts every
// later field of the record.
void writeTestFields(CArchiveWriter& w, const QByteArray& className, int schema, int id)
{
    const QByteArray n = QByteArray::number(id);
    if (className == "CCountry" || className == "CProvince") {
        // For example, id 3 of CCountry gives the int 3 and the text "Państwo 3" in Windows-1250
        // bytes.
        w.int32(id).text(className == "CCountry" ? pl("Państwo ") + n : pl("Województwo ") + n);
    } else if (className == "CBuyer" || className == "CSeller") {
        // A buyer writes the ints id, id*100+2 and id*100+3; a seller also writes id*100+1 and
        // id*100+4, five ints in all. Id 7 gives 7, 702, 703 for a buyer and 7, 701, 702, 703, 704
        // for a seller.
        w.int32(id);
        if (className == "CSeller")
            w.int32(id * 100 + 1);
        w.int32(id * 100 + 2).int32(id * 100 + 3);
        if (className == "CSeller")
            w.int32(id * 100 + 4);
        w.time(newYear).time(noon);
        // `' ' + n` makes a QByteArray such as " 7", and adding it to the C string gives "firm 7",
        // so all sixteen texts differ.
        for (const char* field : {"firm", "nip", "regon", "bank", "bank_account", "address", "city", "zipcode", "phone", "fax",
                                  "email", "www", "first", "second", "pesel", "additional"})
            w.text(field + (' ' + n));
        // Schema 2 adds a real to buyers and a text to sellers; at schema 1 the record ends after
        // the sixteen texts.
        if (schema >= 2 && className == "CBuyer")
            w.real(id + 0.25);
        if (schema >= 2 && className == "CSeller")
            w.text("[nr]/[rrrr] " + n);
    } else if (className == "CEndText") {
        // The first time is 0 and the text holds a CR LF line break.
        w.int32(id).time(0).time(noon).text(pl("Dziękujemy\r\nza zakupy ") + n);
    } else if (className == "CInvoice") {
        w.int32(id);
        for (int field = 1; field < 8; ++field)
            w.int32(id * 100 + field);
        // The last time is one day before 1970, which checks negative times.
        w.time(newYear).time(noon).time(march).time(march + 86400).time(-86400);
        // Id 2, for example, gives the reals 201.0 and 247.23.
        w.text(pl("Kraków ") + n).int32(1).real(100.5 * id).real(123.615 * id);
        // Each schema step appends fields after those of the steps below it, so CInvoice at schema
        // 6 writes every field of this branch.
        if (schema >= 2)
            w.int32(2).int32(id * 100 + 9);
        if (schema >= 3)
            w.int32(3);
        if (schema >= 4)
            w.int32(14);
        if (schema >= 5)
            w.text("14 dni " + n);
        if (schema >= 6)
            w.int32(0);
    } else if (className == "CInvoiceCorrectMisc") {
        w.int32(id).int32(id * 100 + 1).text("Zwrot 'towaru' " + n);
    } else if (className == "CInvoiceIndexFormat" || className == "CPayForm") {
        w.int32(id).text(QByteArray(className == "CPayForm" ? "przelew " : "[nr]/[mm] ") + n);
        if (schema >= 2)
            w.text((className == "CPayForm" ? QByteArray("przelewem ") : pl("miesiąc ")) + n);
    } else if (className == "CInvoiceProductMisc") {
        w.int32(id).int32(id * 100 + 1).int32(id * 100 + 2).real(2.5 * id);
        if (schema >= 2)
            w.real(-3.25);
    } else if (className == "CProduct") {
        w.int32(id).real(10.1 * id).int32(23).text("23%");
        // Products store their two times through `wideTime`, unlike the `time` of the other
        // classes.
        w.wideTime(newYear).wideTime(noon);
        w.text(pl("Śruba ") + n).text("PKWiU " + n).text("szt.").text("uwagi " + n);
        if (schema >= 2)
            w.text("SYM" + n);
        if (schema >= 3)
            w.int32(1);
        if (schema >= 4)
            w.int32(2);
        // Schema 5 adds two fields at once: the int 0 and a real.
        if (schema >= 5)
            w.int32(0).real(12.423 * id);
    }
}

} // namespace CLegacyRecords
