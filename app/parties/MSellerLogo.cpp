/*
 * Keeps one seller's logo as PNG files under MProgramPaths::pathTemp in "template/logo/", together
 * with its seller_logo row. load() copies the saved files over the working copies, loadImage() and
 * setZoom() change only the working copies, store() writes the row from the working logo, and
 * publish() copies the working files over the saved ones. Every path comes from logoPath() with a
 * prefix and the seller id. Whether a file exists is judged by whether it can be opened for
 * reading.
 */
#include "MSellerLogo.h"

#include "data/db/MChosenFile.h"
#include "data/program/MProgramPaths.h"
#include "data/db/MSqlErrorText.h"

#include <QFile>
#include <QImageReader>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {

// For example, prefix "seller_" and id 5 give pathTemp + "template/logo/seller_5.png".
QString logoPath(const QString& prefix, int idSeller)
{
    return MProgramPaths::pathTemp + QStringLiteral("template/logo/") + prefix + QString::number(idSeller)
        + QStringLiteral(".png");
}

// A file that exists but cannot be opened for reading counts as absent everywhere in this file.
bool isReadable(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly);
}

void removeReadable(const QString& path)
{
    if (isReadable(path))
        QFile::remove(path);
}

// QFile::copy never overwrites, so the target goes first.
bool replaceFile(const QString& source, const QString& target)
{
    if (QFile::exists(target))
        QFile::remove(target);
    // If the remove above failed, the copy fails too and false comes back.
    return QFile::copy(source, target);
}

} // namespace

MSellerLogo::MSellerLogo(int idSeller)
    : m_idSeller(idSeller)
{
}

QString MSellerLogo::savedPath(int idSeller)
{
    return logoPath(QStringLiteral("seller_"), idSeller);
}

QString MSellerLogo::savedPreviewPath(int idSeller)
{
    return logoPath(QStringLiteral("seller_preview_"), idSeller);
}

QString MSellerLogo::workingPath(int idSeller)
{
    return logoPath(QStringLiteral("_seller_"), idSeller);
}

QString MSellerLogo::workingPreviewPath(int idSeller)
{
    return logoPath(QStringLiteral("_seller_preview_"), idSeller);
}

QImage MSellerLogo::reduced(const QImage& image, int zoom)
{
    // Integer division drops the remainders: a 401×201 image with a divisor of 2 becomes 200×100.
    const int divisor = MSellerLogoSize::boundedZoom(zoom);
    return image.scaled(image.width() / divisor, image.height() / divisor, Qt::IgnoreAspectRatio,
                        Qt::FastTransformation);
}

int MSellerLogo::zoom() const
{
    return m_zoom;
}

void MSellerLogo::load()
{
    QSqlQuery query;
    query.prepare(QStringLiteral("SELECT zoom FROM seller_logo WHERE id_seller = :id_seller"));
    query.bindValue(QStringLiteral(":id_seller"), m_idSeller);
    // Without a row, or on a failed query, m_zoom keeps its value, which is 1 from the
    // constructor.
    if (query.exec() && query.next())
        m_zoom = MSellerLogoSize::boundedZoom(query.value(0).toInt());

    // The working files go first, so a seller without a saved logo ends with no working files
    // either.
    removeWorking();
    const QString saved = savedPath(m_idSeller);
    if (!isReadable(saved))
        return;
    replaceFile(saved, workingPath(m_idSeller));
    // A saved logo without its preview gets one drawn from the working copy at the current zoom.
    if (isReadable(savedPreviewPath(m_idSeller)))
        replaceFile(savedPreviewPath(m_idSeller), workingPreviewPath(m_idSeller));
    else
        writePreview(QImage(workingPath(m_idSeller)));
}

