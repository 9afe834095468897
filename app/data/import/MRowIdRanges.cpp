/*
 * Keeps a set of ids as a map from each run's first id to its last. contains looks at the last run
 * starting at or below the id, and insert and unite both go through insertRun, which merges a new
 * run with every run it overlaps or touches.
 */
#include "data/import/MRowIdRanges.h"

#include <iterator>
#include <limits>

bool MRowIdRanges::contains(qint64 id) const
{
    auto after = m_runs.upper_bound(id);
    if (after == m_runs.begin())
        return false;
    return std::prev(after)->second >= id;
}

void MRowIdRanges::insert(qint64 id)
{
    insertRun(id, id);
}

void MRowIdRanges::unite(const MRowIdRanges& other)
{
    for (const auto& run : other.m_runs)
        insertRun(run.first, run.second);
}

void MRowIdRanges::insertRun(qint64 first, qint64 last)
{
    // Take in every run that overlaps [first, last] or touches it.
    auto it = m_runs.upper_bound(first);
    if (it != m_runs.begin()) {
        auto before = std::prev(it);
        if (before->second >= first || before->second == first - 1) {
            if (before->second >= last)
                return;
            first = before->first;
            it = before;
        }
    }
    // The test against the maximum keeps last + 1 from overflowing, so a run ending at the maximum
    // takes in every later run.
    while (it != m_runs.end() && (last == std::numeric_limits<qint64>::max() || it->first <= last + 1)) {
        last = qMax(last, it->second);
        it = m_runs.erase(it);
    }
    m_runs.emplace_hint(it, first, last);
}
