#include "views/MDbFileGuard.h"

#include "data/MDbFileIdentity.h"
#include "views/MAppServices.h"
#include "views/MMessageBox.h"

#include <QDir>
#include <QWidget>

bool MDbFileGuard::refuses(QWidget* parent)
{
    if (MDbFileIdentity::isSame())
        return false;
    MMessageBox::critical(parent, title(), message());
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
    return tr("Plik bazy danych %1 nie jest już plikiem, który program otworzył: został usunięty, przeniesiony "
              "albo zastąpiony innym (na przykład odłączono dysk albo usunięto jego katalog).<br>"
              "Program nie zapisze niczego w bazie danych, dopóki nie zostanie ona otwarta ponownie: "
              "gdy plik będzie na swoim miejscu, uruchom program jeszcze raz. "
              "To, co wpisano w otwartych oknach, pozostaje w nich.")
        .arg(QDir::toNativeSeparators(MDbFileIdentity::path()).toHtmlEscaped());
}
