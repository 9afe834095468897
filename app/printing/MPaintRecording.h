#pragma once

#include <QByteArray>
#include <QFont>
#include <QImage>
#include <QPaintDevice>
#include <QPixmap>
#include <QString>
#include <QVector>

#include <memory>

class MPaintRecordingEngine;
class QPainter;

// What a painter draws on it, kept to be drawn again on another painter, as a
// QPicture keeps it but smaller and faster for a page of text: images are kept
// as they are (a QPicture writes each one as a PNG), and each text item as its
// string and font, shaped again with that font when played, so that its glyphs
// are the ones it was drawn with. It poses as a printer, so that a document drawn
// on it draws what it would draw on the printer it is played on.
class MPaintRecording : public QPaintDevice
{
public:
    // Metrics as those of `like`, the device what is drawn was laid out on.
    explicit MPaintRecording(const QPaintDevice* like);
    ~MPaintRecording() override;

    QPaintEngine* paintEngine() const override;
    int devType() const override;

    // Text items holding `mark`, painted from now on, are played with the mark
    // replaced (see play()), where their line's alignment puts the new text:
    // Qt::AlignRight keeps their right end in place, Qt::AlignHCenter their middle,
    // anything else their start.
    void setMark(const QString& mark, Qt::Alignment alignment);

    // The recorded commands, compressed, handed over to be kept elsewhere (in a file):
    // the recording keeps only its fonts and images.
    QByteArray takeCommands();
    // Draws the recorded `commands` (from takeCommands()) on painter, in its present
    // coordinates and clip, with `replacement` for the mark. A recording still painted
    // on plays nothing.
    void play(QPainter* painter, const QString& replacement, const QByteArray& commands) const;

    // How many marks the text items painted held.
    int marksDrawn() const;

    // Bytes the recording holds, images apart (they are shared with their source).
    int size() const;

protected:
    int metric(PaintDeviceMetric metric) const override;

private:
    friend class MPaintRecordingEngine;

    std::unique_ptr<MPaintRecordingEngine> m_engine;
    int m_metrics[QPaintDevice::PdmDevicePixelRatioScaled + 1] = {};
    // The commands, compressed.
    QByteArray m_commands;
    QVector<QImage> m_images;
    QVector<QPixmap> m_pixmaps;
    QVector<QFont> m_fonts;
    QString m_mark;
    Qt::Alignment m_markAlignment;
    int m_marksDrawn = 0;
};
