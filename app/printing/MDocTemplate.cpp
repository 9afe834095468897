#include "MDocTemplate.h"

#include "data/program/MOptions.h"
#include "data/paper/MPrintedText.h"
#include "printing/MHtmlPageList.h"
#include "printing/MTextDocumentSettings.h"

#include <QAbstractTextDocumentLayout>
#include <QMarginsF>
#include <QPageLayout>
#include <QTextDocument>
#include <QTextEdit>

namespace {

// The envelope window of the default options; a stored value with fewer parts
// takes the missing ones from here.
const int defaultEnvelopeWindow[4] = {115, 55, 25, 45};

} // namespace

MDocTemplate::MDocTemplate(QPrinter::PrinterMode mode, QObject* parent)
    : QObject(parent)
    , m_printer(mode)
{
    m_printer.setFullPage(false);
    m_printer.setPageSize(QPageSize(QPageSize::A4));
    m_printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);

    const QStringList parts = MOptions::option(QStringLiteral("ENVELOPE_WINDOW_MARGINS")).split(QLatin1Char(';'));
    int window[4];
    for (int i = 0; i < 4; ++i)
        window[i] = i < parts.size() ? parts.at(i).toInt() : defaultEnvelopeWindow[i];
    m_envelopeWindowLeft = window[0];
    m_envelopeWindowTop = window[1];
    m_envelopeWindowRight = window[2];
    m_envelopeWindowBottom = window[3];

    // Named, the list is a property of the object the template sees: `doc.pages`.
    m_pageList = new MHtmlPageList(this);
    m_pageList->setObjectName(QStringLiteral("pages"));
    m_pageList->setMeasuredSource([this](const QString& html) { return m_measured.take(html); },
                                  [this]() { return m_textEdit ? m_textEdit->document()->pageSize().height() : 0.0; });
    connect(m_pageList, &MHtmlPageList::finished, this, [this]() {
        // The pages have taken the measures they are printed from.
        m_measured.clear();
        m_heldHtml.clear();
        m_htmlHeld = false;
        m_outputInPages = true;
        m_pagesHeld = true;
        if (!m_importDeferred)
            importHeldHtml();
    });
}

MDocTemplate::~MDocTemplate()
{
    if (m_textEdit && m_ownTextEdit)
        m_textEdit->deleteLater();
}

QDate MDocTemplate::getDateFrom()
{
    return m_dateFrom;
}

QString MDocTemplate::getDateFromStr(QString format)
{
    return m_dateFrom.toString(format);
}

QDate MDocTemplate::getDatePrint()
{
    return m_datePrint;
}

QString MDocTemplate::getDatePrintStr(QString format)
{
    return m_datePrint.toString(format);
}

QDate MDocTemplate::getDateTo()
{
    return m_dateTo;
}

QString MDocTemplate::getDateToStr(QString format)
{
    return m_dateTo.toString(format);
}

bool MDocTemplate::getDocAborted()
{
    return m_docAborted;
}

QString MDocTemplate::getDocOpenName()
{
    return m_docOpenName;
}

QString MDocTemplate::getDocViewName()
{
    return docViewName(m_docView, false).toUpper();
}

int MDocTemplate::getIdRecord()
{
    return m_idRecord;
}

int MDocTemplate::getIdSummaryRecord()
{
    return m_idSummaryRecord;
}

QString MDocTemplate::getSummaryNote()
{
    return m_summaryNote;
}

int MDocTemplate::getIdSellerBase()
{
    return m_idSellerBase;
}

int MDocTemplate::getPageGenerated()
{
    return m_pageGenerated;
}

QTextEdit* MDocTemplate::getTextEdit()
{
    importHeldHtml();
    return m_textEdit;
}

bool MDocTemplate::isDocAborted()
{
    return getDocAborted();
}

bool MDocTemplate::isDocGenerated()
{
    return m_docGenerated;
}

bool MDocTemplate::isPaging()
{
    return m_paging;
}

void MDocTemplate::isPaging(bool b)
{
    m_paging = b;
}

bool MDocTemplate::isPdf()
{
    return m_pdf;
}

void MDocTemplate::isPdf(bool b)
{
    m_pdf = b;
}

bool MDocTemplate::isPreview()
{
    return m_preview;
}

