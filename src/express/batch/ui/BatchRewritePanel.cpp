/*
 * A hidden frame that sets one column of a table to up to three pieces joined together, each piece
 * either a column written as @name or literal text. open() fills the combo boxes from the grid's
 * column names and shows the frame. Picking some targets refills the first piece with dictionary
 * values. apply() passes the texts to buildColumnRewrite, confirms a rewrite whose pieces are all
 * empty, runs it on the IDs from the rows callback, then calls done and reports the count. apply
 * relies on the column list that open() stored.
 */
#include "BatchRewritePanel.h"

#include "core/AppContext.h"
#include "core/Database.h"
#include "express/batch/ColumnRewrite.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace quillet {

BatchRewritePanel::BatchRewritePanel(AppContext &ctx, const QString &table, std::function<QList<int>()> rows,
                                     std::function<void()> done, QWidget *parent)
    : QFrame(parent), m_ctx(ctx), m_table(table), m_rows(std::move(rows)), m_done(std::move(done))
{
    setObjectName(QStringLiteral("panelModify"));
    setFrameShape(QFrame::StyledPanel);
    auto *grid = new QGridLayout(this);
    m_target = new QComboBox(this);
    m_target->setObjectName(QStringLiteral("cbField"));
    grid->addWidget(m_target, 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("="), this), 0, 1);
    // The pieces sit in grid columns 2, 4 and 6, with "+" labels in 3 and 5. For example, i=1 puts
    // its box in column 4 and its "+" in column 5; the buttons follow in columns 7 to 9.
    for (int i = 0; i < 3; ++i) {
        m_pieces[i] = new QComboBox(this);
        m_pieces[i]->setObjectName(QStringLiteral("cbField") + QString::number(i + 1));
        // Editable, so a piece can be free text such as 收货地址: and not only a listed column.
        m_pieces[i]->setEditable(true);
        grid->addWidget(m_pieces[i], 0, 2 + 2 * i);
        if (i < 2)
            grid->addWidget(new QLabel(QStringLiteral("+"), this), 0, 3 + 2 * i);
    }
    auto *apply = new QPushButton(QStringLiteral("应用修改"), this);
    apply->setObjectName(QStringLiteral("btModifyField"));
    auto *empty = new QPushButton(QStringLiteral("置空"), this);
    empty->setObjectName(QStringLiteral("btEmptyPieces"));
    auto *close = new QPushButton(QStringLiteral("关闭"), this);
    close->setObjectName(QStringLiteral("btClosePanel"));
    grid->addWidget(apply, 0, 7);
    grid->addWidget(empty, 0, 8);
    grid->addWidget(close, 0, 9);
    const QStringList hints{
        QStringLiteral("【技巧】：可进行多次拼合达到多列合并的目的！也可用于批量修改某列为固定文字或置空。"),
        QStringLiteral("例如（多列拼加）：       @地址 = @省 + @市 + @地址"),
        QStringLiteral("例如（前置特定句子）：   @地址 = 收货地址: + @地址 "),
        QStringLiteral("例如（后置特定句子）：   @地址 = @地址 + 【务必本人签收】"),
        QStringLiteral("例如（前后置特定句子）： @内件说明 = 光盘数: +  @数量  + 张."),
        QStringLiteral("例如（置为特定句子）：   @内件说明 =  文件或发票")};
    // The hint text spans all ten grid columns on the second row.
    grid->addWidget(new QLabel(hints.join(u'\n'), this), 1, 0, 1, 10);
    connect(apply, &QPushButton::clicked, this, [this] { this->apply(); });
    connect(empty, &QPushButton::clicked, this, [this] {
        for (QComboBox *p : m_pieces)
            p->setCurrentText(QString());
    });
    connect(close, &QPushButton::clicked, this, &QWidget::hide);
    connect(m_target, &QComboBox::activated, this, [this] { targetChosen(); });
    // The panel starts hidden; only a successful open() shows it.
    hide();
}

