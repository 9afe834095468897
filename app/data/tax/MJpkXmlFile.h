#pragma once

#include "data/db/MChosenFileWrite.h"

#include <QDate>
#include <QString>
#include <QXmlStreamWriter>

// One XML file of a tax control export, written in full or not at all, as
// every file the user saves (MChosenFileWrite): a link under its name, the
// derived name of a currency's file too, is replaced and never written through.
class MJpkXmlFile
{
public:
    explicit MJpkXmlFile(const QString& fileName);

    // Starts the document (UTF-8, four blanks of indentation); false when the
    // file cannot be created, with errorText() saying why.
    bool open();
    QXmlStreamWriter& xml();
    // Opens the root JPK in the structure's namespace, with the etd prefix bound.
    void startRoot(const QString& structureNamespace);
    // Opens Naglowek and writes its common elements up to DataDo; the caller adds
    // the rest and closes it.
    void startHeader(const QString& form, const QString& systemCode, const QString& schemaVersion, int variant,
                     const QDate& dateFrom, const QDate& dateTo);
    // Ends the document and puts the file in place; false, with nothing left
    // behind, when any of it could not be written.
    bool commit();
    // "Nie można zapisać pliku <name>: <reason>." after a failed open or commit.
    QString errorText() const;

private:
    MChosenFileWrite m_file;
    QXmlStreamWriter m_xml;
};