void MDocTemplate::isPreview(bool b)
{
    m_preview = b;
}

void MDocTemplate::setDateFrom(QDate date)
{
    m_dateFrom = date;
}

void MDocTemplate::setDatePrint(QDate date)
{
    m_datePrint = date;
}

void MDocTemplate::setDateTo(QDate date)
{
    m_dateTo = date;
}

void MDocTemplate::setDocAborted(bool b)
{
    m_docAborted = b;
}

void MDocTemplate::setDocGenerated(bool b)
{
    m_docGenerated = b;
}

void MDocTemplate::setDocOpenName(QString name)
{
    m_docOpenName = name;
}

void MDocTemplate::setDocView(int iDocView)
{
    m_docView = iDocView;
}

void MDocTemplate::setHtml(QString s)
{
    if (!m_textEdit)
        return;
    m_outputInPages = false;
    m_pagesHeld = false;
    if (m_importDeferred) {
        m_heldHtml = s;
        m_htmlHeld = true;
    } else {
        m_textEdit->setHtml(s);
    }
}

void MDocTemplate::setIdRecord(int i)
{
    m_idRecord = i;
}

void MDocTemplate::setIdSummaryRecord(int i)
{
    m_idSummaryRecord = i;
}

void MDocTemplate::setSummaryNote(const QString& note)
{
    m_summaryNote = note;
}

void MDocTemplate::setIdSellerBase(int i)
{
    m_idSellerBase = i;
}

void MDocTemplate::setOwnTextEdit(bool own)
{
    m_ownTextEdit = own;
}

void MDocTemplate::setPageGenerated(int page)
{
    m_pageGenerated = page;
}

void MDocTemplate::setTextEdit(QTextEdit* tE, bool own)
{
    m_heldHtml.clear();
    m_htmlHeld = false;
    m_pageList->clear();
    m_measured.clear();
    m_outputInPages = false;
    m_pagesHeld = false;
    // A text edit this object owned and no one else knows of would be lost when replaced.
    if (m_textEdit && m_ownTextEdit && m_textEdit != tE)
        m_textEdit->deleteLater();

    m_textEdit = tE ? tE : new QTextEdit();
    // A word longer than its table column breaks anywhere rather than widening the
    // column, and with it the table, past the page.
    m_textEdit->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    m_textEdit->setReadOnly(true);
    // The text edit is never shown. A scroll bar that came or went with new content
    // would make it lay the document out again at its own viewport's width without
    // pages: twice the work for every measure, and not at the page's width.
    m_textEdit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_textEdit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_textEdit->document()->setUndoRedoEnabled(false);
    // Lengths in HTML are pixels of htmlDpi(), scaled to the device that lays
    // them out; printing does so, and the text edit must too, or what the
    // template measures would not be what is printed.
    m_textEdit->document()->documentLayout()->setPaintDevice(m_textEdit);
    m_textEdit->document()->setDocumentMargin(documentMargin());
    m_printer.setResolution(m_textEdit->logicalDpiY());
    m_ownTextEdit = own;
}

void MDocTemplate::setImportDeferred(bool deferred)
{
    if (!deferred)
        importHeldHtml();
    m_importDeferred = deferred;
}

QString MDocTemplate::heldHtml() const
{
    return m_heldHtml;
}

QTextEdit* MDocTemplate::textEditAsSet() const
{
    return m_textEdit;
}

MHtmlPageList* MDocTemplate::pageList() const
{
    return m_pageList;
}

bool MDocTemplate::outputInPages() const
{
    return m_outputInPages;
}

void MDocTemplate::importHeldHtml()
{
    if (m_pagesHeld && m_textEdit) {
        m_pagesHeld = false;
        m_textEdit->setHtml(m_pageList->wholeHtml());
        return;
    }
    if (!m_htmlHeld)
        return;
    m_htmlHeld = false;
    m_textEdit->setHtml(m_heldHtml);
    m_heldHtml.clear();
}

QTextDocument* MDocTemplate::measuredDocument()
{
    if (m_htmlHeld)
        return m_measured.measured(m_heldHtml, MTextDocumentSettings(m_textEdit));
    importHeldHtml();
    return m_textEdit->document();
}
