#pragma once

#include <QMap>
#include <QString>

// The program's options: a process-wide cache over table _options; reading
// never touches the database.
class MOptions
{
public:
    static QString option(const QString& key);
    // Stores `value` when it differs from the stored one and then caches it;
    // false, with the database's reason in `errorText` when given, when the
    // statement fails: the cache keeps the stored value then. A caller's open
    // transaction that is rolled back afterwards has to reload the cache.
    static bool setOption(const QString& key, const QString& value, QString* errorText = nullptr);
    static void loadOptions();

private:
    static QMap<QString, QString> s_optionValues;
    static QMap<QString, bool> s_storedOptionKeys;
};
