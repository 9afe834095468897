/*
 * Builds the main window's enabled and checked maps for its actions from a State. enabled() starts
 * every key of keys() at false and then turns on a set chosen by the view's name. The sets are for
 * the five record views, the two invoice lists, and the three print and register views. Last, it
 * turns every writing operation off when the database is lost, so that step overrides any branch
 * before it. A name that matches no branch, such as the empty name without a tab, leaves every key
 * false.
 */
#include "MEnabledOperations.h"

namespace {

// Each candidate is compared by exact, case-sensitive equality; an empty list gives false.
bool isOneOf(const QString& name, std::initializer_list<const char*> names)
{
    for (const char* candidate : names) {
        if (name == QLatin1String(candidate))
            return true;
    }
    return false;
}

} // namespace

bool MEnabledOperations::hasDefaultRecord(const QString& viewName)
{
    return isOneOf(viewName, {"MEndTextDbView", "MSellerDbView"});
}

const QStringList& MEnabledOperations::keys()
{
    static const QStringList operationKeys = {
        QStringLiteral("ADD"),           QStringLiteral("VIEW"),          QStringLiteral("EDIT"),
        QStringLiteral("DELETE"),        QStringLiteral("COPY"),          QStringLiteral("CORRECT"),
        QStringLiteral("DUPLICATE"),     QStringLiteral("DEFAULT"),       QStringLiteral("PRINT"),
        QStringLiteral("PRINT_PDF"),     QStringLiteral("SEND_MAIL_PDF"), QStringLiteral("EXPORT_CSV"),
        QStringLiteral("EXPORT_JPK_FA"), QStringLiteral("EXPORT_JPK_VAT"), QStringLiteral("SHOW_FILTER"),
        QStringLiteral("SET_SELECTED"),  QStringLiteral("IS_PAYED"),
    };
    return operationKeys;
}

QMap<QString, bool> MEnabledOperations::enabled(const State& state)
{
    QMap<QString, bool> map;
    // Starting every key at false is what gives the map one entry per key, even for a view that
    // enables nothing.
    for (const QString& key : keys())
        map.insert(key, false);
    // insert() overwrites, so turning on a key that is already true changes nothing.
    const auto enable = [&map](std::initializer_list<const char*> operations) {
        for (const char* operation : operations)
            map.insert(QString::fromLatin1(operation), true);
    };

    const QString& name = state.viewName;
    const bool oneRow = state.selectedRowCount == 1;

    if (isOneOf(name, {"MBuyerDbView", "MProductDbView", "MCurrencyRatingDbView", "MEndTextDbView",
                       "MSellerDbView"})) {
        enable({"ADD", "SHOW_FILTER"});
        if (name != QLatin1String("MCurrencyRatingDbView"))
            enable({"EXPORT_CSV"});
        // Editing and deleting need exactly one selected row: two selected rows in MBuyerDbView
        // leave EDIT false even with a current index.
        if (state.hasCurrentIndex && oneRow) {
            enable({"EDIT", "DELETE"});
            if (hasDefaultRecord(name))
                enable({"DEFAULT"});
        }
    } else if (isOneOf(name, {"MInvoiceDbView_Sell", "MInvoiceDbView_Buy"})) {
        // A new invoice is not offered while an editor exists; the copying and changing operations
        // below follow the same rule.
        if (!state.editorOpen)
            enable({"ADD"});
        enable({"EXPORT_CSV", "SHOW_FILTER"});
        if (state.hasCurrentIndex) {
            enable({"VIEW", "PRINT", "PRINT_PDF", "SET_SELECTED"});
            // The payment control writes to the selected documents: with none it has nothing to do.
            if (state.selectedRowCount > 0)
                enable({"IS_PAYED"});
            if (oneRow)
                enable({"SEND_MAIL_PDF"});
            if (oneRow && !state.editorOpen)
                enable({"EDIT", "DELETE", "COPY", "CORRECT", "DUPLICATE"});
            if (name == QLatin1String("MInvoiceDbView_Sell")) {
                if (state.jpkFaShow)
                    enable({"EXPORT_JPK_FA"});
                if (state.jpkVatShow)
                    enable({"EXPORT_JPK_VAT"});
            }
        }
    } else if (name == QLatin1String("MInvoicePrintPreview")) {
        enable({"PRINT", "PRINT_PDF", "SEND_MAIL_PDF"});
    } else if (name == QLatin1String("MInvoiceRegisterView")) {
        enable({"SHOW_FILTER", "PRINT", "PRINT_PDF"});
    } else if (name == QLatin1String("MInvoiceSetSelectedPrintPreview")) {
        enable({"PRINT", "PRINT_PDF"});
    }
    // This runs after every branch, so it wins: with databaseLost set, DEFAULT stays false even in
    // MSellerDbView with one row selected.
    if (state.databaseLost) {
        for (const char* write : {"ADD", "EDIT", "DELETE", "COPY", "CORRECT", "DUPLICATE", "DEFAULT", "IS_PAYED"})
            map.insert(QString::fromLatin1(write), false);
    }
    return map;
}

QMap<QString, bool> MEnabledOperations::checked(const State& state)
{
    // These are the conditions under which enabled() turns DEFAULT on, leaving out databaseLost,
    // together with the current record being the default one.
    const bool isDefault = hasDefaultRecord(state.viewName) && state.hasCurrentIndex
                           && state.selectedRowCount == 1 && state.isCurrentDefault;
    return {{QStringLiteral("DEFAULT"), isDefault}};
}
