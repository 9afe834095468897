#include "data/db/MSqlInsertLine.h"

namespace {

// Integers of more digits may not fit 64 bits; SQLite reads them as reals.
const int integerDigits = 18;

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool isWordChar(char c)
{
    return isDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || uchar(c) >= 0x80;
}

enum class Match
{
    Whole,
    Cut,   // the line ends inside the word, or before it
    Other,
};

// Reads a line from left to right; never reads past its end.
class Cursor
{
public:
    explicit Cursor(const QByteArray& line)
        : d(line.constData())
        , n(line.size())
    {
    }

    bool atEnd() const { return p >= n; }
    char peek() const { return p < n ? d[p] : '\0'; }

    // Past blanks and comments, which SQLite reads as blanks: "--" to the
    // line's end, "/* */" to its close or the line's end.
    void skipSpaces()
    {
        for (;;) {
            while (p < n && isSpace(d[p]))
                ++p;
            if (p + 1 >= n)
                return;
            if (d[p] == '-' && d[p + 1] == '-') {
                p = n;
                return;
            }
            if (d[p] != '/' || d[p + 1] != '*')
                return;
            const int close = QByteArray::fromRawData(d, n).indexOf("*/", p + 2);
            p = close < 0 ? n : close + 2;
        }
    }

    int wordEnd() const
    {
        int end = p;
        while (end < n && isWordChar(d[end]))
            ++end;
        return end;
    }

    // The keyword `upper` (in capitals) as a whole word, read past when it is there.
    Match keyword(const char* upper)
    {
        const int end = wordEnd();
        const int size = end - p;
        const int wanted = int(qstrlen(upper));
        if (size == wanted && qstrnicmp(d + p, upper, uint(size)) == 0) {
            p = end;
            return Match::Whole;
        }
        if (end == n && size < wanted && qstrnicmp(d + p, upper, uint(size)) == 0)
            return Match::Cut;
        return Match::Other;
    }

    // A name, bare or between quotes, read past; its text without the quotes.
    // False when there is none; `cut` when the line ends inside its quotes.
    bool name(int* start, int* end, bool* cut)
    {
        *cut = false;
        const char open = peek();
        const char close = open == '"' || open == '\'' || open == '`' ? open : open == '[' ? ']' : '\0';
        if (close) {
            *start = ++p;
            while (p < n && !(d[p] == close && (p + 1 >= n || d[p + 1] != close || close == ']')))
                p += d[p] == close ? 2 : 1;
            *end = qMin(p, n);
            if (p >= n) {
                *cut = true;
                return true;
            }
            ++p;
            return true;
        }
        *start = p;
        *end = p = wordEnd();
        return *end > *start;
    }

    // Past a quoted part that begins at the cursor; false when the line ends inside it.
    bool skipQuoted()
    {
        const char close = d[p] == '[' ? ']' : d[p];
        for (++p; p < n; ++p) {
            if (d[p] != close)
                continue;
            if (close != ']' && p + 1 < n && d[p + 1] == close) {
                ++p;
                continue;
            }
            ++p;
            return true;
        }
        return false;
    }

