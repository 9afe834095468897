#pragma once

#include "data/db/MDataMessage.h"

#include <QString>

// The files "Eksportuj z wersji 1" works on: the ".dat" files of a 1.xx
// installation's "data" folder and the converter mirvole (found beside the
// program), staged in the temporary folder "temp/import_1xx". The converter
// writes "mirvole.sql" into the staged data folder, which the SQL import then reads.
class MLegacyStaging
{
public:
    struct Result
    {
        QString stagedData; // the staged data folder; empty when nothing was staged
        QString converter;  // the staged converter, to be started in its own folder
        MDataMessage message; // why nothing was staged
    };

    // What is kept of the converter's messages: its last lines.
    static constexpr int maxReasonBytes = 16 * 1024;

    // The converter's program file name on this platform.
    static QString converterName();

    // dataFolder: the chosen 1.xx folder; tempPath: the folder of temporary
    // files, ending in "/"; converterDir: the folder that holds the converter
    // (the program's own folder). A folder not named "data" or a missing
    // converter stages nothing; a folder that cannot be made, a file of an
    // earlier export that cannot be removed or a copy that fails stops the
    // staging there, and the message names the file and the cause.
    static Result stage(const QString& dataFolder, const QString& tempPath, const QString& converterDir);

    // Why a converter run failed, in its own words: the last line it wrote to
    // standard error (the end of `standardError`), else the last line of its
    // log in the staged data folder; empty when it said nothing.
    static QString converterReason(const QByteArray& standardError, const QString& stagedData);
};
