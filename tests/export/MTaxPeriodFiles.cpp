/*
 * Seeds a test database with sellers, buyers, currency ratings and invoices, writes tax register
 * runs and JPK files for them, and compares each document's share of those outputs with expected
 * strings. openWithSellers must come first: it sets the Polish locale, opens the database and
 * records seller snapshots and buyer ids. addDocument then records invoices by number, and
 * writeFiles builds one register run and files per "label seller" key. compareDocument reads these
 * keys back, drawing rows from the register table and the XML elements. XML parsing is cached per
 * file and element, and every written file can finally be validated against its schema.
 */
#include "MTaxPeriodFiles.h"

#include "MJpkTestFile.h"
#include "MTaxTestSeller.h"
#include "data/tax/MRegisterData.h"

#include <QtTest>

QString MTaxPeriodFiles::money(const QString& column)
{
    // Produces an SQLite expression that formats a column to two decimals, e.g. money("netto")
    // gives printf('%.2f', netto), so 12.3 reads "12.30".
    return QStringLiteral("printf('%.2f', ") + column + QLatin1Char(')');
}

QDate MTaxPeriodFiles::firstDay(const QString& month)
{
    // The month is expected as "MM.yyyy"; any other form gives an invalid QDate.
    return QDate::fromString(QStringLiteral("01.") + month, QStringLiteral("dd.MM.yyyy"));
}

double MTaxPeriodFiles::fieldSum(const QStringList& rows, const QString& field)
{
    double sum = 0.0;
    for (const QString& row : rows) {
        const QString value = MJpkTestFile::part(row, field);
        if (value != QLatin1String("<none>"))
            sum += value.toDouble();
    }
    return sum;
}

QVariantMap MTaxPeriodFiles::toBuyer(const char* buyer, const char* put, const char* sold, QVariantMap fields) const
{
    // The buyer key is looked up in m_buyers, "PL" or "DE" as filled by openWithSellers.
    fields.insert({{QStringLiteral("id_buyer"), m_buyers.value(QLatin1String(buyer))},
                   {QStringLiteral("date_put"), QLatin1String(put)}});
    // An empty sold string leaves date_sell out, and addDocument then uses the put date.
    if (*sold)
        fields.insert(QStringLiteral("date_sell"), QLatin1String(sold));
    return fields;
}

QString MTaxPeriodFiles::fields(const QString& line, const QStringList& names)
{
    QStringList found;
    for (const QString& piece : line.split(QLatin1Char(';'))) {
        const QString name = piece.section(QLatin1Char('='), 0, 0);
        // Fields named K_, P_13 or P_14 are always kept, so amounts are compared even when not
        // listed, e.g. "K_19=1;X=2;Y=3" with names {X} gives "K_19=1;X=2", in line order.
        if (names.contains(name) || name.startsWith(QLatin1String("K_")) || name.startsWith(QLatin1String("P_13"))
            || name.startsWith(QLatin1String("P_14")))
            found << piece;
    }
    return found.join(QLatin1Char(';'));
}

QStringList MTaxPeriodFiles::linesOf(const QStringList& lines, const QString& numberField, const QString& number)
{
    QStringList found;
    for (const QString& line : lines) {
        if (MJpkTestFile::part(line, numberField) == number)
            found << line;
    }
    return found;
}

QString MTaxPeriodFiles::registerRows(int run, int id)
{
    // One text per rate, "rate:netto:vat:brutto" such as "23%:20.00:4.60:24.60", ordered by
    // vat_kind descending and then by rate, and joined with ';'.
    return MTestDatabase::rows(QStringLiteral("SELECT vat_text || ':' || %1 || ':' || %2 || ':' || %3 "
                                              "FROM __invoice_vat_summary WHERE id = %4 AND id_invoice = %5 "
                                              "ORDER BY vat_kind DESC, vat_val")
                                   .arg(money("netto"), money("vat"), money("brutto"))
                                   .arg(run)
                                   .arg(id))
        .join(QLatin1Char(';'));
}

QString MTaxPeriodFiles::runTotals(int run)
{
    // Totals over the whole run come back as "netto|vat|brutto"; the query yields one row, so
    // joining with an empty string gives it as it stands.
    return MTestDatabase::rows(QStringLiteral("SELECT %1 || '|' || %2 || '|' || %3 FROM __invoice_vat_summary "
                                              "WHERE id = %4")
                                   .arg(money("SUM(netto)"), money("SUM(vat)"), money("SUM(brutto)"))
                                   .arg(run))
        .join(QString());
}

