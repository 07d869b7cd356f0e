#pragma once
// Reading PDFs back in tests: the words of the text layer (pdftotext -bbox) and a page
// rendered to a grey picture (pdftoppm).

#include <QImage>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <vector>

namespace quillet::test {

struct PdfWord {
    QString text;
    QRectF box;   // millimetres from the page's top-left corner
    int page = 0; // counted from 0
};

struct PdfText {
    std::vector<QSizeF> pages; // millimetres
    std::vector<PdfWord> words;
    QString error; // empty when pdftotext read the file
};

PdfText readPdfWords(const QString &pdf);
// The words alone; a PDF that cannot be read fails the test that asked.
std::vector<PdfWord> pdfWords(const QString &pdf);

// One page (counted from 1) at `dpi`, 8-bit grey; a null picture with `error` set on failure.
QImage renderPdfPage(const QString &pdf, int page, int dpi, QString *error);

// Runs a program to its end; false (with its output in `error`) unless it exits with 0.
bool runTool(const QString &program, const QStringList &args, QByteArray *out, QString *error,
             int timeoutMs = 60000);

} // namespace quillet::test
