/*
 * Writes one tax control XML file through MChosenFileWrite: open() points the stream writer at the
 * file and starts the document, startRoot() and startHeader() write the root and the common
 * header, the caller writes the rest through xml(), and commit() ends the document and puts the
 * file in place. The calls must come in that order, and commit() refuses the file when the writer
 * met an error. errorText() says why open() or commit() failed.
 */
#include "data/tax/MJpkXmlFile.h"

#include "data/db/MFileWriteError.h"

#include <QCoreApplication>
#include <QDateTime>

MJpkXmlFile::MJpkXmlFile(const QString& fileName)
    : m_file(fileName, {QStringLiteral("xml"), QByteArrayLiteral("<?xml")})
{
}

bool MJpkXmlFile::open()
{
    if (!m_file.open())
        return false;
    m_xml.setDevice(m_file.file());
    m_xml.setAutoFormatting(true);
    m_xml.setAutoFormattingIndent(4);
    // Set before writeStartDocument, so the XML declaration names UTF-8.
    m_xml.setCodec("UTF-8");
    m_xml.writeStartDocument(QStringLiteral("1.0"));
    return true;
}

QXmlStreamWriter& MJpkXmlFile::xml()
{
    return m_xml;
}

void MJpkXmlFile::startRoot(const QString& structureNamespace)
{
    m_xml.writeStartElement(QStringLiteral("JPK"));
    // A plain xmlns attribute makes this the default namespace, so every unprefixed element
    // written later belongs to the structure.
    m_xml.writeAttribute(QStringLiteral("xmlns"), structureNamespace);
    m_xml.writeAttribute(QStringLiteral("xmlns:etd"),
                         QStringLiteral("http://crd.gov.pl/xml/schematy/dziedzinowe/mf/2016/01/25/eD/DefinicjeTypy/"));
}

void MJpkXmlFile::startHeader(const QString& form, const QString& systemCode, const QString& schemaVersion,
                              int variant, const QDate& dateFrom, const QDate& dateTo)
{
    m_xml.writeStartElement(QStringLiteral("Naglowek"));
    m_xml.writeStartElement(QStringLiteral("KodFormularza"));
    m_xml.writeAttribute(QStringLiteral("kodSystemowy"), systemCode);
    m_xml.writeAttribute(QStringLiteral("wersjaSchemy"), schemaVersion);
    m_xml.writeCharacters(form);
    m_xml.writeEndElement();
    m_xml.writeTextElement(QStringLiteral("WariantFormularza"), QString::number(variant));
    m_xml.writeTextElement(QStringLiteral("CelZlozenia"), QStringLiteral("1"));
    // Local time to the second, with no zone offset.
    m_xml.writeTextElement(QStringLiteral("DataWytworzeniaJPK"),
                           QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")));
    m_xml.writeTextElement(QStringLiteral("DataOd"), dateFrom.toString(QStringLiteral("yyyy-MM-dd")));
    m_xml.writeTextElement(QStringLiteral("DataDo"), dateTo.toString(QStringLiteral("yyyy-MM-dd")));
}

bool MJpkXmlFile::commit()
{
    // Closes every element still open before the error check.
    m_xml.writeEndDocument();
    if (m_xml.hasError()) {
        // Without an error of the file the writer met a character that XML cannot carry.
        const QFileDevice* file = m_file.file();
        m_file.abandon(file->error() == QFileDevice::NoError
                           ? QCoreApplication::translate("MJpkXmlFile",
                                                         "tekst zawiera znak, którego plik XML nie może zawierać")
                           : MFileWriteError::reason(m_file.target(), file));
        return false;
    }
    return m_file.commit();
}

QString MJpkXmlFile::errorText() const
{
    return m_file.errorText();
}