bool MTaxPeriodFiles::openWithSellers()
{
    // Set before anything is written, since amounts and dates in the outputs can depend on the
    // default locale.
    QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland));
    m_db = std::make_unique<MTestDatabase>();
    if (!m_db->isOpen()) {
        qWarning("%s", qPrintable(m_db->errorText()));
        return false;
    }
    // Old sellers are removed so that ids 1 and 2 added below are the only ones.
    if (!MTestDatabase::exec(QStringLiteral("DELETE FROM seller")))
        return false;
    addSeller(1, QStringLiteral("Sprzedawca S.A."), QStringLiteral("525-000-12-56"));
    addSeller(2, QStringLiteral("Usługi Jan Nowak"), QStringLiteral("778-123-45-63"));
    m_buyers.insert(QStringLiteral("PL"),
                    addBuyer(QStringLiteral("Nabywca Sp. z o.o."), QStringLiteral("PL 526-000-12-46"), QString()));
    m_buyers.insert(QStringLiteral("DE"),
                    addBuyer(QStringLiteral("Kunde GmbH"), QStringLiteral("DE811128135"), QStringLiteral("Niemcy")));
    return true;
}

void MTaxPeriodFiles::addSeller(int id, const QString& firm, const QString& nip)
{
    m_sellerSnapshots.insert(id, MTaxTestSeller::add(id, firm, nip));
}

int MTaxPeriodFiles::addBuyer(const QString& firm, const QString& nip, const QString& country)
{
    // With no country name the id is 0; a missing country warns and leaves an id below 1 in the
    // buyer row.
    const int idCountry =
        country.isEmpty() ? 0
                          : MTestDatabase::value(QStringLiteral("SELECT id FROM country WHERE name = '%1'").arg(country))
                                .toInt();
    if (!country.isEmpty() && idCountry < 1)
        qWarning("no country %s", qPrintable(country));
    return int(MTestDatabase::insert(QStringLiteral("invoice_buyer"), {{QStringLiteral("firm"), firm},
                                                                         {QStringLiteral("nip"), nip},
                                                                         {QStringLiteral("address"), QStringLiteral("Straße 1")},
                                                                         {QStringLiteral("city"), QStringLiteral("Miasto")},
                                                                         {QStringLiteral("zipcode"), QStringLiteral("10115")},
                                                                         {QStringLiteral("id_country"), idCountry}}));
}

int MTaxPeriodFiles::addRating(const QString& value, const QString& date)
{
    // One rating converting 1 unit of currency 1 into currency 0; writeFiles passes currency 1 for
    // EUR.
    return int(MTestDatabase::insert(QStringLiteral("invoice_currency_rating"),
                                     {{QStringLiteral("bank_name"), QStringLiteral("NBP")},
                                      {QStringLiteral("id_currency_from"), 1},
                                      {QStringLiteral("id_currency_to"), 0},
                                      {QStringLiteral("rating_date"), date},
                                      {QStringLiteral("currency_amount_from"), 1},
                                      {QStringLiteral("currency_value"), value},
                                      {QStringLiteral("table_name"), QString(QStringLiteral("NBP ") + date)}}));
}

