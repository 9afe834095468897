/*
 * Writes a fixed set of legacy data files for converter tests: documents with their lines, product
 * copies, correction reasons and closing texts, plus party, product and lookup files. Every value
 * comes from seeded xorshift generators, so each run gives the same bytes, and the order of fields
 * and random draws fixes both the record layout and all later values. MapFile wraps one
 * CMapWriter: record(id) starts a record, numeric fields go through the returned archive and texts
 * through MapFile. write() builds the files and saves them in a fixed chain, Writer adding records
 * and bytes to the caller's figures.
 */
#include "CLegacyDataGenerator.h"

#include "CArchiveWriter.h"
#include "CLegacyRecords.h"
#include "CMapWriter.h"

#include <QDir>
#include <QStringList>
#include <QVector>
#include <QTextCodec>

#include <algorithm>
#include <iterator>

namespace {

constexpr qint32 firstDay = 1072911600; // 2004-01-01 00:00 in Poland
constexpr qint32 tenYears = 3652 * 86400;
constexpr int day = 86400;

// The same sequence on every machine: a small xorshift generator.
class Random
{
public:
    // The seed is multiplied and raised by one, so seed 0 starts from state 1 rather than zero, a
    // state xorshift would never leave.
    explicit Random(quint64 seed) : m_state(seed * 0x9E3779B97F4A7C15ULL + 1) {}

