/*
 * Carries out the document actions of the invoice lists: each reads the current document's kind
 * through MDocumentActions, refuses in a box what that kind does not allow, then opens the
 * matching dialog. Only one invoice editor may be open under dialogParent: openInvoiceDlg finds
 * it, and createInvoiceDlg returns null while it exists. showInvoiceDlg shows a loaded editor
 * modeless, or deletes one that failed to load. Deleting reloads the list onto a neighbouring row
 * only when the delete was stored. The context menu disables whatever the current row, the size of
 * the selection or an open editor rule out.
 */
#include "MInvoiceDbView.h"

#include "data/documents/MDocumentActions.h"
#include "data/documents/MDocKinds.h"
#include "data/documents/MDocumentDelete.h"
#include "documents/MInvoiceDuplicateDlg.h"
#include "documents/MInvoiceErrorDlg.h"
#include "documents/MInvoicePaymentDlg.h"
#include "editor/MInvoiceDlg.h"
#include "editor/MNewDlg.h"
#include "printing/MDocPreviewDlg.h"
#include "printing/MDocPrintDlg.h"
#include "views/MDbFileGuard.h"
#include "views/MMessageBox.h"
#include "views/MTableView.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QItemSelectionModel>
#include <QMenu>

QDialog* MInvoiceDbView::openInvoiceDlg() const
{
    // findChild searches dialogParent's children recursively, so any MInvoiceDlg under it counts,
    // whether visible or not.
    return dialogParent()->findChild<MInvoiceDlg*>();
}

MInvoiceDlg* MInvoiceDbView::createInvoiceDlg(int kind)
{
    // Callers test the result, so a second editor is refused without a message.
    if (openInvoiceDlg())
        return nullptr;
    return new MInvoiceDlg(dialogParent(), Qt::WindowFlags(), kind);
}

void MInvoiceDbView::showInvoiceDlg(MInvoiceDlg* editor, const QString& title, const QString& failure)
{
    // A non-empty load error means the document did not load whole. The editor is deleted before
    // it is shown; otherwise openInvoiceDlg would keep finding it and block every other editor.
    const QString loadError = editor->loadError();
    if (!loadError.isEmpty()) {
        delete editor;
        MMessageBox::showPlain(QMessageBox::Critical, this, title, failure + QStringLiteral("\n\n") + loadError);
        return;
    }
    editor->setAttribute(Qt::WA_DeleteOnClose);
    editor->setModal(false);
    editor->show();
    // Closing the editor reruns the enabled-actions timer, so actions blocked by the open editor
    // come back.
    connect(editor, &QDialog::finished, this, &MInvoiceDbView::doFinishedInvoiceDlg);
}

void MInvoiceDbView::doFinishedInvoiceDlg(int /*result*/)
{
    restartEnabledActionsTimer();
}

void MInvoiceDbView::doDocAdd()
{
    // The chooser runs modally through exec and is handed the list's kind.
    if (openInvoiceDlg())
        return;
    auto* chooser = new MNewDlg(dialogParent());
    chooser->loadList(m_viewKind, -1);
    chooser->exec();
}

void MInvoiceDbView::doDocEdit()
{
    editDocument(currentId());
}

void MInvoiceDbView::openRow(const QModelIndex& index)
{
    editDocument(idOfRow(index.row()));
}

void MInvoiceDbView::editDocument(int id)
{
    // An id below 1 means there is no row to edit.
    if (id < 1)
        return;
    int kind = -1;
    // Reading the kind fails when the document is no longer in the base.
    if (!MDocumentActions::readKind(id, &kind)) {
        // The list is out of date: show what is there now.
        reloadView(m_viewKind, 0);
        return;
    }
    // A duplicate opens in its own modal dialog, never in the invoice editor.
    if (MDocumentActions::isDuplicate(kind)) {
        auto* dialog = new MInvoiceDuplicateDlg(dialogParent());
        dialog->setIdRecord(id);
        dialog->setModal(true);
        dialog->show();
        return;
    }
    if (MInvoiceDlg* editor = createInvoiceDlg(kind)) {
        // Loads the document as it stands (false), while copy and correct load with true.
        editor->setIdRecord(id, false);
        showInvoiceDlg(editor, tr("Edycja dokumentu"),
                       tr("Nie można otworzyć dokumentu %1 do edycji. Dokument pozostał bez zmian.")
                           .arg(MDocumentActions::kindNumberText(id)));
    }
}

