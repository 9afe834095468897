#pragma once

#include <QByteArray>
#include <QObject>
#include <QProcess>
#include <QString>

class QWidget;

// One run of the staged converter: the process, a child of this object,
// which the window owns. A converter that cannot start, or that ends with
// anything but 0, is told in a box with its own reason; a run that ends well
// shows nothing. When the window goes first, the run ends without a box.
class MLegacyConversion : public QObject
{
    Q_OBJECT

public:
    // Starts `converter` in its own folder without arguments; `stagedData` is
    // the folder it writes into and logs in.
    MLegacyConversion(QWidget* window, const QString& converter, const QString& stagedData);

private:
    void doErrorOccurredProcess(QProcess::ProcessError error);
    void doReadyReadStandardErrorProcess();
    void doFinishedProcess(int exitCode, QProcess::ExitStatus status);

    QWidget* m_window;
    QProcess* m_process;
    QString m_stagedData;
    QByteArray m_standardError; // its end only
};