    quint32 next()
    {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 7;
        m_state ^= m_state << 17;
        // After the three shift-and-xor steps only the high 32 bits of the 64-bit state are
        // returned.
        return quint32(m_state >> 32);
    }
    // The result lies in 0..bound-1; bound must be positive.
    int below(int bound) { return int(next() % quint32(bound)); }
    // A percent of 20 is true for draws 0..19, about one call in five.
    bool chance(int percent) { return below(100) < percent; }
    template <size_t N>
    const char* pick(const char* const (&words)[N])
    {
        // The array size comes from the template, so every entry of any fixed word array can be
        // chosen.
        return words[below(int(N))];
    }

private:
    quint64 m_state;
};

const char* const firmKinds[] = {"Zakład Stolarski", "Przedsiębiorstwo Handlowo-Usługowe", "Hurtownia", "Firma Usługowa",
                                 "Sklep Spożywczy", "Spółdzielnia Pracy", "Pracownia Krawiecka", "Biuro Rachunkowe"};
const char* const firmNames[] = {"„Dąb”", "Żuraw", "Łęccy i Synowie", "Kowalski", "Wiśniewska", "Zielińscy", "O'Brien",
                                 "Grzegorz Brzęczyszczykiewicz", "Ślęża", "Źródło", "Pod Różą", "Bartłomiej Ćwikła"};
const char* const firmForms[] = {"sp. z o.o.", "S.A.", "s.c.", "", "", "sp.j."};
const char* const cities[] = {"Kraków", "Łódź", "Wrocław", "Gdańsk", "Żywiec", "Poznań", "Białystok", "Zielona Góra",
                              "Świnoujście", "Częstochowa", "Bielsko-Biała", "Gorzów Wielkopolski"};
const char* const streets[] = {"ul. Źródlana", "ul. Świętokrzyska", "al. Jerozolimskie", "ul. Łąkowa", "ul. Żeromskiego",
                               "pl. Grunwaldzki", "ul. Kościuszki", "os. Słoneczne"};
const char* const firstNames[] = {"Józef", "Łucja", "Grażyna", "Zbigniew", "Małgorzata", "Paweł", "Jędrzej", "Anna"};
const char* const lastNames[] = {"Łęcki", "Wójcik", "Kamiński", "Szczęsna", "Dąbrowski", "Żak", "Nowak", "Ćwiek"};
const char* const banks[] = {"Bank Spółdzielczy w Żywcu", "PKO BP S.A. o/Kraków", "Bank Pekao S.A.", ""};
const char* const notes[] = {"", "", "", "stały klient\tod 2005", "płaci przelewem;\r\nrabat 5%", "dostawa do magazynu 'B'",
                             "kontakt po 15:00"};
const char* const products[] = {"Krzesło bukowe", "Śruba M8 ocynkowana", "Usługa montażu", "Kabel YDY 3x2,5",
                                "Farba emulsyjna biała 10 l", "Drzwi wewnętrzne „Łódź” 80 cm", "Żarówka LED 9 W",
                                "Transport (zł/km)", "Gwóźdź 100 mm", "Płyta gipsowa 12,5 mm", "Klej do płytek",
                                "Konsultacja techniczna"};
const char* const units[] = {"szt.", "m", "godz.", "kg", "opak.", "km", "m²"};
const char* const vatTexts[] = {"23%", "8%", "5%", "0%", "zw."};
const int vatRates[] = {23, 8, 5, 0, 0};
const char* const payForms[][2] = {
    {"gotówka", "gotówką"}, {"przelew", "przelewem"}, {"karta płatnicza", "kartą płatniczą"}, {"kompensata", "kompensatą"}};
const char* const formats[][2] = {{"[nr]/[rrrr]", "rok"}, {"[nr]/[mm]/[rrrr]", "miesiąc"}, {"FV [nr]/[rr]", "rok"}};
const char* const provinces[] = {"dolnośląskie", "kujawsko-pomorskie", "lubelskie", "lubuskie", "łódzkie", "małopolskie",
                                 "mazowieckie", "opolskie", "podkarpackie", "podlaskie", "pomorskie", "śląskie",
                                 "świętokrzyskie", "warmińsko-mazurskie", "wielkopolskie", "zachodniopomorskie"};
const char* const countries[] = {"Polska", "Niemcy", "Czechy", "Słowacja", "Litwa", "Ukraina"};
const char* const closingTexts[] = {"Dziękujemy za zakupy.\r\nZapraszamy ponownie!",
                                    "Towar pozostaje własnością sprzedawcy do chwili zapłaty.",
                                    "Zwolnienie z VAT na podstawie art. 113 ust. 1 ustawy o VAT.",
                                    "Reklamacje przyjmujemy w ciągu 14 dni.\r\n\tDział obsługi klienta"};
const char* const correctionReasons[] = {"Zwrot towaru", "Błędna cena jednostkowa", "Rabat udzielony po sprzedaży",
                                         "Pomyłka w nazwie 'towaru'"};

// One data file's map whose records keep their texts in 8-bit or, for every
// other record, 16-bit characters.
class MapFile
{
public:
    // The version word is the class's current schema with the high bit 0x8000 added when the class
    // is versionable; the record count is fixed here, so callers must know it before writing.
    MapFile(const QByteArray& className, quint32 records)
        : m_map(className, quint16(CLegacyRecords::currentSchema(className)
                                   | (CLegacyRecords::isVersionable(className) ? 0x8000 : 0)),
                records)
    {
    }

    // The archive, ready for the fields of record `id` after its id.
    CArchiveWriter& record(qint32 id)
    {
        // Half of the records keep their texts in 16-bit characters, as
        // files written by the old program's later versions do.
        m_wide = id % 2 == 0;
        // Numbers written through the returned archive and texts written through text() land in
        // the same record, so their interleaving is the field order; text() needs a prior record()
        // call.
        m_archive = &m_map.record(id);
        return *m_archive;
    }

    CArchiveWriter& text(const QString& value)
    {
        if (m_wide)
            return m_archive->wideText(value);
        // Narrow records encode the text to Windows-1250 bytes before writing.
        return m_archive->text(m_codec->fromUnicode(value));
    }
    CArchiveWriter& text(const char* utf8) { return text(QString::fromUtf8(utf8)); }

