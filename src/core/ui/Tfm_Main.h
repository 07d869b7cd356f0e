#pragma once
// The main frame: bill forms open as child windows of its multi-document area.

#include <QMainWindow>

class QMdiArea;

namespace quillet {

class AppContext;

class Tfm_Main : public QMainWindow {
    Q_OBJECT
public:
    explicit Tfm_Main(AppContext &ctx, QWidget *parent = nullptr);
    QMdiArea *mdiArea() const { return m_mdi; }

private:
    AppContext &m_ctx;
    QMdiArea *m_mdi;
};

} // namespace quillet
