#include <QCoreApplication>
#include <QtTest>

// A QtTest executable for the check of tools/ctest_skips.py, never run as a test of its
// own: many rows pass, more output than CTest keeps of a passed test by default, then the
// last one skips with a reason that XML escapes.
class MSkipProbe : public QObject
{
    Q_OBJECT

private slots:
    void rows_data()
    {
        QTest::addColumn<bool>("skips");
        for (int row = 0; row < 80; ++row)
            QTest::newRow(qPrintable(QStringLiteral("row %1").arg(row))) << false;
        QTest::newRow("last") << true;
    }

    void rows()
    {
        QFETCH(bool, skips);
        if (skips)
            QSKIP("brak <mount> & konta");
    }
};

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    MSkipProbe probe;
    return QTest::qExec(&probe, argc, argv);
}

#include "MSkipProbe.moc"
