#pragma once

#include <QString>

#include <atomic>
#include <thread>

// A FIFO that another account left under a file's name, for the life of the
// object. Nobody writes to it, so a program that opens it for reading would
// wait for ever; a watch beside the test opens its writing end whenever a
// reader waits on it, which ends the wait (the reader then reads an empty
// file), and remembers that someone opened it. A test that met the fault thus
// fails instead of hanging until CTest's timeout.
class MTestFifo
{
public:
    explicit MTestFifo(const QString& path);
    ~MTestFifo();

    MTestFifo(const MTestFifo&) = delete;
    MTestFifo& operator=(const MTestFifo&) = delete;

    bool isValid() const;
    QString path() const;
    // Whether anything opened the FIFO for reading while the watch ran.
    bool wasOpened() const;

private:
    void watch();

    QString m_path;
    bool m_valid = false;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_opened{false};
    std::thread m_watch;
};
