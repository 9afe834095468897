/*
 * Turns the boxes taken from MMessageBox into lines of the form "Kind: text", naming the kind in
 * Polish from the box's icon.
 */
#include "MTestShownBoxes.h"

#include "views/MMessageBox.h"

QStringList takeShownBoxes()
{
    QStringList boxes;
    const QList<MMessageBox::Shown> shown = MMessageBox::takeShown();
    for (const MMessageBox::Shown& box : shown) {
        QString kind;
        switch (box.icon) {
        case QMessageBox::Question:
            kind = QStringLiteral("Pytanie");
            break;
        case QMessageBox::Warning:
            kind = QStringLiteral("Ostrzeżenie");
            break;
        case QMessageBox::Critical:
            kind = QStringLiteral("Błąd");
            break;
        // Every other icon, including Information and none, is reported as "Informacja".
        default:
            kind = QStringLiteral("Informacja");
            break;
        }
        boxes << kind + QStringLiteral(": ") + box.text;
    }
    return boxes;
}

QString discardQuestion()
{
    // This must equal, character for character, the line that takeShownBoxes() builds for that
    // question.
    return QStringLiteral("Pytanie: Czy zamknąć bez zapisania zmian?");
}
