/*
 * Loads the power pages' pictures into Bitmap values and shows them in CPicture labels, which
 * remember the file of the bitmap they show and forget it when given a null one.
 */
#include "pages/power/PowerPageParts.h"

#include "platform/process/Folders.h"

namespace power_page {

Bitmap LoadBitmap(const QString& programPath)
{
    QString path = programPath;
    while (path.endsWith(QLatin1Char('.'))) path.chop(1);
    Bitmap bitmap;
    bitmap.file = programPath;
    // A path emptied by the stripping, or a failed load, leaves the image null, which SetBitmap
    // shows as nothing; file still keeps the name asked for.
    if (path.isEmpty() ||
        !bitmap.image.load(QString::fromStdString(platform::process::ResolveDataPath(path.toStdString()))))
        bitmap.image = QImage();
    return bitmap;
}

CPicture::CPicture(QWidget* parent, int id) : QLabel(parent), m_id(id)
{
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setAttribute(Qt::WA_TranslucentBackground);
}

void CPicture::SetBitmap(const Bitmap& bitmap)
{
    if (bitmap.IsNull()) {
        clear();
        m_file.clear();
        return;
    }
    setPixmap(QPixmap::fromImage(bitmap.image));
    m_file = bitmap.file;
}

}  // namespace power_page
