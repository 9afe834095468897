#pragma once

#include <QtGlobal>

#include <map>

// A set of row ids kept as runs of consecutive ids, so that the ids an import
// inserts one after another (as a converted file numbers its rows) take one
// run whatever their number: memory grows with the gaps between them, not
// with the rows.
class MRowIdRanges
{
public:
    bool contains(qint64 id) const;
    void insert(qint64 id);
    void unite(const MRowIdRanges& other);
    bool isEmpty() const { return m_runs.empty(); }
    // Calls `call(first, last)` for each run, lowest first.
    template <typename Call>
    void forEachRun(Call call) const
    {
        for (const auto& run : m_runs)
            call(run.first, run.second);
    }

private:
    void insertRun(qint64 first, qint64 last);

    std::map<qint64, qint64> m_runs; // first id of a run -> its last id; runs neither overlap nor touch
};
