#pragma once

#include <QString>

// A saved document printed with the program's own document template to a PDF
// file, as the program writes PDF files: from the pages as the template measured
// them, with margins of 10 mm. The caller has the resources and options in place.
class MTestDocumentPdf
{
public:
    // False when the template run fails.
    static bool print(int idRecord, const QString& fileName, int docView = 1);
};
