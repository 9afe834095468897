/*
 * Tests the program's text and value helpers under a Polish default locale: number and amount
 * formatting, amount and email validators, document-view labels, no-wrap markup, closing of
 * Unicode direction controls, month names in C++ and in SQL, single-value SQL queries, and the
 * scramble/unscramble round trip. initTestCase sets the locale, opens an in-memory database with
 * an _options table and a small item table, and loads the option cache. Later steps depend on that
 * setup: monthName and sqlMonthNameCase read SHOW_MONTH_STYLE through MOptions, and sqlValue reads
 * the item rows. Each data slot supplies rows that its test slot reads with QFETCH.
 */
#include "MTestDatabase.h"
#include "MTestEnvironment.h"
#include "data/program/MNumberText.h"
#include "data/program/MOptions.h"
#include "data/program/MScrambleText.h"
#include "data/db/MSqlValue.h"
#include "data/paper/MPrintedText.h"
#include "views/MValidators.h"

#include <QApplication>
#include <QRegExpValidator>
#include <QSqlQuery>
#include <QtTest>

// QtTest runs the private slots in the order they are declared, and each slot ending in _data
// supplies the rows for the slot of the same name without that ending.
class TestFormatting : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void numberTextIsPolishWithoutGroups_data();
    void numberTextIsPolishWithoutGroups();
    void amountTextGroupsAndDropsTrailingZeros_data();
    void amountTextGroupsAndDropsTrailingZeros();
    void xmlNumberTextIgnoresTheLocale_data();
    void xmlNumberTextIgnoresTheLocale();
    void maxAmountIsOneThousandMillion();

    void amountValidators_data();
    void amountValidators();
    void emailChecks_data();
    void emailChecks();

    void docViewName_data();
    void docViewName();
    void noWrapTextLeavesNoBlank();
    void directionControlsEndWithTheText_data();
    void directionControlsEndWithTheText();
    void monthName_data();
    void monthName();
    void sqlMonthNameCaseNamesEveryMonthInSql();

    void sqlValueGivesFirstColumnOfFirstRow_data();
    void sqlValueGivesFirstColumnOfFirstRow();

    void scrambledTextComesBack_data();
    void scrambledTextComesBack();
    void scrambledTextIsPrintableAndVaries();
    void damagedScrambledTextGivesNothing_data();
    void damagedScrambledTextGivesNothing();
};

void TestFormatting::initTestCase()
{
    // The Polish default locale is what gives numberText and amountText a decimal comma;
    // cleanupTestCase puts the C locale back.
    QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland));
    // The in-memory database starts empty on every run, so each table the tests read has to be
    // created here.
    QVERIFY(MTestDatabase::connect(QStringLiteral(":memory:")));
    QSqlQuery query;
    // MOptions keeps its values in this table, so it has to exist before loadOptions and before
    // any setOption call.
    QVERIFY(query.exec(QStringLiteral(
        "CREATE TABLE _options (id VARCHAR(255) PRIMARY KEY, content TEXT NOT NULL DEFAULT '')")));
    QVERIFY(query.exec(QStringLiteral("CREATE TABLE item (id INTEGER PRIMARY KEY, name TEXT)")));
    // Row 1 has non-ASCII letters, to show that sqlValue returns the text unchanged. Row 2 has a
    // NULL name but still counts toward COUNT(*) = 2.
    QVERIFY(query.exec(QStringLiteral("INSERT INTO item (id, name) VALUES (1, 'Łódź'), (2, NULL)")));
    MOptions::loadOptions();
}

void TestFormatting::cleanupTestCase()
{
    MTestDatabase::close();
    // Restoring the C locale keeps the Polish default from reaching other tests in the same
    // process.
    QLocale::setDefault(QLocale::c());
}

void TestFormatting::numberTextIsPolishWithoutGroups_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("prec");
    QTest::addColumn<QString>("expected");
    // Precision 2 pads 1234.5 to two decimals, and no thousands separator is inserted, even under
    // the Polish locale.
    QTest::newRow("decimal comma, padded") << 1234.5 << 2 << QStringLiteral("1234,50");
    QTest::newRow("negative below one") << -0.5 << 2 << QStringLiteral("-0,50");
    QTest::newRow("millions without groups") << 1234567.0 << 2 << QStringLiteral("1234567,00");
    QTest::newRow("four decimals rounded") << 0.123456 << 4 << QStringLiteral("0,1235");
    // With zero decimals, 12.5 rounds away from zero to 13.
    QTest::newRow("no decimals, half rounds up") << 12.5 << 0 << QStringLiteral("13");
}

