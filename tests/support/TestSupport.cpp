#include "TestSupport.h"

#include <QProcess>

#include <gtest/gtest.h>

namespace quillet::test {

TempHome::TempHome()
{
    // A question the test did not script is a fault of the test or of the window.
    m_answers.setOnUnanswered([](const ScriptedAnswerer::Asked &asked) {
        ADD_FAILURE() << "unanswered question: " << asked.text.toStdString() << " [" << asked.caption.toStdString()
                      << "]";
    });
    reopen();
}

TempHome::~TempHome() = default;

void TempHome::reopen()
{
    m_ctx.reset();
    m_ctx = std::make_unique<AppContext>(AppPaths::at(m_dir.path()), &m_answers);
    m_ctx->setRegistryFile(m_dir.filePath(QStringLiteral("registry.ini")));
    QString err;
    if (!m_ctx->open(&err))
        ADD_FAILURE() << "cannot open program folder: " << err.toStdString();
}

ProcessResult runCli(const QStringList &args, const QByteArray &input)
{
    QProcess p;
    p.start(QStringLiteral(QUILLET_CLI_PATH), args);
    p.waitForStarted();
    if (!input.isEmpty())
        p.write(input);
    p.closeWriteChannel();
    p.waitForFinished(120000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(),
            p.readAllStandardError()};
}

} // namespace quillet::test
