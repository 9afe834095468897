#include "views/MPendingCommit.h"

#include "data/db/MSqlTransaction.h"
#include "views/MMessageBox.h"

void MPendingCommit::keep(const MSqlCommit& commit, const std::function<void()>& whenStored)
{
    const bool unknown = commit.outcome() == MSqlCommit::Outcome::Unknown;
    m_commit = unknown ? commit : MSqlCommit();
    m_whenStored = unknown ? whenStored : std::function<void()>();
}

bool MPendingCommit::mayWrite(QWidget* parent, const QString& title)
{
    if (m_commit.outcome() != MSqlCommit::Outcome::Unknown)
        return true;
    const MSqlCommit known = MSqlTransaction::readAgain(m_commit);
    switch (known.outcome()) {
    case MSqlCommit::Outcome::NotStored:
        m_commit = MSqlCommit();
        m_whenStored = nullptr;
        return true;
    case MSqlCommit::Outcome::Unknown:
        MMessageBox::showPlain(
            QMessageBox::Critical, parent, title,
            tr("Nadal nie wiadomo, czy poprzedni zapis trafił do bazy danych: %1. Niczego nie zapisano ponownie. "
               "Sprawdź dysk i naciśnij OK jeszcze raz albo zamknij program.")
                .arg(known.reason()));
        return false;
    case MSqlCommit::Outcome::Stored:
    case MSqlCommit::Outcome::StoredWithWarning:
        break;
    }
    const std::function<void()> whenStored = m_whenStored;
    m_commit = MSqlCommit();
    m_whenStored = nullptr;
    // Stored, and the disk's error at its end still to be told.
    MMessageBox::showPlain(QMessageBox::Warning, parent, title,
                           tr("Poprzedni zapis trafił jednak do bazy danych; nie zapisano go po raz drugi. "
                              "Zmiany wprowadzone w oknie od tamtej chwili nie zostały zapisane.")
                               + QStringLiteral("\n\n") + known.text(QString()));
    if (whenStored)
        whenStored();
    return false;
}