void TestFormatting::numberTextIsPolishWithoutGroups()
{
    QFETCH(double, value);
    QFETCH(int, prec);
    QFETCH(QString, expected);
    // numberText follows the default locale set in initTestCase, so this row depends on that
    // setup.
    QCOMPARE(numberText(value, prec), expected);
}

void TestFormatting::amountTextGroupsAndDropsTrailingZeros_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("prec");
    QTest::addColumn<QString>("expected");
    // The group separator is a plain blank. Only the trailing zero is dropped: 1234.5 at precision
    // 2 gives "1 234,5", not "1 234,50".
    QTest::newRow("group blank, one zero dropped") << 1234.5 << 2 << QStringLiteral("1 234,5");
    // When every decimal is zero, the decimal comma goes too.
    QTest::newRow("whole number loses its decimals") << 12.0 << 2 << QStringLiteral("12");
    QTest::newRow("one tenth") << 1.10 << 2 << QStringLiteral("1,1");
    QTest::newRow("no decimals asked") << 5.0 << 0 << QStringLiteral("5");
    QTest::newRow("two groups, rounded") << 1234567.891 << 2 << QStringLiteral("1 234 567,89");
    QTest::newRow("significant last digit kept") << 0.05 << 2 << QStringLiteral("0,05");
    QTest::newRow("negative thousands") << -2500.0 << 2 << QStringLiteral("-2 500");
    QTest::newRow("four decimals trimmed to two") << 3.1400 << 4 << QStringLiteral("3,14");
    // Trimming stops at the decimal part, so the zero of a whole 10 stays.
    QTest::newRow("ten is not cut to one") << 10.0 << 0 << QStringLiteral("10");
}

void TestFormatting::amountTextGroupsAndDropsTrailingZeros()
{
    QFETCH(double, value);
    QFETCH(int, prec);
    QFETCH(QString, expected);
    const QString text = amountText(value, prec);
    QCOMPARE(text, expected);
    // The group separator must be an ordinary blank and never a no-break space (U+00A0).
    QVERIFY(!text.contains(QChar(0x00A0)));
}

void TestFormatting::xmlNumberTextIgnoresTheLocale_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("prec");
    QTest::addColumn<QString>("expected");
    QTest::newRow("decimal point, no groups") << 1234.5 << 2 << QStringLiteral("1234.50");
    QTest::newRow("negative") << -7.0 << 2 << QStringLiteral("-7.00");
    QTest::newRow("no decimals") << 1999.6 << 0 << QStringLiteral("2000");
    // Negative zero prints without a minus sign.
    QTest::newRow("negative zero") << -0.0 << 2 << QStringLiteral("0.00");
    // Floating-point error leaves this sum a tiny amount away from zero; it must still print as
    // "0.00" with no sign.
    QTest::newRow("difference that rounds to zero") << (837.04 - 1300.0 + 462.96) << 2 << QStringLiteral("0.00");
    // -0.004 rounds to zero and loses its sign, while -0.01 (next row) keeps it.
    QTest::newRow("below a cent, negative") << -0.004 << 2 << QStringLiteral("0.00");
    QTest::newRow("a cent, negative") << -0.01 << 2 << QStringLiteral("-0.01");
}

void TestFormatting::xmlNumberTextIgnoresTheLocale()
{
    QFETCH(double, value);
    QFETCH(int, prec);
    QFETCH(QString, expected);
    QCOMPARE(xmlNumberText(value, prec), expected);
    // The German default locale differs from Polish in its separators. The Polish locale is
    // restored before the comparison, because a failing QCOMPARE returns at once and would
    // otherwise leave German in place for the following rows.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const QString underGerman = xmlNumberText(value, prec);
    QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland));
    QCOMPARE(underGerman, expected);
}

void TestFormatting::maxAmountIsOneThousandMillion()
{
    // The upper limit for amounts is exactly one thousand million.
    QCOMPARE(maxAmount(), 1e9);
}

