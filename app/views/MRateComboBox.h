#pragma once

#include <QComboBox>
#include <QElapsedTimer>
#include <QString>

// A combo box of tax rates ("0%" .. "100%", "zw.", "np."): what is typed picks
// the rate it names, looked for from the top of the list and the exact rate
// first, so that "8" gives 8 % and not 80 %, whichever rate was shown before.
// Characters typed in quick succession make one rate, as "2" then "3" gives 23 %.
// The same holds in the open list: the keys its view receives pick the rate.
class MRateComboBox : public QComboBox
{
    Q_OBJECT

public:
    explicit MRateComboBox(QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Takes the rate that `event`'s text adds to what was typed just before;
    // false when the key types nothing and is left to the widget.
    bool typeRate(QKeyEvent* event);
    // The row of the rate named by `typed`, -1 when none is.
    int findRate(const QString& typed) const;

    QString m_typed;
    QElapsedTimer m_sinceLastKey;
};
