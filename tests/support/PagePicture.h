#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QString>
#include <QWidget>

#include <cstdlib>
#include <string>

#include "frame/Statics.h"

// Every text a drawn page shows fits its label (what is named says which page).
inline void ExpectTextsFit(const QWidget& page, const std::string& name = {})
{
    for (CLabel* label : page.findChildren<CLabel*>()) {
        if (label->isHidden() || label->text().isEmpty()) continue;
        EXPECT_LE(QFontMetrics(label->ShownFont()).horizontalAdvance(label->text()), label->width())
            << name << " " << label->Id() << " \"" << label->text().toStdString() << "\"";
    }
}

// Saves a page's picture as PNG under the file name given, when
// TUNEWRIGHT_PAGE_PICTURES names a folder.
inline void SavePagePicture(const QImage& image, const QString& fileName)
{
    if (const char* folder = std::getenv("TUNEWRIGHT_PAGE_PICTURES")) {
        EXPECT_TRUE(image.save(QDir(QString::fromLocal8Bit(folder)).filePath(fileName), "PNG")) << fileName.toStdString();
    }
}
