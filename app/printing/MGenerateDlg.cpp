/*
 * A fixed-width modal progress box that shows a message followed by the number of the page being
 * generated. Its stop button flags the attached template as aborted and closes the dialog with
 * result 0. showPage() only ever moves the shown number forward.
 */
#include "MGenerateDlg.h"

#include "printing/MDocTemplate.h"

#include <QGridLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>

MGenerateDlg::MGenerateDlg(QWidget* parent, Qt::WindowFlags f)
    : QDialog(parent, f)
{
    setFixedWidth(350);

    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(5, 5, 5, 5);
    layout->setSpacing(0);

    m_label = new QLabel(QString(), this);
    m_label->setAlignment(Qt::AlignJustify);
    layout->addWidget(m_label, 0, 0);
    layout->setRowMinimumHeight(1, 10);

    auto* stopButton = new QPushButton(QIcon(QStringLiteral(":/resource/stop_btn_16_16.png")), tr("Zatrzymaj"), this);
    stopButton->setFixedSize(100, 25);
    layout->addWidget(stopButton, 2, 0, Qt::AlignHCenter | Qt::AlignVCenter);
    connect(stopButton, &QPushButton::clicked, this, &MGenerateDlg::clickStop);
}

void MGenerateDlg::setText(QString text)
{
    // repaint() paints at once instead of waiting for the event loop, so the new text shows even
    // while long work keeps control away from it.
    m_label->setText(text);
    m_label->update();
    m_label->repaint();
    update();
    repaint();
}

void MGenerateDlg::setPageText(const QString& message, int page)
{
    m_pageMessage = message;
    m_pageShown = page;
    setText(message + QLatin1Char(' ') + QString::number(page) + QLatin1Char('.'));
}

void MGenerateDlg::showPage(int page)
{
    // Example: with page 3 shown, showPage(2) leaves the text alone and showPage(4) rewrites it
    // with 4.
    if (page > m_pageShown)
        setPageText(m_pageMessage, page);
}

void MGenerateDlg::setDocTemplate(MDocTemplate* docTemplate)
{
    m_docTemplate = docTemplate;
}

void MGenerateDlg::clickStop(bool)
{
    // With no template set, stop only closes the dialog.
    if (m_docTemplate)
        m_docTemplate->setDocAborted(true);
    done(0);
}
