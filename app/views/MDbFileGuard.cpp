/*
 * Stops writes into a database that MDbFileIdentity no longer accepts. refuses() checks the
 * identity, shows title() and message() in a critical box, and has the nearest MAppServices among
 * the parents recompute its enabled operations. message() chooses its text by the refusal kind.
 */
#include "views/MDbFileGuard.h"

#include "data/db/MDbFileIdentity.h"
#include "views/MAppServices.h"
#include "views/MMessageBox.h"

#include <QDir>
#include <QWidget>

bool MDbFileGuard::refuses(QWidget* parent)
{
    // A write is refused only when MDbFileIdentity refuses it; the message and the menu update
    // happen only then.
    if (MDbFileIdentity::acceptsWrites())
        return false;
    MMessageBox::critical(parent, title(), message());
    // Walks up the parent chain and updates only the first widget that implements MAppServices.
    // Without one, only the message is shown.
    for (QWidget* widget = parent; widget; widget = widget->parentWidget()) {
        if (auto* wnd = qobject_cast<MAppServices*>(widget)) {
            wnd->setEnabledMenuActions();
            break;
        }
    }
    return true;
}

QString MDbFileGuard::title()
{
    return tr("Baza danych niedostępna");
}

QString MDbFileGuard::message()
{
    // The path is escaped because the message is rich text (it holds <br>), so characters such as
    // < or & in a folder name show as typed.
    const QString path = QDir::toNativeSeparators(MDbFileIdentity::path()).toHtmlEscaped();
    // A damaged file gets its own text; any other refusal is told as a file that was moved,
    // removed or replaced.
    if (MDbFileIdentity::refusal() == MDbFileIdentity::Refusal::Damaged)
        return tr("Plik bazy danych %1 jest uszkodzony: sprawdzenie jego stron po uruchomieniu programu "
                  "znalazło błędy.<br>Program nie zapisze w nim niczego więcej. Przywróć bazę danych z kopii "
                  "zapasowej w katalogu data/backup i uruchom program ponownie. "
                  "To, co wpisano w otwartych oknach, pozostaje w nich.")
            .arg(path);
    return tr("Plik bazy danych %1 nie jest już plikiem, który program otworzył: został usunięty, przeniesiony "
              "albo zastąpiony innym (na przykład odłączono dysk albo usunięto jego katalog).<br>"
              "Program nie zapisze niczego w bazie danych, dopóki nie zostanie ona otwarta ponownie: "
              "gdy plik będzie na swoim miejscu, uruchom program jeszcze raz. "
              "To, co wpisano w otwartych oknach, pozostaje w nich.")
        .arg(path);
}