void MInvoiceDbView::doDocCopy()
{
    const int id = currentId();
    if (id < 1 || openInvoiceDlg())
        return;
    int kind = -1;
    int idParent = 0;
    // The result of readKind is not checked; on failure kind stays -1, and canCopy decides on that
    // value.
    MDocumentActions::readKind(id, &kind, &idParent);
    if (!MDocumentActions::canCopy(kind)) {
        MMessageBox::information(this, tr("Kopia dokumentu"), tr("Z wybranego dokumentu nie można utworzyć kopii."));
        return;
    }
    if (MInvoiceDlg* editor = createInvoiceDlg(kind)) {
        // A correction's copy corrects the same document.
        if (MDocKinds::isCorrection(kind))
            editor->setIdRecordParent(idParent);
        editor->setIdRecord(id, true);
        showInvoiceDlg(editor, tr("Kopia dokumentu"),
                       tr("Nie można utworzyć kopii dokumentu %1.").arg(MDocumentActions::kindNumberText(id)));
    }
}

void MInvoiceDbView::doDocCorrect()
{
    const int id = currentId();
    if (id < 1 || openInvoiceDlg())
        return;
    int kind = -1;
    MDocumentActions::readKind(id, &kind);
    // A negative kind means no correction exists for this kind. Otherwise the editor is made for
    // the correction's kind, with the source document as its parent.
    const int correction = MDocumentActions::correctionKind(kind);
    if (correction < 0) {
        MMessageBox::information(this, tr("Korekta dokumentu"), tr("Do wybranego dokumentu nie można wystawić korekty."));
        return;
    }
    if (MInvoiceDlg* editor = createInvoiceDlg(correction)) {
        // The kind and the parent are set before setIdRecord loads the source document.
        editor->setDocKind(correction);
        editor->setIdRecordParent(id);
        editor->setIdRecord(id, true);
        showInvoiceDlg(editor, tr("Korekta dokumentu"),
                       tr("Nie można wystawić korekty dokumentu %1.").arg(MDocumentActions::kindNumberText(id)));
    }
}

void MInvoiceDbView::doDocDuplicate()
{
    const int id = currentId();
    // No open-editor check here: a duplicate uses its own dialog, which is shown modeless and
    // deleted on close.
    if (id < 1)
        return;
    int kind = -1;
    MDocumentActions::readKind(id, &kind);
    if (MDocumentActions::duplicateKind(kind) < 0) {
        MMessageBox::information(this, tr("Duplikat dokumentu"),
                                 tr("Do wybranego dokumentu nie można wystawić duplikatu."));
        return;
    }
    auto* dialog = new MInvoiceDuplicateDlg(dialogParent());
    dialog->setIdRecordParent(id);
    // Id 0 paired with the parent id asks for a new duplicate of that parent.
    dialog->setIdRecord(0);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setModal(false);
    dialog->show();
}

