#pragma once

#include <QProcess>

#include <sys/types.h>

// A process started under a umask of the test's choosing, leaving the test's own as it is.
class MTestUmaskProcess : public QProcess
{
public:
    explicit MTestUmaskProcess(mode_t mask);

protected:
    void setupChildProcess() override;

private:
    mode_t m_mask;
};
