// "OK": the checked document saved, the list told, the editor closed.
#include "MInvoiceDlg.h"

#include "data/documents/MDocumentSave.h"
#include "views/MAppServices.h"
#include "views/MDbFileGuard.h"
#include "views/MMessageBox.h"

void MInvoiceDlg::clickOk(bool /*b*/)
{
    // A document that did not load whole is refused by the save itself, before
    // a check of the form could blame on the user what the load left out.
    if (MDbFileGuard::refuses(this) || (m_loadError.isEmpty() && (!validate() || !confirmWithoutRating())))
        return;
    const MDocumentSave::Result result = MDocumentSave::save(saveState());
    if (!result.ok()) {
        // Nothing was written; the editor stays open so "OK" can be pressed again.
        MMessageBox::critical(this, tr("Błąd zapisu"), result.errorText);
        return;
    }
    m_idInvoice = result.id;
    if (MAppServices* wnd = appWnd())
        wnd->doChangeDbObject(result.notice, result.id);
    done(0);
}