void MInvoiceDbView::doDocDelete()
{
    const int id = currentId();
    if (id < 1)
        return;
    // Asked only whether the document still exists; a vanished one reloads the list instead.
    if (!MDocumentActions::readKind(id, nullptr)) {
        reloadView(m_viewKind, 0);
        return;
    }
    if (MDocumentDelete::isReferenced(id)) {
        MMessageBox::showPlain(
            QMessageBox::Information, this, tr("Błąd usunięcia dokumentu"),
            tr("Dokumentu %1 nie można usunąć, ponieważ inne dokumenty odwołują się do niego.")
                .arg(MDocumentActions::kindNumberText(id)));
        return;
    }
    // Several documents of one user may carry the same number: the kind tells them apart.
    const QString named = MDocumentActions::kindNumberText(id);
    // Confirmation comes first, then the file guard; either refusal ends the action before
    // anything is deleted.
    if (!confirmDeletion(tr("Potwierdzenie usunięcia dokumentu"), tr("Na pewno usunąć dokument %1?").arg(named))
        || MDbFileGuard::refuses(this))
        return;
    // With nothing else selected, the row that takes the deleted one's place in the list's
    // order is selected after it: the next one, or the row before it when the deleted one
    // was last. It is told now and found again by its id, reading only the rows around it.
    const int row = tableView()->currentIndex().row();
    const int selected = selectedRowCount();
    // Current row 7 as the only selected row, or nothing selected, counts as alone. Rows 3 and 7
    // selected, or row 3 selected while row 7 is current, gives neighbour 0.
    const bool alone =
        selected == 0 || (selected == 1 && tableView()->selectionModel()->isRowSelected(row, QModelIndex()));
    // Taken before the delete, while the current row still exists.
    const int neighbour = alone ? neighbourOfCurrent() : 0;
    const MSqlCommit removed = MDocumentDelete::remove(id);
    QString text = tr("Nie udało się usunąć dokumentu %1. Dane w bazie pozostały bez zmian.").arg(named);
    if (!removed.reason().isEmpty())
        text += QStringLiteral("\n\n") + removed.reason();
    MMessageBox::showCommit(this, tr("Błąd usuwania"), removed, text);
    // The neighbour is used only when the delete was stored; otherwise the list reloads with 0.
    reloadView(viewKind(), removed.isStored() ? neighbour : 0);
}

void MInvoiceDbView::doIsPayed()
{
    // Nothing selected: the box would have nothing to write to.
    if (selectedRowCount() == 0)
        return;
    // Takes the selection from selectedIds(), while the error check uses collectSelectedIds.
    auto* dialog = new MInvoicePaymentDlg(m_viewKind, dialogParent());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setModal(true);
    dialog->setIdsSelected(selectedIds());
    dialog->show();
}

