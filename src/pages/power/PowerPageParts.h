#pragma once

#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QRect>
#include <QString>

#include "frame/BitmapDialog.h"

// What the LED and MOSFET pages share: their template geometry and the
// picture control that knows which file it shows.
namespace power_page {

// The LED and MOSFET templates are laid out for the 96-dpi dialog-unit scale
// (1.5 pixels a horizontal unit, 1.625 a vertical one), the scale their
// run-time pixel moves are made for.
inline QRect TemplateRect(int x, int y, int width, int height)
{
    return ::TemplateUnitRect(x, y, width, height);
}

// A bitmap loaded from a picture file, with the file it came from (null when
// it did not load). Held as an image, so process-wide tables of them may exist
// before the application does.
struct Bitmap {
    QString file;
    QImage image;
    bool IsNull() const { return image.isNull(); }
};
// Loads a picture by its program path ("Image\Default\..."); a trailing full
// stop after the extension is ignored, as the program's names carry some.
Bitmap LoadBitmap(const QString& programPath);

// A picture control: shows one bitmap drawn unscaled from its top-left corner
// (or fitted into the control when asked) and tells which file that was.
class CPicture : public QLabel {
    Q_OBJECT
public:
    explicit CPicture(QWidget* parent = nullptr, int id = 0);
    int Id() const { return m_id; }
    // A null bitmap shows nothing.
    void SetBitmap(const Bitmap& bitmap);
    QString ShownFile() const { return m_file; }
    void SetFitted(bool fitted) { setScaledContents(fitted); }

private:
    int m_id;
    QString m_file;
};

}  // namespace power_page
