#pragma once

#include "data/program/MProgramPaths.h"

#include <QDialog>
#include <QString>

class MAppServices;
class QPushButton;

// "Katalogi programu": shows the folders the program works with, opens them in
// the file manager and lets the user choose another database folder (one with a
// database, an empty one, or a copy of the current database made there); the
// program starts again on the chosen folder at once.
class MProgramInfoDlg : public QDialog
{
    Q_OBJECT

public:
    explicit MProgramInfoDlg(QWidget* parent = nullptr, Qt::WindowFlags f = Qt::WindowFlags());

    // A data folder of which `owner` names a part another account owns: says so,
    // naming that account, and asks whether to use its database all the same
    // ("Nie" by default); true for "Tak". The other account could read what the
    // user keeps there and set the options the program takes from it.
    static bool useDataOfOtherOwner(QWidget* parent, const MProgramPaths::OtherOwner& owner);
    // The same question for the program's own folder (MProgramPaths::otherOwnerOfProgram):
    // another account could have put its own settings there and could read the
    // files the program works on; "Nie" ends the program.
    static bool useProgramFolderOfOtherOwner(QWidget* parent, const MProgramPaths::OtherOwner& owner);

public slots:
    void clickPathInstallation(bool checked);
    void clickPathData(bool checked);
    void clickPathConfig(bool checked);
    void clickPathDocuments(bool checked);
    void clickPathDataChange(bool checked);
    void clickClose(bool checked);

private:
    // Says who besides the user owns or may change `owner.path`, then asks
    // `question` ("Nie" by default); true for "Tak".
    static bool useAllTheSame(QWidget* parent, const QString& title, const MProgramPaths::OtherOwner& owner,
                              const QString& question);

    // What becomes of a chosen base folder's database.
    enum class DataChoice
    {
        Existing, // the folder holds a database
        Copied,   // the current database was copied there
        Empty,    // the user chose to start an empty database there
        Cancelled,
    };
    // For a folder without a database, says so and asks whether to copy the
    // current database there (the default) or to start an empty one.
    DataChoice chooseDatabaseFor(const QString& base);
    // Copies the current database into base's data folder; a failure is told.
    bool copyDatabaseTo(const QString& base);
    // The main window over the dialog; nullptr without one.
    MAppServices* appServices() const;

    QPushButton* m_dataButton = nullptr;
    QString m_pathInstallation;
};