bool BatchRewritePanel::open(const QStringList &columns)
{
    // ID is dropped whatever its case, so it can be neither the target nor a piece.
    m_columns.clear();
    for (const QString &c : columns)
        if (c.compare(QStringLiteral("ID"), Qt::CaseInsensitive) != 0)
            m_columns << c;
    if (m_columns.isEmpty()) {
        m_ctx.alert(QStringLiteral("列表为空，没法儿修改，加点批打收件人资料再试吧 :)"));
        return false;
    }
    QStringList at;
    for (const QString &c : m_columns)
        at << u'@' + c;
    m_target->clear();
    m_target->addItems(at);
    // Index -1 leaves no target preselected; the user has to pick one.
    m_target->setCurrentIndex(-1);
    for (QComboBox *p : m_pieces)
        p->clear();
    // The first piece offers fixed prefix words and the third offers fixed suffix words, each
    // before the column entries.
    m_pieces[0]->addItems(QStringList{QStringLiteral("光盘数:"), QStringLiteral("书刊数:")} + at);
    m_pieces[1]->addItems(at);
    m_pieces[2]->addItems(QStringList{QStringLiteral("个"), QStringLiteral("本")} + at);
    // Adding items to an empty combo box makes the first item current, so the text is cleared
    // again to start every piece empty.
    for (QComboBox *p : m_pieces)
        p->setCurrentText(QString());
    show();
    return true;
}

void BatchRewritePanel::targetChosen()
{
    const QString target = m_target->currentText();
    QString dictionary;
    // Only @备注 and @内件说明/@物品内容 have dictionary lists; any other target leaves the pieces as they
    // are.
    if (target == u"@备注")
        dictionary = QStringLiteral("备注");
    else if (target == u"@内件说明" || target == u"@物品内容")
        dictionary = QStringLiteral("物品内容");
    if (dictionary.isEmpty())
        return;
    // The dictionary name is bound as a parameter, and distinct drops repeated values.
    const QStringList values =
        m_ctx.db().column(QStringLiteral("select distinct DMValue from DMTable where DMName=?"), {dictionary});
    QStringList at;
    for (const QString &c : m_columns)
        at << u'@' + c;
    // The text already typed in the first piece is saved, because clear() would otherwise drop it.
    const QString typed = m_pieces[0]->currentText();
    m_pieces[0]->clear();
    m_pieces[0]->addItems(values + at);
    m_pieces[0]->setCurrentText(typed);
}

int BatchRewritePanel::apply()
{
    const ColumnRewrite rewrite = buildColumnRewrite(m_table, m_columns, m_target->currentText(),
                                                     m_pieces[0]->currentText(), m_pieces[1]->currentText(),
                                                     m_pieces[2]->currentText());
    if (!rewrite.error.isEmpty()) {
        m_ctx.alert(rewrite.error);
        return -1;
    }
    // When every piece is empty the rewrite blanks the column, so the user confirms first;
    // answering no returns -1.
    if (rewrite.allEmpty && !m_ctx.alert(rewriteEmptyQuestion(rewrite.column), QStringLiteral("确认"), true))
        return -1;
    const QList<int> ids = m_rows ? m_rows() : QList<int>();
    QString error;
    int changed = 0;
    // An empty ID list still rewrites the ReceiverList table, where empty means every row. For
    // other tables the rewrite is skipped and changed stays 0.
    if (m_table == u"ReceiverList" || !ids.isEmpty())
        changed = runColumnRewrite(m_ctx.db(), rewrite, ids, &error);
    // done runs before any result is shown, including failures, so the grid reloads to what the
    // database now holds.
    if (m_done)
        m_done();
    if (changed < 0) {
        // A negative count is reported as zero changed, followed by the database error.
        m_ctx.alert(rewriteResultMessage(m_table, rewrite.column, 0) + QStringLiteral("\n") + error);
        return -1;
    }
    m_ctx.alert(rewriteResultMessage(m_table, rewrite.column, changed));
    // The panel hides only on success, so after an error the pieces are still there to correct.
    hide();
    return changed;
}

} // namespace quillet