    const char* d;
    int n;
    int p = 0;
};

bool isIdName(const char* name, int size)
{
    for (const char* id : {"id", "rowid", "oid", "_rowid_"}) {
        if (size == int(qstrlen(id)) && qstrnicmp(name, id, uint(size)) == 0)
            return true;
    }
    return false;
}

// A part of a joined text at the cursor, read past and added to `text`: a
// text between quotes, or char() of ASCII codes (SQLite writes each code as
// its character in UTF-8, which for these is the one byte). False, the
// cursor anywhere, for anything else.
bool readTextPart(Cursor& c, QByteArray* text)
{
    const int start = c.p;
    if (c.peek() == '\'') {
        if (!c.skipQuoted())
            return false;
        text->append(QByteArray::fromRawData(c.d + start + 1, c.p - start - 2).replace("''", "'"));
        return true;
    }
    if (c.wordEnd() - start != 4 || qstrnicmp(c.d + start, "char", 4) != 0)
        return false;
    c.p = start + 4;
    c.skipSpaces();
    if (c.peek() != '(')
        return false;
    for (;;) {
        ++c.p;
        c.skipSpaces();
        int code = 0;
        const int digits = c.p;
        while (!c.atEnd() && isDigit(c.peek()) && c.p - digits < 4)
            code = code * 10 + (c.d[c.p++] - '0');
        if (c.p == digits || code < 1 || code > 127 || isWordChar(c.peek()))
            return false;
        text->append(char(code));
        c.skipSpaces();
        if (c.peek() == ')') {
            ++c.p;
            return true;
        }
        if (c.peek() != ',')
            return false;
    }
}

// Further parts joined to a text by ||, read past; false, the cursor
// anywhere, when one of them is no part readValue() reads.
bool readJoined(Cursor& c, QByteArray* text, bool* joined)
{
    for (;;) {
        const int end = c.p;
        c.skipSpaces();
        if (c.peek() != '|' || c.p + 1 >= c.n || c.d[c.p + 1] != '|') {
            c.p = end;
            return true;
        }
        c.p += 2;
        c.skipSpaces();
        if (!readTextPart(c, text))
            return false;
        *joined = true;
    }
}

// A plain value at the cursor, read past; false, the cursor where it was,
// for anything else (an expression, a text the line cuts off). A text
// joined of parts goes to `joinedTexts`.
bool readValue(Cursor& c, MSqlInsertLine::Value* value, QVector<QByteArray>* joinedTexts)
{
    const int start = c.p;
    const char first = c.peek();
    if (first == '\'' && c.skipQuoted()) {
        *value = {MSqlInsertLine::Kind::Text, start + 1, c.p - start - 2, 0, -1};
        const int end = c.p;
        c.skipSpaces();
        const bool joined = c.peek() == '|';
        c.p = end;
        if (!joined)
            return true;
    }
    if (first == '\'' || first == 'c' || first == 'C') {
        c.p = start;
        QByteArray text;
        bool joined = first != '\'';
        if (!readTextPart(c, &text) || !readJoined(c, &text, &joined) || !joined) {
            c.p = start;
            return false;
        }
        *value = {MSqlInsertLine::Kind::Text, start, c.p - start, 0, joinedTexts->size()};
        joinedTexts->append(text);
        return true;
    }
    if (first == '-' || isDigit(first)) {
        int q = first == '-' ? start + 1 : start;
        const int digits = q;
        while (q < c.n && isDigit(c.d[q]))
            ++q;
        if (q == digits)
            return false;
        bool real = false;
        if (q < c.n && c.d[q] == '.') {
            real = true;
            for (++q; q < c.n && isDigit(c.d[q]); ++q) {
            }
        }
        if (q < c.n && (c.d[q] == 'e' || c.d[q] == 'E')) {
            int exponent = q + 1;
            if (exponent < c.n && (c.d[exponent] == '+' || c.d[exponent] == '-'))
                ++exponent;
            if (exponent >= c.n || !isDigit(c.d[exponent]))
                return false;
            real = true;
            for (q = exponent; q < c.n && isDigit(c.d[q]); ++q) {
            }
        }
        if (q < c.n && (isWordChar(c.d[q]) || c.d[q] == '.'))
            return false;
        qint64 integer = 0;
        if (!real) {
            int significant = digits;
            while (significant < q - 1 && c.d[significant] == '0')
                ++significant;
            if (q - significant > integerDigits)
                return false;
            for (int i = significant; i < q; ++i)
                integer = integer * 10 + (c.d[i] - '0');
            if (first == '-')
                integer = -integer;
        }
        *value = {real ? MSqlInsertLine::Kind::Real : MSqlInsertLine::Kind::Integer, start, q - start, integer, -1};
        c.p = q;
        return true;
    }
    if (c.wordEnd() - start == 4 && qstrnicmp(c.d + start, "NULL", 4) == 0) {
        *value = {MSqlInsertLine::Kind::Null, start, 4, 0, -1};
        c.p = start + 4;
        return true;
    }
    return false;
}

// Past the rest of a value to the comma or bracket that ends it, or to the
// line's end; false when a comment hides where it ends.
bool skipExpression(Cursor& c)
{
    int depth = 0;
    while (!c.atEnd()) {
        const char ch = c.peek();
        const char next = c.p + 1 < c.n ? c.d[c.p + 1] : '\0';
        if (ch == '\'' || ch == '"' || ch == '`' || ch == '[') {
            if (!c.skipQuoted())
                c.p = c.n;
            continue;
        }
        if ((ch == '-' && next == '-') || (ch == '/' && next == '*'))
            return false;
        if (ch == '(') {
            ++depth;
        } else if (ch == ')') {
            if (depth == 0)
                return true;
            --depth;
        } else if (ch == ',' && depth == 0) {
            return true;
        }
        ++c.p;
    }
    return true;
}

// Past the next word or sign at the cursor, a quoted part whole; false at the line's end.
bool nextToken(Cursor& c, bool* word)
{
    c.skipSpaces();
    if (c.atEnd())
        return false;
    const char ch = c.peek();
    *word = false;
    if (ch == '\'' || ch == '"' || ch == '`' || ch == '[')
        return c.skipQuoted();
    const int end = c.wordEnd();
    *word = end > c.p;
    c.p = *word ? end : c.p + 1;
    return true;
}

enum class Upsert
{
    None,
    Nothing, // ON CONFLICT ... DO NOTHING
    Other,   // DO UPDATE, or read no further
};

// What the words ON CONFLICT, outside quotes and comments, say in the rest
// of the line after the cursor.
Upsert upsertAt(Cursor c)
{
    bool word = false;
    for (;;) {
        c.skipSpaces();
        if (c.keyword("ON") == Match::Whole) {
            c.skipSpaces();
            if (c.keyword("CONFLICT") == Match::Whole)
                break;
        }
        if (!nextToken(c, &word))
            return Upsert::None;
    }
    for (;;) {
        c.skipSpaces();
        if (c.keyword("DO") == Match::Whole) {
            c.skipSpaces();
            return c.keyword("NOTHING") == Match::Whole ? Upsert::Nothing : Upsert::Other;
        }
        if (!nextToken(c, &word))
            return Upsert::Other;
    }
}

} // namespace

