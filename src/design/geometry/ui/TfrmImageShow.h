#pragma once
// The shared picture window: one picture, closed by a click or double-click on it.

#include <QDialog>

class QLabel;

namespace quillet {

class AppContext;

class TfrmImageShow : public QDialog {
    Q_OBJECT
public:
    explicit TfrmImageShow(AppContext &ctx, QWidget *parent = nullptr);

    // A picture of Image/ by its file name, scaled to `size` when given (window too). False
    // (the window left empty) when the name leaves Image/ or the file cannot be read.
    bool loadPicture(const QString &fileName, QSize size = {});
    // The blank-bill picture of the template of that name; "没有有效的图片文件~" when it has
    // none; a database or file error is shown as its text.
    bool loadByTemplate(const QString &typeName);

    QLabel *picture() const { return m_picture; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    AppContext &m_ctx;
    QLabel *m_picture;
};

} // namespace quillet
