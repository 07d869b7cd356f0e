#include "PdfWords.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace quillet::test {

bool runTool(const QString &program, const QStringList &args, QByteArray *out, QString *error, int timeoutMs)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForStarted(10000)) {
        if (error)
            *error = program + QStringLiteral(" could not be started: ") + p.errorString();
        return false;
    }
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished(5000);
        if (error)
            *error = program + QStringLiteral(" did not finish");
        return false;
    }
    const QByteArray stdOut = p.readAllStandardOutput();
    if (out)
        *out = stdOut;
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        if (error)
            *error = program + QStringLiteral(" failed (") + QString::number(p.exitCode()) + QStringLiteral("): ")
                     + QString::fromUtf8(p.readAllStandardError() + stdOut).trimmed();
        return false;
    }
    return true;
}

namespace {

QString unescape(QString s)
{
    s.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    s.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    s.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    s.replace(QStringLiteral("&apos;"), QStringLiteral("'"));
    s.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    return s;
}

} // namespace

PdfText readPdfWords(const QString &pdf)
{
    PdfText out;
    QByteArray html;
    if (!runTool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")}, &html, &out.error))
        return out;
    constexpr double mm = 25.4 / 72;
    const QRegularExpression token(QString::fromLatin1(
        R"re(<page width="([\d.]+)" height="([\d.]+)"|<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
    for (auto it = token.globalMatch(QString::fromUtf8(html)); it.hasNext();) {
        const auto m = it.next();
        if (!m.captured(1).isEmpty()) {
            out.pages.emplace_back(m.captured(1).toDouble() * mm, m.captured(2).toDouble() * mm);
            continue;
        }
        const QPointF topLeft(m.captured(3).toDouble() * mm, m.captured(4).toDouble() * mm);
        const QPointF bottomRight(m.captured(5).toDouble() * mm, m.captured(6).toDouble() * mm);
        out.words.push_back({unescape(m.captured(7)), QRectF(topLeft, bottomRight), int(out.pages.size()) - 1});
    }
    return out;
}

QImage renderPdfPage(const QString &pdf, int page, int dpi, QString *error)
{
    QTemporaryDir dir;
    if (!dir.isValid()) {
        if (error)
            *error = QStringLiteral("no temporary folder");
        return {};
    }
    const QString prefix = dir.filePath(QStringLiteral("page"));
    if (!runTool(QStringLiteral("pdftoppm"),
                 {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-gray"), QStringLiteral("-f"),
                  QString::number(page), QStringLiteral("-l"), QString::number(page), QStringLiteral("-singlefile"),
                  pdf, prefix},
                 nullptr, error))
        return {};
    QImage image(prefix + QStringLiteral(".pgm"));
    if (image.isNull() && error)
        *error = QStringLiteral("pdftoppm wrote no page ") + QString::number(page) + QStringLiteral(" of ") + pdf;
    return image.convertToFormat(QImage::Format_Grayscale8);
}

std::vector<PdfWord> pdfWords(const QString &pdf)
{
    PdfText text = readPdfWords(pdf);
    if (!text.error.isEmpty())
        ADD_FAILURE() << text.error.toStdString();
    return std::move(text.words);
}

} // namespace quillet::test
