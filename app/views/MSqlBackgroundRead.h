#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

class QThread;

// Reads a statement's rows in a thread of its own, on a read-only connection of its
// own to the program's database, and hands the first column of every row to the
// owner's thread once they are all read: the owner never waits for a long count.
class MSqlBackgroundRead : public QObject
{
    Q_OBJECT

public:
    explicit MSqlBackgroundRead(QObject* parent = nullptr);
    // Interrupts a read that still runs and waits for its thread.
    ~MSqlBackgroundRead() override;

    // Starts reading `sql`; a read still running is interrupted, and its rows are
    // never handed over.
    void start(const QString& sql);
    bool isRunning() const;

signals:
    // The rows of the last read started; `ok` false when its statement failed.
    void finished(const QStringList& rows, bool ok);

private:
    struct Interrupt;
    void stop();

    QThread* m_thread = nullptr;
    std::shared_ptr<Interrupt> m_interrupt;
    int m_generation = 0;
};
