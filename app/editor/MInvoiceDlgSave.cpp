// "OK": the checked document saved, the list told, the editor closed.
#include "MInvoiceDlg.h"

#include "data/documents/MDocumentSave.h"
#include "views/MAppServices.h"
#include "views/MDbFileGuard.h"
#include "views/MMessageBox.h"

void MInvoiceDlg::clickOk(bool /*b*/)
{
    if (MDbFileGuard::refuses(this) || !m_pendingSave.mayWrite(this, tr("Błąd zapisu")))
        return;
    // A document that did not load whole is refused by the save itself, before
    // a check of the form could blame on the user what the load left out.
    if (m_loadError.isEmpty() && (!validate() || !confirmWithoutRating() || !confirmAddresses()))
        return;
    const MDocumentSave::Result result = MDocumentSave::save(saveState());
    if (!result.ok()) {
        // Not known to be written; the editor stays open so "OK" can be pressed
        // again, which first asks the file whether it took this save.
        m_pendingSave.keep(result.commit, [this, result] { endSaved(result.id, result.notice); });
        MMessageBox::critical(this, tr("Błąd zapisu"), result.errorText);
        return;
    }
    // Stored, perhaps with the disk's error after it: the editor closes as
    // after any save, so that the document is never stored a second time.
    MMessageBox::showCommit(this, tr("Błąd zapisu"), result.commit, QString());
    endSaved(result.id, result.notice);
}

void MInvoiceDlg::endSaved(int id, int notice)
{
    m_idInvoice = id;
    if (MAppServices* wnd = appWnd())
        wnd->doChangeDbObject(notice, id);
    done(0);
}
