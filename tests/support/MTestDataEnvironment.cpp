/*
 * Moves HOME, the XDG folders, TMPDIR and the runtime folder of the process into a fresh temporary
 * folder, makes Polish the default locale, and picks the offscreen platform unless one is already
 * set. It must run before the application object is made, which is why INVOICE_TEST_MAIN
 * constructs it first.
 */
#include "MTestDataEnvironment.h"

#include <QDir>
#include <QLocale>

MTestDataEnvironment::MTestDataEnvironment()
    : m_home(QDir::tempPath() + QStringLiteral("/invoice-test-XXXXXX"))
{
    if (!m_home.isValid())
        qFatal("Cannot create a temporary HOME for the test");

    const QByteArray home = QFile::encodeName(m_home.path());
    const QByteArray runtime = home + "/.runtime";
    QDir().mkpath(QString::fromLocal8Bit(runtime));
    // Owner-only access is set on the runtime folder, as the XDG runtime folder is expected to
    // have.
    QFile::setPermissions(QString::fromLocal8Bit(runtime), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                               | QFileDevice::ExeOwner);

    qputenv("HOME", home);
    qputenv("XDG_DATA_HOME", home + "/.local/share");
    qputenv("XDG_CONFIG_HOME", home + "/.config");
    qputenv("XDG_CACHE_HOME", home + "/.cache");
    qputenv("XDG_DOCUMENTS_DIR", home + "/Documents");
    qputenv("XDG_RUNTIME_DIR", runtime);
    qputenv("TMPDIR", home + "/.tmp");
    QDir().mkpath(m_home.path() + QStringLiteral("/.tmp"));
    // Numbers, dates and names show as the program's main has them shown, whatever the machine's locale.
    QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland));
    // A platform that the caller already set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

QString MTestDataEnvironment::home() const
{
    return m_home.path();
}
