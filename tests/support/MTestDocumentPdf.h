#pragma once

#include <QString>

class MDocTemplate;

// A template printed to a PDF file as the program writes PDF files: from the
// pages as the template measured them, with margins of 10 mm. The caller has
// the resources and options in place. A run that fails also fails the current
// test, with what the program told in its boxes (on a full disk, why the file
// was not written), and returns false.
class MTestDocumentPdf
{
public:
    // A saved document through the program's own document template.
    static bool print(int idRecord, const QString& fileName, int docView = 1);

    // Any template (the register, the statement) with what `docTemplate` was given.
    static bool print(MDocTemplate& docTemplate, const QString& resource, const QString& fileName);

    // Sets `docTemplate` up for a PDF run into `fileName`, as print() runs it.
    static void setUp(MDocTemplate& docTemplate, const QString& fileName);
};
