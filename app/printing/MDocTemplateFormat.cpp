#include "MDocTemplate.h"

#include "data/paper/MDocTemplateData.h"
#include "data/program/MNumberText.h"
#include "data/program/MProgramVersion.h"
#include "data/paper/MPrintedText.h"

QString MDocTemplate::amountFormat(double d, int prec)
{
    return amountText(d, prec);
}

QString MDocTemplate::escapeHtml(QString text)
{
    // The template joins a party's lines in one paragraph: a direction control
    // left open in a field would turn every line printed after it.
    text = closedDirectionControls(text);
    // A word wider than its column breaks anywhere (setTextEdit), but to find where, the
    // layout passes over the rest of the word for every line it fills: a word of 100 000
    // characters would take seconds. A break chance every few characters keeps it as
    // cheap as ordinary text; the zero-width space prints as nothing.
    const int chunk = 20;
    QString broken;
    broken.reserve(text.size() + text.size() / chunk);
    int run = 0;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        run = c.isSpace() ? 0 : run + 1;
        broken += c;
        if (run >= chunk && i + 1 < text.size() && !text.at(i + 1).isSpace() && !c.isHighSurrogate()) {
            broken += QChar(0x200b);
            run = 0;
        }
    }
    return broken.toHtmlEscaped();
}

int MDocTemplate::getListSize(QVariantList list)
{
    return list.size();
}

QString MDocTemplate::getMonthName(QString month, bool checkStyle)
{
    return monthName(month, checkStyle);
}

QString MDocTemplate::getPrintFooter()
{
    return tr("Wydruk z programu morva FAKTURY ") + MProgramVersion::versionText() + QLatin1Char('.');
}

QString MDocTemplate::moneyFormat(double d, int prec)
{
    return MDocTemplateData::moneyFormat(d, prec);
}

QString MDocTemplate::noWrap(QString str)
{
    return noWrapText(str);
}

QString MDocTemplate::numberFormat(double d)
{
    return MDocTemplateData::numberFormat(d);
}
