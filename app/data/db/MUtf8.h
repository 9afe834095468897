#pragma once

#include <QtGlobal>

// The characters of UTF-8 text, read strictly: what the program takes for UTF-8
// in a file it reads and in the text it fingerprints.
namespace MUtf8 {

// The character that the bytes at `p` (before `end`) begin with a lead byte of a
// sequence, 0x80 or more, and in *length their number; -1 when they are no UTF-8
// (a stray byte, a sequence cut short or longer than its character needs, a
// surrogate, a code past U+10FFFF).
int character(const uchar* p, const uchar* end, int* length);

} // namespace MUtf8