    const CMapWriter& map() const { return m_map; }

private:
    CMapWriter m_map;
    CArchiveWriter* m_archive = nullptr;
    bool m_wide = false;
    QTextCodec* m_codec = QTextCodec::codecForName("Windows-1250");
};

QString digits(Random& random, int count)
{
    // One draw per digit; a count of 0 gives an empty string.
    QString text;
    for (int i = 0; i < count; ++i)
        text += QChar(u'0' + random.below(10));
    return text;
}

// The sixteen texts of a buyer or seller, firm to additional.
void partyTexts(MapFile& file, Random& random)
{
    // The city is drawn first but written as the seventh text; moving this draw would change every
    // value drawn after it.
    const QString city = QString::fromUtf8(random.pick(cities));
    file.text(QStringLiteral("%1 %2 %3")
                  .arg(QString::fromUtf8(random.pick(firmKinds)), QString::fromUtf8(random.pick(firmNames)),
                       QString::fromUtf8(random.pick(firmForms)))
                  .trimmed());
    file.text(digits(random, 3) + QLatin1Char('-') + digits(random, 3) + QLatin1Char('-') + digits(random, 2)
              + QLatin1Char('-') + digits(random, 2));
    // Optional parts are still written as empty texts, so every record holds all sixteen in the
    // same order.
    file.text(random.chance(60) ? digits(random, 9) : QString());
    const char* bank = random.pick(banks);
    file.text(bank);
    // The account number is filled only when the drawn bank name has characters.
    file.text(*bank ? digits(random, 2) + QLatin1Char(' ') + digits(random, 4) + QLatin1Char(' ') + digits(random, 4)
                          + QLatin1Char(' ') + digits(random, 4) + QLatin1Char(' ') + digits(random, 4)
                    : QString());
    QString address = QString::fromUtf8(random.pick(streets)) + QLatin1Char(' ') + QString::number(1 + random.below(120));
    // One address in five gets a second line after CRLF.
    if (random.chance(20))
        address += QStringLiteral("\r\nlok. ") + QString::number(1 + random.below(30));
    file.text(address);
    file.text(city);
    file.text(digits(random, 2) + QLatin1Char('-') + digits(random, 3));
    file.text(random.chance(70) ? digits(random, 2) + QLatin1Char(' ') + digits(random, 7) : QString());
    file.text(random.chance(10) ? digits(random, 2) + QLatin1Char(' ') + digits(random, 7) : QString());
    file.text(random.chance(50) ? QStringLiteral("biuro%1@firma.example").arg(random.below(1000)) : QString());
    file.text(random.chance(15) ? QStringLiteral("www.firma%1.example").arg(random.below(1000)) : QString());
    file.text(random.pick(firstNames));
    file.text(random.pick(lastNames));
    file.text(random.chance(5) ? digits(random, 11) : QString());
    file.text(random.pick(notes));
}

// A time of day in working hours on the day `dayStart`.
qint32 workingTime(Random& random, qint32 dayStart)
{
    // Times run from 7:00 after dayStart for up to ten hours; a draw of 3600 gives 8:00.
    return dayStart + 7 * 3600 + random.below(10 * 3600);
}

struct Counts
{
    int invoices = 0;
    int lines = 0;
    int buyers = 0;
    int products = 0;
    int sellers = 3;
    int corrections = 0;
};

class Writer
{
public:
    Writer(const QString& dataPath, CLegacyDataGenerator::Figures* figures, QString* error)
        : m_dataPath(dataPath), m_figures(figures), m_error(error)
    {
    }

