/*
 * Helpers that drive the main window and its invoice editor in the editor's tests. Each step ends
 * by making the window or the editor active through switchToWindow(), so that the keys and drops
 * sent next reach it. Boxes shown in the meantime are taken, so they do not carry over into the
 * next check.
 */
#include "MTestEditor.h"

#include "MTestKeys.h"
#include "MTestRecordList.h"
#include "core/MAppWnd.h"
#include "editor/MInvoiceDlg.h"
#include "records/MRecordDbView.h"
#include "views/MMessageBox.h"
#include "views/MTabWidget.h"
#include "views/MTableView.h"

#include <QtTest>

void showMainWindow(MAppWnd* window)
{
    QVERIFY(!window->hasEnded());
    window->show();
    QVERIFY(switchToWindow(window));
    MMessageBox::takeShown();
}

void closeEditorAndLists(MAppWnd* window)
{
    // The editor goes first, then the tabs are deleted from the front, one at a time, until none
    // is left.
    delete window->findChild<MInvoiceDlg*>();
    while (window->tabMain()->count() > 0)
        delete window->tabMain()->widget(0);
    MMessageBox::takeShown();
    QVERIFY(switchToWindow(window));
}

MInvoiceDlg* openNewEditor(MAppWnd* window)
{
    window->newRecord(0, 0);
    auto* editor = window->findChild<MInvoiceDlg*>();
    return editor && switchToWindow(editor) ? editor : nullptr;
}

bool dropFromLists(MAppWnd* window, std::initializer_list<ListDrop> drops)
{
    for (const ListDrop& drop : drops) {
        MRecordDbView* list = openListTab(window, drop.listKind);
        if (!list)
            return false;
        // The drop is sent by emitting the table's dropIndexes signal with the list's view as its
        // source and only the one record id, as a drag would send it.
        emit drop.table->dropIndexes(list->tableView(), {drop.id});
    }
    return true;
}