int MTaxPeriodFiles::addDocument(const QString& number, int seller, int kind, const QString& lines, QVariantMap fields)
{
    // Date-only values gain " 00:00:00" so they are stored as date-times.
    for (const char* day : {"date_put", "date_sell"}) {
        if (fields.contains(QLatin1String(day)))
            fields.insert(QLatin1String(day), QString(fields.value(QLatin1String(day)).toString() + QStringLiteral(" 00:00:00")));
    }
    // date_sell starts as the put date and is replaced by the copy loop below when the fields
    // carry their own. count_from_netto is 1 when the text starts with "n" or contains " n", i.e.
    // when a price token is net-based.
    QVariantMap row{{QStringLiteral("invoice_kind"), kind},
                    {QStringLiteral("id_seller_base"), seller},
                    {QStringLiteral("id_seller"), m_sellerSnapshots.value(seller)},
                    {QStringLiteral("invoice_index_string"), number},
                    {QStringLiteral("date_sell"), fields.value(QStringLiteral("date_put"))},
                    {QStringLiteral("summary_count"), 0},
                    {QStringLiteral("count_from_netto"), lines.startsWith(QLatin1String("n"))
                                                             || lines.contains(QLatin1String(" n")) ? 1 : 0}};
    for (auto it = fields.cbegin(); it != fields.cend(); ++it)
        row.insert(it.key(), it.value());
    const int id = int(MTestDatabase::insert(QStringLiteral("invoice"), row));
    // Rate texts missing from this map store vat 0, as "o.o." does.
    static const QMap<QString, int> rates{{QStringLiteral("0%"), 0}, {QStringLiteral("5%"), 5},
                                          {QStringLiteral("8%"), 8}, {QStringLiteral("23%"), 23},
                                          {QStringLiteral("o.o."), 0}};
    for (const QString& line : lines.split(QLatin1Char('|'), Qt::SkipEmptyParts)) {
        // A line is space-separated: quantity, an ignored token, the basis letter followed by
        // "price/price[/profit]", the rate, and an optional discount whose first character is
        // dropped. For example "2 x n10/12.3 23% -10%" stores netto 10, brutto 12.3, profit 0, vat
        // 23, reduct 10 and reduct_percent 1.
        const QStringList parts = line.split(QLatin1Char(' '));
        const QString quantity = parts[0];
        const QChar basis = parts[2].at(0);
        const QStringList prices = parts[2].mid(1).split(QLatin1Char('/'));
        const QString rate = parts[3];
        const QString discount = parts.value(4).mid(1);
        // Any basis letter other than 'n' means the first price is gross and the second net.
        const bool net = basis == QLatin1Char('n');
        const int idProduct = int(MTestDatabase::insert(
            QStringLiteral("invoice_product"),
            {{QStringLiteral("name"), QString(QStringLiteral("Pozycja ") + rate)},
             {QStringLiteral("unit"), QStringLiteral("szt.")},
             {QStringLiteral("netto_price"), net ? prices[0] : prices[1]},
             {QStringLiteral("brutto_price"), net ? prices[1] : prices[0]},
             {QStringLiteral("profit_brutto"), prices.value(2, QStringLiteral("0"))},
             {QStringLiteral("vat"), rates.value(rate)},
             {QStringLiteral("vat_text"), rate},
             {QStringLiteral("count_from_netto"), net ? 1 : 0}}));
        MTestDatabase::insert(QStringLiteral("invoice_product_misc"),
                              {{QStringLiteral("id_invoice"), id},
                               {QStringLiteral("id_product"), idProduct},
                               {QStringLiteral("amount"), quantity},
                               {QStringLiteral("reduct"), discount.isEmpty() ? QStringLiteral("0") : QString(discount).remove(QLatin1Char('%'))},
                               {QStringLiteral("reduct_percent"), discount.endsWith(QLatin1Char('%')) ? 1 : 0}});
    }
    // A repeated number replaces the earlier id, so compareDocument finds only the last one.
    m_ids.insert(number, id);
    return id;
}

void MTaxPeriodFiles::writeFiles(const QString& label, int seller, const QDate& from, const QDate& to,
                                const QList<int>& ids, const QStringList& currencies)
{
    // Runs and files are keyed "label seller", the same key compareDocument builds.
    const QString key = label + QLatin1Char(' ') + QString::number(seller);
    m_runs.insert(key, MRegisterData::build(from, to, {QString::number(seller)}));
    // A run id of 0 or below ends the function here, before any file is written.
    QVERIFY(m_runs.value(key) > 0);
    for (int version : {2, 3}) {
        MJpkVatRequest request;
        request.version = version;
        request.ids = ids;
        request.idSeller = seller;
        request.dateFrom = from;
        request.dateTo = to;
        request.officeCode = QStringLiteral("1403");
        // The path is recorded before writing, so the schema check also covers a file whose write
        // failed.
        const QString file = m_db->path(QStringLiteral("jpk_vat%1_%2_%3.xml").arg(version).arg(label).arg(seller));
        (version == 2 ? m_vat2 : m_vat3).insert(key, file);
        const MJpkVatWriter::Result result = MJpkVatWriter::write(file, request);
        QVERIFY2(result.outcome == MJpkVatWriter::Outcome::Written, qPrintable(key + QLatin1Char(' ') + result.message));
        // Only version 3 results are kept.
        if (version == 3)
            m_vatResults.insert(key, result);
    }
    for (const QString& currency : currencies) {
        MJpkFaRequest request;
        request.ids = ids;
        // EUR maps to currency id 1, as addRating stores it; any other symbol maps to 0.
        request.idCurrency = currency == QLatin1String("EUR") ? 1 : 0;
        request.currencySymbol = currency;
        request.dateFrom = from;
        request.dateTo = to;
        request.officeCode = QStringLiteral("1403");
        request.idSeller = seller;
        const QString file = m_db->path(QStringLiteral("jpk_fa_%1_%2_%3.xml").arg(label).arg(seller).arg(currency));
        const QString faKey = key + QLatin1Char(' ') + currency;
        m_fa.insert(faKey, file);
        m_faResults.insert(faKey, MJpkFaWriter::write(file, request));
        QCOMPARE(m_faResults.value(faKey).outcome, MJpkFaWriter::Outcome::Written);
    }
}


