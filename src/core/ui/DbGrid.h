#pragma once
// The grid every list window uses: a read-only, multi-selecting table view over one query,
// with the shared operations on it: keys of the selected rows, deleting them or every listed
// row (in one transaction, keys bound), column widths kept in Config.ini, a column chooser and
// the export to a spreadsheet file. Columns without a saved width are fitted to their header
// and content; one chosen column takes the spare width.

#include <QSqlRecord>
#include <QTableView>
#include <QVariantList>

class QComboBox;
class QSqlQueryModel;

namespace quillet {

class AppContext;

class DbGrid : public QTableView {
    Q_OBJECT
public:
    explicit DbGrid(AppContext &ctx, QWidget *parent = nullptr);

    // The table the rows come from and its key column; both must be in the schema.
    bool setSource(const QString &table, const QString &keyColumn);
    QString table() const { return m_table; }
    QString keyColumn() const { return m_key; }
    // Section of Config.ini that keeps the column widths (the window's name).
    void setWidthSection(const QString &section) { m_section = section; }
    // The column (by field name) that takes the spare width of fitted columns.
    void setStretchColumn(const QString &field) { m_stretchField = field; }
    // Longest width a column gets from its content (its header is never cut).
    void setMaxFittedWidth(int pixels) { m_maxFitted = pixels; }
    // Fits the columns that have no saved or dragged width to their header and content, then
    // gives the spare width to the stretch column (done by every opening of the list).
    void fitColumns();
    // A column border was dragged (or a width set by code) since the widths were last fitted or
    // loaded: those widths are the clerk's and worth saving.
    bool widthsChanged() const { return m_widthsChanged; }

    // Runs the query (fixed text from the code, values bound); on failure the grid is emptied
    // and the error returned. Then each column gets the width the clerk dragged this session,
    // else the one saved in Config.ini, else one fitted to its header and content.
    bool openQuery(const QString &sql, const QVariantList &values = {}, QString *error = nullptr);
    // Off: openQuery reads only the first rows and the rest as the grid scrolls (long lists).
    void setFetchAll(bool on) { m_fetchAll = on; }
    // Runs the last query again; false with the error as openQuery.
    bool refresh(QString *error = nullptr);
    QSqlQueryModel *sqlModel() const { return m_model; }
    int rowCount() const;
    QSqlRecord record(int row) const;
    QVariant value(int row, const QString &column) const;
    int columnOf(const QString &field) const; // -1 when the query has no such column
    // Header captions by field name (fields not named keep their own name).
    void setCaptions(const QHash<QString, QString> &captions);

    // Rows selected, in the order they were picked.
    QList<int> selectedRowNumbers() const;

    AppContext &ctx() const { return m_ctx; }

signals:
    // After every opening of the list, whether it worked or not (the row count may have changed
    // without a selection change).
    void listed();

protected:
    bool viewportEvent(QEvent *event) override;

private:
    void applyWidths(const QHash<QString, int> &kept);
    void stretch();

    AppContext &m_ctx;
    QSqlQueryModel *m_model;
    QString m_table;
    QString m_key;
    QString m_section;
    QString m_sql;
    QVariantList m_values;
    QHash<QString, QString> m_captions;
    QString m_stretchField;
    int m_maxFitted = 360;
    QList<int> m_fitted;      // columns without a saved or dragged width
    int m_stretchBase = -1;   // the stretch column's fitted width; -1 when it is not stretched
    bool m_settingWidths = false;
    bool m_widthsChanged = false;
    bool m_fetchAll = true;
};

// Values of `column` in the selected rows, in selection order; the count read. Blank values
// are skipped. An empty column name shows "没有指定列名~".
int GridSelectedFetch(DbGrid *grid, const QString &column, QVariantList &keys);
// Asks, then deletes the selected rows of the grid's table by its key column. Returns the
// number deleted (0 when nothing was selected, the question was declined or it failed).
int GridSelectedDelete(DbGrid *grid, const QString &label);
// Asks, then deletes every listed row in one transaction; the number deleted.
int GridDeleteCurrentList(DbGrid *grid);
// Writes the listed rows (header and values in the grid's visible column order, all as text)
// to an .xlsx file under Temp/Export/ and, when `open`, opens it in the user's spreadsheet
// program. The file path, or empty on failure (after a message).
QString ExportGrid2Excel(DbGrid *grid, const QString &caption, bool open = true);
// The column chooser (TfrmGridConfig) for the grid, modal; the layout is saved under `name`.
void GridColsConfigration(DbGrid *grid, const QString &name);
// Removes every entry equal to the text.
void ComboBoxDeleteByText(QComboBox *box, const QString &text);

} // namespace quillet
