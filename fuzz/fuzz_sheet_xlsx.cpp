// Fuzz target for the .xlsx reader. The first byte chooses the input's form:
// - even: the bytes are the file itself (zip structure and all);
// - odd: the rest is split at "\n--\n" into the XML of the sheet, the shared strings, the
//   styles and the workbook, and packed into a well-formed zip, so the XML readers are
//   reached every time. Its high bits choose small row and column limits.

#include "SheetFuzzInput.h"

#include <zip.h>

#include <QByteArray>
#include <QList>

using namespace quillet;

namespace {

const char *const kContentTypes =
    "<?xml version=\"1.0\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>";
const char *const kRootRels =
    "<?xml version=\"1.0\"?><Relationships><Relationship Id=\"rId1\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
    "Target=\"xl/workbook.xml\"/></Relationships>";
const char *const kWorkbookRels =
    "<?xml version=\"1.0\"?><Relationships>"
    "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
    "Target=\"worksheets/sheet1.xml\"/>"
    "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings\" "
    "Target=\"sharedStrings.xml\"/>"
    "<Relationship Id=\"rId3\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" "
    "Target=\"styles.xml\"/></Relationships>";
const char *const kWorkbook =
    "<?xml version=\"1.0\"?><workbook><sheets><sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";

bool writeStructured(const QString &path, const QByteArray &rest)
{
    QList<QByteArray> xml;
    qsizetype from = 0;
    while (xml.size() < 3) {
        const qsizetype at = rest.indexOf("\n--\n", from);
        if (at < 0)
            break;
        xml << rest.mid(from, at - from);
        from = at + 4;
    }
    xml << rest.mid(from);
    static const char *const names[] = {"xl/worksheets/sheet1.xml", "xl/sharedStrings.xml", "xl/styles.xml",
                                        "xl/workbook.xml"};
    QList<QByteArray> contents = {QByteArray(), QByteArray(), QByteArray(), QByteArray(kWorkbook)};
    for (qsizetype i = 0; i < xml.size(); ++i)
        contents[i] = xml[i];

    int code = 0;
    zip_t *z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!z)
        return false;
    auto add = [&](const char *name, const QByteArray &bytes) {
        zip_source_t *src = zip_source_buffer(z, bytes.constData(), zip_uint64_t(bytes.size()), 0);
        const zip_int64_t index = zip_file_add(z, name, src, ZIP_FL_OVERWRITE);
        if (index < 0) {
            zip_source_free(src);
            return;
        }
        zip_set_file_compression(z, zip_uint64_t(index), ZIP_CM_STORE, 0);
    };
    const QByteArray fixed[] = {kContentTypes, kRootRels, kWorkbookRels};
    add("[Content_Types].xml", fixed[0]);
    add("_rels/.rels", fixed[1]);
    add("xl/_rels/workbook.xml.rels", fixed[2]);
    for (int i = 0; i < 4; ++i)
        add(names[i], contents[i]);
    return zip_close(z) == 0 || (zip_discard(z), false);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    static const QString path = fuzz::scratchPath("xlsx");
    const SheetReadOptions options = fuzz::optionsFrom(data[0]);
    if (data[0] & 1) {
        if (!writeStructured(path, QByteArray(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1))))
            return 0;
    } else {
        fuzz::writeFile(path, data + 1, size - 1);
    }
    fuzz::openAndReadAll(path, options);
    return 0;
}