void MInvoiceDbView::doCheckErrors()
{
    // Ids in row order; an empty selection opens nothing.
    const QList<int> ids = collectSelectedIds();
    if (ids.isEmpty())
        return;
    auto* dialog = new MInvoiceErrorDlg(this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    for (int id : ids)
        dialog->addDocument(id);
    dialog->setModal(true);
    // The documents are checked before the dialog is shown, so it opens with its results.
    dialog->checkDocuments();
    dialog->show();
}

namespace {

void showChooser(QDialog* chooser)
{
    // Every chooser is modal but shown, not exec'd, so the action returns at once and the chooser
    // is deleted when closed.
    chooser->setAttribute(Qt::WA_DeleteOnClose);
    chooser->setModal(true);
    chooser->show();
}

} // namespace

void MInvoiceDbView::doDocPreview()
{
    // Preview and print need a current row whose id is above 0.
    if (currentId() > 0)
        showChooser(new MDocPreviewDlg(this));
}

void MInvoiceDbView::doDocPrint()
{
    if (currentId() > 0)
        showChooser(new MDocPrintDlg(this));
}

void MInvoiceDbView::doDocPrintPdf()
{
    if (currentId() < 1)
        return;
    // Turned off for plain PDF, so an earlier e-mail choice does not carry over to this job.
    setSendMailMode(false);
    auto* chooser = new MDocPrintDlg(this);
    chooser->setPdfMode(true);
    showChooser(chooser);
}

void MInvoiceDbView::doDocSendMailPdf()
{
    if (currentId() < 1)
        return;
    setSendMailMode(true);
    auto* chooser = new MDocPrintDlg(this);
    chooser->setPdfMode(true);
    chooser->setSendMailMode(true);
    showChooser(chooser);
}

void MInvoiceDbView::contextMenuEvent(QContextMenuEvent* event)
{
    // The menu lives on the stack for the length of execContextMenu.
    QMenu menu(this);
    QAction* add = addMenuEntry(menu, tr("Nowy"), tr("Nowy dokument"), &MInvoiceDbView::doDocAdd);
    QAction* preview = addMenuEntry(menu, tr("Podgląd"), tr("Podgląd dokumentu"), &MInvoiceDbView::doDocPreview);
    QAction* edit = addMenuEntry(menu, tr("Edytuj"), tr("Edytuj dokument"), &MInvoiceDbView::doDocEdit);
    QAction* remove = addMenuEntry(menu, tr("Usuń"), tr("Usuń dokument"), &MInvoiceDbView::doDocDelete);
    menu.addSeparator();
    QAction* copy = addMenuEntry(menu, tr("Kopiuj"), tr("Kopiuj dokument"), &MInvoiceDbView::doDocCopy);
    QAction* correct = addMenuEntry(menu, tr("Korekta"), tr("Dokument korygujący"), &MInvoiceDbView::doDocCorrect);
    QAction* duplicate = addMenuEntry(menu, tr("Duplikat"), tr("Duplikat dokumentu"), &MInvoiceDbView::doDocDuplicate);
    menu.addSeparator();
    QAction* print = addMenuEntry(menu, tr("Drukuj"), tr("Drukuj dokument"), &MInvoiceDbView::doDocPrint);
    QAction* pdf = addMenuEntry(menu, tr("Generuj PDF"), tr("Generuj PDF z dokumentu"), &MInvoiceDbView::doDocPrintPdf);
    QAction* mail = addMenuEntry(menu, tr("Wyślij PDF e-mailem"), tr("Wyślij PDF z dokumentu e-mailem"),
                                 &MInvoiceDbView::doDocSendMailPdf);
    menu.addSeparator();
    QAction* checkErrors = nullptr;
    // Error checking is offered only on the sales list; on the purchase list checkErrors stays
    // null, hence the null test below.
    if (m_viewKind == 7)
        checkErrors = addMenuEntry(menu, tr("Sprawdź błędy"), tr("Sprawdź błędy dokumentów"),
                                   &MInvoiceDbView::doCheckErrors);
    addMenuEntry(menu, tr("Zestawienie"), tr("Generuj zestawienie"), &MInvoiceDbView::doSetSelected);
    menu.addSeparator();
    QAction* payment =
        addMenuEntry(menu, tr("Kontrola płatności"), tr("Kontrola płatności"), &MInvoiceDbView::doIsPayed);

    // Copy, correction and duplicate are off by default and turned on only by the current
    // document's kind.
    copy->setEnabled(false);
    correct->setEnabled(false);
    duplicate->setEnabled(false);
    if (hasCurrentIndex()) {
        int kind = -1;
        MDocumentActions::readKind(currentId(), &kind);
        copy->setEnabled(MDocumentActions::canCopy(kind));
        correct->setEnabled(MDocumentActions::correctionKind(kind) >= 0);
        duplicate->setEnabled(MDocumentActions::duplicateKind(kind) >= 0);
    } else {
        // With no current row, every single-document action is off.
        for (QAction* action : {preview, edit, remove, print, pdf})
            action->setEnabled(false);
    }
    // Both work on the selected documents.
    if (selectedRowCount() == 0) {
        // checkErrors may be null on the purchase list.
        for (QAction* action : {checkErrors, payment}) {
            if (action)
                action->setEnabled(false);
        }
    }
    if (selectedRowCount() > 1) {
        // With more than one row selected, single-document actions and e-mail are off.
        for (QAction* action : {edit, remove, copy, correct, duplicate, mail})
            action->setEnabled(false);
    }
    if (openInvoiceDlg()) {
        // Duplicate is turned off here too, although doDocDuplicate itself does not check for an
        // open editor.
        for (QAction* action : {add, edit, remove, copy, correct, duplicate})
            action->setEnabled(false);
    }
    execContextMenu(menu, event);
}
