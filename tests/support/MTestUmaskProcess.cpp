/*
 * Starts a program with the file creation mask `mask`, set in the child process before exec.
 */
#include "MTestUmaskProcess.h"

#include <sys/stat.h>

MTestUmaskProcess::MTestUmaskProcess(mode_t mask)
    : m_mask(mask)
{
}

void MTestUmaskProcess::setupChildProcess()
{
    ::umask(m_mask);
}