bool MSellerLogo::loadImage(const QString& fileName, QString* notRegular)
{
    QFile file;
    if (!MChosenFile::open(fileName, &file, notRegular))
        return false;
    // A file that is no image changes nothing: the logo in use stays.
    QImageReader reader(&file);
    const QImage image = reader.read();
    // Returns before anything is written, so the working files stay as they were.
    if (image.isNull())
        return false;
    if (!image.save(workingPath(m_idSeller))) {
        // A failed save also drops the old working files, so no logo and preview of different
        // images are left.
        removeWorking();
        return false;
    }
    writePreview(image);
    // True only when the preview was written as well.
    return hasWorkingPreview();
}

void MSellerLogo::setZoom(int zoom)
{
    m_zoom = MSellerLogoSize::boundedZoom(zoom);
    // Without a working logo only the zoom changes; the new value is stored later by store().
    if (!hasWorkingLogo())
        return;
    const QImage image(workingPath(m_idSeller));
    if (!image.isNull())
        writePreview(image);
}

void MSellerLogo::removeWorking()
{
    removeReadable(workingPath(m_idSeller));
    removeReadable(workingPreviewPath(m_idSeller));
}

bool MSellerLogo::hasWorkingLogo() const
{
    return isReadable(workingPath(m_idSeller));
}

bool MSellerLogo::hasWorkingPreview() const
{
    return isReadable(workingPreviewPath(m_idSeller));
}

QSize MSellerLogo::workingPreviewSize() const
{
    if (!hasWorkingPreview())
        return QSize();
    return QImageReader(workingPreviewPath(m_idSeller)).size();
}

bool MSellerLogo::isPreviewTooLarge() const
{
    const QSize size = workingPreviewSize();
    // Without a preview the size is invalid and the answer is false. A preview one pixel wider
    // than maxPreviewWidth is too large.
    return size.isValid() && (size.width() > maxPreviewWidth || size.height() > maxPreviewHeight);
}

bool MSellerLogo::store(QString* error) const
{
    QSqlQuery query;
    QFile file(workingPath(m_idSeller));
    // Without a readable working logo the row is deleted, so a removed logo disappears from the
    // database.
    if (file.open(QIODevice::ReadOnly)) {
        const QByteArray data = file.readAll();
        // The size is read from the bytes as they will be stored; bytes that do not decode give a
        // null image, whose width and height are 0.
        const QImage image = QImage::fromData(data);
        query.prepare(QStringLiteral("INSERT OR REPLACE INTO seller_logo (id_seller, zoom, width, height, data) "
                                     "VALUES (:id_seller, :zoom, :width, :height, :data)"));
        query.bindValue(QStringLiteral(":zoom"), m_zoom);
        query.bindValue(QStringLiteral(":width"), image.width());
        query.bindValue(QStringLiteral(":height"), image.height());
        query.bindValue(QStringLiteral(":data"), data);
    } else {
        query.prepare(QStringLiteral("DELETE FROM seller_logo WHERE id_seller = :id_seller"));
    }
    // Bound after both branches, because both statements use :id_seller.
    query.bindValue(QStringLiteral(":id_seller"), m_idSeller);
    if (query.exec())
        return true;
    if (error)
        *error = MSqlErrorText::reason(query.lastError());
    return false;
}

void MSellerLogo::publish() const
{
    // The saved files are removed first, so a missing working file leaves no saved file behind.
    // The copy results are not checked.
    removeReadable(savedPath(m_idSeller));
    removeReadable(savedPreviewPath(m_idSeller));
    if (hasWorkingLogo())
        replaceFile(workingPath(m_idSeller), savedPath(m_idSeller));
    if (hasWorkingPreview())
        replaceFile(workingPreviewPath(m_idSeller), savedPreviewPath(m_idSeller));
}

void MSellerLogo::writePreview(const QImage& image) const
{
    // A null image or a failed save removes the old preview, so no preview made at an older zoom
    // stays behind.
    if (image.isNull() || !reduced(image, m_zoom).save(workingPreviewPath(m_idSeller)))
        removeReadable(workingPreviewPath(m_idSeller));
}
