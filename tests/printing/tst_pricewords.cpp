/*
 * Checks MPriceWords::text, which writes an amount as Polish words, in two ways. A table of fixed
 * amounts with their expected strings covers the full form, with grosze either as an n/100
 * fraction or in words, and the short form. The short form gives one three-letter piece per digit,
 * joined by asterisks. A second check sends 300 random whole amounts through the num2words Python
 * library in a child process. It compares the words after both sides are normalised.
 */
#include "MTestEnvironment.h"
#include "data/paper/MPriceWords.h"

#include <QApplication>
#include <QProcess>
#include <QRandomGenerator>
#include <QtTest>

// The amount to pay in Polish words, in full (grosze as a fraction or in words) and short.
class TestPriceWords : public QObject
{
    Q_OBJECT

private slots:
    void words_data();
    void words();
    void wordsAgreeWithNum2words();
};

void TestPriceWords::words_data()
{
    QTest::addColumn<double>("price");
    QTest::addColumn<bool>("fullWords");
    QTest::addColumn<bool>("fullCents");
    QTest::addColumn<QString>("currency");
    QTest::addColumn<QString>("expected");

    const QString pln = QStringLiteral("PLN");
    // Every row added through this lambda uses PLN. The last two rows are added directly so that
    // they can vary the currency.
    auto row = [&](const char* name, double price, bool fullWords, bool fullCents, const char* expected) {
        QTest::newRow(name) << price << fullWords << fullCents << pln << QString::fromUtf8(expected);
    };

    row("1234.56 fraction", 1234.56, true, false, "jeden tysiąc dwieście trzydzieści cztery PLN 56/100");
    row("1234.56 grosze in words", 1234.56, true, true, "jeden tysiąc dwieście trzydzieści cztery PLN pięćdziesiąt sześć gr.");
    row("0 fraction", 0.0, true, false, "zero PLN 00/100");
    row("0 grosze in words", 0.0, true, true, "zero PLN zero gr.");
    row("0.20 grosze in words", 0.20, true, true, "zero PLN dwadzieścia gr.");
    row("0.15 grosze in words", 0.15, true, true, "zero PLN piętnaście gr.");
    row("0.01 grosze in words", 0.01, true, true, "zero PLN jeden gr.");
    row("12.05 fraction", 12.05, true, false, "dwanaście PLN 05/100");
    row("12.05 grosze in words", 12.05, true, true, "dwanaście PLN pięć gr.");
    // These rows cover the forms of the group noun: a count of 1 takes "milion", 2–4 take
    // "miliony" (22 gives "tysiące"), and 5 or more take "milionów". A count ending in 12 or 21,
    // such as 112 or 21, takes "tysięcy".
    row("1000000", 1000000.0, true, false, "jeden milion PLN 00/100");
    row("2000000", 2000000.0, true, false, "dwa miliony PLN 00/100");
    row("5000000", 5000000.0, true, false, "pięć milionów PLN 00/100");
    row("101000", 101000.0, true, false, "sto jeden tysięcy PLN 00/100");
    row("21000", 21000.0, true, false, "dwadzieścia jeden tysięcy PLN 00/100");
    row("22000", 22000.0, true, false, "dwadzieścia dwa tysiące PLN 00/100");
    row("112000", 112000.0, true, false, "sto dwanaście tysięcy PLN 00/100");
    row("10000", 10000.0, true, false, "dziesięć tysięcy PLN 00/100");
    row("1000500", 1000500.0, true, false, "jeden milion pięćset PLN 00/100");
    row("15", 15.0, true, false, "piętnaście PLN 00/100");
    row("10", 10.0, true, false, "dziesięć PLN 00/100");
    row("120", 120.0, true, false, "sto dwadzieścia PLN 00/100");
    row("1000", 1000.0, true, false, "jeden tysiąc PLN 00/100");
    // A large amount with 99 grosze checks that converting from double still gives the exact
    // fraction.
    row("999999999.99", 999999999.99, true, false,
        "dziewięćset dziewięćdziesiąt dziewięć milionów dziewięćset dziewięćdziesiąt dziewięć tysięcy "
        "dziewięćset dziewięćdziesiąt dziewięć PLN 99/100");
    row("1234567890.12", 1234567890.12, true, false,
        "jeden miliard dwieście trzydzieści cztery miliony pięćset sześćdziesiąt siedem tysięcy "
        "osiemset dziewięćdziesiąt PLN 12/100");
    row("1000000000", 1000000000.0, true, false, "jeden miliard PLN 00/100");
    row("2000000000", 2000000000.0, true, false, "dwa miliardy PLN 00/100");
    row("5000000000", 5000000000.0, true, false, "pięć miliardów PLN 00/100");
    row("12000000000", 12000000000.0, true, false, "dwanaście miliardów PLN 00/100");
    row("21000000000", 21000000000.0, true, false, "dwadzieścia jeden miliardów PLN 00/100");
    row("1000000500", 1000000500.0, true, false, "jeden miliard pięćset PLN 00/100");
    row("999999999999.99", 999999999999.99, true, true,
        "dziewięćset dziewięćdziesiąt dziewięć miliardów dziewięćset dziewięćdziesiąt dziewięć milionów "
        "dziewięćset dziewięćdziesiąt dziewięć tysięcy dziewięćset dziewięćdziesiąt dziewięć PLN "
        "dziewięćdziesiąt dziewięć gr.");
    // A negative amount is written as its absolute value, with no word for the sign.
    row("negative as absolute value", -1234.56, true, false, "jeden tysiąc dwieście trzydzieści cztery PLN 56/100");
    // Each digit becomes its first three letters, so 1234 gives jed*dwa*trz*czt. The grosze follow
    // as a fraction.
    row("short 1234.56", 1234.56, false, false, "jed*dwa*trz*czt*56/100");
    // fullCents is true here, yet the short form still writes the grosze as 50/100.
    row("short 0.5", 0.5, false, true, "zer*50/100");
    row("short 9876543210.07", 9876543210.07, false, false, "dzi*osi*sie*sze*pie*czt*trz*dwa*jed*zer*07/100");

    // With an empty currency, the single space on each side remains, so the words and the fraction
    // are separated by two spaces.
    QTest::newRow("empty currency keeps its blank") << 7.0 << true << false << QString() << QStringLiteral("siedem  00/100");
    QTest::newRow("short form ignores currency") << 3.5 << false << false << QStringLiteral("EUR") << QStringLiteral("trz*50/100");
}

