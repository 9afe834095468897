#pragma once

#include <QCoreApplication>
#include <QString>

// Why a file of the converter could not be written or removed, in the user's
// words. The converter runs without the program's library, so it keeps its
// own texts.
class CWriteError
{
    Q_DECLARE_TR_FUNCTIONS(CWriteError)

public:
    // The reason the work on `target` failed, from the error text of the file
    // that failed and from the state of its folder and disk. Asked while the
    // failed output still takes its room, so that a full disk shows as full.
    static QString reason(const QString& target, const QString& errorText);
};
