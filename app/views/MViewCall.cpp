/*
 * Calls a view's method by name through Qt's meta-object system and returns whether the call was
 * made, or the method's result.
 */
#include "MViewCall.h"

#include <QMetaObject>
#include <QObject>

bool MViewCall::invoke(QObject* view, const char* method, QGenericArgument argument)
{
    // A direct connection runs the method before invokeMethod returns, so its effects are there
    // for the caller at once.
    return QMetaObject::invokeMethod(view, method, Qt::DirectConnection, argument);
}

bool MViewCall::boolResult(QObject* view, const char* method)
{
    bool result = false;
    QMetaObject::invokeMethod(view, method, Qt::DirectConnection, Q_RETURN_ARG(bool, result));
    return result;
}

int MViewCall::intResult(QObject* view, const char* method)
{
    int result = 0;
    QMetaObject::invokeMethod(view, method, Qt::DirectConnection, Q_RETURN_ARG(int, result));
    return result;
}
