#include "core/MDbOpener.h"

#include "views/MMessageBox.h"

#include <QSqlDatabase>

namespace {

// Asks whether to try again while another program holds the file.
bool askRetry(QWidget* parent, const MDataMessage& message)
{
    return MMessageBox::critical(parent, message.title, message.text, QMessageBox::Retry | QMessageBox::Close,
                                 QMessageBox::Close)
        == QMessageBox::Retry;
}

} // namespace

bool MDbOpener::createConnection(const QString& path, bool* closed)
{
    for (;;) {
        MDataMessage failure;
        bool busy = false;
        const bool connected = MDbOpening::createConnection(path, &failure, &busy);
        if (!busy) {
            MMessageBox::show(nullptr, failure);
            return connected;
        }
        if (!askRetry(nullptr, failure)) {
            if (closed)
                *closed = true;
            return false;
        }
        QSqlDatabase::removeDatabase(QLatin1String(QSqlDatabase::defaultConnection));
    }
}

MDbOpener::MDbOpener(QWidget* parent, const QString& pathTemp, const Steps& steps)
    : m_parent(parent)
    , m_opening(pathTemp, steps)
{
}

MDbOpener::Outcome MDbOpener::open()
{
    for (;;) {
        const Outcome outcome = m_opening.open();
        if (outcome != Outcome::Busy) {
            MMessageBox::show(m_parent, m_opening.message());
            return outcome;
        }
        if (!askRetry(m_parent, m_opening.message()))
            return outcome;
    }
}