void TestFormatting::amountValidators_data()
{
    QTest::addColumn<bool>("isSigned");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("input");
    QTest::addColumn<bool>("acceptable");
    // Up to ten integer digits are accepted, with either a comma or a point before the decimals. A
    // plus sign is accepted even by the unsigned validator.
    QTest::newRow("whole number") << false << 2 << "12" << true;
    QTest::newRow("one decimal after comma") << false << 2 << "12,3" << true;
    QTest::newRow("plus and decimal point") << false << 2 << "+0.45" << true;
    // An empty field counts as Acceptable, so an amount may be left blank.
    QTest::newRow("empty text") << false << 2 << "" << true;
    QTest::newRow("ten digits") << false << 2 << "1234567890" << true;
    QTest::newRow("minus refused when unsigned") << false << 2 << "-1" << false;
    // The decimals argument caps the digits after the separator, so 12,345 fails with 2 and 1,2345
    // passes with 4.
    QTest::newRow("three decimals of two") << false << 2 << "12,345" << false;
    QTest::newRow("eleven digits") << false << 2 << "12345678901" << false;
    QTest::newRow("letters") << false << 2 << "1a" << false;
    QTest::newRow("four decimals allowed") << false << 4 << "1,2345" << true;
    QTest::newRow("signed takes minus") << true << 2 << "-1" << true;
    QTest::newRow("signed takes plus") << true << 2 << "+1,5" << true;
    QTest::newRow("signed, two signs") << true << 2 << "+-1" << false;
    QTest::newRow("signed, too many decimals") << true << 2 << "-1,234" << false;
}

void TestFormatting::amountValidators()
{
    QFETCH(bool, isSigned);
    QFETCH(int, decimals);
    QFETCH(QString, input);
    QFETCH(bool, acceptable);
    QObject owner;
    // The validator is parented to owner, which deletes it when the row ends.
    QRegExpValidator* validator = isSigned ? signedAmountValidator(&owner, decimals) : amountValidator(&owner, decimals);
    QCOMPARE(validator->parent(), &owner);
    // validate takes the cursor position by reference; its value does not matter for these inputs.
    int position = 0;
    // Only Acceptable counts as accepted; an Intermediate result counts as a refusal.
    QCOMPARE(validator->validate(input, position) == QValidator::Acceptable, acceptable);
}

void TestFormatting::emailChecks_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("validatorAccepts");
    QTest::addColumn<bool>("valid");
    // validatorAccepts is the result of the regular-expression validator, and valid is the result
    // of isEmailValid. The two-dot rows show the validator accepting text that isEmailValid
    // refuses.
    QTest::newRow("plain") << "jan.kowalski@firma.pl" << true << true;
    QTest::newRow("upper case") << "Biuro@Firma.COM.PL" << true << true;
    QTest::newRow("special characters") << "a+b_c!#$%&'*/=?^`{|}~-@x.pl" << true << true;
    QTest::newRow("two consecutive dots") << "jan..kowalski@firma.pl" << true << false;
    QTest::newRow("trailing dot before at") << "jan.@firma.pl" << true << false;
    // A domain without a dot, a missing at sign, a leading dot, a label ending in a dash, a
    // non-ASCII letter or a blank are refused by both checks.
    QTest::newRow("no domain dot") << "jan@localhost" << false << false;
    QTest::newRow("no at") << "jan.firma.pl" << false << false;
    QTest::newRow("leading dot") << ".jan@firma.pl" << false << false;
    QTest::newRow("domain label ends with dash") << "jan@firma-.pl" << false << false;
    QTest::newRow("Polish letter") << "łukasz@firma.pl" << false << false;
    QTest::newRow("blank inside") << "jan kowalski@firma.pl" << false << false;
}

void TestFormatting::emailChecks()
{
    QFETCH(QString, address);
    QFETCH(bool, validatorAccepts);
    QFETCH(bool, valid);
    QObject owner;
    QRegExpValidator* validator = emailValidator(&owner);
    int position = 0;
    QCOMPARE(validator->validate(address, position) == QValidator::Acceptable, validatorAccepts);
    QCOMPARE(isEmailValid(address), valid);
}

