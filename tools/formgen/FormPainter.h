#pragma once
// Draws the shipped pictures: every blank form from its description, at the description's own
// scale, and the splash and background pictures. Deterministic: the same description and fonts
// give the same bytes.

#include "core/content/FormLayout.h"

#include <QByteArray>
#include <QImage>
#include <QString>

namespace quillet::formgen {

// The fonts the pictures are drawn with; false (with the missing family) when one is not installed.
bool fontsAvailable(QString *error);

QImage paintForm(const content::FormDescription &form);
// The form picture with the default template's items drawn over it: entry boxes in red, the
// printed text's place in blue, hidden items dotted. For reviewing a description by eye.
QImage paintOverlay(const content::FormDescription &form, const QImage &picture);
QImage paintSplash();     // Sys_boot.jpg, 370 x 249
QImage paintBackground(); // sys_bg.jpg

QByteArray encodeJpeg(const QImage &image, int quality = 85);

// Writes every shipped picture into outDir; with overlayDir, also one overlay PNG per form.
// formsFolder reads the descriptions from a folder instead of the embedded ones.
bool generateAll(const QString &outDir, const QString &formsFolder, const QString &overlayDir,
                 QStringList *written, QString *error);

} // namespace quillet::formgen
