#include "Tfm_Main.h"

#include "core/AppContext.h"

#include <QMdiArea>
#include <QStatusBar>

namespace quillet {

Tfm_Main::Tfm_Main(AppContext &ctx, QWidget *parent) : QMainWindow(parent), m_ctx(ctx), m_mdi(new QMdiArea(this))
{
    setObjectName(QStringLiteral("fm_Main"));
    setWindowTitle(QStringLiteral("Tarnvik票据打印V") + m_ctx.AppVersion);
    setCentralWidget(m_mdi);
    statusBar()->showMessage(QStringLiteral("系统已就绪"));
    resize(1024, 720);
}

} // namespace quillet
