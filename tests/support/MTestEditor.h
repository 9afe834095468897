#pragma once

#include <initializer_list>

class MAppWnd;
class MInvoiceDlg;
class MTableView;

// The main window and the invoice editor opened from it, as the editor's tests start,
// clear and fill them.

// Shows `window`, made on the test's database, and makes it the active window; the boxes
// it showed while starting are taken. Fails the current test where the window ended at
// once or did not become active: the caller goes on only while QTest::currentTestFailed()
// is false.
void showMainWindow(MAppWnd* window);

// A step that failed leaves no editor and no list behind for the next test: deletes the
// editor and the tabs of `window`, takes the boxes shown, and makes `window` active again,
// failing the current test where it does not become so.
void closeEditorAndLists(MAppWnd* window);

// "Nowy" › "Faktura" of `window`: the new invoice's editor, made the active window; null
// when none opened or it did not become active.
MInvoiceDlg* openNewEditor(MAppWnd* window);

// Record `id` of the list of view kind `listKind`, dropped on `table` of an editor.
struct ListDrop
{
    MTableView* table;
    int listKind;
    int id;
};

// Each of `drops` in turn: its list opened in the tabs of `window`, and the record dropped
// from it as a drag would drop it; false when a list did not open.
bool dropFromLists(MAppWnd* window, std::initializer_list<ListDrop> drops);
