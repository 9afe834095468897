#pragma once

#include "data/documents/MDataRepair.h"

#include <QCoreApplication>
#include <QString>
#include <QVector>

// The saved documents whose totals a data repair changed, as the user reads
// them: such a document may already be in the buyer's hands and need a correction.
class MChangedDocuments
{
    Q_DECLARE_TR_FUNCTIONS(MChangedDocuments)

public:
    // One line of rich text a document, "Faktura VAT FV 1/2024 z dnia
    // 2024-03-05: brutto było 676,50, jest 699,00", joined by line breaks.
    static QString lines(const QVector<MDataRepair::ChangedDocument>& documents);
};
