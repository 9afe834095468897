// An image-format plug-in that reads nothing: it claims PNG pictures, so that a
// program showing one loads it, and leaves a line in the file named by
// INVOICE_TEST_PLUGIN_MARKER as soon as it is loaded, before Qt asks it anything.

#include <QFile>
#include <QImageIOPlugin>

namespace {

struct LoadMark
{
    LoadMark()
    {
        const QByteArray marker = qgetenv("INVOICE_TEST_PLUGIN_MARKER");
        if (marker.isEmpty())
            return;
        QFile file(QFile::decodeName(marker));
        if (file.open(QIODevice::WriteOnly | QIODevice::Append))
            file.write("loaded\n");
    }
};

const LoadMark loadMark;

} // namespace

class MarkerImageFormat : public QImageIOPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QImageIOHandlerFactoryInterface_iid FILE "marker_imageformat.json")

public:
    Capabilities capabilities(QIODevice* /*device*/, const QByteArray& /*format*/) const override { return {}; }
    QImageIOHandler* create(QIODevice* /*device*/, const QByteArray& /*format*/) const override { return nullptr; }
};

#include "marker_imageformat.moc"