    // On failure the message names the path and the figures keep no trace of this file.
    bool save(const char* fileName, const MapFile& file, int records)
    {
        const QString path = m_dataPath + QLatin1Char('/') + QLatin1String(fileName);
        if (!file.map().save(path)) {
            *m_error = QStringLiteral("cannot write %1").arg(path);
            return false;
        }
        m_figures->records += records;
        m_figures->bytes += file.map().bytes().size();
        return true;
    }

private:
    QString m_dataPath;
    CLegacyDataGenerator::Figures* m_figures;
    QString* m_error;
};

MapFile parties(const QByteArray& className, int count, quint64 seed)
{
    MapFile file(className, quint32(count));
    Random random(seed);
    // Sellers add a format number first, a 0/1 value after the province pair, and a format pattern
    // at the end where buyers write a number.
    const bool seller = className == "CSeller";
    for (int id = 1; id <= count; ++id) {
        CArchiveWriter& w = file.record(id);
        if (seller)
            w.int32(1 + random.below(int(std::size(formats))));
        w.int32(1 + random.below(int(std::size(provinces)))).int32(1);
        if (seller)
            w.int32(random.below(2));
        // The second time falls 0..399 days after the first.
        const qint32 created = firstDay + random.below(tenYears);
        w.time(created).time(created + random.below(400) * day);
        partyTexts(file, random);
        if (seller)
            file.text(QString::fromUtf8(formats[id % std::size(formats)][0]));
        else
            w.real(random.chance(20) ? random.below(20) / 2.0 : 0.0);
    }
    return file;
}

MapFile productFile(int count, quint64 seed)
{
    MapFile file("CProduct", quint32(count));
    Random random(seed);
    for (int id = 1; id <= count; ++id) {
        CArchiveWriter& w = file.record(id);
        const int rate = random.below(int(std::size(vatRates)));
        // Net prices run from 50 to 500049 cents.
        const int cents = 50 + random.below(500000);
        w.real(cents / 100.0).int32(vatRates[rate]);
        file.text(vatTexts[rate]);
        const qint32 created = firstDay + random.below(tenYears);
        w.wideTime(created).wideTime(created + random.below(100) * day);
        QString name = QString::fromUtf8(random.pick(products));
        if (random.chance(50))
            name += QStringLiteral(" nr %1").arg(id);
        file.text(name);
        file.text(random.chance(40) ? QStringLiteral("PKWiU %1.%2.%3").arg(10 + random.below(80)).arg(random.below(100)).arg(random.below(100))
                                    : QString());
        file.text(random.pick(units));
        file.text(random.chance(10) ? QStringLiteral("na zamówienie,\r\nczas realizacji 7 dni") : QString());
        file.text(QStringLiteral("SYM-%1").arg(id));
        // The gross unit price is the net cents raised by the rate and rounded to whole cents:
        // 1000 cents at 8% gives 1080, written as 10.80.
        w.int32(random.below(2)).int32(0).int32(1).real(qRound(cents * (100 + vatRates[rate]) / 100.0) / 100.0);
    }
    return file;
}

MapFile namedFile(const QByteArray& className, const char* const* names, int count)
{
    MapFile file(className, quint32(count));
    // Record id takes entry id-1, so count must not exceed the array's length; no draws are made.
    for (int id = 1; id <= count; ++id) {
        file.record(id);
        file.text(names[id - 1]);
    }
    return file;
}

MapFile pairFile(const QByteArray& className, const char* const (*pairs)[2], int count)
{
    MapFile file(className, quint32(count));
    for (int id = 1; id <= count; ++id) {
        file.record(id);
        file.text(pairs[id - 1][0]);
        file.text(pairs[id - 1][1]);
    }
    return file;
}

MapFile closingTextFile(int count, quint64 seed)
{
    MapFile file("CEndText", quint32(count));
    Random random(seed);
    for (int id = 1; id <= count; ++id) {
        const qint32 created = firstDay + random.below(tenYears);
        file.record(id).time(created).time(created + random.below(30) * day);
        file.text(random.pick(closingTexts));
    }
    return file;
}

} // namespace

