#include "MTestDataEnvironment.h"
#include "data/import/MRowIdRanges.h"

#include <QRandomGenerator>
#include <QtTest>

#include <limits>
#include <set>

// The import's set of the row ids it inserted, kept as runs of consecutive
// ids: it must answer as a plain set of the same ids does, however the runs
// meet, overlap and join.
class TestRowIdRanges : public QObject
{
    Q_OBJECT

private slots:
    void answersAsASetOfTheSameIds_data();
    void answersAsASetOfTheSameIds();
    void idsAtTheEndsOfTheRange();
};

namespace {

using Ids = QVector<qint64>;

// Every id from two below the smallest to two above the largest, in and out of both sets.
void compareAround(const MRowIdRanges& ranges, const std::set<qint64>& expected)
{
    if (expected.empty()) {
        QVERIFY(ranges.isEmpty());
        QVERIFY(!ranges.contains(0));
        return;
    }
    QVERIFY(!ranges.isEmpty());
    for (qint64 id = *expected.begin() - 2; id <= *expected.rbegin() + 2; ++id)
        QVERIFY2(ranges.contains(id) == (expected.count(id) == 1), qPrintable(QString::number(id)));
}

} // namespace

void TestRowIdRanges::answersAsASetOfTheSameIds_data()
{
    QTest::addColumn<Ids>("first");  // inserted one by one
    QTest::addColumn<Ids>("second"); // inserted into a set of their own, then united with the first

    QTest::newRow("nothing") << Ids{} << Ids{};
    QTest::newRow("one run upwards") << Ids{1, 2, 3, 4, 5} << Ids{};
    QTest::newRow("one run downwards") << Ids{9, 8, 7, 6} << Ids{};
    QTest::newRow("the same id again") << Ids{4, 4, 5, 4} << Ids{5};
    QTest::newRow("gaps left open") << Ids{1, 3, 5, 10, 12} << Ids{};
    QTest::newRow("a gap filled joins two runs") << Ids{1, 2, 4, 5, 3} << Ids{};
    QTest::newRow("negative ids and zero") << Ids{-3, -1, 0, -2, 2} << Ids{};
    QTest::newRow("a run taking in several") << Ids{2, 4, 6, 8} << Ids{1, 2, 3, 4, 5, 6, 7, 8, 9};
    QTest::newRow("runs touching from both sides") << Ids{1, 2, 3, 7, 8} << Ids{4, 5, 6};
    QTest::newRow("a run inside another") << Ids{10, 11, 12, 13, 14} << Ids{11, 12};
    QTest::newRow("runs overlapping at one end") << Ids{5, 6, 7} << Ids{7, 8, 9, 1, 2};

    Ids scattered;
    Ids more;
    QRandomGenerator random(20240305);
    for (int i = 0; i < 400; ++i) {
        scattered << random.bounded(-50, 150);
        more << random.bounded(100, 300);
    }
    QTest::newRow("scattered") << scattered << more;
}

void TestRowIdRanges::answersAsASetOfTheSameIds()
{
    QFETCH(Ids, first);
    QFETCH(Ids, second);
    MRowIdRanges ranges;
    std::set<qint64> expected;
    for (qint64 id : first) {
        ranges.insert(id);
        expected.insert(id);
    }
    compareAround(ranges, expected);

    MRowIdRanges other;
    for (qint64 id : second) {
        other.insert(id);
        expected.insert(id);
    }
    ranges.unite(other);
    compareAround(ranges, expected);
}

void TestRowIdRanges::idsAtTheEndsOfTheRange()
{
    const qint64 lowest = std::numeric_limits<qint64>::min();
    const qint64 highest = std::numeric_limits<qint64>::max();
    MRowIdRanges ranges;
    for (qint64 id : {highest, lowest, highest - 1, lowest + 1})
        ranges.insert(id);
    for (qint64 id : {lowest, lowest + 1, highest - 1, highest})
        QVERIFY(ranges.contains(id));
    for (qint64 id : {lowest + 2, qint64(0), highest - 2})
        QVERIFY(!ranges.contains(id));
}

INVOICE_TEST_MAIN(TestRowIdRanges)
#include "tst_rowidranges.moc"
