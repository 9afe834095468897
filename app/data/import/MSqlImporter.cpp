#include "data/import/MSqlImporter.h"

#include "data/import/MImportedDocuments.h"
#include "data/program/MDbOpening.h"
#include "data/program/MOptions.h"

#include <QCoreApplication>
#include <QDir>

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("MSqlImport", text);
}

// A size as the user reads it: "100 MB", "2,5 MB", below a megabyte "40 KB".
QString sizeText(qint64 bytes)
{
    if (bytes < (1 << 20))
        return QString::number(qMax<qint64>(1, (bytes + 512) / 1024)) + QStringLiteral(" KB");
    const double value = double(bytes) / double(1 << 20);
    return QString::number(value, 'f', value < 10 ? 1 : 0).replace(QLatin1Char('.'), QLatin1Char(',')) +
           QStringLiteral(" MB");
}

// What the import would have added past its bound; a bound that the disk's
// free space made small says so.
QString pastBoundText(qint64 bytes, bool byDisk)
{
    return tr("dodałby do bazy danych ponad %1").arg(sizeText(bytes))
        + (byDisk ? QStringLiteral(", ") + tr("a na dysku zostało mało wolnego miejsca") : QString());
}

// Each text on a line of its own, after a line end.
QString htmlLines(const QStringList& texts)
{
    QString html;
    for (const QString& text : texts)
        html += QStringLiteral("<br>") + text.toHtmlEscaped();
    return html;
}

// The import's watch with the data repair as the run's last work before its
// commit: the file and the repair of what it stored go in together or not at all.
class RepairingWatch : public MImportWatch
{
public:
    RepairingWatch(const MImportWatch::Control& control, const QString& tempPath, MSqlImporter::Report* report)
        : MImportWatch(control)
        , m_tempPath(tempPath)
        , m_report(report)
    {
    }

    QString beforeCommit() override
    {
        stopWatching();
        // A run that stored nothing leaves nothing to repair: the file stays as it was, byte for byte.
        if (changeLines().isEmpty())
            return QString();
        m_repairRan = true;
        MDataRepair::Result& repair = m_report->repair;
        // Only what the file added or touched is recomputed, and what that links to: the user's other
        // documents keep what they have stored.
        const int version = MDbOpening::dbNumMajor() * 1000 + MDbOpening::dbNumMinor();
        QVector<qint64> documents;
        repair = MImportedDocuments::read(*this, &documents)
            ? MDataRepair::runForDocuments(version, m_tempPath, documents)
            : MDataRepair::run(version, m_tempPath);
        if (!repair.ok())
            return tr("naprawa danych po imporcie nie powiodła się: %1").arg(repair.firstError);
        return QString();
    }

    bool repairRan() const { return m_repairRan; }

private:
    QString m_tempPath;
    MSqlImporter::Report* m_report;
    bool m_repairRan = false;
};

} // namespace

MSqlImporter::Report MSqlImporter::importFile(const QString& path, const QString& tempPath,
                                              const MImportWatch::Control& control)
{
    Report report;
    report.path = path;
    MImportWatch::Control watched = control;
    watched.goPastBound = [&control, &path](qint64 boundBytes, bool byDisk) {
        const QString question = tr("Import pliku %1 %2. Czy mimo to zaimportować go w całości?")
                                     .arg(QDir::toNativeSeparators(path).toHtmlEscaped(),
                                          pastBoundText(boundBytes, byDisk));
        return control.confirm && control.confirm(question);
    };
    RepairingWatch watch(watched, tempPath, &report);
    report.run = MSqlScriptRunner::runImport(path, &watch);
    if (watch.pastBound()) {
        report.pastBound = watch.boundBytes();
        report.pastBoundByDisk = watch.boundByDisk();
    }
    if (report.run.committed) {
        // The documents the import stored are its own; a document that was there before is the user's.
        const MRowIdRanges imported = watch.insertedRows(QStringLiteral("invoice"));
        for (const MDataRepair::ChangedDocument& document : qAsConst(report.repair.changed)) {
            if (!imported.contains(document.id))
                report.changedDocuments << document;
        }
        report.changes = watch.changeLines();
        report.orphans = watch.orphans();
        report.sameRows = watch.keys().sameRows();
        report.movedRows = watch.keys().movedRows();
        report.moved = watch.keys().movedLines();
    } else if (watch.repairRan()) {
        // The repair loaded the options the file had set, which the run's rollback has undone.
        MOptions::loadOptions();
    }
    return report;
}