MSqlInsertLine::MSqlInsertLine(const QByteArray& line)
    : m_line(line)
{
    read();
}

QByteArray MSqlInsertLine::text(const Value& value) const
{
    if (value.joined >= 0)
        return m_joined.at(value.joined);
    QByteArray text = m_line.mid(value.start, value.size);
    return text.contains('\'') ? text.replace("''", "'") : text;
}

bool MSqlInsertLine::isVerbatim(const Value& value) const
{
    return value.joined < 0 && !QByteArray::fromRawData(m_line.constData() + value.start, value.size).contains('\'');
}

void MSqlInsertLine::read()
{
    // What follows the rows, or the table's name when no VALUES do: a conflict clause.
    const auto readUpsert = [this](const Cursor& at) {
        const Upsert upsert = upsertAt(at);
        if (upsert == Upsert::None)
            return;
        m_plain = false;
        m_skipsTakenRows = m_skipsTakenRows || upsert == Upsert::Nothing;
    };
    Cursor c(m_line);
    c.skipSpaces();
    bool replace = false;
    Match verb = c.keyword("INSERT");
    if (verb == Match::Other) {
        verb = c.keyword("REPLACE");
        replace = true;
    }
    if (verb == Match::Other)
        return;
    m_inserts = true;
    m_tableCut = true;
    if (verb == Match::Cut)
        return;
    m_plain = !replace;
    c.skipSpaces();
    if (!replace) {
        const Match conflict = c.keyword("OR");
        if (conflict == Match::Cut)
            return;
        if (conflict == Match::Whole) {
            m_plain = false;
            c.skipSpaces();
            // IGNORE goes past the row, FAIL keeps the rows before it.
            m_skipsTakenRows = c.keyword("IGNORE") == Match::Whole || c.keyword("FAIL") == Match::Whole;
            c.p = c.wordEnd();
            c.skipSpaces();
        }
    }
    if (c.keyword("INTO") != Match::Whole)
        return;
    c.skipSpaces();
    int start = 0;
    int end = 0;
    bool cut = false;
    m_tableStart = c.p;
    if (!c.name(&start, &end, &cut))
        return;
    const int nameEnd = c.p;
    c.skipSpaces();
    if (cut || c.peek() != '.')
        c.p = nameEnd;
    if (!cut && c.peek() == '.') {
        m_inMain = end - start == 4 && qstrnicmp(c.d + start, "main", 4) == 0;
        ++c.p;
        c.skipSpaces();
        if (!c.name(&start, &end, &cut))
            return;
    }
    m_table = m_line.mid(start, end - start);
    if (cut || c.atEnd())
        return;
    m_tableCut = false;
    m_tableEnd = c.p;

    int idColumn = -1;
    c.skipSpaces();
    if (c.peek() == '(') {
        ++c.p;
        for (int column = 0;; ++column) {
            c.skipSpaces();
            if (!c.name(&start, &end, &cut) || cut)
                return;
            if (isIdName(c.d + start, end - start))
                idColumn = column;
            c.skipSpaces();
            const char next = c.peek();
            if (next != ',' && next != ')')
                return;
            ++c.p;
            if (next == ')')
                break;
        }
        c.skipSpaces();
    }
    if (c.keyword("VALUES") != Match::Whole) {
        readUpsert(c);
        return;
    }

    bool idsKnown = idColumn >= 0;
    for (int row = 0;; ++row) {
        c.skipSpaces();
        if (c.peek() != '(') {
            // No row, or the line ends before the next one: its id cannot be read.
            idsKnown = false;
            break;
        }
        if (row == 0)
            m_rowStart = c.p;
        ++c.p;
        bool plainRow = true;
        bool idRead = false;
        bool rowEnded = false;
        for (int column = 0; !c.atEnd(); ++column) {
            c.skipSpaces();
            Value value;
            bool plain = readValue(c, &value, &m_joined);
            c.skipSpaces();
            if (plain && c.peek() != ',' && c.peek() != ')')
                plain = false;
            if (!plain && !skipExpression(c)) {
                m_ids.clear();
                return;
            }
            if (c.atEnd())
                break;
            if (column == idColumn && plain && value.kind == Kind::Integer) {
                m_ids.append(value.integer);
                idRead = true;
            }
            plainRow = plainRow && plain;
            if (row == 0 && plain)
                m_values.append(value);
            if (c.d[c.p++] == ')') {
                rowEnded = true;
                break;
            }
        }
        idsKnown = idsKnown && idRead;
        if (!rowEnded)
            break;
        c.skipSpaces();
        if (c.peek() == ',') {
            ++c.p;
            continue;
        }
        if (c.peek() == ';') {
            ++c.p;
            c.skipSpaces();
        }
        readUpsert(c);
        m_valueRow = row == 0 && plainRow && c.atEnd();
        Cursor after = c;
        if (c.atEnd() || after.keyword("ON") == Match::Whole)
            m_rows = row + 1;
        break;
    }
    m_idsKnown = idsKnown;
}