void TestPriceWords::words()
{
    QFETCH(double, price);
    QFETCH(bool, fullWords);
    QFETCH(bool, fullCents);
    QFETCH(QString, currency);
    QFETCH(QString, expected);

    QCOMPARE(MPriceWords::text(price, fullWords, fullCents, currency), expected);
}

// Random amounts against the Polish words of num2words. Where the two conventions differ
// ("jeden tysiąc", "jeden milion", "jeden miliard" against the bare noun), both sides
// leave the "jeden" before a lone group noun out.
void TestPriceWords::wordsAgreeWithNum2words()
{
    // A fixed seed gives the same amounts on every run, so a failing amount can be reproduced.
    QRandomGenerator random(20261211);
    QList<qint64> amounts;
    for (int i = 0; i < 300; ++i) {
        // The number of digits cycles from 1 to 12. For example, i = 2 gives a limit of 1000 and
        // an amount from 0 to 999, and i = 11 gives amounts below 10^12.
        const int digits = 1 + i % 12;
        qint64 limit = 1;
        for (int d = 0; d < digits; ++d)
            limit *= 10;
        amounts << qint64(random.generate64() % quint64(limit));
    }

    QStringList input;
    for (qint64 amount : amounts)
        input << QString::number(amount);

    // The interpreter is the one the build names in INVOICE_PYTHON3. The script prints the words
    // for one integer per input line.
    QProcess python;
    python.start(QStringLiteral(INVOICE_PYTHON3),
                 {QStringLiteral("-c"),
                  QStringLiteral("import sys\n"
                                 "from num2words import num2words\n"
                                 "for line in sys.stdin:\n"
                                 "    print(num2words(int(line), lang='pl'))\n")});
    QVERIFY(python.waitForStarted());
    // Amounts are sent one per line, and a final newline completes the last line.
    python.write(QByteArray(input.join(QLatin1Char('\n')).toUtf8()).append('\n'));
    // Closing the write channel ends the script's stdin loop. Without it, the script keeps waiting
    // and waitForFinished times out.
    python.closeWriteChannel();
    QVERIFY(python.waitForFinished());
    QCOMPARE(python.exitCode(), 0);
    // SkipEmptyParts drops the empty piece after the last newline, so there is one line per
    // amount.
    const QStringList expected = QString::fromUtf8(python.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(expected.size(), amounts.size());

    // The spaces on each side are captured and put back, so "jeden tysiąc dwieście" becomes
    // "tysiąc dwieście". "tysięcy" is not matched, so "dwadzieścia jeden tysięcy" stays as it is.
    const QRegularExpression loneOne(QStringLiteral("(^| )jeden (tysiąc|milion|miliard)( |$)"));
    auto normalised = [&](QString words) {
        words.replace(loneOne, QStringLiteral("\\1\\2\\3"));
        // num2words 0.5.10 misspells 90 in some places.
        words.replace(QStringLiteral("dziewięćdzisiąt"), QStringLiteral("dziewięćdziesiąt"));
        // Simplifying trims the text and collapses any doubled spaces the replacements leave
        // behind.
        return words.simplified();
    };

    for (int i = 0; i < amounts.size(); ++i) {
        // With whole amounts and an empty currency, the text ends with the two spaces of the
        // missing currency and 00/100.
        const QString ours = MPriceWords::text(double(amounts.at(i)), true, false, QString());
        QVERIFY2(ours.endsWith(QStringLiteral("  00/100")), qPrintable(ours));
        // Eight characters are removed: the two spaces plus "00/100". This leaves only the words.
        const QString words = ours.left(ours.size() - 8);
        QCOMPARE(normalised(words), normalised(expected.at(i)));
    }
}

INVOICE_TEST_MAIN(TestPriceWords)
#include "tst_pricewords.moc"