void TestFormatting::docViewName_data()
{
    QTest::addColumn<int>("docView");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("key");
    // View 0 has no label, but it still has a key for use in names.
    QTest::newRow("none") << 0 << QString() << QStringLiteral("bez_opisu");
    QTest::newRow("original") << 1 << QStringLiteral("Oryginał") << QStringLiteral("oryginal");
    QTest::newRow("copy") << 2 << QStringLiteral("Kopia") << QStringLiteral("kopia");
    // Views 3 and 5, and any value out of range, give neither a label nor a key.
    QTest::newRow("original then copy") << 3 << QString() << QString();
    QTest::newRow("one marked original | copy") << 4 << QStringLiteral("Oryginał | Kopia")
                                                << QStringLiteral("oryginal_kopia");
    QTest::newRow("printed twice unmarked") << 5 << QString() << QString();
    QTest::newRow("out of range") << -1 << QString() << QString();
}

void TestFormatting::docViewName()
{
    QFETCH(int, docView);
    QFETCH(QString, label);
    QFETCH(QString, key);
    // The leading :: reaches the free function, which this slot's own name would otherwise hide.
    QCOMPARE(::docViewName(docView, false), label);
    QCOMPARE(::docViewName(docView, true), key);
}

void TestFormatting::noWrapTextLeavesNoBlank()
{
    // Each blank of the input becomes this transparent apostrophe span, so the line cannot break
    // there and no visible blank is left.
    const QString span = QStringLiteral("<span style=\"color:transparent;\">'</span>");
    // Checking the length pins the exact markup, so any change to the span shows here.
    QCOMPARE(span.size(), 41);
    QCOMPARE(noWrapText(QStringLiteral("1 234,50 zł")), QStringLiteral("1") + span + "234,50" + span + "zł");
    QCOMPARE(noWrapText(QStringLiteral("bez")), QStringLiteral("bez"));
    // A null input comes back null.
    QCOMPARE(noWrapText(QString()), QString());
}

void TestFormatting::directionControlsEndWithTheText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("closed");

    // [ ] an embedding or override opened and its PDF, ( ) an isolate opened and its PDI;
    // the letters name which: e LRE, E RLE, o LRO, O RLO, i LRI, I RLI, f FSI.
    QTest::newRow("no control") << "Hurtownia Kowalski" << "Hurtownia Kowalski";
    // An override left open gets its PDF appended at the end of the text.
    QTest::newRow("override left open") << "Kowalski O[" << "Kowalski O[]";
    // Openers still open are closed innermost first: the three isolates with PDIs, then the four
    // embeddings and overrides with PDFs.
    QTest::newRow("each kind left open") << "e[E[o[O[i(I(f(" << "e[E[o[O[i(I(f()))]]]]";
    QTest::newRow("closed in the text") << "E[a]b I(c)d" << "E[a]b I(c)d";
    // The PDI closes the isolate together with the O[ opened inside it; only the second O[ needs a
    // closer.
    QTest::newRow("a PDI closes the embeddings inside its isolate") << "i(O[a)b O[" << "i(O[a)b O[]";
    // The PDF inside the isolate cannot reach the O[ outside it, so it is dropped. The closers are
    // then appended: first the isolate's, then the override's.
    QTest::newRow("a PDF inside a later isolate closes nothing") << "O[a I(b]c" << "O[a I(bc)]";
    // A closer with no opener is removed instead of being kept.
    QTest::newRow("closers of nothing are dropped") << "]a)b" << "ab";
    QTest::newRow("closer of an earlier field dropped") << "NIP: 123]" << "NIP: 123";
}

// What a field's text opens of the direction of text ends with it, however the
// rest of the paragraph goes on.
void TestFormatting::directionControlsEndWithTheText()
{
    QFETCH(QString, text);
    QFETCH(QString, closed);

    // Turns the bracket notation into real Unicode control characters: each two-character opener
    // mark and each closer becomes one code point. Other letters, such as the plain text in the
    // rows, stay as they are.
    const auto controls = [](QString notation) {
        const QList<QPair<QString, ushort>> marks{{QStringLiteral("e["), 0x202A}, {QStringLiteral("E["), 0x202B},
                                                  {QStringLiteral("o["), 0x202D}, {QStringLiteral("O["), 0x202E},
                                                  {QStringLiteral("i("), 0x2066}, {QStringLiteral("I("), 0x2067},
                                                  {QStringLiteral("f("), 0x2068}, {QStringLiteral("]"), 0x202C},
                                                  {QStringLiteral(")"), 0x2069}};
        for (const auto& mark : marks)
            notation.replace(mark.first, QString(QChar(mark.second)));
        return notation;
    };
    // Both the input and the expected text go through the same conversion, so the comparison is on
    // the real control characters.
    QCOMPARE(closedDirectionControls(controls(text)), controls(closed));
}