bool CLegacyDataGenerator::write(const QString& dataPath, int invoices, Figures* figures, QString* error)
{
    *figures = Figures();
    if (!QDir().mkpath(dataPath)) {
        *error = QStringLiteral("cannot make %1").arg(dataPath);
        return false;
    }
    Writer writer(dataPath, figures, error);
    Counts counts;
    counts.invoices = invoices;
    // Floors of 20 buyers and 30 products apply for small runs; 800 invoices give 100 buyers, 40
    // products and 40 corrections.
    counts.buyers = std::max(20, invoices / 8);
    counts.products = std::max(30, invoices / 20);
    counts.corrections = invoices / 20;

    // The documents first: their lines and copies follow from them.
    Random random(1);
    // Line counts are drawn before any map exists because the line and product maps need their
    // record counts at construction.
    QVector<quint8> lineCounts(invoices);
    QVector<qint32> documentDays(invoices);
    for (int i = 0; i < invoices; ++i) {
        // One plus two draws of 0..3 gives 1..7 lines, which fits quint8.
        lineCounts[i] = quint8(1 + random.below(4) + random.below(4));
        counts.lines += lineCounts[i];
        // Invoices are spread evenly over the span: with 10 invoices, index 5 lands half of
        // tenYears after firstDay. The product is taken in 64 bits because tenYears times the
        // index exceeds 32 bits.
        documentDays[i] = firstDay + qint32(qint64(tenYears) * i / std::max(1, invoices));
    }
    // Odd-numbered invoices carry a closing text, so 5 invoices need 3.
    const int withClosingText = (invoices + 1) / 2;

    MapFile documents("CInvoice", quint32(invoices));
    MapFile documentLines("CInvoiceProductMisc", quint32(counts.lines));
    MapFile documentProducts("CProduct", quint32(counts.lines));
    MapFile reasons("CInvoiceCorrectMisc", quint32(counts.corrections));
    int line = 0;
    int correction = 0;
    for (int id = 1; id <= invoices; ++id) {
        // Rounds down to whole days since the epoch, then moves back one hour.
        const qint32 dayStart = documentDays[id - 1] - documentDays[id - 1] % day - 3600;
        // With 100 invoices, ids 20, 40, 60, 80 and 100 correct, exactly the five reason records;
        // the counter check keeps the reasons map from overflowing.
        const bool corrects = correction < counts.corrections && id % 20 == 0;
        qint64 netCents = 0;
        qint64 grossCents = 0;
        // All lines draw from the one generator in a fixed order, so adding or moving a draw
        // changes every later record.
        for (int l = 0; l < lineCounts[id - 1]; ++l) {
            ++line;
            const int rate = random.below(int(std::size(vatRates)));
            const int cents = 50 + random.below(200000);
            const double amount = random.chance(80) ? 1 + random.below(20) : (1 + random.below(40)) / 4.0;
            const double reduct = random.chance(15) ? random.below(30) : 0.0;
            // 1000 cents, amount 2, reduction 10 and rate 23 give 1800 net and 2214 gross cents;
            // gross divides by 10000 because it applies two percentages.
            netCents += qRound64(cents * amount * (100 - reduct) / 100.0);
            grossCents += qRound64(cents * amount * (100 - reduct) * (100 + vatRates[rate]) / 10000.0);
            // Each line stores its invoice id and its own running line number.
            documentLines.record(line).int32(id).int32(line).real(corrects ? -amount : amount).real(reduct);

            CArchiveWriter& w = documentProducts.record(line);
            w.real(cents / 100.0).int32(vatRates[rate]);
            documentProducts.text(vatTexts[rate]);
            w.wideTime(dayStart).wideTime(dayStart);
            documentProducts.text(QString::fromUtf8(random.pick(products)));
            documentProducts.text(random.chance(40) ? QStringLiteral("PKWiU 31.01.12") : QString());
            documentProducts.text(random.pick(units));
            documentProducts.text(QString());
            // The symbol names one of the products saved to Product.dat.
            documentProducts.text(QStringLiteral("SYM-%1").arg(1 + random.below(counts.products)));
            w.int32(0).int32(0).int32(1).real(qRound(cents * (100 + vatRates[rate]) / 100.0) / 100.0);
        }
        if (corrects) {
            ++correction;
            reasons.record(correction).int32(id);
            reasons.text(random.pick(correctionReasons));
        }

        CArchiveWriter& w = documents.record(id);
        const int format = 1 + random.below(int(std::size(formats)));
        // Its copies of the seller and buyer carry its own id.
        w.int32(id).int32(1 + random.below(counts.sellers)).int32(id).int32(1 + random.below(int(std::size(payForms))));
        // Odd invoice n points at closing text (n+1)/2, even ones at 0: invoices 1, 3 and 5 use
        // texts 1, 2 and 3.
        w.int32(id % 2 == 1 ? (id + 1) / 2 : 0).int32(id).int32(format);
        const qint32 created = workingTime(random, dayStart);
        // Creation in working hours, creation plus 0..2 days, the day start, and the day start
        // less 0..2 days; then the day start plus 7, 14, 21 or 28 days.
        w.time(created).time(created + random.below(3) * day).time(dayStart).time(dayStart - random.below(3) * day);
        w.time(dayStart + (7 + random.below(4) * 7) * day);
        documents.text(random.pick(cities));
        w.int32(random.chance(85) ? 1 : 0).real(netCents / 100.0).real(grossCents / 100.0);
        // Correcting invoices write 2 and the previous invoice's id here; others write zeros.
        w.int32(corrects ? 2 : 0).int32(corrects ? id - 1 : 0).int32(0).int32(14);
        documents.text(random.chance(30) ? QStringLiteral("płatne w ciągu 14 dni") : QString());
        w.int32(1);
    }

    const int closingCount = int(std::size(closingTexts));
    MapFile documentClosingTexts("CEndText", quint32(withClosingText));
    for (int id = 1; id <= withClosingText; ++id) {
        // Text id is dated by invoice 2·id−1, at zero-based index id*2-2, clamped to the last
        // invoice.
        const qint32 dayStart = documentDays[qMin(invoices - 1, id * 2 - 2)];
        documentClosingTexts.record(id).time(dayStart).time(dayStart);
        // Texts cycle by id modulo the four entries, so text 1 uses the second.
        documentClosingTexts.text(closingTexts[id % closingCount]);
    }

    // The chain stops at the first failed save, leaving files already written and figures holding
    // only their totals; seeds 2..7 give each generated file its own fixed sequence.
    return writer.save("Invoice.dat", documents, invoices)
        && writer.save("InvoiceProductMisc.dat", documentLines, counts.lines)
        && writer.save("InvoiceProduct.dat", documentProducts, counts.lines)
        && writer.save("InvoiceCorrectMisc.dat", reasons, counts.corrections)
        && writer.save("InvoiceEndText.dat", documentClosingTexts, withClosingText)
        && writer.save("InvoiceBuyer.dat", parties("CBuyer", invoices, 2), invoices)
        && writer.save("InvoiceSeller.dat", parties("CSeller", invoices, 3), invoices)
        && writer.save("Buyer.dat", parties("CBuyer", counts.buyers, 4), counts.buyers)
        && writer.save("Seller.dat", parties("CSeller", counts.sellers, 5), counts.sellers)
        && writer.save("Product.dat", productFile(counts.products, 6), counts.products)
        && writer.save("EndText.dat", closingTextFile(closingCount, 7), closingCount)
        && writer.save("Country.dat", namedFile("CCountry", countries, int(std::size(countries))), int(std::size(countries)))
        && writer.save("Province.dat", namedFile("CProvince", provinces, int(std::size(provinces))), int(std::size(provinces)))
        && writer.save("PayForm.dat", pairFile("CPayForm", payForms, int(std::size(payForms))), int(std::size(payForms)))
        && writer.save("InvoiceIndexFormat.dat", pairFile("CInvoiceIndexFormat", formats, int(std::size(formats))),
                       int(std::size(formats)));
}
