#include "data/program/MOptions.h"

#include "data/db/MSqlTransaction.h"

#include <QSqlQuery>
#include <QVariant>

QMap<QString, QString> MOptions::s_optionValues;
QMap<QString, bool> MOptions::s_storedOptionKeys;

QString MOptions::option(const QString& key)
{
    return s_optionValues.value(key);
}

bool MOptions::setOption(const QString& key, const QString& value, QString* errorText)
{
    // Through MSqlTransaction even for one statement: inside a caller's
    // transaction it becomes part of it, and alone it is refused rather than
    // taken into a transaction that nobody would commit.
    QString statement;
    if (!s_storedOptionKeys.contains(key))
        statement = QStringLiteral("INSERT INTO _options (id, content) VALUES (:id, :content)");
    else if (s_optionValues.value(key) != value)
        statement = QStringLiteral("UPDATE _options SET content = :content WHERE id = :id");

    if (!statement.isEmpty()) {
        const bool stored = MSqlTransaction::runStep(
            [&] {
                QSqlQuery query;
                query.prepare(statement);
                query.bindValue(QStringLiteral(":id"), key);
                // A null text would bind as NULL, which the NOT NULL column refuses.
                query.bindValue(QStringLiteral(":content"), value.isNull() ? QStringLiteral("") : value);
                return MSqlTransaction::exec(query);
            },
            errorText);
        if (!stored)
            return false;
    }

    s_optionValues.insert(key, value);
    s_storedOptionKeys.insert(key, true);
    return true;
}

void MOptions::loadOptions()
{
    s_optionValues.clear();
    s_storedOptionKeys.clear();

    QSqlQuery query(QStringLiteral("SELECT id, content FROM _options"));
    while (query.next()) {
        const QString key = query.value(0).toString();
        s_optionValues.insert(key, query.value(1).toString());
        s_storedOptionKeys.insert(key, true);
    }
}
