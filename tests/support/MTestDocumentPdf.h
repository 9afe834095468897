#pragma once

#include <QString>

class MDocTemplate;

// A template printed to a PDF file as the program writes PDF files: from the
// pages as the template measured them, with margins of 10 mm. The caller has
// the resources and options in place.
class MTestDocumentPdf
{
public:
    // A saved document through the program's own document template; false when
    // the template run fails.
    static bool print(int idRecord, const QString& fileName, int docView = 1);

    // Any template (the register, the statement) with what `docTemplate` was
    // given; false when the template run fails.
    static bool print(MDocTemplate& docTemplate, const QString& resource, const QString& fileName);
};
