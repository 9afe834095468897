#include "core/MChangedDocuments.h"

#include "data/paper/MDocTemplateData.h"

#include <QStringList>

QString MChangedDocuments::lines(const QVector<MDataRepair::ChangedDocument>& documents)
{
    QStringList rows;
    for (const MDataRepair::ChangedDocument& document : documents)
        rows << tr("%1 %2 z dnia %3: brutto było %4, jest %5")
                    .arg(document.kind.toHtmlEscaped(), document.number.toHtmlEscaped(), document.date,
                         MDocTemplateData::moneyFormat(document.oldGross, 2),
                         MDocTemplateData::moneyFormat(document.newGross, 2));
    return rows.join(QStringLiteral("<br>"));
}