void TestFormatting::monthName_data()
{
    QTest::addColumn<QString>("month");
    QTest::addColumn<bool>("checkStyle");
    QTest::addColumn<QString>("style");
    QTest::addColumn<QString>("expected");
    // Both "1" and "01" are read as January.
    QTest::newRow("January by one digit") << "1" << false << "1" << QStringLiteral("styczeń");
    QTest::newRow("January by two digits") << "01" << false << "1" << QStringLiteral("styczeń");
    QTest::newRow("December") << "12" << false << "0" << QStringLiteral("grudzień");
    QTest::newRow("May genitive when styled") << "5" << true << "1" << QStringLiteral("maja");
    QTest::newRow("September genitive") << "09" << true << "1" << QStringLiteral("września");
    QTest::newRow("October genitive") << "10" << true << "2" << QStringLiteral("października");
    QTest::newRow("style off gives nominative") << "5" << true << "0" << QStringLiteral("maj");
    QTest::newRow("style unset gives nominative") << "2" << true << "" << QStringLiteral("luty");
    QTest::newRow("style ignored without check") << "8" << false << "1" << QStringLiteral("sierpień");
    // A month out of 1–12, a letter or an empty string gives a null string.
    QTest::newRow("thirteen") << "13" << false << "1" << QString();
    QTest::newRow("zero") << "0" << true << "1" << QString();
    QTest::newRow("letter") << "a" << false << "1" << QString();
    QTest::newRow("empty") << "" << true << "1" << QString();
}

void TestFormatting::monthName()
{
    QFETCH(QString, month);
    QFETCH(bool, checkStyle);
    QFETCH(QString, style);
    QFETCH(QString, expected);
    // The option is written for each row before the call, so monthName has to read it at call
    // time.
    MOptions::setOption(QStringLiteral("SHOW_MONTH_STYLE"), style);
    QCOMPARE(::monthName(month, checkStyle), expected);
}

void TestFormatting::sqlMonthNameCaseNamesEveryMonthInSql()
{
    // Style "1" is set, yet the expected names below are nominative: sqlMonthNameCase does not use
    // the genitive style.
    MOptions::setOption(QStringLiteral("SHOW_MONTH_STYLE"), QStringLiteral("1"));
    const QString expression = sqlMonthNameCase(QStringLiteral("d"));
    // The comparison is exact down to the blanks, so the expression can be joined into larger SQL
    // as it stands.
    QVERIFY(expression.startsWith(QStringLiteral(" CASE  WHEN strftime('%m', d) = '01' THEN 'styczeń' ")));
    QVERIFY(expression.endsWith(QStringLiteral(" WHEN strftime('%m', d) = '12' THEN 'grudzień'  END ")));

    // ORDER BY d puts the NULL first and the text 'nonsense' last. strftime gives NULL for both of
    // those, and the CASE has no ELSE, so both rows yield NULL. The two dates give month '03' and
    // month '11'.
    const QStringList names = MTestDatabase::rows(
        QStringLiteral("SELECT ") + expression
        + QStringLiteral(" FROM (SELECT '2019-03-15 00:00:00' AS d UNION ALL SELECT '2020-11-01' "
                         "UNION ALL SELECT NULL UNION ALL SELECT 'nonsense') ORDER BY d"));
    // NULL results come back from MTestDatabase::rows as the text "NULL".
    QCOMPARE(names, QStringList({ "NULL", "marzec", "listopad", "NULL" }));
}

void TestFormatting::sqlValueGivesFirstColumnOfFirstRow_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QVariant>("expected");
    // The query returns two columns; the name of the first row, ordered by id, is returned.
    QTest::newRow("text") << "SELECT name, id FROM item ORDER BY id" << QVariant(QStringLiteral("Łódź"));
    // The count comes back as a number, but it is compared as text, so the integer type does not
    // matter.
    QTest::newRow("number") << "SELECT COUNT(*) FROM item" << QVariant(2);
    // Both a query with no row and a statement that fails give an invalid QVariant.
    QTest::newRow("no row") << "SELECT name FROM item WHERE id = 99" << QVariant();
    QTest::newRow("failing statement") << "SELECT nothing FROM nowhere" << QVariant();
}

