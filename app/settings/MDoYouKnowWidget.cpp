/*
 * Shows tips read from an XML resource one at a time, between previous and next arrow buttons.
 * readTips fills m_ids, which maps position to tip id, and m_tips, which maps id to text. step
 * moves m_position round as a ring. showTip shows the tip at that position and saves its id in
 * options. applyOptions restores the last position, shows or hides the strip, and sets the timer
 * that advances it. An arrow click restarts the timer, so the tip just chosen stays for a full
 * period.
 */
#include "MDoYouKnowWidget.h"

#include "data/program/MOptions.h"
#include "views/MFocusMark.h"
#include "views/MListFont.h"

#include <QFile>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QXmlStreamReader>

namespace {

QPushButton* arrowButton(const QString& icon, const QString& toolTip, const QString& name, QWidget* parent)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(name);
    button->setFlat(true);
    button->setIcon(QIcon(icon));
    button->setIconSize(QSize(22, 40));
    button->setFixedSize(32, 50);
    button->setToolTip(toolTip);
    markFlatButtonFocus(button);
    return button;
}

} // namespace

MDoYouKnowWidget::MDoYouKnowWidget(QWidget* parent)
    : QWidget(parent)
{
    QPushButton* prevButton = arrowButton(
        QStringLiteral(":/resource/prev_btn_22_40.png"),
        tr("<p>Kliknij aby przeczytać poprzedni tekst okna porady i podpowiedzi</p>"), QStringLiteral("prevButton"),
        this);
    connect(prevButton, &QPushButton::clicked, this, &MDoYouKnowWidget::clickPrev);

    QPushButton* nextButton = arrowButton(
        QStringLiteral(":/resource/next_btn_22_40.png"),
        tr("<p>Kliknij aby przeczytać następny tekst okna porady i podpowiedzi</p>"), QStringLiteral("nextButton"),
        this);
    connect(nextButton, &QPushButton::clicked, this, &MDoYouKnowWidget::clickNext);

    m_textLabel = new QLabel(this);
    m_textLabel->setWordWrap(true);
    m_textLabel->setStyleSheet(QStringLiteral("QWidget { background-color: #fffff0; border: 5px solid #fffff0; }"));

    readTips();

    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(prevButton, 0, 0);
    layout->addWidget(m_textLabel, 0, 1);
    layout->addWidget(nextButton, 0, 2);

    setToolTip(tr("<p><b>PORADY I PODPOWIEDZI</b></p>"
                  "<p><b>Strzałki po obu stronach</b> pozwalają na przeglądanie kolejnych treści.</p>"
                  "<p>To okno można zamknąć w menu <b>Pomoc &gt; Porady i podpowiedzi</b>.</p>"
                  "<p>Ustawienia tego okna można zmienić w opcjach w zakładce <b>Porady</b>.</p>"));

    m_timer = new QTimer(this);
}

void MDoYouKnowWidget::readTips()
{
    QFile file(QStringLiteral(":/resource/do_you_know.xml"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return;

    QXmlStreamReader xml(&file);
    while (!xml.atEnd() && !xml.hasError()) {
        // Skips every token that is not an "item" start element with an id attribute.
        if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != QLatin1String("item")
            || !xml.attributes().hasAttribute(QStringLiteral("id")))
            continue;
        const int id = xml.attributes().value(QStringLiteral("id")).toInt();
        // Collects the text of nested elements too, which also moves the reader past the item's
        // end element.
        const QString text = xml.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
        // Ids of 0 or below, including non-numbers that toInt turns into 0, and empty texts are
        // dropped, so positions stay contiguous from 0. A repeated id gets a second position, and
        // its text is replaced by the later one.
        if (id > 0 && !text.isEmpty()) {
            m_ids.insert(m_ids.size(), id);
            m_tips.insert(id, text);
        }
    }
}

QString MDoYouKnowWidget::tipText(int id) const
{
    return id < 1 ? QString() : m_tips.value(id);
}

void MDoYouKnowWidget::showTip()
{
    // Guards against an empty list or a position beyond it, as when the resource failed to load.
    if (m_position >= m_ids.size() || !m_ids.contains(m_position))
        return;
    const int id = m_ids.value(m_position);
    if (id < 0 || tipText(id).isEmpty())
        return;

    m_textLabel->setText(tipHtml(id));
    // Saved at every shown tip, so applyOptions can start from this tip next time.
    MOptions::setOption(QStringLiteral("DO_YOU_KNOW_LAST_ID"), QString::number(id));
}

QString MDoYouKnowWidget::tipHtml(int id) const
{
    // The counter shows the id over the tip count, not the position; tip id 4 of 12 reads "4/12".
    // Its font is 5 points above the list font, and a one-pixel grey cell draws the divider.
    return QStringLiteral("<table cellspacing=\"0\" cellpadding=\"0\" border=\"0\"><tr>"
                          "<td valign=\"middle\" style=\"padding-right: 10px; color: #c0c0c0; font-weight: bold; "
                          "font-size: %1pt;\">%2/%3</td>"
                          "<td width=\"1\" style=\"background-color: #c0c0c0;\"><img src=\":/resource/pixel.gif\" "
                          "width=\"1\" height=\"1\"></td>"
                          "<td style=\"padding-left: 10px;\">%4</td></tr></table>")
        .arg(listFontSize() + 5)
        .arg(id)
        .arg(m_ids.size())
        .arg(tipText(id));
}

void MDoYouKnowWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    fitHeightToTallestTip();
}