QString MSqlImporter::Report::message() const
{
    const QString file = QDir::toNativeSeparators(path).toHtmlEscaped();
    if (!run.opened && !run.notRegular.isEmpty())
        return tr("Nie można otworzyć pliku %1: %2.").arg(file, run.notRegular.toHtmlEscaped());
    if (!run.opened)
        return tr("Nie można otworzyć pliku %1.").arg(file);
    if (pastBound > 0)
        return tr("Import pliku %1 przerwano: %2. Baza danych nie została zmieniona.")
            .arg(file, pastBoundText(pastBound, pastBoundByDisk));
    if (run.cancelled)
        return tr("Import pliku %1 przerwano. Baza danych nie została zmieniona.").arg(file);
    if (run.declined)
        return tr("Zmian z pliku %1 nie zapisano. Baza danych nie została zmieniona.").arg(file)
               + (run.errors > 0 ? QStringLiteral("<br>") + tr("Polecenia zakończone błędem: %1 (pierwszy: %2).")
                                                                .arg(run.errors)
                                                                .arg(run.firstError.toHtmlEscaped())
                                 : QString());
    // A commit that failed may have left the file changed, or not known whether it did.
    if (!run.committed)
        return run.commit
            .message(QString(),
                     tr("Import pliku %1 nie powiódł się. Baza danych nie została zmieniona.<br>Błąd: %2<br>"
                        "Usuń przyczynę błędu i zaimportuj plik ponownie.")
                         .arg(file, run.firstError.toHtmlEscaped()))
            .text;

    // Nothing was saved when no statement ran and no row of a table changed: a
    // line told as an error may have stored some of its rows.
    const bool nothingStored = run.executed + movedRows == 0 && changes.isEmpty() && run.errors > 0;
    QString text = run.errors == 0 ? tr("Zaimportowano plik %1.").arg(file)
                   : nothingStored ? tr("Z pliku %1 nie zaimportowano żadnych danych.").arg(file)
                                   : tr("Zaimportowano plik %1 z błędami.").arg(file);
    if (!run.commit.isClean())
        text += QStringLiteral("<br>") + run.commit.message(QString(), QString()).text;
    // A line set aside for its taken key holds one row in the files the import is made for.
    text += QStringLiteral("<br>") + tr("Wykonane polecenia: %1.").arg(run.executed + movedRows);
    if (run.readingGuessed)
        text += QStringLiteral("<br>") +
                tr("Nie można rozpoznać kodowania znaków pliku; odczytano go jako %1. Sprawdź polskie litery "
                   "zaimportowanych danych.")
                    .arg(run.reading);
    if (!changes.isEmpty())
        text += QStringLiteral("<br>") + tr("Zmienione wiersze tabel:") + htmlLines(changes);
    if (!orphans.isEmpty())
        text += QStringLiteral("<br>") + tr("Po imporcie zostały wiersze bez rekordu, do którego należą:")
                + htmlLines(orphans);
    if (run.repeatFailures + sameRows > 0)
        text += QStringLiteral("<br>") +
                tr("Pominięte polecenia, których dane już są w bazie: %1.").arg(run.repeatFailures + sameRows);
    if (run.keptStored > 0)
        text += QStringLiteral("<br>")
                + tr("Pominięte polecenia, których klucz jest już zajęty w bazie innymi danymi (zachowano dane z "
                     "bazy): %1 (pierwsze: %2).")
                      .arg(run.keptStored)
                      .arg(run.firstKept.toHtmlEscaped());
    if (movedRows > 0)
        text += QStringLiteral("<br>")
                + tr("Wiersze, których identyfikatory zajmowały w bazie inne dane, zapisane pod nowymi "
                     "identyfikatorami: %1.")
                      .arg(movedRows)
                + htmlLines(moved);
    if (run.errors > 0)
        text += QStringLiteral("<br>") +
                (nothingStored ? tr("Polecenia zakończone błędem: %1 (pierwszy: %2). Żadne dane nie zostały zapisane.")
                               : tr("Polecenia zakończone błędem: %1 (pierwszy: %2). Pominięto je, pozostałe dane "
                                    "zostały zapisane."))
                    .arg(run.errors)
                    .arg(run.firstError.toHtmlEscaped());
    return text;
}

MDataMessage MSqlImporter::Report::box() const
{
    MDataMessage::Kind kind = MDataMessage::Kind::Critical;
    if (run.committed && !run.commit.isClean())
        kind = MDataMessage::Kind::Warning;
    else if (ok() || run.cancelled || (run.declined && run.errors == 0))
        kind = MDataMessage::Kind::Information;
    else if (run.declined)
        kind = MDataMessage::Kind::Warning;
    else if (run.opened && run.committed)
        kind = MDataMessage::Kind::Warning;
    return {kind, tr("Importuj do bazy"), message()};
}
