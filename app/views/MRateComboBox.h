#pragma once

#include <QComboBox>
#include <QElapsedTimer>
#include <QString>

// A combo box of tax rates ("0%" .. "100%", "zw.", "np."): what is typed picks
// the rate it names, looked for from the top of the list and the exact rate
// first, so that "8" gives 8 % and not 80 %, whichever rate was shown before.
// Characters typed in quick succession make one rate, as "2" then "3" gives 23 %.
class MRateComboBox : public QComboBox
{
    Q_OBJECT

public:
    explicit MRateComboBox(QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The row of the rate named by `typed`, -1 when none is.
    int findRate(const QString& typed) const;

    QString m_typed;
    QElapsedTimer m_sinceLastKey;
};
