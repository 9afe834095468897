#pragma once

#include <QByteArray>
#include <QVarLengthArray>
#include <QVector>

// What a line of an SQL file that inserts rows says, read from its text
// without SQLite: its table, the ids its rows give the column "id" and, for
// a line of one row of plain values, each value, so that lines of the same
// table and columns can run through one prepared statement. A line cut
// short anywhere is read as far as it goes; comments read as blanks, as
// SQLite reads them; a line that reads otherwise than this reading expects
// (an expression, a second statement) is left to SQLite, and names no value
// and no id that is not sure.
class MSqlInsertLine
{
public:
    enum class Kind : char
    {
        Integer = 'i', // digits, with a minus before them, up to 18 digits
        Real = 'r',    // digits with a decimal point or an exponent
        Text = 't',    // between single quotes, a quote inside doubled; or such texts
                       // and char() of ASCII codes joined by ||, as the converter
                       // writes line breaks and tabs
        Null = 'n',
    };

    // A plain value: its place in the line, for text inside its quotes.
    struct Value
    {
        Kind kind;
        int start;
        int size;
        qint64 integer; // the value of an integer
        int joined;     // of a text joined of parts, its place in joinedTexts(); -1 for any other
    };

    explicit MSqlInsertLine(const QByteArray& line);

    const QByteArray& line() const { return m_line; }

    // The line begins with INSERT or REPLACE (or with the beginning of one of
    // them, and ends there): it was written to insert rows.
    bool inserts() const { return m_inserts; }
    // "INSERT INTO" without a conflict clause, before its table or after its
    // rows ("ON CONFLICT"): a row whose id is taken fails.
    bool isPlain() const { return m_plain; }
    // A conflict clause that lets the line store no row where its id is
    // taken and go on without failing ("OR IGNORE", "ON CONFLICT DO
    // NOTHING"), or fail keeping the rows before it ("OR FAIL").
    bool skipsTakenRows() const { return m_skipsTakenRows; }
    // The rows of its VALUES, each read to its closing bracket, when nothing
    // but a semicolon or a conflict clause ("ON CONFLICT") follows them; 0
    // when the line's rows are not counted so (rows of a select, a compound,
    // a line cut short or read no further).
    int rows() const { return m_rows; }
    // The table's name without quotes; when tableCut(), the part of it that
    // the line holds, perhaps none.
    const QByteArray& table() const { return m_table; }
    // The line ends in or before the table's name, or the name cannot be read.
    bool tableCut() const { return m_tableCut; }
    // The table is in the main schema: the line names none, or "main".
    bool inMain() const { return m_inMain; }
    // Where the table's name (with its schema) begins and ends in the line;
    // a name is bare or in any of SQLite's quotes ("x", [x], `x`, 'x').
    int tableStart() const { return m_tableStart; }
    int tableEnd() const { return m_tableEnd; }

    // Each row gives the column "id" (or a name of the row id) an integer, and
    // no row the line begins is cut off before it.
    bool idsKnown() const { return m_idsKnown; }
    // The ids read, also when not all of them could be.
    const QVarLengthArray<qint64, 4>& ids() const { return m_ids; }

    // One row of plain values and nothing after it but a semicolon.
    bool isValueRow() const { return m_valueRow; }
    // Where the row's opening bracket is.
    int rowStart() const { return m_rowStart; }
    const QVarLengthArray<Value, 48>& values() const { return m_values; }
    // A text value without its quotes, a quote inside it once; a joined one whole.
    QByteArray text(const Value& value) const;
    // Whether the text's bytes stand in the line as they are: no quote to
    // undouble, not joined of parts.
    bool isVerbatim(const Value& value) const;

private:
    void read();
    bool readTable();
    bool readColumns(int* idColumn);
    void readRows(int idColumn);

    const QByteArray m_line;
    bool m_inserts = false;
    bool m_plain = false;
    QByteArray m_table;
    bool m_tableCut = false;
    bool m_inMain = true;
    int m_tableStart = -1;
    int m_tableEnd = -1;
    bool m_idsKnown = false;
    QVarLengthArray<qint64, 4> m_ids;
    bool m_skipsTakenRows = false;
    int m_rows = 0;
    bool m_valueRow = false;
    int m_rowStart = -1;
    QVarLengthArray<Value, 48> m_values;
    QVector<QByteArray> m_joined; // the texts of the joined values
};
