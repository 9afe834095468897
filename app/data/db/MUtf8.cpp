#include "data/db/MUtf8.h"

int MUtf8::character(const uchar* p, const uchar* end, int* length)
{
    const uchar lead = *p;
    int count = 0;
    uint code = 0;
    uint least = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        count = 2;
        code = lead & 0x1F;
        least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        count = 3;
        code = lead & 0x0F;
        least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        count = 4;
        code = lead & 0x07;
        least = 0x10000;
    } else {
        return -1;
    }
    if (end - p < count)
        return -1;
    for (int i = 1; i < count; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return -1;
        code = (code << 6) | (p[i] & 0x3F);
    }
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return -1;
    *length = count;
    return int(code);
}