QStringList MTaxPeriodFiles::elements(const QString& file, const QString& element)
{
    const QString key = file + QLatin1Char('|') + element;
    // Each file and element pair is parsed once, and later calls return the stored list.
    if (!m_elements.contains(key))
        m_elements.insert(key, MJpkTestFile::elements(file, element));
    return m_elements.value(key);
}


void MTaxPeriodFiles::compareDocument(const QString& number, const QStringList& labels, const QStringList& vatNames,
                                      const QStringList& faNames, const QString& registerRows, const QString& jpkVat,
                                      const QString& jpkFa)
{
    const int id = m_ids.value(number);
    // A number never passed to addDocument gives id 0 and stops the comparison.
    QVERIFY(id > 0);
    const QString seller =
        MTestDatabase::value(QStringLiteral("SELECT id_seller_base FROM invoice WHERE id = %1").arg(id)).toString();

    QStringList inRegister;
    QStringList inVat;
    QStringList inFa;
    for (const QString& label : labels) {
        const QString key = label + QLatin1Char(' ') + seller;
        // Labels with no run for this document's seller add nothing.
        if (!m_runs.contains(key))
            continue;
        // Register rows are listed only when the run holds some for this invoice, each prefixed
        // with the label.
        const QString rows = MTaxPeriodFiles::registerRows(m_runs.value(key), id);
        if (!rows.isEmpty())
            inRegister << label + QLatin1Char(' ') + rows;
        const QStringList vat3 = linesOf(elements(m_vat3.value(key), QStringLiteral("SprzedazWiersz")),
                                         QStringLiteral("DowodSprzedazy"), number);
        const QStringList vat2 = linesOf(elements(m_vat2.value(key), QStringLiteral("SprzedazWiersz")),
                                         QStringLiteral("DowodSprzedazy"), number);
        // Both file versions must hold the same number of rows for the document.
        QCOMPARE(vat2.size(), vat3.size());
        for (int row = 0; row < vat3.size(); ++row) {
            const QString picked = fields(vat3[row], vatNames);
            // Both variants carry the same row.
            QCOMPARE(fields(vat2[row], vatNames), picked);
            inVat << label + QLatin1Char(' ') + picked;
        }
        // Only the PLN file of a run is compared; a run without one contributes no JPK_FA rows.
        const QString fa = m_fa.value(key + QStringLiteral(" PLN"));
        if (fa.isEmpty())
            continue;
        for (const QString& line : linesOf(elements(fa, QStringLiteral("Faktura")), QStringLiteral("P_2A"), number))
            inFa << label + QLatin1Char(' ') + fields(line, faNames);
    }
    // Each expected string is the label-prefixed parts joined with " | ", e.g. "a
    // 23%:10.00:2.30:12.30" when only run a holds the invoice.
    QCOMPARE(inRegister.join(QStringLiteral(" | ")), registerRows);
    QCOMPARE(inVat.join(QStringLiteral(" | ")), jpkVat);
    QCOMPARE(inFa.join(QStringLiteral(" | ")), jpkFa);
}

void MTaxPeriodFiles::compareEveryFileWithItsSchema()
{
    // An empty error text means the file passed its schema.
    for (const QString& file : m_vat2)
        QCOMPARE(MJpkTestFile::schemaErrors(file, QStringLiteral("Schemat_JPK_VAT(2)_v1-0.xsd")), QString());
    for (const QString& file : m_vat3)
        QCOMPARE(MJpkTestFile::schemaErrors(file, QStringLiteral("Schemat_JPK_VAT(3)_v1-1.xsd")), QString());
    for (const QString& file : m_fa)
        QCOMPARE(MJpkTestFile::schemaErrors(file, QStringLiteral("Schemat_JPK_FA(1)_v1-0.xsd")), QString());
}