// The strip keeps the height of its tallest tip at the present width, so that the
// lists above it do not jump each time a tip of another length turns up.
void MDoYouKnowWidget::fitHeightToTallestTip()
{
    const int width = m_textLabel->width();
    // Tips do not change after loading, so only a new width can change the wrapped heights;
    // repeated resizes at the same width skip the measuring.
    if (width == m_fittedWidth)
        return;
    m_fittedWidth = width;
    // A hidden probe label with the same style and font measures each tip without repainting the
    // visible label.
    QLabel probe;
    probe.setWordWrap(true);
    probe.setStyleSheet(m_textLabel->styleSheet());
    probe.setFont(m_textLabel->font());
    // Polishing applies the style sheet, so the 5px border counts in heightForWidth.
    probe.ensurePolished();
    int tallest = 0;
    for (const int id : qAsConst(m_ids)) {
        probe.setText(tipHtml(id));
        tallest = qMax(tallest, probe.heightForWidth(width));
    }
    // With no tips the height becomes 0.
    m_textLabel->setFixedHeight(tallest);
}

void MDoYouKnowWidget::applyOptions()
{
    // Finds the position of the last shown id. A missing option reads as 0 and matches nothing,
    // leaving the current position, which is reset to 0 when out of range.
    const int last = MOptions::option(QStringLiteral("DO_YOU_KNOW_LAST_ID")).toInt();
    for (auto it = m_ids.cbegin(); it != m_ids.cend(); ++it) {
        if (it.value() > 0 && it.value() == last)
            m_position = it.key();
    }
    if (m_position >= m_ids.size())
        m_position = 0;

    if (MOptions::option(QStringLiteral("SHOW_DO_YOU_KNOW")).toInt() == 1) {
        show();
        // The option is in seconds, so 8 gives 8000 ms. The timer restarts only when the period
        // changes, so applying options again does not reset the countdown.
        const int period = MOptions::option(QStringLiteral("DO_YOU_KNOW_SPEED")).toInt() * 1000;
        if (period != m_period) {
            m_period = period;
            restartTimer();
        }
    } else {
        hide();
        m_period = 0;
        restartTimer(); // without a period it only stops the timer
    }
    showTip();
}

void MDoYouKnowWidget::restartTimer()
{
    // Disconnecting first keeps a repeated connect from running the slot twice per timeout.
    disconnect(m_timer, &QTimer::timeout, this, &MDoYouKnowWidget::doTimeoutTimerPreview);
    m_timer->stop();
    // A period of one second or less leaves the timer stopped, including the 0 set when the strip
    // is hidden.
    if (m_period > 1000) {
        connect(m_timer, &QTimer::timeout, this, &MDoYouKnowWidget::doTimeoutTimerPreview);
        m_timer->start(m_period);
    }
}

void MDoYouKnowWidget::step(int delta)
{
    if (m_ids.isEmpty())
        return;
    // Adding the size keeps the sum non-negative before the modulo. At position 0 with 5 tips, a
    // step of -1 gives (0 - 1 + 5) % 5 = 4, the last tip.
    m_position = (m_position + delta + m_ids.size()) % m_ids.size();
}

void MDoYouKnowWidget::clickPrev(bool /*checked*/)
{
    step(-1);
    showTip();
    restartTimer();
}

void MDoYouKnowWidget::clickNext(bool /*checked*/)
{
    step(1);
    showTip();
    restartTimer();
}

void MDoYouKnowWidget::doTimeoutTimerPreview()
{
    step(1);
    showTip();
}
