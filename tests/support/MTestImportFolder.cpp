#include "MTestImportFolder.h"

#include "MTestDatabase.h"

#include <QDir>
#include <QFile>
#include <QTest>

QString MTestImportFolder::path() const
{
    return m_dir.path() + QLatin1Char('/');
}

QString MTestImportFolder::filePath(const QString& name) const
{
    return m_dir.filePath(name);
}

bool MTestImportFolder::buildDatabase()
{
    return MTestDatabase::build(m_dir.filePath(QStringLiteral("%1-%2.db3")
                                                   .arg(QString::fromLatin1(QTest::currentTestFunction()),
                                                        QString::fromLatin1(QTest::currentDataTag()))));
}

bool MTestImportFolder::clear()
{
    MTestDatabase::close();
    return QDir(m_dir.path()).removeRecursively() && QDir().mkpath(m_dir.path());
}

QString MTestImportFolder::write(const QByteArray& bytes)
{
    const QString path = m_dir.filePath(QStringLiteral("mirvole%1.sql").arg(++m_files));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

QString MTestImportFolder::writeLines(const QStringList& statements)
{
    return write(statements.join(QStringLiteral("\r\n")).toUtf8() + "\r\n");
}
