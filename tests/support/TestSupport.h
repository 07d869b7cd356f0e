#pragma once
// A throw-away program folder with an open context and a scripted answerer.

#include "core/Answerer.h"
#include "core/AppContext.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

namespace quillet::test {

class TempHome {
public:
    TempHome(); // creates the folder and opens a context over it (first start)
    ~TempHome();
    QString path() const { return m_dir.path(); }
    AppContext &ctx() { return *m_ctx; }
    ScriptedAnswerer &answers() { return m_answers; }
    Database &db() { return m_ctx->db(); }
    // Closes the context and opens a new one over the same folder (a second start).
    void reopen();

private:
    QTemporaryDir m_dir;
    ScriptedAnswerer m_answers;
    std::unique_ptr<AppContext> m_ctx;
};

struct ProcessResult {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};
// Runs quillet-cli with the arguments, feeding `input` to its standard input.
ProcessResult runCli(const QStringList &args, const QByteArray &input = {});

} // namespace quillet::test
