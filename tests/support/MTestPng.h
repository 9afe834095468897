#pragma once

#include <QByteArray>
#include <QSize>

// PNG files of any declared size, without holding their pixels in memory: the
// logos of a foreign file that a program must not decode at the size they declare.
class MTestPng
{
public:
    // A PNG of 8-bit grey whose header declares `size` but whose few bytes of data
    // hold one row of it: a file of about a hundred bytes.
    static QByteArray declaring(const QSize& size);

    // A whole PNG of 8-bit grey of `size`, every pixel black, its rows compressed
    // one after another (a 16000 × 16000 image in a few hundred kilobytes).
    static QByteArray blank(const QSize& size);
};
