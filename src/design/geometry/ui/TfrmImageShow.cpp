/*
 * Shows a template's picture in a dialog with no margins. loadByTemplate finds the ImgFile of the
 * CKTypeTable row for a type name and passes it to loadPicture, which resolves it in the image
 * folder and may stretch it to a given size. A button release or double-click on the picture
 * closes the dialog.
 */
#include "TfrmImageShow.h"

#include "design/geometry/DesignStore.h"

#include "core/AppContext.h"
#include "core/Database.h"

#include <QEvent>
#include <QImageReader>
#include <QLabel>
#include <QSqlRecord>
#include <QVBoxLayout>

namespace quillet {

TfrmImageShow::TfrmImageShow(AppContext &ctx, QWidget *parent) : QDialog(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("frmImageShow"));
    setWindowTitle(QStringLiteral("Tarnvik图示"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_picture = new QLabel(this);
    m_picture->setObjectName(QStringLiteral("Image1"));
    m_picture->setAlignment(Qt::AlignCenter);
    m_picture->installEventFilter(this);
    layout->addWidget(m_picture);
}

bool TfrmImageShow::loadPicture(const QString &fileName, QSize size)
{
    // Clearing first leaves the label blank whenever loading fails.
    m_picture->clear();
    const QString path = design::pictureInImageFolder(m_ctx.paths().imageDir(), fileName);
    if (path.isEmpty())
        return false;
    QImageReader reader(path);
    const QImage image = reader.read();
    if (image.isNull())
        return false;
    QPixmap pix = QPixmap::fromImage(image);
    // An invalid size keeps the picture's natural size; a valid one stretches it without keeping
    // the aspect ratio and fixes the label and window to that size.
    if (size.isValid()) {
        pix = pix.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        m_picture->setFixedSize(size);
        resize(size);
    }
    m_picture->setPixmap(pix);
    return true;
}

bool TfrmImageShow::loadByTemplate(const QString &typeName)
{
    setWindowTitle(QStringLiteral("Tarnvik软件-模板图片查看【") + typeName + QStringLiteral("】"));
    QString err;
    const auto rows =
        m_ctx.db().records(QStringLiteral("select * from CKTypeTable where typename=?"), {typeName}, &err);
    if (!err.isEmpty()) {
        m_ctx.alert(err);
        return false;
    }
    // Only the first matching row counts. A missing row or a blank name gives the "no valid
    // picture" alert.
    const QString file = rows.isEmpty() ? QString() : rows.first().value(QStringLiteral("ImgFile")).toString().trimmed();
    if (file.isEmpty()) {
        m_ctx.alert(QStringLiteral("没有有效的图片文件~"));
        return false;
    }
    if (!loadPicture(file)) {
        m_ctx.alert(QStringLiteral("无法读取图片文件：") + file);
        return false;
    }
    return true;
}

bool TfrmImageShow::eventFilter(QObject *watched, QEvent *event)
{
    // The event is consumed, so the label never sees the click that closed the dialog.
    if (watched == m_picture
        && (event->type() == QEvent::MouseButtonRelease || event->type() == QEvent::MouseButtonDblClick)) {
        close();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace quillet
