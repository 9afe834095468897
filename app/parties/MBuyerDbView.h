/*
 * Declares the buyers tab as an MRecordDbView. The protected overrides describe its columns,
 * options, catalogs and record dialog, and the public slots carry the delete, sales-list and
 * catalog actions.
 */
#pragma once

#include "records/MRecordDbView.h"

class QContextMenuEvent;

// The tab "Kontrahenci": the buyers with their province, country and contact address.
class MBuyerDbView : public MRecordDbView
{
    Q_OBJECT

public:
    MBuyerDbView(MAppServices* appWnd, QWidget* parent);
    ~MBuyerDbView() override;

    // Returns the full list query, or, with idsOnly, one that selects only b.id under the same
    // filters.
    QString buildSqlQuery(bool fromOptions, bool idsOnly) override;

public slots:
    void doDelete();
    void doShowDocsSell();
    void doCatalogAdd();
    void doCatalogEdit();
    void doCatalogDelete();
    void doCatalogCheckAll();
    void doCatalogUncheckAll();
    void doCatalogJoin();

protected:
    QString viewName() const override;
    int viewKind() const override;
    QString optionSuffix() const override;
    QStringList columnTitles() const override;
    QList<int> columnKinds() const override;
    bool hasCatalogs() const override;

    QDialog* createRecordDialog(int id) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
};
