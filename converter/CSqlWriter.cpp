#include "CSqlWriter.h"

#include "CBytes.h"
#include "CLocalTime.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// SQLite refuses a function call of more than 127 arguments and an expression
// deeper than 1000 levels; these bounds stay well inside both.
constexpr size_t maxCharArguments = 100;
constexpr size_t maxChainLength = 64;

// Doubles below this are written from their value in millionths, which
// stays exact within a 64-bit double's 53 bits.
constexpr double largestMillionths = 1e9;

bool isLineControl(char c)
{
    return c == '\t' || c == '\r' || c == '\n';
}

// What a quoted text cannot take as it is: an apostrophe and the line controls.
bool isSpecial(char c)
{
    static const auto table = [] {
        std::array<bool, 256> special{};
        for (char c : {'\'', '\t', '\r', '\n'})
            special[uchar(c)] = true;
        return special;
    }();
    return table[uchar(c)];
}

char* digits(char* at, qint64 value, int width)
{
    for (int i = width - 1; i >= 0; --i) {
        at[i] = char('0' + value % 10);
        value /= 10;
    }
    return at + width;
}

// Rounds a fixed text with seven decimals, the last a 5, to six, away from
// zero; returns its new end.
char* roundHalfAway(char* begin, char* end)
{
    char* last = end - 1; // the 5 goes
    char* digit = last - 1;
    for (; digit >= begin && (*digit == '.' || *digit == '9'); --digit) {
        if (*digit == '9')
            *digit = '0';
    }
    if (digit >= begin && *digit != '-') {
        ++*digit;
        return last;
    }
    // Every digit carried: one more in front, after the sign.
    char* first = digit + 1;
    std::memmove(first + 1, first, size_t(last - first));
    *first = '1';
    return last + 1;
}

// The fixed text of a double through the library's exact conversion.
char* exactFixed(char* text, char* end, double value)
{
    const double scaled = value * 128;
    if (std::isfinite(scaled) && scaled == std::trunc(scaled) && std::fmod(scaled, 2.0) != 0.0) {
        // Exactly halfway: seven decimals, the last a 5, rounded away from zero.
        return roundHalfAway(text, std::to_chars(text, end - 1, value, std::chars_format::fixed, 7).ptr);
    }
    return std::to_chars(text, end, value, std::chars_format::fixed, 6).ptr;
}

} // namespace

CSqlWriter::CSqlWriter(CBytes& out, CLocalTime& localTime)
    : m_out(out)
    , m_localTime(localTime)
{
}

void CSqlWriter::QuoteSQL(const char* text, size_t size)
{
    const char* const end = text + size;
    const char* special = text;
    while (special != end && !isSpecial(*special))
        ++special;
    // Each byte at most doubled, and the two apostrophes.
    char* const start = m_out.room(2 * size + 2);
    char* at = start;
    *at++ = '\'';
    std::memcpy(at, text, size_t(special - text));
    at += special - text;
    for (const char* c = special; c != end; ++c) {
        if (isLineControl(*c)) {
            quoteWithCharCalls(text, size);
            return;
        }
        if (*c == '\'')
            *at++ = '\'';
        *at++ = *c;
    }
    *at++ = '\'';
    m_out.took(size_t(at - start));
}

// Runs of tabs and line breaks as char() calls of at most maxCharArguments
// codes, between the quoted runs of other bytes, joined by ||. Beyond
// maxChainLength runs, every maxChainLength of them go in parentheses, and
// so on with the groups, so that the expression tree stays shallow however
// many line breaks a text holds.
void CSqlWriter::quoteWithCharCalls(const char* text, size_t size)
{
    const auto runEnd = [text, size](size_t start) {
        const bool controls = isLineControl(text[start]);
        const size_t limit = controls ? qMin(size, start + maxCharArguments) : size;
        size_t end = start;
        while (end < limit && isLineControl(text[end]) == controls)
            ++end;
        return end;
    };
    size_t runs = 0;
    for (size_t start = 0; start < size; start = runEnd(start))
        ++runs;
    // The run counts of the groups at each level of parentheses.
    std::vector<size_t> groupRuns;
    for (size_t groups = runs, perGroup = maxChainLength; groups > maxChainLength; perGroup *= maxChainLength) {
        groupRuns.push_back(perGroup);
        groups = (groups + maxChainLength - 1) / maxChainLength;
    }
    size_t run = 0;
    for (size_t start = 0; start < size; ++run) {
        const size_t end = runEnd(start);
        if (run > 0)
            raw(" || ", 4);
        for (size_t perGroup : groupRuns) {
            if (run % perGroup == 0)
                raw('(');
        }
        if (isLineControl(text[start])) {
            raw("char(", 5);
            for (size_t i = start; i < end; ++i) {
                if (i > start)
                    raw(',');
                integer(text[i]);
            }
            raw(')');
        } else {
            QuoteSQL(text + start, end - start);
        }
        for (size_t perGroup : groupRuns) {
            if ((run + 1) % perGroup == 0 || run + 1 == runs)
                raw(')');
        }
        start = end;
    }
}

void CSqlWriter::integer(qint32 value)
{
    char* const start = m_out.room(11);
    m_out.took(size_t(std::to_chars(start, start + 11, value).ptr - start));
}

void CSqlWriter::real(double value)
{
    if (!std::isfinite(value)) {
        value = 0.0;
        ++m_nonFinite;
    }
    const double magnitude = std::fabs(value);
    if (magnitude < largestMillionths) {
        // The product is within 1/16 of the exact value, so its rounding is
        // the exact value's unless it lies that near to a half.
        const double millionths = magnitude * 1e6;
        const double fraction = millionths - std::floor(millionths);
        if (std::fabs(fraction - 0.5) > 0.1) {
            const qint64 rounded = qint64(std::floor(millionths + 0.5));
            char* const start = m_out.room(24);
            char* at = start;
            if (std::signbit(value))
                *at++ = '-';
            at = std::to_chars(at, start + 24, rounded / 1000000).ptr;
            *at++ = '.';
            at = digits(at, rounded % 1000000, 6);
            m_out.took(size_t(at - start));
            return;
        }
    }
    // Room for the 309 digits of the largest double, its decimals and sign.
    char text[400];
    m_out.append(text, size_t(exactFixed(text, text + sizeof text, value) - text));
}

void CSqlWriter::time(CTime value)
{
    CLocalTime::Fields local;
    if (!m_localTime.fields(value.seconds, &local)) {
        m_out.append("''", 2);
        return;
    }
    char* const start = m_out.room(21);
    char* at = start;
    *at++ = '\'';
    at = digits(at, local.year, 4);
    *at++ = '-';
    at = digits(at, local.month, 2);
    *at++ = '-';
    at = digits(at, local.day, 2);
    *at++ = ' ';
    at = digits(at, local.hour, 2);
    *at++ = ':';
    at = digits(at, local.minute, 2);
    *at++ = ':';
    at = digits(at, local.second, 2);
    *at++ = '\'';
    m_out.took(size_t(at - start));
}