void TestFormatting::sqlValueGivesFirstColumnOfFirstRow()
{
    QFETCH(QString, sql);
    QFETCH(QVariant, expected);
    const QVariant value = sqlValue(sql);
    // Validity is checked first; values are compared only when a value is expected.
    QCOMPARE(value.isValid(), expected.isValid());
    if (expected.isValid())
        QCOMPARE(value.toString(), expected.toString());
}

void TestFormatting::scrambledTextComesBack_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("ascii password") << QStringLiteral("tajne123");
    QTest::newRow("Polish letters") << QStringLiteral("Zażółć gęślą jaźń");
    QTest::newRow("one character") << QStringLiteral("x");
    QTest::newRow("quotes and blanks") << QStringLiteral("a \"b\" 'c' ~");
}

void TestFormatting::scrambledTextComesBack()
{
    QFETCH(QString, text);
    const QString stored = scrambleText(text);
    // Scrambling always changes the text; for a single character, this check is the only one about
    // its form.
    QVERIFY(stored != text);
    // The random filler may hold any short run of characters by chance.
    if (text.size() >= 4)
        QVERIFY(!stored.contains(text));
    // Unscrambling restores the exact text, including non-ASCII letters, quotes and blanks.
    QCOMPARE(unscrambleText(stored), text);
}

void TestFormatting::scrambledTextIsPrintableAndVaries()
{
    // An empty text maps to an empty text in both directions.
    QCOMPARE(scrambleText(QString()), QString());
    QCOMPARE(unscrambleText(QString()), QString());

    const QString password = QStringLiteral("hasło");
    // Each call takes a new random form, so the limits are checked over twenty samples.
    for (int i = 0; i < 20; ++i) {
        const QString stored = scrambleText(password);
        // Every stored character is printable ASCII, from 32 to 126.
        for (const QChar c : stored)
            QVERIFY2(c.unicode() >= 32 && c.unicode() <= 126, qPrintable(stored));
        // The first character stores the multiplier as its code minus 32, and the second stores
        // the filler length as its code minus 64.
        const int multiplier = stored.at(0).unicode() - 32;
        const int filler = stored.at(1).unicode() - 64;
        QVERIFY(multiplier >= 10 && multiplier <= 94);
        // Worked example: if the second character is 'E', the filler is 5, and the stored text has
        // 2 + 5 + 24 + 1 = 32 characters.
        QVERIFY(filler >= 2 && filler <= 10);
        // Two characters per hexadecimal digit of the 6 UTF-8 bytes, and the check character.
        QCOMPARE(stored.size(), 2 + filler + 2 * 12 + 1);
    }
    // The random source follows the clock: a later call gives another form.
    const QString first = scrambleText(password);
    // QTRY_VERIFY processes events and retries until its timeout, so the clock has time to move on
    // to a new random source.
    QTRY_VERIFY(scrambleText(password) != first);
}

void TestFormatting::damagedScrambledTextGivesNothing_data()
{
    QTest::addColumn<QString>("stored");
    // Starting from a real scrambled text makes each damaged row differ from a valid one in a
    // single character.
    const QString good = scrambleText(QStringLiteral("sekret"));
    QString wrongCheck = good;
    // Switching between 'A' and 'B' guarantees that the last character really changes, whatever it
    // was.
    wrongCheck[wrongCheck.size() - 1] = QChar(wrongCheck.at(wrongCheck.size() - 1).unicode() == 'A' ? 'B' : 'A');
    QString wrongBody = good;
    // The third character from the end lies in the body, before the check character.
    wrongBody[good.size() - 3] = QChar(wrongBody.at(good.size() - 3).unicode() == 'A' ? 'B' : 'A');
    QTest::newRow("check character differs") << wrongCheck;
    QTest::newRow("body changed") << wrongBody;
    // A single character is too short to hold even the multiplier and the filler length.
    QTest::newRow("too short") << QStringLiteral("!");
    // A zero multiplier with a matching check character must not divide by zero.
    QTest::newRow("zero multiplier") << QStringLiteral(" B!!aa") + QChar((32 + 66 + 33 + 33 + 97 + 97) % 95 + 32);
}

void TestFormatting::damagedScrambledTextGivesNothing()
{
    QFETCH(QString, stored);
    // Any damaged input unscrambles to an empty string, not to garbled text.
    QCOMPARE(unscrambleText(stored), QString());
}

INVOICE_TEST_MAIN(TestFormatting)
#include "tst_formatting.moc"
